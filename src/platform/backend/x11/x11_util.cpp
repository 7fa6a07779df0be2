// x11_util.cpp - key codes, modifiers, text, resolution and the posting
// protocol's checks, free of any connection.
#include "x11_util.h"

#include <X11/Xresource.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>

#include "backend/backend.h"

namespace win16::backend::x11 {

namespace {

// Virtual-key codes, as Windows numbers them.
enum : unsigned {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
};

struct KeyCode {
  KeySym keysym;
  unsigned vk;
};

// Keys whose code does not follow from their character. The punctuation is
// that of a US keyboard, as the OEM codes are.
constexpr KeyCode kKeyTable[] = {
    {XK_BackSpace, kVkBack},
    {XK_Tab, kVkTab},
    {XK_ISO_Left_Tab, kVkTab},
    {XK_Return, kVkReturn},
    {XK_KP_Enter, kVkReturn},
    {XK_Shift_L, kVkShift},
    {XK_Shift_R, kVkShift},
    {XK_Control_L, kVkControl},
    {XK_Control_R, kVkControl},
    {XK_Alt_L, kVkMenu},
    {XK_Alt_R, kVkMenu},
    {XK_Meta_L, kVkMenu},
    {XK_Meta_R, kVkMenu},
    {XK_Pause, kVkPause},
    {XK_Caps_Lock, kVkCapital},
    {XK_Escape, kVkEscape},
    {XK_space, kVkSpace},
    {XK_KP_Space, kVkSpace},
    {XK_Prior, kVkPrior},
    {XK_KP_Prior, kVkPrior},
    {XK_Next, kVkNext},
    {XK_KP_Next, kVkNext},
    {XK_End, kVkEnd},
    {XK_KP_End, kVkEnd},
    {XK_Home, kVkHome},
    {XK_KP_Home, kVkHome},
    {XK_Left, kVkLeft},
    {XK_KP_Left, kVkLeft},
    {XK_Up, kVkUp},
    {XK_KP_Up, kVkUp},
    {XK_Right, kVkRight},
    {XK_KP_Right, kVkRight},
    {XK_Down, kVkDown},
    {XK_KP_Down, kVkDown},
    {XK_Insert, kVkInsert},
    {XK_KP_Insert, kVkInsert},
    {XK_Delete, kVkDelete},
    {XK_KP_Delete, kVkDelete},
    {XK_KP_Multiply, kVkMultiply},
    {XK_KP_Add, kVkAdd},
    {XK_KP_Subtract, kVkSubtract},
    {XK_KP_Decimal, kVkDecimal},
    {XK_KP_Divide, kVkDivide},
    {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},
    {XK_comma, 0xBC},
    {XK_minus, 0xBD},
    {XK_period, 0xBE},
    {XK_slash, 0xBF},
    {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
};

}  // namespace

// The keypad digits come first and are judged by typed, because base stays the navigation keysym
// of the same key. With Num Lock on, keypad 7 types XK_KP_7 and gives 0x67. Without it, base
// XK_KP_Home falls through to the table and gives 0x24.
unsigned vk_from_keysym(KeySym base, KeySym typed) {
  if (typed >= XK_KP_0 && typed <= XK_KP_9)
    return kVkNumpad0 + static_cast<unsigned>(typed - XK_KP_0);
  // Both cases of a letter share the capital's code, so XK_c gives 'A' + 2 = 0x43, as XK_C does on
  // the next line.
  if (base >= XK_a && base <= XK_z) return 'A' + static_cast<unsigned>(base - XK_a);
  if (base >= XK_A && base <= XK_Z) return static_cast<unsigned>(base);
  if (base >= XK_0 && base <= XK_9) return static_cast<unsigned>(base);
  // Twelve consecutive codes from 0x70, so XK_F5 gives 0x74. Higher function keys have no table
  // entry either and end as 0.
  if (base >= XK_F1 && base <= XK_F12) return kVkF1 + static_cast<unsigned>(base - XK_F1);
  for (const KeyCode& k : kKeyTable)
    if (k.keysym == base) return k.vk;
  return 0;
}

// First reduces the keysym to a character c, then applies Control to c. Shift needs no handling
// here, as typed already reflects it.
unsigned char_from_keysym(KeySym typed, unsigned state) {
  unsigned c = 0;
  if ((typed >= 0x20 && typed <= 0x7E) || (typed >= 0xA0 && typed <= 0xFF)) {
    c = static_cast<unsigned>(typed);
  } else if ((typed & 0xFF000000) == 0x01000000 && (typed & 0xFFFFFF) >= 0xA0 &&
             (typed & 0xFFFFFF) <= 0xFF) {
    c = static_cast<unsigned>(typed & 0xFF);  // a Unicode keysym within Latin-1
  } else if ((typed >= XK_BackSpace && typed <= XK_Clear) || typed == XK_Return ||
             typed == XK_Escape || typed == XK_Delete || typed == XK_KP_Space ||
             typed == XK_KP_Tab || typed == XK_KP_Enter ||
             (typed >= XK_KP_Multiply && typed <= XK_KP_9) || typed == XK_KP_Equal) {
    // These keysyms hold their character in the low seven bits: XK_Return 0xFF0D becomes 0x0D, and
    // XK_KP_5 0xFFB5 becomes 0x35, the digit 5.
    c = static_cast<unsigned>(typed & 0x7F);
  } else {
    return 0;
  }
  if ((state & ControlMask) == 0) return c;
  // Keeping the low five bits folds both letter cases together: 'c' 0x63 and 'C' 0x43 both give
  // 0x03. Delete, 0x7F, is left out of the range so that it stays 0x7F instead of turning into
  // 0x1F.
  if ((c >= '@' && c < 0x7F) || c == ' ') return c & 0x1F;
  if (c == '2') return 0;
  // The digits 3 to 7 run through 0x1B to 0x1F, so Ctrl+3 gives the same code as Escape. Ctrl+2
  // stands for NUL, which a caller cannot tell from no character.
  if (c >= '3' && c <= '7') return c - '3' + 0x1B;
  if (c == '8') return 0x7F;
  // c is '/' for both slash keys by now, so only typed can tell them apart. The main key gives
  // 0x1F, while the keypad's keeps '/'.
  if (c == '/' && typed == XK_slash) return '_' & 0x1F;  // not the keypad's
  return c;
}

// Mod1 is taken to be Alt. State bits without a test here, such as Caps Lock, are dropped.
unsigned mods_from_state(unsigned state) {
  unsigned mods = 0;
  if (state & ShiftMask) mods |= kModShift;
  if (state & ControlMask) mods |= kModControl;
  if (state & Mod1Mask) mods |= kModAlt;
  if (state & Button1Mask) mods |= kModLButton;
  if (state & Button2Mask) mods |= kModMButton;
  if (state & Button3Mask) mods |= kModRButton;
  return mods;
}

std::string utf8_from_latin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    // Plain char may be signed, so the byte is made unsigned before it is compared and shifted.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes 0xC3
      // 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> latin1_from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    // Only the two-byte forms of U+0080..U+00FF (lead byte 0xC2 or 0xC3) fit.
    if ((b != 0xC2 && b != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
    // The check above ensures that this second byte exists. Advancing i here makes the loop step
    // over the whole pair.
    auto next = static_cast<unsigned char>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Reverses utf8_from_latin1(): 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
    out += static_cast<char>(((b & 0x1F) << 6) | (next & 0x3F));
  }
  return out;
}

int dpi_from_resources(const char* resources) {
  constexpr int kDefault = 96;
  if (resources == nullptr) return kDefault;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (db == nullptr) return kDefault;
  int dpi = kDefault;
  char* type = nullptr;
  XrmValue value{};
  // value.addr points into the database's own storage, so the text is copied and parsed before
  // XrmDestroyDatabase().
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    std::string text(value.addr, value.size);
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // Text without a leading number, infinities, NaN, zero and negative values all leave the
    // default of 96 in place.
    if (end != text.c_str() && std::isfinite(d) && d > 0) {
      // Clamping comes before the cast, as converting a double too large for int is undefined.
      // Adding 0.5 rounds: 143.6 gives 144, and 50 gives 72.
      dpi = static_cast<int>((d < 72 ? 72 : d > 480 ? 480 : d) + 0.5);
    }
  }
  XrmDestroyDatabase(db);
  return dpi;
}

void encode_post(long data[5], uint16_t msg, uint16_t wparam, int32_t lparam, long pid) {
  data[0] = kPostMagic;
  data[1] = msg;
  data[2] = wparam;
  data[3] = lparam;
  data[4] = pid;
}

// The format is tested first, since the data can be read as longs only when it is 32. The first
// failed test decides the reason, a string literal that needs no freeing. reason may be null, and
// *reason is left untouched on success.
std::optional<PostedMessage> decode_post(int format, const long data[5], const char** reason) {
  const char* why = nullptr;
  if (format != 32) {
    why = "format";
  } else if (data[0] != kPostMagic) {
    why = "magic";
  } else if (data[1] < 0 || data[1] > 0xFFFF) {
    why = "message";
  } else if (!message_allowed_across_processes(static_cast<uint16_t>(data[1]))) {
    why = "not allowed";
  } else if (data[2] < 0 || data[2] > 0xFFFF) {
    why = "wparam";
  }
  if (why != nullptr) {
    if (reason != nullptr) *reason = why;
    return std::nullopt;
  }
  PostedMessage m;
  // The range tests above make both casts lossless. Without them 0x10401 would be cut to 0x0401
  // and pass for a different message.
  m.msg = static_cast<uint16_t>(data[1]);
  m.wparam = static_cast<uint16_t>(data[2]);
  // The wire carries 32 bits; Xlib widens them with their sign.
  m.lparam = static_cast<int32_t>(static_cast<uint32_t>(data[3] & 0xFFFFFFFF));
  return m;
}

}  // namespace win16::backend::x11
