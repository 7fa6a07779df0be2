// Drawing the same opaque text again: a clock does it every second, so the
// finished picture of a text is kept and copied. These tests hold the copy to
// what a fresh drawing gives, and the damage to the pixels that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "gdi/gdi_internal.h"
#include "win16.h"

namespace {

using win16::gdi::create_memory_dc;
using win16::gdi::dc_surface;
using win16::gdi::destroy_dc;
using win16::gdi::take_damage;

constexpr int kW = 200, kH = 24;

std::vector<uint32_t> pixels(HDC hdc) {
  return dc_surface(hdc)->pixels();
}

// A fresh context with one text drawn in the given colours.
std::vector<uint32_t> drawn_once(const char* text, COLORREF ink, COLORREF back) {
  HDC hdc = create_memory_dc(kW, kH, 0x123456);
  SetTextColor(hdc, ink);
  SetBkColor(hdc, back);
  TextOut(hdc, 3, 2, text, static_cast<int>(strlen(text)));
  std::vector<uint32_t> out = pixels(hdc);
  destroy_dc(hdc);
  return out;
}

TEST(TextRepeat, ARepeatedTextLooksExactlyLikeAFreshOne) {
  const std::vector<uint32_t> fresh = drawn_once("12:34", RGB(0, 0, 0), RGB(255, 255, 255));
  HDC hdc = create_memory_dc(kW, kH, 0x123456);
  TextOut(hdc, 3, 2, "12 34", 5);
  TextOut(hdc, 3, 2, "12:34", 5);
  EXPECT_EQ(pixels(hdc), fresh);

  // Something else draws over part of it; the text drawn again repairs that.
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, black);
  PatBlt(hdc, 10, 0, 30, kH, PATCOPY);
  SelectObject(hdc, old);
  DeleteObject(black);
  PatBlt(hdc, 0, 0, kW, kH, WHITENESS);
  TextOut(hdc, 3, 2, "12:34", 5);
  std::vector<uint32_t> again = pixels(hdc);
  // Outside the text's cell the surface is now white instead of the paper.
  const int cellRight = 3 + LOWORD(GetTextExtent(hdc, "12:34", 5));
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool inCell = x >= 3 && x < cellRight && y >= 2 && y < 2 + tm.tmHeight;
      SCOPED_TRACE(testing::Message() << x << "," << y);
      ASSERT_EQ(again[y * kW + x], inCell ? fresh[y * kW + x] : 0xFFFFFFu);
    }
  destroy_dc(hdc);
}

// A text padded past the surface's right edge looks as it does on a wider
// surface, wherever the edge cuts its blanks: every blank that shows is
// drawn, however many follow.
TEST(TextRepeat, BlanksCutByTheEdgeAreDrawnAsFarAsTheyShow) {
  constexpr int kNarrow = 60;
  const char* texts[] = {"12k     ", "12k ", "1        2  ", "k/9                 "};
  for (const char* text : texts) {
    for (int x = 0; x <= kNarrow; ++x) {
      SCOPED_TRACE(testing::Message() << '"' << text << "\" at " << x);
      HDC narrow = create_memory_dc(kNarrow, kH, 0x123456);
      HDC wide = create_memory_dc(kW, kH, 0x123456);
      for (HDC hdc : {narrow, wide}) TextOut(hdc, x, 2, text, static_cast<int>(strlen(text)));
      const std::vector<uint32_t> cut = pixels(narrow), whole = pixels(wide);
      for (int y = 0; y < kH; ++y)
        for (int col = 0; col < kNarrow; ++col)
          ASSERT_EQ(cut[y * kNarrow + col], whole[y * kW + col]) << col << "," << y;
      destroy_dc(narrow);
      destroy_dc(wide);
    }
  }
}

