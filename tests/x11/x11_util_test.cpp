// The X11 backend's pure helpers: key codes, modifiers, text, the
// resolution resource and the posting protocol's checks.

// clang-format off
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format on

#include "backend/x11/x11_util.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <optional>
#include <string>

#include "backend/backend.h"

namespace win16::backend::x11 {
namespace {

// Neither keysym alone decides the code. Shift+1 arrives as base XK_1 and typed XK_exclam, and
// only the base leads to '1'. The keypad's 7 key has base XK_KP_Home in both of its rows, and only
// the typed keysym tells the digit 0x67 from the Home key 0x24. A result of 0 means the key has no
// virtual key code.
TEST(X11Keys, VirtualKeyCodes) {
  struct Case {
    KeySym base, typed;
    unsigned vk;
  };
  const Case cases[] = {
      {XK_Return, XK_Return, 0x0D},
      {XK_KP_Enter, XK_KP_Enter, 0x0D},
      {XK_Escape, XK_Escape, 0x1B},
      {XK_Tab, XK_ISO_Left_Tab, 0x09},
      {XK_space, XK_space, 0x20},
      {XK_Left, XK_Left, 0x25},
      {XK_Up, XK_Up, 0x26},
      {XK_Right, XK_Right, 0x27},
      {XK_Down, XK_Down, 0x28},
      {XK_BackSpace, XK_BackSpace, 0x08},
      {XK_Delete, XK_Delete, 0x2E},
      {XK_Home, XK_Home, 0x24},
      {XK_End, XK_End, 0x23},
      {XK_Shift_L, XK_Shift_L, 0x10},
      {XK_Shift_R, XK_Shift_R, 0x10},
      {XK_Control_L, XK_Control_L, 0x11},
      {XK_Control_R, XK_Control_R, 0x11},
      // Letters and digits are their upper-case ASCII codes, whatever Shift made of them.
      {XK_a, XK_a, 'A'},
      {XK_z, XK_Z, 'Z'},
      {XK_0, XK_0, '0'},
      {XK_1, XK_exclam, '1'},
      {XK_9, XK_parenleft, '9'},
      {XK_F1, XK_F1, 0x70},
      {XK_F12, XK_F12, 0x7B},
      // The keypad: digits under Num Lock, movement without.
      {XK_KP_Home, XK_KP_7, 0x67},
      {XK_KP_Home, XK_KP_Home, 0x24},
      {XK_minus, XK_underscore, 0xBD},
      {XK_Multi_key, XK_Multi_key, 0},
      {NoSymbol, NoSymbol, 0},
  };
  // GoogleTest prints the two compared codes in decimal, so a failing 0x70 shows as 112; only the
  // streamed keysym is in hex.
  for (const Case& c : cases)
    EXPECT_EQ(vk_from_keysym(c.base, c.typed), c.vk) << "keysym 0x" << std::hex << c.base;
}

// Control folds a letter to its low five bits: 'c' is 0x63 and gives 0x03, 'v' is 0x76 and gives
// 0x16, and Shift changes nothing there. Digits follow a table of their own, 3 giving 0x1B and 8
// giving 0x7F, while 1 stays '1'. Keypad digits share that table, but the keypad's operators keep
// their plain character: Control with XK_slash is 0x1F, with XK_KP_Divide still '/'.
TEST(X11Keys, CharactersAsXTypesThem) {
  struct Case {
    KeySym typed;
    unsigned state;
    // Zero stands both for no character, as with XK_F1, and for the control code 0x00, as with
    // Control+space, so the result alone can't tell the two apart.
    unsigned ch;
  } cases[] = {
      {XK_a, 0, 'a'},
      {XK_A, ShiftMask, 'A'},
      {XK_exclam, ShiftMask, '!'},
      {XK_eacute, 0, 0xE9},
      {XK_nobreakspace, 0, 0xA0},
      {0x10000E9, 0, 0xE9},  // a Unicode keysym within Latin-1
      {0x1000100, 0, 0},     // and one beyond it
      {XK_a, Mod1Mask, 'a'},
      {XK_Return, 0, 0x0D},
      {XK_KP_Enter, 0, 0x0D},
      {XK_Tab, 0, 0x09},
      {XK_ISO_Left_Tab, ShiftMask, 0},
      {XK_BackSpace, 0, 0x08},
      {XK_Escape, 0, 0x1B},
      {XK_Delete, 0, 0x7F},
      {XK_KP_Delete, 0, 0},
      {XK_KP_End, 0, 0},
      {XK_KP_1, Mod2Mask, '1'},
      {XK_KP_Add, 0, '+'},
      {XK_KP_Multiply, 0, '*'},
      {XK_KP_Decimal, Mod2Mask, '.'},
      {XK_F1, 0, 0},
      {XK_Shift_L, 0, 0},
      // With Control: the control codes.
      {XK_c, ControlMask, 0x03},
      {XK_v, ControlMask, 0x16},
      {XK_A, ControlMask | ShiftMask, 0x01},
      {XK_bracketleft, ControlMask, 0x1B},
      {XK_grave, ControlMask, 0x00},
      {XK_space, ControlMask, 0x00},
      {XK_2, ControlMask, 0x00},
      {XK_3, ControlMask, 0x1B},
      {XK_4, ControlMask, 0x1C},
      {XK_8, ControlMask, 0x7F},
      {XK_1, ControlMask, '1'},
      {XK_slash, ControlMask, 0x1F},
      {XK_KP_Divide, ControlMask, '/'},
      {XK_KP_2, ControlMask | Mod2Mask, 0x00},
      {XK_KP_8, ControlMask | Mod2Mask, 0x7F},
      {XK_KP_Add, ControlMask, '+'},
      {XK_Return, ControlMask, 0x0D},
      {XK_BackSpace, ControlMask, 0x08},
      {XK_Tab, ControlMask, 0x09},
  };
  for (const Case& c : cases)
    EXPECT_EQ(char_from_keysym(c.typed, c.state), c.ch)
        << "keysym 0x" << std::hex << c.typed << " state 0x" << c.state;
}

// The masks are compared whole, so a stray extra bit fails the test just as a missing one does.
TEST(X11Keys, ModifierBits) {
  EXPECT_EQ(mods_from_state(0), 0u);
  EXPECT_EQ(mods_from_state(ShiftMask | Button1Mask), kModShift | kModLButton);
  EXPECT_EQ(mods_from_state(ControlMask | Button3Mask), kModControl | kModRButton);
  // X numbers the middle button 2 and the right button 3, so the button masks don't run left,
  // right, middle.
  EXPECT_EQ(mods_from_state(Button2Mask | Mod1Mask), kModMButton | kModAlt);
  // Num Lock, Caps Lock and the wheel buttons are no modifiers of ours.
  EXPECT_EQ(mods_from_state(Mod2Mask | LockMask | Button4Mask | Button5Mask), 0u);
}

TEST(X11Text, Latin1BecomesUtf8) {
  EXPECT_EQ(utf8_from_latin1(""), "");
  EXPECT_EQ(utf8_from_latin1("TAVRIN2"), "TAVRIN2");
  // A byte from 0x80 up becomes two: 0xC0 plus its top two bits, then 0x80 plus its low six. 0xE9
  // thus gives 0xC3 0xA9.
  EXPECT_EQ(utf8_from_latin1("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(utf8_from_latin1("\x80\xFF"), "\xC2\x80\xC3\xBF");
  // The explicit lengths are needed because a plain literal would end at the NUL, which has to
  // pass through as an ordinary character.
  EXPECT_EQ(utf8_from_latin1(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(X11Text, Utf8BecomesLatin1WhereItFits) {
  struct Case {
    const char* utf8;
    // No value means the whole text was refused, which differs from an empty string, the valid
    // result for empty input.
    std::optional<std::string> latin1;
  };
  // Only the lead bytes 0xC2 and 0xC3 can start a two-byte character within Latin-1. Decoding 0xC1
  // 0x81 by arithmetic alone would yield 0x41, an 'A' that has a shorter form, so it is refused.
  const Case cases[] = {
      {"", ""},
      {"TAVRIN2", "TAVRIN2"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"\xC2\x80\xC3\xBF", "\x80\xFF"},
      {"\xC4\x80", std::nullopt},      // U+0100 is beyond Latin-1
      {"\xE2\x82\xAC", std::nullopt},  // the euro sign
      {"\xC3", std::nullopt},          // cut short
      {"\xC3(", std::nullopt},         // not a continuation byte
      {"\xA9", std::nullopt},          // a continuation byte alone
      {"\xC1\x81", std::nullopt},      // an overlong 'A'
  };
  for (const Case& c : cases) EXPECT_EQ(latin1_from_utf8(c.utf8), c.latin1) << c.utf8;
}

TEST(X11Text, NamesCompareWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Upper and lower case lie 0x20 apart, as 0xC9 and 0xE9 do, but so do 0xD7 and 0xF7, 0xDF and
  // 0xFF, and '[' and '{'. A fold that merely ignored that bit would wrongly match those pairs.
  const Case cases[] = {
      {"TAVRIN1", "tavrin1", true},
      {"Tavrin", "tAVRIN", true},
      {"\xC9t\xC9", "\xE9t\xE9", true},  // accented capitals fold too
      {"\xD7", "\xF7", false},           // multiplication and division signs differ
      {"\xDF", "\xFF", false},           // sharp s has no capital here
      {"TAVRIN1", "TAVRIN1 ", false},
      {"TAVRIN", "TAVRIN1", false},
      {"", "", true},
      {"[", "{", false},  // 0x5B and 0x7B are no letters
  };
  // Both orders are tried, since a fold applied to one argument only could pass in one direction.
  for (const Case& c : cases) {
    EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(same_name(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(X11Resources, DpiFromXftDpi) {
  struct Case {
    const char* resources;
    int dpi;
  };
  // A positive number is rounded to the nearest integer and held within 72 to 480, so 96.6 gives
  // 97 and 30 gives 72. Zero, negative, missing or unreadable values fall back to 96 instead of
  // being raised to 72.
  const Case cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.antialias:\t1\n", 96},
      {"Xft.dpi:\t120\n", 120},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 96.6\n", 97},
      {"Xft.dpi: 95.4\n", 95},
      {"*dpi: 110\n", 110},
      {"Xft.dpi: 30\n", 72},
      {"Xft.dpi: 1000\n", 480},
      {"Xft.dpi: 480\n", 480},
      {"Xft.dpi: 72\n", 72},
      {"Xft.dpi: -5\n", 96},
      {"Xft.dpi: 0\n", 96},
      {"Xft.dpi: many\n", 96},
      {"Xft.dpi:\n", 96},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dpi_from_resources(c.resources), c.dpi) << (c.resources ? c.resources : "(null)");
}

TEST(X11Posting, RoundTripKeepsEveryBit) {
  for (uint16_t msg : {0x0000, 0x0002, 0x0010, 0x0113}) {
    long data[5];
    // 0xFFFF must return as 65535 and -2 as a negative number, which catches a sign lost or added
    // on the way through the long slots.
    encode_post(data, msg, 0xFFFF, -2, 1234);
    EXPECT_EQ(data[0], kPostMagic);
    EXPECT_EQ(data[4], 1234);
    const char* reason = nullptr;
    auto m = decode_post(32, data, &reason);
    // ASSERT leaves the test here on failure, because the lines below dereference the result.
    ASSERT_TRUE(m.has_value()) << reason;
    EXPECT_EQ(m->msg, msg);
    EXPECT_EQ(m->wparam, 0xFFFF);
    EXPECT_EQ(m->lparam, -2);
  }
  long data[5];
  encode_post(data, 0x0002, 0, INT32_MIN, 1);
  // The reason pointer may be null when the caller doesn't want the text.
  EXPECT_EQ(decode_post(32, data, nullptr)->lparam, INT32_MIN);
}

TEST(X11Posting, MalformedMessagesAreDropped) {
  struct Case {
    const char* what;
    int format;
    long data[5];
  };
  // Each row spoils one thing in an otherwise acceptable message. The oversized values are chosen
  // so that cutting them to 16 bits would hide the error: 0x10002 would become 0x0002, and a
  // wParam of -1 would become the valid 0xFFFF.
  const Case cases[] = {
      {"format 8", 8, {kPostMagic, 0x0002, 0, 0, 1}},
      {"format 16", 16, {kPostMagic, 0x0002, 0, 0, 1}},
      {"no magic", 32, {0, 0x0002, 0, 0, 1}},
      {"another version", 32, {kPostMagic + 1, 0x0002, 0, 0, 1}},
      {"WM_COMMAND carries handles", 32, {kPostMagic, 0x0111, 0, 0, 1}},
      {"WM_SETTEXT carries a pointer", 32, {kPostMagic, 0x000C, 0, 0, 1}},
      {"message beyond 16 bits", 32, {kPostMagic, 0x10002, 0, 0, 1}},
      {"negative message", 32, {kPostMagic, -1, 0, 0, 1}},
      {"wParam beyond 16 bits", 32, {kPostMagic, 0x0002, 0x10000, 0, 1}},
      {"negative wParam", 32, {kPostMagic, 0x0002, -1, 0, 1}},
  };
  for (const Case& c : cases) {
    // Reset for each row, so that a reason left by the row before can't satisfy the check below.
    const char* reason = nullptr;
    EXPECT_FALSE(decode_post(c.format, c.data, &reason).has_value()) << c.what;
    EXPECT_NE(reason, nullptr) << c.what;
  }
}

}  // namespace
}  // namespace win16::backend::x11
