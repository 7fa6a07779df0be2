// rc_test.cpp - the resource compiler: what a script reads as, the exact
// bytes of a small template, and the errors that stop it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rc/rc_script.h"

namespace {

using win16::rc::Dialog;
using win16::rc::parse_script;

// Parses resource scripts held in strings and checks three things: the values in the parsed
// dialog, the bytes it is encoded to, and the message for a script that is refused. Tests of valid
// scripts come through here, which reports a parse error or a wrong number of dialogs and then
// returns an empty dialog instead of reading a missing one. Callers therefore still have to check
// the item count before they index into it.
Dialog only_dialog(const std::string& text) {
  const auto parsed = parse_script(text);
  EXPECT_TRUE(parsed.script) << parsed.error;
  if (!parsed.script || parsed.script->dialogs.size() != 1) {
    ADD_FAILURE() << "one dialog expected";
    return {};
  }
  return parsed.script->dialogs[0];
}

TEST(ResourceScript, ReadsNumbersTextsAndCommentsAsWritten) {
  const Dialog d = only_dialog(R"(
    /* a comment
       over lines */
    setup dialog -3, 0x10, 188, 122   // names and keywords in any case
    STYLE 0x80000000L | 0x00C00000
    CAPTION "Say ""hi"" \"now\" \\ here"
    begin
      CONTROL "", -1, "static", 0x50020001L, 66, 60, 64, 8
      CONTROL "Go", 65535, "MyClass", 7, -32768, 32767, 0, 1
    end
  )");
  EXPECT_FALSE(d.name.id.has_value());
  EXPECT_EQ(d.name.text, "setup");
  EXPECT_EQ(d.x, -3);
  EXPECT_EQ(d.y, 16);
  // The two parts joined by '|' are combined: 0x80000000 and 0x00C00000 give 0x80C00000. The L
  // suffix is accepted and changes nothing.
  EXPECT_EQ(d.style, 0x80C00000u);
  EXPECT_EQ(d.caption, "Say \"hi\" \"now\" \\ here");
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].id, 0xFFFF);
  EXPECT_EQ(d.items[0].style, 0x50020001u);
  EXPECT_EQ(d.items[0].text, "");
  // Ids may be written signed or unsigned: -1 in the first control and 65535 here both give the
  // 16-bit value 0xFFFF.
  EXPECT_EQ(d.items[1].id, 0xFFFF);
  EXPECT_EQ(d.items[1].class_name, "MyClass");
  // The ends of the signed 16-bit range must both be accepted as coordinates.
  EXPECT_EQ(d.items[1].x, -32768);
  EXPECT_EQ(d.items[1].y, 32767);
}

TEST(ResourceScript, EncodesTheSixteenBitLayoutExactly) {
  const Dialog d = only_dialog(
      "7 DIALOG 1, -2, 0x1234, 5\nSTYLE 0x80C00000\nCAPTION \"Hi\"\nBEGIN\n"
      "CONTROL \"OK\", 1, \"BUTTON\", 0x50010001, 3, 4, 31, 14\n"
      "CONTROL \"\", -1, \"Knob\", 0x50000000, -1, 0, 2, 3\nEND\n");
  EXPECT_EQ(d.name.id, 7);
  // Numbers are stored low byte first, so the style 0x80C00000 becomes 00 00 C0 80 and the y of
  // -2, which is 0xFFFE, becomes FE FF. There is no padding between fields or controls.
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0xC0, 0x80,              // style
      0x02,                                // two controls
      0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12,  // x, y, cx
      0x05, 0x00,                          // cy
      0x00, 0x00,                          // no menu, default class
      'H', 'i', 0x00,                      // caption
      // OK: x y cx cy, id, style, BUTTON, text, no extra bytes
      0x03, 0x00, 0x04, 0x00, 0x1F, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x50, 0x80,
      'O', 'K', 0x00, 0x00,
      // a class given by name, id -1, empty text
      0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x50, 'K',
      'n', 'o', 'b', 0x00, 0x00, 0x00};
  EXPECT_EQ(win16::rc::encode_dialog(d), expected);
}

TEST(ResourceScript, PredefinedClassesAreOneByteInAnyCase) {
  // The order matters: the class at index i must be encoded as 0x80 + i, from 0x80 for button to
  // 0x85 for combobox.
  const char* const classes[] = {"button", "Edit", "STATIC", "listbox", "ScrollBar", "COMBOBOX"};
  for (int i = 0; i < 6; ++i) {
    const std::string script = std::string("1 DIALOG 0,0,1,1\nBEGIN\nCONTROL \"\", 1, \"") +
                               classes[i] + "\", 0, 0, 0, 1, 1\nEND\n";
    const std::vector<uint8_t> bytes = win16::rc::encode_dialog(only_dialog(script));
    // header (4+1+8+2) + empty caption (1) + item's fixed part (14): the class byte.
    ASSERT_GT(bytes.size(), 30u);
    // The header takes bytes 0 to 14, the caption's NUL byte 15 and the item's fixed part bytes 16
    // to 29, which puts the class at 30.
    EXPECT_EQ(bytes[30], 0x80 + i) << classes[i];
  }
}

TEST(ResourceScript, ErrorsNameTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"1 DIALOG 0, 0, 1\nBEGIN\nEND\n", "line 2: ',' expected"},
      {"1 DIALOG 0, 0, 1, 1\nCAPTION \"open\nBEGIN\nEND\n", "line 2: unterminated text"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"a\", 70000, \"BUTTON\", 0, 0, 0, 1, 1\nEND\n",
       "line 3: id out of range"},
      {"1 DIALOG 0, 0, 40000, 1\nBEGIN\nEND\n", "line 1: width out of range"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"a\", 1, BUTTON, 0, 0, 0, 1, 1\nEND\n",
       "line 3: class: quoted text expected"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"a\", 1, \"BUTTON\", 0, 0, 0, 1, 1\n",
       "line 4: END expected"},
      {"1 DIALOG 0, 0, 1, 1\nFONT 8, \"Helv\"\nBEGIN\nEND\n", "line 2: BEGIN expected"},
      {"1 MENU 0, 0, 1, 1\n", "line 1: DIALOG expected"},
      {"0 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", "line 1: resource id out of range"},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE 0x1FFFFFFFF\nBEGIN\nEND\n", "line 2: style out of range"},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE 12ab\nBEGIN\nEND\n", "line 2: bad number"},
      {"1 DIALOG 0, 0, 1, 1\nCAPTION \"a\\q\"\nBEGIN\nEND\n", "line 2: unknown escape \\q"},
      {"/* never closed\n1 DIALOG 0, 0, 1, 1\n", "line 1: unterminated comment"},
      {"1 DIALOG 0, 0, 1, 1 ;\n", "line 1: unexpected character ';'"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_script(c.script);
    EXPECT_FALSE(parsed.script) << c.script;
    EXPECT_EQ(parsed.error, c.error) << c.script;
  }
}

TEST(ResourceScript, MoreThan255ControlsDoNotFitTheCountByte) {
  std::string script = "1 DIALOG 0, 0, 1, 1\nBEGIN\n";
  for (int i = 0; i < 256; ++i) script += "CONTROL \"\", 1, \"STATIC\", 0, 0, 0, 1, 1\n";
  script += "END\n";
  const auto parsed = parse_script(script);
  EXPECT_FALSE(parsed.script);
  EXPECT_EQ(parsed.error, "line 259: more than 255 controls in one dialog");
}

}  // namespace