TEST(TextRepeat, AnotherFontNeverReusesTheOldFontsPictures) {
  // The two faces' digits are equally wide at this size: only the font
  // itself tells their pictures apart.
  const std::vector<uint32_t> sans = drawn_once("1990", RGB(0, 0, 0), RGB(255, 255, 255));
  win16::gdi::set_font_pattern("DejaVu Serif:bold");
  const std::vector<uint32_t> serif = drawn_once("1990", RGB(0, 0, 0), RGB(255, 255, 255));
  win16::gdi::set_font_pattern("");
  EXPECT_NE(serif, sans);
  EXPECT_EQ(drawn_once("1990", RGB(0, 0, 0), RGB(255, 255, 255)), sans);
}

TEST(TextRepeat, OnlyWhatChangedCountsAsDamage) {
  HDC hdc = create_memory_dc(kW, kH, 0xFFFFFF);
  TextOut(hdc, 3, 2, "12:34", 5);
  RECT first = take_damage(hdc);
  EXPECT_LT(first.left, first.right);

  TextOut(hdc, 3, 2, "12:34", 5);
  RECT same = take_damage(hdc);
  EXPECT_TRUE(same.right <= same.left || same.bottom <= same.top) << "the same text changed pixels";

  // The colon goes: what stands before it is left alone.
  TextOut(hdc, 3, 2, "12 34", 5);
  RECT colon = take_damage(hdc);
  const int before = 3 + LOWORD(GetTextExtent(hdc, "12", 2));
  EXPECT_LT(colon.left, colon.right);
  EXPECT_GE(colon.left, before - 1);
  EXPECT_LE(colon.right, 3 + LOWORD(GetTextExtent(hdc, "12:34", 5)));
  destroy_dc(hdc);
}

TEST(TextRepeat, ColoursAreNeverMixedUp) {
  // Alternate the same text between two colour pairs, many times over, in one
  // context: each drawing must match a fresh one of its own colours.
  const std::vector<uint32_t> red = drawn_once("Tue 22", RGB(255, 0, 0), RGB(255, 255, 255));
  const std::vector<uint32_t> blue = drawn_once("Tue 22", RGB(0, 0, 255), RGB(255, 255, 0));
  ASSERT_NE(red, blue);
  HDC hdc = create_memory_dc(kW, kH, 0x123456);
  HDC elsewhere = create_memory_dc(kW, kH);
  for (int i = 0; i < 6; ++i) {
    const bool isRed = i % 2 == 0;
    SetTextColor(hdc, isRed ? RGB(255, 0, 0) : RGB(0, 0, 255));
    SetBkColor(hdc, isRed ? RGB(255, 255, 255) : RGB(255, 255, 0));
    TextOut(hdc, 3, 2, "Tue 22", 6);
    ASSERT_EQ(pixels(hdc), isRed ? red : blue) << "drawing " << i;
    // Other texts in between, in another context, push entries out of what is kept.
    char other[] = "x0";
    other[1] = static_cast<char>('0' + i);
    TextOut(elsewhere, 0, 0, other, 2);
  }
  destroy_dc(elsewhere);
  destroy_dc(hdc);
}

// DrawText of `text` with `format` into a fresh wide context, after `before`
// was drawn there (nullptr: nothing before).
std::vector<uint32_t> drawn_after(const char* before, const char* text, UINT format) {
  constexpr int kWide = 1200;
  HDC hdc = create_memory_dc(kWide, kH, 0x123456);
  RECT r{0, 0, kWide, kH};
  if (before != nullptr) DrawText(hdc, before, -1, &r, format);
  DrawText(hdc, text, -1, &r, format);
  std::vector<uint32_t> out = pixels(hdc);
  destroy_dc(hdc);
  return out;
}

TEST(TextRepeat, TextsAlikeButForMarksOrTheirEndAreNotTakenForEachOther) {
  // Each pair looks the same to a careless comparison: the same characters
  // without the marks, or the same long beginning.
  const std::string dots(120, '.');
  const std::string longOne = dots + "1", longTwo = dots + "2";
  struct Case {
    const char* before;
    const char* text;
    UINT format;
  } cases[] = {
      {"&12:34", "12:34", DT_SINGLELINE},  // underlined, then not
      {"12:34", "&12:34", DT_SINGLELINE},
      {longOne.c_str(), longTwo.c_str(), DT_SINGLELINE | DT_NOPREFIX},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> fresh = drawn_after(nullptr, c.text, c.format);
    EXPECT_NE(drawn_after(nullptr, c.before, c.format), fresh) << c.before << " / " << c.text;
    EXPECT_EQ(drawn_after(c.before, c.text, c.format), fresh) << c.before << " / " << c.text;
  }
}

