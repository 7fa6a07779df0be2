// Reading binary dialog templates: every field of the layout, and templates
// that are cut short or malformed fail as a whole.
#include "dialog_fixture.h"

namespace {

using win16::user::parse_dialog_template;
using Bytes = TemplateBytes;

// A header with every optional part, and three items: a predefined class
// with a text, a named class with a text given by number, extra bytes.
Bytes full_template() {
  // The header runs style, item count, x, y, width, height, menu, class, caption, font. Each item
  // runs x, y, width, height, id, style, class, text and a counted run of extra bytes.
  // ReadsEveryFieldOfHeaderAndItems checks these same values, so a change here needs one there.
  Bytes t;
  // DS_SETFONT in the style announces the font entry after the caption. The -5 goes in as the word
  // 0xFFFB and must come back signed.
  t.d(0x80C00000 | DS_SETFONT).b(3).w(14).w(static_cast<uint16_t>(-5)).w(188).w(122);
  t.b(0xFF).w(7);          // menu by number
  t.s("MyDialogClass");    // class by name
  t.s("Tavrin Clock Setup");
  t.w(10).s("Helv");       // the font
  t.w(66).w(60).w(64).w(8).w(0xFFFF).d(0x50020001).b(0x82).s("Version 1.00").b(0);
  t.w(1).w(2).w(3).w(4).w(12).d(0x50010000).s("Custom").b(0xFF).w(300).b(0);
  // The last item carries extra bytes, so the final cuts in EveryCutShortTemplateFails fall inside
  // them.
  t.w(0).w(0).w(32).w(10).w(9).d(0x50000000).b(0x84).b(0).b(3).b(1).b(2).b(3);
  return t;
}

TEST(DialogTemplateTest, ReadsEveryFieldOfHeaderAndItems) {
  Bytes bytes = full_template();
  auto t = parse_dialog_template(bytes.v.data(), bytes.v.size());
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->style, 0x80C00000u | DS_SETFONT);
  EXPECT_EQ(t->x, 14);
  EXPECT_EQ(t->y, -5) << "coordinates are signed";
  EXPECT_EQ(t->cx, 188);
  EXPECT_EQ(t->cy, 122);
  ASSERT_TRUE(t->menu.ordinal.has_value());
  EXPECT_EQ(*t->menu.ordinal, 7);
  EXPECT_EQ(t->class_name.text, "MyDialogClass");
  EXPECT_EQ(t->caption, "Tavrin Clock Setup");
  EXPECT_EQ(t->point_size, 10);
  EXPECT_EQ(t->face_name, "Helv");
  ASSERT_EQ(t->items.size(), 3u);

  const auto& a = t->items[0];
  EXPECT_EQ(a.x, 66);
  EXPECT_EQ(a.y, 60);
  EXPECT_EQ(a.cx, 64);
  EXPECT_EQ(a.cy, 8);
  EXPECT_EQ(a.id, 0xFFFF);
  EXPECT_EQ(a.style, 0x50020001u);
  EXPECT_EQ(a.class_name, "STATIC");
  EXPECT_EQ(a.text.text, "Version 1.00");
  EXPECT_TRUE(a.extra.empty());

  const auto& b = t->items[1];
  EXPECT_EQ(b.class_name, "Custom");
  ASSERT_TRUE(b.text.ordinal.has_value());
  EXPECT_EQ(*b.text.ordinal, 300);
  EXPECT_EQ(b.id, 12);

  const auto& c = t->items[2];
  EXPECT_EQ(c.class_name, "SCROLLBAR");
  EXPECT_TRUE(c.text.empty());
  EXPECT_EQ(c.extra, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(DialogTemplateTest, PredefinedClassBytes) {
  const char* names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  for (uint8_t i = 0; i < 6; ++i)
    EXPECT_STREQ(win16::user::predefined_class_name(static_cast<uint8_t>(0x80 + i)), names[i]);
  // The known bytes are 0x80 to 0x85; their two neighbours, 0x86 and 0x7F, must give null.
  EXPECT_EQ(win16::user::predefined_class_name(0x86), nullptr);
  EXPECT_EQ(win16::user::predefined_class_name(0x7F), nullptr);
}

TEST(DialogTemplateTest, WithoutFontTheHeaderEndsAtTheCaption) {
  Bytes t;
  // Without DS_SETFONT the first item follows right after the caption. A parser that looked for a
  // font anyway would take the item's x for the point size and go wrong from there on.
  t.d(WS_POPUP | WS_CAPTION).b(1).w(0).w(0).w(50).w(20).b(0).b(0).s("");
  t.w(0).w(0).w(10).w(10).w(1).d(WS_CHILD).b(0x80).s("OK").b(0);
  auto parsed = parse_dialog_template(t.v.data(), t.v.size());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->menu.empty());
  EXPECT_TRUE(parsed->class_name.empty());
  EXPECT_EQ(parsed->point_size, 0);
  ASSERT_EQ(parsed->items.size(), 1u);
  EXPECT_EQ(parsed->items[0].text.text, "OK");
}

TEST(DialogTemplateTest, EveryCutShortTemplateFails) {
  Bytes bytes = full_template();
  // No prefix can pass, since the header promises three items and the last one ends on the final
  // byte. Even the longest prefix, one byte short, holds only two of the three announced extra
  // bytes.
  for (size_t n = 0; n < bytes.v.size(); ++n)
    EXPECT_FALSE(parse_dialog_template(bytes.v.data(), n).has_value()) << n << " bytes";
  std::vector<uint8_t> longer = bytes.v;
  longer.push_back(0xAB);
  EXPECT_TRUE(parse_dialog_template(longer.data(), longer.size()).has_value())
      << "what follows the last item is not read";
  EXPECT_FALSE(parse_dialog_template(nullptr, 100).has_value());
}

TEST(DialogTemplateTest, MalformedTemplatesFail) {
  // Each template in this test carries a single defect. This one is complete, but its item has the
  // class byte 0x86, one past the last known.
  Bytes unknown_class;
  unknown_class.d(WS_POPUP).b(1).w(0).w(0).w(50).w(20).b(0).b(0).s("x");
  unknown_class.w(0).w(0).w(10).w(10).w(1).d(WS_CHILD).b(0x86).s("?").b(0);
  EXPECT_FALSE(parse_dialog_template(unknown_class.v.data(), unknown_class.v.size()));

  Bytes too_few;  // says two items, holds one
  too_few.d(WS_POPUP).b(2).w(0).w(0).w(50).w(20).b(0).b(0).s("x");
  too_few.w(0).w(0).w(10).w(10).w(1).d(WS_CHILD).b(0x80).s("OK").b(0);
  EXPECT_FALSE(parse_dialog_template(too_few.v.data(), too_few.v.size()));

  Bytes no_nul;  // the caption runs to the end
  // The letters go in as single bytes because s() would add the NUL whose absence is being tested.
  no_nul.d(WS_POPUP).b(0).w(0).w(0).w(50).w(20).b(0).b(0).b('a').b('b');
  EXPECT_FALSE(parse_dialog_template(no_nul.v.data(), no_nul.v.size()));

  Bytes short_extra;  // four extra bytes announced, two there
  short_extra.d(WS_POPUP).b(1).w(0).w(0).w(50).w(20).b(0).b(0).s("x");
  short_extra.w(0).w(0).w(10).w(10).w(1).d(WS_CHILD).b(0x80).s("OK").b(4).b(1).b(2);
  EXPECT_FALSE(parse_dialog_template(short_extra.v.data(), short_extra.v.size()));
}

}  // namespace
