// x11_util.h - the X11 backend's pure helpers: key codes, modifier bits,
// text conversion, the resolution resource and the cross-process posting
// protocol. None of them talks to a server, so tests check them directly.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win16::backend::x11 {

// The Windows virtual-key code of a key. base is the key's keysym without
// modifiers (level 0, which tells digits and letters apart from what Shift
// makes of them); typed is the keysym the modifiers chose (for the keypad
// digits under Num Lock). 0 for a key without a code.
unsigned vk_from_keysym(KeySym base, KeySym typed);

// The Latin-1 character a key typed (0 for none), from the keysym the
// modifiers chose and the key's state: printable Latin-1 keysyms are their
// own code; Return, Tab, BackSpace, Escape, Delete and the keypad's
// characters their ASCII code; with Control, the control code the character
// stands for (Ctrl+C is 0x03), as X's own lookup gives.
unsigned char_from_keysym(KeySym typed, unsigned state);

// kMod* bits from an X key or button state.
unsigned mods_from_state(unsigned state);

// Latin-1 bytes as UTF-8.
std::string utf8_from_latin1(std::string_view latin1);
// UTF-8 text as Latin-1; nullopt when it is not UTF-8 or holds a character
// beyond U+00FF, which no Latin-1 text equals.
std::optional<std::string> latin1_from_utf8(std::string_view utf8);

// The screen resolution from a resource-manager string (the Xft.dpi
// resource), rounded and kept within 72..480; 96 when the string is null or
// has no usable value.
int dpi_from_resources(const char* resources);

// ---- posting messages to another process's window
//
// A ClientMessage of format 32 and type kPostAtomName carries
//   l[0] kPostMagic, l[1] message, l[2] wParam, l[3] lParam, l[4] sender's pid.
inline constexpr char kPostAtomName[] = "_TAVRIN_WIN16_POST";
inline constexpr long kPostMagic = 0x57313601;

// Every window the layer makes carries kWindowAtomName: CARDINALs that no
// later window with the same id repeats (pid, creation time, count), so
// that a handle of a window that has gone is never taken for its successor.
inline constexpr char kWindowAtomName[] = "_TAVRIN_WIN16_WINDOW";

struct PostedMessage {
  uint16_t msg = 0;
  uint16_t wparam = 0;
  int32_t lparam = 0;
};

// Fills l[0..4] of a client message for msg.
void encode_post(long data[5], uint16_t msg, uint16_t wparam, int32_t lparam, long pid);

// The message a received client message carries, or nullopt (with a short
// reason in *reason) when it must be dropped: wrong format or magic, a
// message number or wParam beyond 16 bits, or a message that may not cross
// processes.
std::optional<PostedMessage> decode_post(int format, const long data[5], const char** reason);

}  // namespace win16::backend::x11