// A text laid out right after another of the same length (on any context)
// is laid out as if alone: a changed character that is a line break, a
// prefix or a tab changes the shape of the whole layout.
TEST(TextRepeat, ATextLaidOutAfterAnotherOfItsLengthIsLaidOutAsIfAlone) {
  constexpr int kWide = 400, kTall = 60;
  const auto draw = [](const char* before, const char* text, UINT format, int* height) {
    RECT r{0, 0, kWide, kTall};
    if (before != nullptr) {
      HDC other = create_memory_dc(kWide, kTall, 0x123456);
      DrawText(other, before, -1, &r, format);
      destroy_dc(other);
    }
    HDC hdc = create_memory_dc(kWide, kTall, 0x123456);
    *height = DrawText(hdc, text, -1, &r, format);
    std::vector<uint32_t> out = pixels(hdc);
    destroy_dc(hdc);
    return out;
  };
  const struct {
    const char* before;
    const char* text;
    UINT format;
  } cases[] = {
      {"ab:cd", "ab\ncd", 0},
      {"ab:cd", "ab\rcd", DT_CENTER},
      {"ab:cd", "ab&cd", DT_SINGLELINE},
      {"ab&cd", "ab:cd", DT_SINGLELINE},
      {"ab:cd", "ab\tcd", DT_SINGLELINE | DT_EXPANDTABS},
      {"a\tb:", "a\tbb", DT_SINGLELINE | DT_EXPANDTABS},
      {"12:34", "12:35", DT_SINGLELINE | DT_CENTER},
      {"WW:WW", "ii:ii", DT_SINGLELINE | DT_CENTER},
      {"a a a a a a", "aaaaa aaaaa", DT_WORDBREAK},
      {"Tue 22 Dec 2026 16:03", "Tue 22 Dec 2026 16 04", DT_SINGLELINE | DT_CENTER},
      {"Mon 01 Jan 2026 16:03", "Tue 22 Dec 2026 16:03", DT_SINGLELINE | DT_CENTER},
      {"0123456789:abcdefghij", "0123456789&abcdefghij", DT_SINGLELINE},
      {"0123456789:abcdefghij", "0123456789:abcdefghi\n", 0},
  };
  for (const auto& c : cases) {
    int alone = 0, after = 0;
    const std::vector<uint32_t> fresh = draw(nullptr, c.text, c.format, &alone);
    EXPECT_EQ(draw(c.before, c.text, c.format, &after), fresh) << c.before << " / " << c.text;
    EXPECT_EQ(after, alone) << c.before << " / " << c.text;
  }
}

// Whether the byte's glyph has ink left of its pen position or right of its advance.
bool ink_overhangs(uint8_t byte) {
  const win16::gdi::GlyphImage& g = win16::gdi::system_glyph(byte);
  const int advance = win16::gdi::system_advance(byte);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.alpha[static_cast<size_t>(y) * g.width + x] != 0 &&
          (g.left + x < 0 || g.left + x >= advance))
        return true;
  return false;
}

