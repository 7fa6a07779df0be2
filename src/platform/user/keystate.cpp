// keystate.cpp - GetKeyState: the modifier keys and mouse buttons as the
// last input taken from the display left them.
#include "user_internal.h"

int GetKeyState(int nVirtKey) {
  namespace backend = win16::backend;
  const win16::user::State& s = win16::user::state();
  unsigned bit = 0;
  unsigned held = s.key_mods | s.buttons;
  switch (nVirtKey) {
    case VK_SHIFT: bit = backend::kModShift; break;
    case VK_CONTROL: bit = backend::kModControl; break;
    case VK_MENU: bit = backend::kModAlt; break;
    case VK_LBUTTON: bit = backend::kModLButton; break;
    case VK_RBUTTON: bit = backend::kModRButton; break;
    case VK_MBUTTON: bit = backend::kModMButton; break;
    default: return 0;
  }
  // As Windows does, a key that is down gives a negative number.
  return (held & bit) != 0 ? static_cast<int16_t>(0x8000) : 0;
}
