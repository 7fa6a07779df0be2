// The system font's metrics, text extents, TextOut and DrawText.
//
// Nothing here depends on the shapes of glyphs: only on cells, extents and
// whether the text or background colour is present.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "gdi/font.h"
#include "gdi/gdi_internal.h"
#include "surface_check.h"
#include "win16.h"

namespace {

using namespace gdi_test;

// The surface colour, the background and the ink all differ, so a pixel count tells which of them
// stands at a spot. A COLORREF holds red in its low byte and a surface pixel holds it in its high
// one: RGB(0, 0, 255) is 0xFF0000 as a COLORREF but 0x0000FF as a pixel. Hence each text colour is
// given in both forms.
constexpr uint32_t kPaper = 0x808080;       // the surface before drawing
constexpr COLORREF kBack = RGB(0, 0, 255);  // background colour: pixel 0x0000FF
constexpr uint32_t kBackPixel = 0x0000FF;
constexpr COLORREF kInk = RGB(255, 255, 0);  // text colour: pixel 0xFFFF00
constexpr uint32_t kInkPixel = 0xFFFF00;

// Gives each test its own 400 by 120 memory context filled with kPaper, so whatever differs from
// kPaper afterwards was drawn by that test. The helpers measure with the same context that draws,
// which keeps expected positions free of fixed glyph widths.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hdc = create_memory_dc(400, 120, win16::gdi::colorref_from_pixel(kPaper));
    // A fatal failure here makes the test framework skip the test body, so no test runs on a
    // context that was not created.
    ASSERT_NE(hdc, 0);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(hdc, &tm));
    height = tm.tmHeight;
    SetTextColor(hdc, kInk);
    SetBkColor(hdc, kBack);
  }
  void TearDown() override { destroy_dc(hdc); }

  // A reference into the live context. Tests that need the earlier picture copy it into a Surface
  // of their own before drawing again.
  Surface& surface() { return *dc_surface(hdc); }
  // A negative count means the whole string up to its terminator. Passing 1 measures a single
  // character in the middle of a text, with no terminator needed after it.
  int extent(const char* s, int n = -1) {
    return LOWORD(GetTextExtent(hdc, s, n < 0 ? static_cast<int>(std::strlen(s)) : n));
  }
  // DrawText's measured rectangle, starting from (0, 0, width, 100).
  RECT calc(const char* s, UINT flags, int width = 300) {
    // The width given matters for breaking at blanks. Afterwards r.right is the widest line's
    // extent and r.bottom the number of lines times the line height, since the rectangle starts at
    // (0, 0).
    RECT r{0, 0, width, 100};
    DrawText(hdc, s, -1, &r, flags | DT_CALCRECT);
    return r;
  }

  HDC hdc = 0;
  int height = 0;
};

// ---------------------------------------------------------------- font and metrics

TEST(Font, TheSystemFontComesFromAFile) {
  ASSERT_TRUE(win16::gdi::font_available());
  EXPECT_FALSE(win16::gdi::system_font_file().empty());
}

TEST(Font, Windows1252BytesMapToUnicode) {
  using win16::gdi::cp1252_to_unicode;
  EXPECT_EQ(cp1252_to_unicode('A'), U'A');
  // From 0x80 to 0x9F the code page differs from Unicode's own numbering and needs a table; from
  // 0xA0 on, the byte is the code point, as the last three checks show.
  EXPECT_EQ(cp1252_to_unicode(0x80), U'\u20AC');
  EXPECT_EQ(cp1252_to_unicode(0x85), U'\u2026');
  EXPECT_EQ(cp1252_to_unicode(0x9F), U'\u0178');
  EXPECT_EQ(cp1252_to_unicode(0x81), U'\u0081');  // unassigned: passes through
  EXPECT_EQ(cp1252_to_unicode(0xA0), U'\u00A0');
  EXPECT_EQ(cp1252_to_unicode(0xE9), U'\u00E9');
  EXPECT_EQ(cp1252_to_unicode(0xFF), U'\u00FF');
}

