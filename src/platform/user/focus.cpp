// focus.cpp - enabling windows, the input focus and the mouse capture.
#include "user_internal.h"

using win16::user::find_window;
using win16::user::state;
using win16::user::Window;

BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
  using namespace win16::user;
  Window* w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  bool was_disabled = !w->enabled;
  bool enable = bEnable != FALSE;
  // No change sends no WM_ENABLE; the result still tells whether the window was disabled before
  // the call.
  if (enable == w->enabled) return was_disabled ? TRUE : FALSE;
  w->enabled = enable;
  if (!enable) {
    State& s = state();
    // The flag is already cleared here, so a WM_KILLFOCUS handler finds the window disabled. The
    // focus may sit in a descendant, which loses it too.
    if (is_same_or_descendant(hwnd, s.focus)) SetFocus(0);
    if (is_same_or_descendant(hwnd, s.capture)) s.capture = 0;
  }
  // The WM_KILLFOCUS handler may have destroyed the window, hence the second lookup.
  if (find_window(hwnd) != nullptr) send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = find_window(hwnd);
  return (w != nullptr && w->enabled) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  using namespace win16::user;
  State& s = state();
  HWND old = s.focus;
  if (hwnd != 0) {
    Window* w = find_window(hwnd);
    if (w == nullptr || w->destroying || !really_enabled(w)) return 0;
  }
  if (hwnd == old) return old;
  // Stored before either message goes out, so handlers calling GetFocus see the new owner. If the
  // WM_KILLFOCUS handler moves the focus elsewhere, the check below drops the outdated
  // WM_SETFOCUS.
  s.focus = hwnd;
  if (old != 0 && find_window(old) != nullptr) send(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd != 0 && s.focus == hwnd && find_window(hwnd) != nullptr) send(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus(void) {
  return state().focus;
}

HWND SetCapture(HWND hwnd) {
  win16::user::State& s = state();
  HWND old = s.capture;
  Window* w = find_window(hwnd);
  if (w == nullptr || w->destroying) return old;
  s.capture = hwnd;
  return old;
}

void ReleaseCapture(void) {
  state().capture = 0;
}

HWND GetCapture(void) {
  return state().capture;
}