// Where nothing else drew since, a text drawn again at its spot redraws only
// the characters that changed. The history below runs on one context; after
// each step it must look as if the step were drawn whole, with nothing
// remembered, on a fresh context holding the same picture and colours, and its
// damage must cover every pixel that changed.
TEST(TextRepeat, TextsRedrawnInPartLookLikeTextsDrawnWhole) {
  constexpr COLORREF kPaperRef = 0x123456;
  // A letter whose ink reaches beyond its advance, and one as wide inked within it.
  char wide = 0, within = 0;
  for (int a = 'A'; a <= 'z' && within == 0; ++a) {
    if (!ink_overhangs(static_cast<uint8_t>(a))) continue;
    for (int b = 'A'; b <= 'z' && within == 0; ++b)
      if (!ink_overhangs(static_cast<uint8_t>(b)) &&
          win16::gdi::system_advance(static_cast<uint8_t>(b)) ==
              win16::gdi::system_advance(static_cast<uint8_t>(a))) {
        wide = static_cast<char>(a);
        within = static_cast<char>(b);
      }
  }
  ASSERT_NE(within, 0) << "the font has no letter inked beyond its advance";
  const std::string overhang = std::string(" fjf 1") + wide + ":j8!";
  const std::string inside = std::string(" fjf 1") + within + ":j8!";
  enum Kind { kAt, kCentred, kClipped, kBar, kLine, kColours, kRelease };
  const struct Step {
    const char* what;
    Kind kind;
    int x;
    const char* text;
    COLORREF ink, back;
  } steps[] = {
      {"first", kAt, 3, " Tue 12:34 "},
      {"colon goes", kAt, 3, " Tue 12 34 "},
      {"colon back, minute on", kAt, 3, " Tue 12:35 "},
      {"the same again", kAt, 3, " Tue 12:35 "},
      {"first and last change", kAt, 3, " Wed 12:35!"},
      {"overhanging glyphs", kAt, 3, " ffj 12:35!"},
      {"their neighbours change", kAt, 3, " fjf 1f:j5!"},
      {"another text elsewhere", kAt, 150, "ok"},
      {"the first again beside it", kAt, 3, " fjf 1f:j6!"},
      {"drawn over in the middle", kBar, 30},
      {"the same text repairs it", kAt, 3, " fjf 1f:j6!"},
      {"a line through it", kLine, 25},
      {"changed after the line", kAt, 3, " fjf 1f:j7!"},
      {"a line beside it", kLine, 190},
      {"changed after that line", kAt, 3, " fjf 1f:j6!"},
      {"the line through it again", kLine, 25},
      {"the same text over the line", kAt, 3, " fjf 1f:j6!"},
      {"another colour", kColours, 0, nullptr, RGB(200, 0, 0), RGB(0, 0, 90)},
      {"in it", kAt, 3, " fjf 1f:j7!"},
      {"an overlapping text", kAt, 20, "zz"},
      {"the first over it", kAt, 3, " fjf 1f:j8!"},
      {"a glyph inked beyond its advance", kAt, 3, overhang.c_str()},
      {"and gone again", kAt, 3, inside.c_str()},
      {"longer at the same spot", kAt, 3, " fjf 1f:j8!  wide"},
      {"shorter, the end left as it was", kAt, 3, " fjf 1f:j8"},
      {"narrower characters, the same count", kAt, 3, " fjf 1f.j8"},
      {"centred", kCentred, 0, "09:59:59"},
      {"centred, last digit", kCentred, 0, "09:59:58"},
      {"centred, all digits", kCentred, 0, "10:00:00"},
      {"centred, underlined", kCentred, 0, "10:&00:00"},
      {"centred, not", kCentred, 0, "10:00:00"},
      {"centred, narrower", kCentred, 0, "1i:00:0i"},
      {"centred, wider", kCentred, 0, "1W:00:0W"},
      // Texts that come back: kept as cells (taken from the surface, or
      // rendered when cut by the clip) and copied from there later.
      {"tick", kAt, 3, " Tue 12:36 "},
      {"tock", kAt, 3, " Tue 12 36 "},
      {"tick again", kAt, 3, " Tue 12:36 "},
      {"tock again", kAt, 3, " Tue 12 36 "},
      {"tick a third time", kAt, 3, " Tue 12:36 "},
      {"tock a third time", kAt, 3, " Tue 12 36 "},
      // Their cells keep only the columns that change (the colon onward):
      // another minute changes within them, another hour outside.
      {"the minute on, within the columns kept", kAt, 3, " Tue 12:37 "},
      {"its tock", kAt, 3, " Tue 12 37 "},
      {"the hour on, outside them", kAt, 3, " Tue 13:37 "},
      {"its tock, outside them", kAt, 3, " Tue 13 37 "},
      {"its tick again", kAt, 3, " Tue 13:37 "},
      {"its tock again", kAt, 3, " Tue 13 37 "},
      {"drawn over", kBar, 20},
      {"a kept tick where another picture stands", kAt, 3, " Tue 13:37 "},
      {"and its tock", kAt, 3, " Tue 13 37 "},
      {"drawn over again", kBar, 20},
      {"a new tick where another picture stands", kAt, 3, " Tue 14:37 "},
      {"drawn over once more", kBar, 20},
      {"that tick again, kept whole", kAt, 3, " Tue 14:37 "},
      {"its tock", kAt, 3, " Tue 14 37 "},
      {"the tick, its cell cut down to the columns that change", kAt, 3, " Tue 14:37 "},
      {"its tock again", kAt, 3, " Tue 14 37 "},
      {"the tick from the columns kept", kAt, 3, " Tue 14:37 "},
      // A line that moves a pixel each time its width changes (a centred line
      // whose colon is wider than the blank that takes its turns).
      {"moved a pixel right", kAt, 4, " Tue 14 37 "},
      {"and back left", kAt, 3, " Tue 14:37 "},
      {"right again", kAt, 4, " Tue 14 37 "},
      {"left again, the minute on", kAt, 3, " Tue 14:38 "},
      {"right, over a bar", kBar, 40},
      {"moved over what the bar left", kAt, 4, " Tue 14 38 "},
      {"two pixels left", kAt, 2, " Tue 14:38 "},
      {"right again, as it was", kAt, 4, " Tue 14 38 "},
      // The same two texts moving between other places: what was worked out
      // for one move is not taken for another.
      {"a pixel left of the first", kAt, 3, " Tue 14:38 "},
      {"a pixel left of that", kAt, 2, " Tue 14 38 "},
      {"back right", kAt, 3, " Tue 14:38 "},
      {"and right again", kAt, 4, " Tue 14 38 "},
      {"from the right", kAt, 3, " Tue 14:38 "},
      // Moves whose changed middle meets glyphs inked past their advance:
      // one that ends the common start, one that begins the common end, a
      // middle without ink between them, and a middle whose descender
      // reaches rows the rest leaves blank.
      {"a wide glyph before the change", kAt, 3, " aaaK0aaaa "},
      {"moved, the change beside it", kAt, 4, " aaaK4aaaa "},
      {"a wide glyph after the change", kAt, 3, " aaaa0Jaaa "},
      {"moved, the change beside that", kAt, 4, " aaaa4Jaaa "},
      {"a blank before it", kAt, 3, " aaaa Jaaa "},
      {"two blanks, moved", kAt, 4, " aaaa  Jaaa "},
      {"one blank, moved on", kAt, 5, " aaaa Jaaa "},
      {"a descender in the middle", kAt, 3, " aaaapaaaa "},
      {"moved, the descender gone", kAt, 4, " aaaaoaaaa "},
      // Nothing inks before the common end.
      {"blanks before a word", kAt, 3, "    ab"},
      {"one blank more, moved", kAt, 4, "     ab"},
      // (The colon stands inside the clip, so that each step changes what shows.)
      {"cut", kClipped, 40, "10:00:00 Wed"},
      {"cut, colon gone", kClipped, 40, "10 00:00 Wed"},
      {"cut again", kClipped, 40, "10:00:00 Wed"},
      {"cut, colon gone again", kClipped, 40, "10 00:00 Wed"},
      {"cut a third time", kClipped, 40, "10:00:00 Wed"},
      {"the cut text whole, elsewhere", kAt, 3, "10:00:00 Wed"},
      // Two figures taking turns at one spot, a few digits changing each turn
      // (free memory and free disk): one's cell is made from its last turn's.
      {"memory", kAt, 3, "61234k/81234k"},
      {"disk", kAt, 3, "9876543K     "},
      {"memory, its low digits", kAt, 3, "61240k/81240k"},
      {"disk, its last digit", kAt, 3, "9876541K     "},
      {"memory, more digits", kAt, 3, "61301k/81301k"},
      {"disk, the same", kAt, 3, "9876541K     "},
      {"memory, every digit", kAt, 3, "99999k/11111k"},
      {"disk, narrower digits", kAt, 3, "1111111K     "},
      {"memory, one digit", kAt, 3, "99998k/11111k"},
      {"disk, wider again", kAt, 3, "9876540K     "},
      {"memory, a mark", kAt, 3, "99998k/&11111k"},
      {"memory, another colour", kColours, 0, nullptr, RGB(0, 120, 0), RGB(255, 255, 255)},
      {"memory in it", kAt, 3, "99997k/11111k"},
      {"disk in it", kAt, 3, "9876539K     "},
      {"memory in it again", kAt, 3, "99996k/11111k"},
      {"memory again at once, digits before its units", kAt, 3, "99995k/11112k"},
      {"and after the slash", kAt, 3, "99995k/21112k"},
      {"figures cut", kClipped, 40, "61234k/81234k"},
      {"figures cut, taking turns", kClipped, 40, "9876543K     "},
      {"figures cut, the first again", kClipped, 40, "61235k/81234k"},
      {"figures cut, the second again", kClipped, 40, "9876542K     "},
      {"figures cut, the first a third time", kClipped, 40, "61236k/81234k"},
      {"the cut figure whole, elsewhere", kAt, 3, "61237k/81234k"},
      // Figures padded past the surface's right edge, taking turns: their
      // cells hold only the columns that show.
      {"padded past the edge", kAt, 120, "61234k/81234k          "},
      {"the other past the edge", kAt, 120, "9876543K              "},
      {"the first past the edge again", kAt, 120, "61235k/81234k          "},
      {"the other again", kAt, 120, "9876543K              "},
      {"the first a third time", kAt, 120, "61245k/81244k          "},
      {"the other a third time", kAt, 120, "9876542K              "},
      // Long figures taking turns at one spot, most of their characters
      // differing: only the rows either inks are drawn again.
      {"a long figure", kAt, 3, "6123k/2048k         "},
      {"another over it", kAt, 3, "68801K                "},
      {"the first, its digits changed", kAt, 3, "6124k/2049k         "},
      {"the other, changed", kAt, 3, "68802K                "},
      {"the first, changed again", kAt, 3, "6125k/2050k         "},
      {"the other again", kAt, 3, "68803K                "},
      {"a line through it", kLine, 40},
      {"the first over it and the line", kAt, 3, "6126k/2051k         "},
      {"the other, its last digit", kAt, 3, "68804K                "},
      {"the other with a descender", kAt, 3, "68804Kp               "},
      {"the first over that", kAt, 3, "6127k/2052k         "},
      {"a bar beside it", kBar, 152},
      {"a longer one over it and the bar", kAt, 3, "68806K                    "},
      {"the first once more", kAt, 3, "6128k/2053k         "},
      {"the other with its descender again", kAt, 3, "68805Kp               "},
      {"the first again", kAt, 3, "6129k/2054k         "},
      {"the other with its descender, changed", kAt, 3, "68806Kp               "},
      // A longer text from its cell where a shorter one stood: past the
      // shorter one's end the surface may show anything (a bar).
      {"the longer one again", kAt, 3, "68806K                    "},
      {"the first over it", kAt, 3, "6130k/2055k         "},
      {"the longer one, kept", kAt, 3, "68806K                    "},
      {"the first over it again", kAt, 3, "6131k/2056k         "},
      {"a bar past the first's end", kBar, 153},
      {"the longer one from its cell over the bar", kAt, 3, "68806K                    "},
      // A figure whose cell is made again with a mark reaching lower.
      {"a figure without marks", kAt, 3, "61300k 20550k        "},
      {"the other over it", kAt, 3, "68807K                "},
      {"that figure again", kAt, 3, "61301k 20551k        "},
      {"the other over it again", kAt, 3, "68808K                "},
      {"that figure with a comma", kAt, 3, "61302k,20552k        "},
      {"a new long figure drawn whole at a new spot", kAt, 5, "6150k/2070k          "},
      {"the other over it there", kAt, 5, "68809K                "},
      // Short texts taking turns at one spot with a line through them (a
      // mode letter, a drive letter and a divider): their cells stay whole.
      {"a short text", kAt, 3, " e "},
      {"another over it", kAt, 3, " C"},
      {"a line through them", kLine, 18},
      {"the first over the line", kAt, 3, " e "},
      {"the line again", kLine, 18},
      {"the other over the first", kAt, 3, " C"},
      {"the first again", kAt, 3, " e "},
      {"the line once more", kLine, 18},
      {"the first over the line again", kAt, 3, " e "},
      {"the other once more", kAt, 3, " C"},
      // What text drawing keeps is given back (a dialog has closed).
      {"kept cells given back", kRelease},
      {"the figure again", kAt, 3, "61238k/81234k"},
      {"and again, made from its cell", kAt, 3, "61239k/81234k"},
      {"given back again", kRelease},
      {"the other figure", kAt, 3, "9876538K     "},
  };
  COLORREF ink = RGB(0, 0, 0), back = RGB(255, 255, 255);
  const auto apply = [&](HDC hdc, const Step& step) {
    SetTextColor(hdc, ink);
    SetBkColor(hdc, back);
    RECT r{0, 0, kW, kH};
    switch (step.kind) {
      case kAt: TextOut(hdc, step.x, 2, step.text, static_cast<int>(strlen(step.text))); break;
      case kCentred:
        DrawText(hdc, step.text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
      case kClipped: {
        RECT narrow{0, 0, step.x, kH};  // the text is wider: its cell is cut
        DrawText(hdc, step.text, -1, &narrow, DT_SINGLELINE);
        break;
      }
      case kBar: PatBlt(hdc, step.x, 0, 8, kH, BLACKNESS); break;
      case kLine:
        MoveTo(hdc, step.x, 0);
        LineTo(hdc, step.x, kH);
        break;
      case kColours: break;
      case kRelease: win16::gdi::release_text_memory(); break;
    }
  };
  HDC part = create_memory_dc(kW, kH, kPaperRef);
  std::vector<HDC> fresh;  // all kept to the end, so that none reuses another's place
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.kind == kColours) {
      ink = step.ink;
      back = step.back;
    }
    const std::vector<uint32_t> was = pixels(part);
    take_damage(part);
    apply(part, step);

    HDC whole = fresh.emplace_back(create_memory_dc(kW, kH, kPaperRef));
    win16::gdi::Surface& s = *dc_surface(whole);
    for (int y = 0; y < kH; ++y) std::copy_n(was.data() + y * kW, kW, s.row(y));
    win16::gdi::set_text_memory(false);
    apply(whole, step);
    win16::gdi::set_text_memory(true);
    ASSERT_EQ(pixels(part), pixels(whole));

    const RECT d = take_damage(part);
    const std::vector<uint32_t> now = pixels(part);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (now[y * kW + x] == was[y * kW + x]) continue;
        ASSERT_TRUE(x >= d.left && x < d.right && y >= d.top && y < d.bottom)
            << "changed outside the damage at " << x << "," << y;
      }
  }
  for (HDC hdc : fresh) destroy_dc(hdc);
  destroy_dc(part);
}

// A line or a fill drawn again where it stands writes nothing: the text
// beside it keeps being redrawn in part (a divider is drawn every second).
TEST(TextRepeat, DrawingAgainWhatStandsWritesNothing) {
  HDC hdc = create_memory_dc(kW, kH, 0xFFFFFF);
  const auto draw = [hdc] {
    MoveTo(hdc, 0, kH - 1);
    LineTo(hdc, kW, kH - 1);
    MoveTo(hdc, 100, 0);
    LineTo(hdc, 100, kH);
    PatBlt(hdc, 120, 0, 5, kH, BLACKNESS);
  };
  draw();
  const RECT first = take_damage(hdc);
  EXPECT_FALSE(first.right <= first.left || first.bottom <= first.top);
  const uint64_t stamp = dc_surface(hdc)->stamp;
  draw();
  const RECT again = take_damage(hdc);
  EXPECT_TRUE(again.right <= again.left || again.bottom <= again.top);
  EXPECT_EQ(dc_surface(hdc)->stamp, stamp);
  destroy_dc(hdc);
}

}  // namespace