TEST(Font, PixelSizeIsTheLargestWhoseRoundedHeightFits) {
  using win16::gdi::pixel_size_for_height;
  // The descender is negative, below the baseline, so the height in font units is ascender minus
  // descender. 800 and -200 on 1000 units make exactly one em, so 16 px fits a limit of 16; 1500
  // and -500 make two ems, so only 8 px does. With a limit of 1, 1 px gives 1.16, which rounds to
  // 1 and still fits.
  struct Case {
    int limit, ascender, descender, upem, size;
  };
  // 2384/2048 em: 14 px gives 16.3 (16), 15 px gives 17.5 (17); 27 px 31.4, 28 px 32.6.
  for (Case c :
       {Case{16, 1901, -483, 2048, 14}, Case{32, 1901, -483, 2048, 27},
        Case{16, 800, -200, 1000, 16}, Case{16, 1500, -500, 1000, 8}, Case{1, 1901, -483, 2048, 1}})
    EXPECT_EQ(pixel_size_for_height(c.limit, c.ascender, c.descender, c.upem), c.size)
        << c.limit << " " << c.ascender << " " << c.descender;
}

class MetricsTest : public ::testing::TestWithParam<int> {
 protected:
  // The resolution is set for the whole process, not for one context, so it goes back to 96 even
  // when a check fails; later tests measure at that value.
  void TearDown() override { win16::gdi::set_dpi(96); }
};

TEST_P(MetricsTest, AreSaneAtThisResolution) {
  const int dpi = GetParam();
  win16::gdi::set_dpi(dpi);
  HDC hdc = create_memory_dc(1, 1);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(hdc, &tm));
  // 16 pixels at 96 dpi, 32 at 192. The font may come out up to two pixels lower, because whole
  // pixel sizes seldom hit the limit exactly, but it may not be higher.
  const int expected = 16 * dpi / 96;
  EXPECT_LE(tm.tmHeight, expected);
  EXPECT_GE(tm.tmHeight, expected - 2);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmAscent, tm.tmDescent);
  EXPECT_GE(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmExternalLeading, 0);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmWeight, 700);
  EXPECT_EQ(tm.tmCharSet, 0);

  // The widest printable character and the letters' average, as measured.
  int widest = 0, letters = 0;
  for (int c = 0x20; c <= 0x7E; ++c) {
    char ch = static_cast<char>(c);
    widest = std::max(widest, static_cast<int>(LOWORD(GetTextExtent(hdc, &ch, 1))));
  }
  // The reference to c is enough for a one-character text, since the count of 1 keeps the call
  // from reading past it.
  for (char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    letters += LOWORD(GetTextExtent(hdc, &c, 1));
  EXPECT_EQ(tm.tmMaxCharWidth, widest);
  // Adding half of 52 before dividing rounds to the nearest: a sum of 545 gives 571 / 52 = 10, a
  // sum of 546 gives 572 / 52 = 11.
  EXPECT_EQ(tm.tmAveCharWidth, (letters + 26) / 52);
  EXPECT_EQ(HIWORD(GetTextExtent(hdc, "x", 1)), tm.tmHeight);
  destroy_dc(hdc);
}

INSTANTIATE_TEST_SUITE_P(Dpi, MetricsTest, ::testing::Values(96, 192));

// A text's extent is the sum of its characters' advances, whatever its
// length and however many blanks end it (they are counted, not added).
TEST(Metrics, ExtentIsTheSumOfTheAdvances) {
  HDC hdc = create_memory_dc(8, 8);
  const auto one = [&](char c) { return static_cast<int>(LOWORD(GetTextExtent(hdc, &c, 1))); };
  for (const char* text : {"", " ", "   ", "a", "ab", "abc", "a b", "12:34 ", "6123k/2048k      ",
                           " e ", "  lead", "x y z  "}) {
    SCOPED_TRACE(text);
    int sum = 0;
    // The empty text runs this loop zero times, so its expected extent is 0.
    for (const char* p = text; *p != 0; ++p) sum += one(*p);
    EXPECT_EQ(static_cast<int>(LOWORD(GetTextExtent(hdc, text, static_cast<int>(strlen(text))))),
              sum);
  }
  EXPECT_EQ(LOWORD(GetTextExtent(hdc, "abc", 2)), one('a') + one('b'));  // only the count given
  destroy_dc(hdc);
}

TEST(Metrics, DoubleResolutionRoughlyDoublesTheFont) {
  HDC hdc = create_memory_dc(1, 1);
  TEXTMETRIC at96, at192;
  win16::gdi::set_dpi(96);
  GetTextMetrics(hdc, &at96);
  win16::gdi::set_dpi(192);
  GetTextMetrics(hdc, &at192);
  win16::gdi::set_dpi(96);
  // Not exactly double, because each size is fitted to its own limit. With the 2384/2048 em font
  // of the size test, 14 px gives a height of 16 at the lower resolution and 27 px gives 31 at the
  // higher one, not 32.
  EXPECT_NEAR(at192.tmHeight, 2 * at96.tmHeight, 3);
  EXPECT_GT(at192.tmAveCharWidth, at96.tmAveCharWidth);
  EXPECT_FALSE(GetTextMetrics(0, &at96));
  destroy_dc(hdc);
}

// DrawText lays a text out with the font in use now, whatever it measured
// before at another resolution or in another face.
TEST(Metrics, DrawTextMeasuresWithTheFontInUseAfterAChange) {
  const char* text = "Wed 12/31/99 10:59pm";
  struct Setting {
    int dpi;
    // The last setting equals the first, so the fourth width shows that coming back to a font
    // gives its old measurements again, not those of the face used in between.
    const char* pattern;
  } settings[] = {{96, ""}, {192, ""}, {96, "DejaVu Sans Mono:bold"}, {96, ""}};
  int widths[4] = {};
  for (size_t i = 0; i < std::size(settings); ++i) {
    win16::gdi::set_dpi(settings[i].dpi);
    win16::gdi::set_font_pattern(settings[i].pattern);
    HDC hdc = create_memory_dc(1, 1);
    // A rectangle without width does no harm: a single line is not broken, so r.right ends up as
    // the full extent of the text.
    RECT r{0, 0, 0, 0};
    DrawText(hdc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    widths[i] = r.right;
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(hdc, text, static_cast<int>(strlen(text)))))
        << "dpi " << settings[i].dpi << " font '" << settings[i].pattern << "'";
    destroy_dc(hdc);
  }
  // Resolution and font pattern outlive this test's contexts, so both are put back for the tests
  // that follow.
  win16::gdi::set_dpi(96);
  win16::gdi::set_font_pattern("");
  EXPECT_GT(widths[1], widths[0]);
  EXPECT_NE(widths[2], widths[0]);
  EXPECT_EQ(widths[3], widths[0]);
}

// ---------------------------------------------------------------- extents

TEST_F(TextTest, ExtentIsTheSumOfTheAdvances) {
  // The two bytes at the end lie above 0x7F, where a plain char may be negative; their advances
  // must be found by byte value all the same.
  const char* text = "Mon  June 4,1990  12:07pm  \xE9\x80";
  int sum = 0;
  for (const char* p = text; *p != '\0'; ++p) sum += extent(p, 1);
  EXPECT_EQ(extent(text), sum);
  EXPECT_EQ(extent(text), extent(text));
  EXPECT_EQ(extent(""), 0);
  // Without a context the whole result is 0, the height in the high word as well as the width.
  EXPECT_EQ(GetTextExtent(0, "x", 1), 0u);
}

TEST_F(TextTest, AnOpaqueTextPaintsExactlyItsCell) {
  // The blanks at both ends belong to the cell, so the changed area must reach beyond the ink on
  // either side.
  const char* text = " 12:07pm ";
  ASSERT_TRUE(TextOut(hdc, 7, 5, text, static_cast<int>(std::strlen(text))));
  RECT cell{7, 5, 7 + extent(text), 5 + height};
  EXPECT_RECT(changed_bounds(surface(), kPaper), cell.left, cell.top, cell.right, cell.bottom);
  EXPECT_GT(count_in(surface(), cell, kInkPixel), 0);
  EXPECT_GT(count_in(surface(), cell, kBackPixel), 0);
  EXPECT_EQ(count_in(surface(), cell, kPaper), 0);
  EXPECT_RECT(take_damage(hdc), cell.left, cell.top, cell.right, cell.bottom);
}

TEST_F(TextTest, BlanksPaintTheBackgroundOnly) {
  TextOut(hdc, 0, 0, "    ", 4);
  RECT cell{0, 0, extent("    "), height};
  EXPECT_EQ(count_in(surface(), cell, kBackPixel), area(cell));
  // The same count over the whole surface shows that no background was painted outside the cell.
  EXPECT_EQ(count_in(surface(), RECT{0, 0, 400, 120}, kBackPixel), area(cell));
}

TEST_F(TextTest, APaddedTextCoversALongerOneWhereThePaddingGoes) {
  const char* longer = " Wednesday,1990";
  std::string shorter = " Tue";
  while (extent(shorter.c_str()) < extent(longer)) shorter += ' ';  // padded to cover it
  TextOut(hdc, 10, 20, longer, static_cast<int>(std::strlen(longer)));
  // A copy, not a reference: the second TextOut would otherwise change the picture it is compared
  // with.
  const Surface before = surface();
  TextOut(hdc, 10, 20, shorter.c_str(), static_cast<int>(shorter.size()));
  const int word = extent(" Tue");
  const int full = extent(shorter.c_str());
  // Where the padding goes: background only, nothing of the older text.
  RECT padding{10 + word, 20, 10 + full, 20 + height};
  EXPECT_EQ(count_in(surface(), padding, kBackPixel), area(padding));
  // The word itself has ink; nothing outside the new cell changed.
  EXPECT_GT(count_in(surface(), RECT{10, 20, 10 + word, 20 + height}, kInkPixel), 0);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (x >= 10 && x < 10 + full && y >= 20 && y < 20 + height) continue;
      ASSERT_EQ(surface().at(x, y), before.at(x, y)) << x << "," << y;
    }
  }
}

TEST_F(TextTest, DrawingTheSameTextTwiceChangesNothing) {
  TextOut(hdc, 3, 3, "12:07", 5);
  const Surface first = surface();
  TextOut(hdc, 3, 3, "12:07", 5);
  EXPECT_EQ(surface().pixels(), first.pixels());
}

TEST_F(TextTest, TransparentTextLeavesTheBackgroundAlone) {
  EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
  TextOut(hdc, 5, 5, "HH  HH", 6);
  RECT cell{5, 5, 5 + extent("HH  HH"), 5 + height};
  EXPECT_EQ(count_in(surface(), RECT{0, 0, 400, 120}, kBackPixel), 0);
  EXPECT_GT(count_in(surface(), cell, kInkPixel), 0);
  // The blanks between the words stay as they were.
  RECT gap{5 + extent("HH") + 1, 5, 5 + extent("HH  ") - 1, 5 + height};
  EXPECT_EQ(count_in(surface(), gap, kPaper), area(gap));
  EXPECT_EQ(SetBkMode(hdc, OPAQUE), TRANSPARENT);
  // An unknown mode is refused with 0 and changes nothing: the next call still reports OPAQUE as
  // the mode before it.
  EXPECT_EQ(SetBkMode(hdc, 7), 0);
  EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
}

TEST_F(TextTest, TextIsClippedToTheContext) {
  Surface window;
  window.resize(100, 40, kPaper);
  DcTarget target;
  target.surface = &window;
  // The origin shifts the text's (0, 0) to (20, 10) on the surface, while the clip is in surface
  // pixels. The cell thus begins five columns left of the clip and two rows above it, and is cut
  // on every side.
  target.origin = POINT{20, 10};
  target.clip = RECT{25, 12, 60, 20};
  HDC dc = create_dc(target);
  TextOut(dc, 0, 0, "WWWWWWWWWWWW", 12);
  RECT changed = changed_bounds(window, kPaper);
  EXPECT_GE(changed.left, 25);
  EXPECT_GE(changed.top, 12);
  EXPECT_LE(changed.right, 60);
  EXPECT_LE(changed.bottom, 20);
  EXPECT_RECT(destroy_dc(dc), 25, 12, 60, 20);  // the cell covers the whole clip
}

// Blanks past the clip draw nothing there; those that begin inside it paint
// their background as ever, also when the text is drawn over another.
TEST_F(TextTest, APaddedTextPastTheClipLooksAsOnAWiderWindow) {
  const std::string padded = std::string("ab") + std::string(30, ' ');
  for (const char* before : {"", "WWWWWWWWWWWWWW"}) {
    Surface narrow_window, wide_window;
    narrow_window.resize(100, 40, kPaper);
    wide_window.resize(100, 40, kPaper);
    DcTarget narrow, wide;
    narrow.surface = &narrow_window;
    wide.surface = &wide_window;
    narrow.clip = RECT{0, 0, 37, 40};  // the clip ends inside a blank
    wide.clip = RECT{0, 0, 100, 40};
    HDC a = create_dc(narrow), b = create_dc(wide);
    for (HDC dc : {a, b}) {
      // With an empty text this draws nothing, so the padded text lands on bare paper in the first
      // round and on older ink in the second.
      TextOut(dc, 5, 5, before, static_cast<int>(std::strlen(before)));
      TextOut(dc, 5, 5, padded.c_str(), static_cast<int>(padded.size()));
    }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 37; ++x)
        ASSERT_EQ(narrow_window.at(x, y), wide_window.at(x, y))
            << before << " at " << x << "," << y;
    // The clip leaves out columns 37 to 99, which is 63 columns of 40 rows.
    EXPECT_EQ(count_in(narrow_window, RECT{37, 0, 100, 40}, kPaper), 63 * 40);
    destroy_dc(a);
    destroy_dc(b);
  }
}

TEST_F(TextTest, TextOutRefusesBadArguments) {
  EXPECT_FALSE(TextOut(0, 0, 0, "x", 1));
  EXPECT_FALSE(TextOut(hdc, 0, 0, "x", -1));
  // A count of 0 is valid and succeeds, unlike a negative one, but leaves no damage behind.
  EXPECT_TRUE(TextOut(hdc, 0, 0, "x", 0));
  EXPECT_TRUE(rect_empty(take_damage(hdc)));
}

TEST_F(TextTest, ColourSettersGiveThePreviousColour) {
  // The fixture's own context already has its colours set, so the black and white defaults can be
  // seen only on a new one.
  HDC fresh = create_memory_dc(1, 1);
  EXPECT_EQ(SetTextColor(fresh, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(fresh, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(fresh, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkColor(fresh, RGB(0, 0, 0)), RGB(7, 8, 9));
  // RGB leaves the top byte 0, so 0xFFFFFFFF cannot be mistaken for a previous colour.
  EXPECT_EQ(SetTextColor(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SetBkColor(0, 0), 0xFFFFFFFFu);
  destroy_dc(fresh);
}

// ---------------------------------------------------------------- DrawText

TEST_F(TextTest, CentredWithoutSingleLineStandsAtTheTop) {
  const char* text = " Mon  June 4,1990 ";
  RECT rect{10, 20, 390, 20 + 3 * height};
  // DT_VCENTER works only together with DT_SINGLELINE. Here the text is centred across, but stays
  // at the rectangle's top edge, and the height returned is that of one line.
  int drawn = DrawText(hdc, text, -1, &rect, DT_CENTER | DT_VCENTER);
  EXPECT_EQ(drawn, height);
  const int w = extent(text);
  const int left = (10 + 390 - w) / 2;
  EXPECT_RECT(changed_bounds(surface(), kPaper), left, 20, left + w, 20 + height);
}

TEST_F(TextTest, ATextWiderThanItsRectangleIsClippedToIt) {
  const char* text = " Wednesday  September 30,1990 ";
  // The rectangle is 60 wide, so a wider text centred in it passes both edges: an extent of 200
  // would start at (30 + 90 - 200) / 2 = -40 and end at 160.
  ASSERT_GT(extent(text), 60);
  RECT rect{30, 10, 90, 10 + 2 * height};
  DrawText(hdc, text, -1, &rect, DT_CENTER | DT_VCENTER);
  // Centred and wider: its cell covers the rectangle's width, nothing outside.
  EXPECT_RECT(changed_bounds(surface(), kPaper), 30, 10, 90, 10 + height);
  EXPECT_RECT(take_damage(hdc), 30, 10, 90, 10 + height);
}

TEST_F(TextTest, NoClipLetsTheTextOutOfItsRectangle) {
  const char* text = " Wednesday  September ";
  RECT rect{30, 10, 90, 40};
  DrawText(hdc, text, -1, &rect, DT_LEFT | DT_NOCLIP);
  EXPECT_RECT(changed_bounds(surface(), kPaper), 30, 10, 30 + extent(text), 10 + height);
}

TEST_F(TextTest, SingleLinePlacesTheTextVertically) {
  struct Case {
    UINT flags;
    int top;  // of the cell, for the rectangle (0, 10, 200, 70)
  };
  // With a height of 16, the centred cell starts at (80 - 16) / 2 = 32 and the bottom one at 54.
  // DT_BOTTOM without DT_SINGLELINE has no effect and leaves the text at 10.
  for (Case c : {Case{DT_SINGLELINE | DT_VCENTER, (10 + 70 - height) / 2},
                 Case{DT_SINGLELINE | DT_BOTTOM, 70 - height}, Case{DT_SINGLELINE, 10},
                 Case{DT_BOTTOM, 10}}) {
    surface().resize(400, 120, kPaper);
    RECT rect{0, 10, 200, 70};
    int drawn = DrawText(hdc, "ABC", 3, &rect, c.flags);
    RECT changed = changed_bounds(surface(), kPaper);
    EXPECT_EQ(changed.top, c.top) << std::hex << c.flags;
    EXPECT_EQ(changed.bottom, c.top + height) << std::hex << c.flags;
    // The result runs from the rectangle's top to the text's bottom, not just over the text: for a
    // height of 16, centring gives 32 - 10 + 16 = 38 and bottom alignment the full 60.
    EXPECT_EQ(drawn, c.top - 10 + height) << std::hex << c.flags;
  }
}

TEST_F(TextTest, HorizontalAlignment) {
  struct Case {
    UINT flags;
    int left;  // of the cell, for the rectangle (20, 0, 220, 40)
  };
  const int w = extent("ABC");
  for (Case c : {Case{DT_LEFT, 20}, Case{DT_CENTER, (20 + 220 - w) / 2}, Case{DT_RIGHT, 220 - w}}) {
    // Fills the surface with paper again, so that the bounds show this case's text alone.
    surface().resize(400, 120, kPaper);
    RECT rect{20, 0, 220, 40};
    DrawText(hdc, "ABC", -1, &rect, c.flags);
    RECT changed = changed_bounds(surface(), kPaper);
    EXPECT_EQ(changed.left, c.left) << c.flags;
    EXPECT_EQ(changed.right, c.left + w) << c.flags;
  }
}

TEST_F(TextTest, PrefixCharacters) {
  struct Case {
    const char* text;
    UINT flags;
    const char* shown;
  };
  // Marks are read from left to right: in "&&&x" the first two give a plain &, and the third marks
  // the x without being shown. A mark at the very end has no character to underline and takes no
  // room.
  for (Case c : {Case{"&File", 0, "File"}, Case{"A&&B", 0, "A&B"}, Case{"&&&x", 0, "&x"},
                 Case{"end&", 0, "end"}, Case{"&File", DT_NOPREFIX, "&File"},
                 Case{"A&&B", DT_NOPREFIX, "A&&B"}}) {
    RECT r = calc(c.text, c.flags | DT_SINGLELINE);
    EXPECT_EQ(r.right, extent(c.shown)) << c.text;
    EXPECT_EQ(r.bottom, height) << c.text;
  }
}

TEST_F(TextTest, APrefixUnderlinesTheNextCharacter) {
  // A row under the baseline in the ink colour all across the character.
  auto has_underline = [&](int left, int right) {
    // A row counts only when every pixel from left to right is pure ink, which the round letter o
    // does not reach by itself across its whole advance.
    for (int y = 0; y < height; ++y)
      if (count_in(surface(), RECT{left, y, right, y + 1}, kInkPixel) == right - left) return true;
    return false;
  };
  RECT rect{0, 0, 200, 40};
  DrawText(hdc, "o&o", -1, &rect, DT_LEFT);
  const int o = extent("o");
  EXPECT_FALSE(has_underline(0, o));
  EXPECT_TRUE(has_underline(o, 2 * o));
  // The mark itself takes no width: the text ends after two letters.
  EXPECT_EQ(changed_bounds(surface(), kPaper).right, 2 * o);

  surface().resize(400, 120, kPaper);
  DrawText(hdc, "o&&o", -1, &rect, DT_LEFT);
  EXPECT_FALSE(has_underline(0, extent("o&o")));
}

TEST_F(TextTest, LinesBreakAtNewlines) {
  struct Case {
    const char* text;
    int lines;
    const char* widest;
  };
  // A carriage return and newline together are one break, and a carriage return alone is one too.
  // A break at the end opens no further line, an empty line between two breaks counts, and an
  // empty text has no lines at all.
  for (Case c : {Case{"ab\ncdef", 2, "cdef"}, Case{"abc\r\nd", 2, "abc"}, Case{"a\rbb\nc", 3, "bb"},
                 Case{"abc\n", 1, "abc"}, Case{"a\n\naa", 3, "aa"}, Case{"", 0, ""}}) {
    RECT r = calc(c.text, DT_LEFT);
    EXPECT_EQ(r.bottom, c.lines * height) << c.text;
    EXPECT_EQ(r.right, extent(c.widest)) << c.text;
  }
  // With DT_SINGLELINE a line break breaks nothing.
  EXPECT_EQ(calc("ab\ncd", DT_SINGLELINE).bottom, height);
}

TEST_F(TextTest, DrawTextStacksLinesFromTheTop) {
  RECT rect{0, 5, 300, 100};
  EXPECT_EQ(DrawText(hdc, "top\nmiddle\nend", -1, &rect, DT_LEFT | DT_VCENTER), 3 * height);
  RECT changed = changed_bounds(surface(), kPaper);
  EXPECT_EQ(changed.top, 5);
  EXPECT_EQ(changed.bottom, 5 + 3 * height);
  EXPECT_EQ(changed.right, extent("middle"));
}

TEST_F(TextTest, WordBreakBreaksAtBlanks) {
  const int word = extent("alpha");
  // Room for one word and a bit: each word on its own line.
  RECT r = calc("alpha beta gamma", DT_WORDBREAK, word + 4);
  EXPECT_EQ(r.bottom, 3 * height);
  // The blank at which a line is broken is not part of its width; otherwise the widest line would
  // be wider than its word.
  EXPECT_EQ(r.right, std::max({word, extent("beta"), extent("gamma")}));
  // Room for two words.
  r = calc("alpha beta gamma", DT_WORDBREAK, extent("alpha beta") + 1);
  EXPECT_EQ(r.bottom, 2 * height);
  EXPECT_EQ(r.right, extent("alpha beta"));
  // A word wider than the rectangle stays whole on its own line.
  r = calc("extraordinarily x", DT_WORDBREAK, 10);
  // The measured width may exceed the rectangle given: it grows from 10 to the extent of the long
  // word.
  EXPECT_EQ(r.bottom, 2 * height);
  EXPECT_EQ(r.right, extent("extraordinarily"));
  // Without DT_WORDBREAK, one line however narrow.
  EXPECT_EQ(calc("alpha beta gamma", 0, 10).bottom, height);
}

TEST_F(TextTest, ExpandTabsStopsEveryEightAverageCharacters) {
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  const int stop = 8 * tm.tmAveCharWidth;
  // A tab moves to the next multiple of the stop, counted from the line's start. With an average
  // width of 8 the stop is 64, so b starts at 64 however wide the a is, as long as it ends before
  // that.
  EXPECT_EQ(calc("a\tb", DT_EXPANDTABS | DT_SINGLELINE).right, stop + extent("b"));
  // The second tab starts exactly on a stop and still moves on to the next one, 128 in the same
  // example.
  EXPECT_EQ(calc("\t\tb", DT_EXPANDTABS | DT_SINGLELINE).right, 2 * stop + extent("b"));
  // Without DT_EXPANDTABS the tab is measured as a character with an advance of its own.
  EXPECT_EQ(calc("a\tb", DT_SINGLELINE).right, extent("a\tb"));
}

TEST_F(TextTest, DrawTextCountsAndCalcRect) {
  RECT r{5, 5, 300, 100};
  // The count ends the text after "abc", though the string goes on. The rectangle keeps its left
  // and top at 5, and its right and bottom are pulled in to the text.
  EXPECT_EQ(DrawText(hdc, "abcdef", 3, &r, DT_CALCRECT), height);
  EXPECT_EQ(r.right, 5 + extent("abc"));
  EXPECT_EQ(r.bottom, 5 + height);
  // Measuring draws nothing.
  EXPECT_EQ(changed_bounds(surface(), kPaper).right, 0);
  EXPECT_EQ(DrawText(0, "abc", 3, &r, 0), 0);
  EXPECT_EQ(DrawText(hdc, "abc", 3, nullptr, 0), 0);
}

}  // namespace
