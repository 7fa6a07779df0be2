// Lines, PatBlt, FillRect, pixels, a context's origin and clip, and damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gdi/gdi_internal.h"
#include "surface_check.h"
#include "win16.h"

namespace {

using namespace gdi_test;

// Draws through the public GDI calls on a context handle, then checks the outcome in two ways: by
// reading the surface's pixels directly and by collecting the damage rectangle. RasterTest works
// on a memory context of its own, while TargetTest points a context at a surface the fixture
// holds, with an origin and a clip, so logical and surface coordinates differ. Damage builds up in
// the context until take_damage hands it over and clears it, or destroy_dc returns what is left.
// Colours given to GDI are COLORREFs with red in the low byte, whereas surface pixels have red in
// the high one, so expected values are written differently for each.
constexpr uint32_t kWhite = 0xFFFFFF;

class RasterTest : public ::testing::Test {
 protected:
  // No fill colour is passed: the tests count on the default being white, and on 40 * 30 = 1200
  // pixels when they check that nothing was drawn.
  void SetUp() override { hdc = create_memory_dc(40, 30); }
  void TearDown() override { destroy_dc(hdc); }
  Surface& surface() { return *dc_surface(hdc); }

  HDC hdc = 0;
};

// ---------------------------------------------------------------- lines

struct LineCase {
  const char* name;
  POINT from, to;
};

class LineTest : public RasterTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, DrawsFromTheStartAndLeavesOutTheEndPoint) {
  const LineCase& c = GetParam();
  MoveTo(hdc, c.from.x, c.from.y);
  ASSERT_TRUE(LineTo(hdc, c.to.x, c.to.y));
  const Surface& s = surface();
  // The longer axis decides the pixel count, and leaving out the end point makes it the plain
  // difference: shallow gives max(34, 8) = 34, steep gives max(4, 25) = 25.
  const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
  EXPECT_EQ(count_pixels(s, 0x000000), steps);
  EXPECT_EQ(s.at(c.from.x, c.from.y), 0x000000u);
  EXPECT_EQ(s.at(c.to.x, c.to.y), kWhite);
  // One pixel per step along the major axis, each next to the one before.
  RECT box{std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y), std::max(c.from.x, c.to.x) + 1,
           std::max(c.from.y, c.to.y) + 1};
  // Only containment is checked, because the missing end pixel can make the drawn bounds smaller
  // than the box: "right" has a box of 2,3,11,4 but draws 2,3,10,4.
  RECT drawn = changed_bounds(s, kWhite);
  EXPECT_GE(drawn.left, box.left);
  EXPECT_GE(drawn.top, box.top);
  EXPECT_LE(drawn.right, box.right);
  EXPECT_LE(drawn.bottom, box.bottom);
  // The pen now stands at the end point.
  DWORD pos = MoveTo(hdc, 0, 0);
  EXPECT_EQ(static_cast<int16_t>(LOWORD(pos)), c.to.x);
  EXPECT_EQ(static_cast<int16_t>(HIWORD(pos)), c.to.y);
}

// Every end point lies inside the 40 by 30 surface. A clipped line would set fewer pixels than the
// step count and fail for the wrong reason.
INSTANTIATE_TEST_SUITE_P(
    Directions, LineTest,
    ::testing::Values(LineCase{"right", {2, 3}, {10, 3}}, LineCase{"left", {30, 5}, {4, 5}},
                      LineCase{"down", {7, 1}, {7, 20}}, LineCase{"up", {7, 25}, {7, 2}},
                      LineCase{"diagonal", {2, 2}, {9, 9}},
                      LineCase{"antidiagonal", {20, 2}, {8, 14}},
                      LineCase{"shallow", {1, 1}, {35, 9}}, LineCase{"steep", {30, 28}, {26, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterTest, DiagonalLineSetsEachPixelOfItsDiagonal) {
  MoveTo(hdc, 2, 2);
  LineTo(hdc, 7, 7);
  for (int k = 2; k < 7; ++k) EXPECT_EQ(surface().at(k, k), 0x000000u) << k;
  EXPECT_EQ(surface().at(7, 7), kWhite);
}

TEST_F(RasterTest, ALineToItsOwnStartDrawsNothing) {
  MoveTo(hdc, 5, 5);
  LineTo(hdc, 5, 5);
  EXPECT_EQ(count_pixels(surface(), kWhite), 40 * 30);
}

// Each LineTo starts where the last one ended and paints the corner its predecessor left out. Four
// sides of 10 steps give 40 distinct pixels; a gap or a pixel drawn twice would lower the count.
TEST_F(RasterTest, ConsecutiveLinesMeetWithoutGapOrOverlap) {
  MoveTo(hdc, 1, 1);
  LineTo(hdc, 11, 1);
  LineTo(hdc, 11, 11);
  LineTo(hdc, 1, 11);
  LineTo(hdc, 1, 1);
  EXPECT_EQ(count_pixels(surface(), 0x000000), 40);
}

TEST_F(RasterTest, MoveToGivesTheOldPositionXLowYHigh) {
  EXPECT_EQ(MoveTo(hdc, 5, 6), 0u);
  EXPECT_EQ(MoveTo(hdc, -3, 7), static_cast<DWORD>(MAKELONG(5, 6)));
  DWORD pos = MoveTo(hdc, 0, 0);
  // The low word holds -3 as 0xFFFD, so it must be cast to a signed 16-bit value before comparing.
  EXPECT_EQ(static_cast<int16_t>(LOWORD(pos)), -3);
  EXPECT_EQ(HIWORD(pos), 7);
  EXPECT_EQ(MoveTo(0, 1, 1), 0u);
  EXPECT_FALSE(LineTo(0, 1, 1));
}

TEST_F(RasterTest, SelectedPenColourIsRedLowInAColorref) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(hdc, red);
  MoveTo(hdc, 0, 0);
  LineTo(hdc, 5, 0);
  EXPECT_EQ(surface().at(0, 0), 0xFF0000u);  // surfaces hold 0x00RRGGBB
  EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(255, 0, 0));
  // The stock pen goes back in first, since GDI objects are not to be deleted while a context has
  // them selected.
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  DeleteObject(red);
}

TEST_F(RasterTest, NullPenDrawsNothingButMoves) {
  SelectObject(hdc, GetStockObject(NULL_PEN));
  MoveTo(hdc, 1, 1);
  EXPECT_TRUE(LineTo(hdc, 20, 20));
  EXPECT_EQ(count_pixels(surface(), kWhite), 40 * 30);
  EXPECT_EQ(MoveTo(hdc, 0, 0), static_cast<DWORD>(MAKELONG(20, 20)));
}

TEST_F(RasterTest, WidePenCoversItsWidthAcrossTheLine) {
  // A width of 3 reaches one pixel to each side: x runs from 5 - 1 to 14 + 1 and y from 9 to 11,
  // which with exclusive right and bottom edges is 4,9,16,12.
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  SelectObject(hdc, wide);
  MoveTo(hdc, 5, 10);
  LineTo(hdc, 15, 10);
  // Squares of three centred on x = 5 .. 14.
  EXPECT_TRUE(same_rect(changed_bounds(surface(), kWhite), RECT{4, 9, 16, 12}))
      << describe(changed_bounds(surface(), kWhite));
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST_F(RasterTest, LinesAreClippedToTheSurface) {
  MoveTo(hdc, -100, 10);
  LineTo(hdc, 100, 10);
  EXPECT_EQ(count_pixels(surface(), 0x000000), 40);
  // The ends are the 16-bit extremes, so the difference on each axis is 65535, too large for
  // 16-bit arithmetic. The line must still pass exactly through (20, 20).
  MoveTo(hdc, -32768, -32768);
  LineTo(hdc, 32767, 32767);
  EXPECT_EQ(surface().at(20, 20), 0x000000u);
}

// ---------------------------------------------------------------- PatBlt, FillRect

TEST_F(RasterTest, PatCopyFillsExactlyTheRectangleWithTheSelectedBrush) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(hdc, brush);
  EXPECT_TRUE(PatBlt(hdc, 2, 3, 5, 4, PATCOPY));
  EXPECT_TRUE(same_rect(changed_bounds(surface(), kWhite), RECT{2, 3, 7, 7}));
  EXPECT_EQ(count_pixels(surface(), 0x0A141E), 20);
  SelectObject(hdc, old);
  DeleteObject(brush);
}

TEST_F(RasterTest, PatBltWithANegativeExtentReachesBack) {
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  // The extent counts back from the given corner, which itself stays out: x covers 10 - 4 = 6 up
  // to 9, y covers 8 and 9.
  PatBlt(hdc, 10, 10, -4, -2, PATCOPY);
  EXPECT_TRUE(same_rect(changed_bounds(surface(), kWhite), RECT{6, 8, 10, 10}));
}

TEST_F(RasterTest, PatBltIsClippedToTheSurface) {
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  // The right edge would be -50 + 1000 = 950. Both the pixels and the damage must be cut to the
  // surface, or a caller would refresh an area that does not exist.
  EXPECT_TRUE(PatBlt(hdc, -50, 20, 1000, 1000, PATCOPY));
  EXPECT_TRUE(same_rect(changed_bounds(surface(), kWhite), RECT{0, 20, 40, 30}));
  EXPECT_TRUE(same_rect(take_damage(hdc), RECT{0, 20, 40, 30}));
}

TEST_F(RasterTest, RasterOperations) {
  struct Case {
    DWORD rop;
    uint32_t before, brush_pixel, after;
  };
  const COLORREF brush_color = RGB(0x12, 0x34, 0x56);  // pixel 0x123456
  for (Case c : {Case{PATCOPY, 0xABCDEF, 0x123456, 0x123456},
                 Case{PATINVERT, 0xABCDEF, 0x123456, 0xABCDEF ^ 0x123456},
                 Case{DSTINVERT, 0xABCDEF, 0x123456, 0x543210},
                 Case{BLACKNESS, 0xABCDEF, 0x123456, 0x000000},
                 Case{WHITENESS, 0xABCDEF, 0x123456, 0xFFFFFF}}) {
    HBRUSH brush = CreateSolidBrush(brush_color);
    HGDIOBJ old = SelectObject(hdc, brush);
    // Refills the whole surface with the case's starting value, so no case sees the pixels of the
    // one before.
    surface().resize(40, 30, c.before);
    EXPECT_TRUE(PatBlt(hdc, 1, 1, 3, 3, c.rop));
    EXPECT_EQ(surface().at(2, 2), c.after) << std::hex << c.rop;
    // A pixel outside the 3 by 3 rectangle shows that the operation did not spill over.
    EXPECT_EQ(surface().at(5, 5), c.before) << std::hex << c.rop;
    SelectObject(hdc, old);
    DeleteObject(brush);
  }
  EXPECT_FALSE(PatBlt(hdc, 0, 0, 1, 1, 0x00CC0020));  // needs a source
  EXPECT_FALSE(PatBlt(0, 0, 0, 1, 1, PATCOPY));
}

// Painting with the null brush counts as success, but with no pixel changed there must be no
// damage either.
TEST_F(RasterTest, NullBrushPaintsNothing) {
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PatBlt(hdc, 0, 0, 40, 30, PATCOPY));
  EXPECT_EQ(count_pixels(surface(), kWhite), 40 * 30);
  EXPECT_TRUE(rect_empty(take_damage(hdc)));
}

TEST_F(RasterTest, FillRectUsesItsOwnBrushAndLeavesRightAndBottomOut) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  RECT r{3, 4, 8, 6};
  EXPECT_NE(FillRect(hdc, &r, brush), 0);
  EXPECT_TRUE(same_rect(changed_bounds(surface(), kWhite), r));
  EXPECT_EQ(surface().at(3, 4), 0x00FF00u);
  // Unlike PatBlt with a negative extent, FillRect treats a rectangle with swapped edges as empty
  // and paints nothing.
  RECT inverted{8, 6, 3, 4};
  FillRect(hdc, &inverted, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(count_pixels(surface(), 0x000000), 0);
  EXPECT_EQ(FillRect(hdc, &r, 0), 0);
  DeleteObject(brush);
}

// ---------------------------------------------------------------- pixels

TEST_F(RasterTest, SetPixelAndGetPixel) {
  EXPECT_EQ(SetPixel(hdc, 4, 5, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(hdc, 4, 5), RGB(1, 2, 3));
  EXPECT_EQ(surface().at(4, 5), 0x010203u);
  // Column 40 and row 30 are the first ones past the surface. Both calls answer 0xFFFFFFFF there,
  // which no RGB value can equal because its top byte is zero.
  EXPECT_EQ(GetPixel(hdc, 40, 0), 0xFFFFFFFFu);
  EXPECT_EQ(GetPixel(hdc, -1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SetPixel(hdc, 0, 30, 0), 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- a context on a window's surface

class TargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface.resize(50, 40, 0x808080);
    DcTarget target;
    target.surface = &surface;
    // The clip is in surface pixels, not relative to the origin. It starts above and to the left
    // of the origin, so logical (-2, -1), which is surface (8, 4), can still be drawn on.
    target.origin = POINT{10, 5};
    target.clip = RECT{8, 4, 30, 20};
    hdc = create_dc(target);
    ASSERT_NE(hdc, 0);
  }
  void TearDown() override { destroy_dc(hdc); }

  Surface surface;
  HDC hdc = 0;
};

TEST_F(TargetTest, LogicalCoordinatesAreOriginRelative) {
  SetPixel(hdc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(surface.at(10, 5), 0xFF0000u);
  EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc_surface(hdc), &surface);
}

TEST_F(TargetTest, DrawingStaysInsideTheClip) {
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  // With the origin added this is exactly the whole surface, 0,0 to 50,40, so only the clip can
  // hold the fill back.
  PatBlt(hdc, -10, -5, 50, 40, PATCOPY);
  EXPECT_TRUE(same_rect(changed_bounds(surface, 0x808080), RECT{8, 4, 30, 20}));
  // Just outside the clip reads as outside.
  EXPECT_EQ(GetPixel(hdc, -3, 0), 0xFFFFFFFFu);
  // Logical x 20 is surface x 30, the clip's exclusive right edge. The pixel exists on the surface
  // but still counts as outside.
  EXPECT_EQ(SetPixel(hdc, 20, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(surface.at(30, 5), 0x808080u);
}

TEST_F(TargetTest, LinesAreClippedAndPlacedByTheOrigin) {
  MoveTo(hdc, -20, 2);
  // Logical row 2 lands on surface row 7, and x would run from -10 to 69 before the clip cuts it
  // to 8 .. 29.
  LineTo(hdc, 60, 2);
  EXPECT_TRUE(same_rect(changed_bounds(surface, 0x808080), RECT{8, 7, 30, 8}));
  EXPECT_TRUE(same_rect(take_damage(hdc), RECT{8, 7, 30, 8}));
}

TEST_F(TargetTest, AClipOutsideTheSurfaceIsCutToIt) {
  destroy_dc(hdc);
  DcTarget target;
  target.surface = &surface;
  target.clip = RECT{-5, -5, 500, 500};
  hdc = create_dc(target);
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  PatBlt(hdc, -100, -100, 1000, 1000, PATCOPY);
  EXPECT_EQ(count_pixels(surface, 0x000000), 50 * 40);
  EXPECT_TRUE(same_rect(destroy_dc(hdc), RECT{0, 0, 50, 40}));
  // TearDown destroys whatever hdc holds, so it is zeroed once the test has destroyed the context
  // itself.
  hdc = 0;
}

// ---------------------------------------------------------------- damage

TEST_F(TargetTest, DamageIsTheUnionOfWhatWasTouchedInSurfacePixels) {
  EXPECT_TRUE(rect_empty(take_damage(hdc)));
  SetPixel(hdc, 0, 0, 0);    // surface 10,5
  SetPixel(hdc, 5, 10, 0);   // surface 15,15
  SetPixel(hdc, 50, 50, 0);  // outside: no damage
  // The union runs from (10, 5) to one past (15, 15), so it also takes in pixels between the two
  // that were not touched.
  EXPECT_TRUE(same_rect(take_damage(hdc), RECT{10, 5, 16, 16}));
  // Taking the damage cleared it, so the fill below is reported alone.
  EXPECT_TRUE(rect_empty(take_damage(hdc)));
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  PatBlt(hdc, 1, 1, 2, 2, PATCOPY);
  EXPECT_TRUE(same_rect(destroy_dc(hdc), RECT{11, 6, 13, 8}));
  hdc = 0;
}

// Changing the text colour, the position or the brush touches no pixels, and the fill lies wholly
// beyond the clip.
TEST_F(TargetTest, NothingDrawnMeansNoDamage) {
  SetTextColor(hdc, RGB(1, 2, 3));
  MoveTo(hdc, 3, 3);
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  PatBlt(hdc, 100, 100, 5, 5, PATCOPY);
  EXPECT_TRUE(rect_empty(destroy_dc(hdc)));
  hdc = 0;
}

TEST(DestroyDc, UnknownHandleGivesAnEmptyRectangle) {
  EXPECT_TRUE(rect_empty(destroy_dc(0x4FFF)));
  EXPECT_TRUE(rect_empty(take_damage(0)));
  EXPECT_EQ(dc_surface(0x1234), nullptr);
}

TEST(MemoryDc, StartsFilledAndAnEmptyTargetDrawsNothing) {
  HDC hdc = create_memory_dc(4, 3, RGB(0, 0, 255));
  ASSERT_NE(hdc, 0);
  EXPECT_EQ(dc_surface(hdc)->width, 4);
  EXPECT_EQ(dc_surface(hdc)->at(3, 2), 0x0000FFu);
  destroy_dc(hdc);

  // A target with nothing set still gives a valid handle. Drawing calls on it succeed without
  // effect, so callers need no special case.
  HDC empty = create_dc(DcTarget{});
  ASSERT_NE(empty, 0);
  EXPECT_TRUE(PatBlt(empty, 0, 0, 10, 10, WHITENESS));
  EXPECT_TRUE(TextOut(empty, 0, 0, "x", 1));
  EXPECT_TRUE(LineTo(empty, 5, 5));
  EXPECT_TRUE(rect_empty(destroy_dc(empty)));
}

}  // namespace

namespace {

TEST(LineAgain, ALineDrawnOverItselfChangesAndDamagesNothing) {
  HDC hdc = win16::gdi::create_memory_dc(60, 20);
  MoveTo(hdc, 0, 5);
  LineTo(hdc, 50, 5);
  RECT first = win16::gdi::take_damage(hdc);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.top, 5);
  EXPECT_EQ(first.right, 50);
  EXPECT_EQ(first.bottom, 6);

  // Same line, same pen: every pixel already has its final colour, so the damage must come back
  // empty.
  MoveTo(hdc, 0, 5);
  LineTo(hdc, 50, 5);
  RECT again = win16::gdi::take_damage(hdc);
  EXPECT_TRUE(again.right <= again.left || again.bottom <= again.top);

  // A vertical line across it: the crossing pixel was black already.
  MoveTo(hdc, 10, 0);
  // Row 20 is the end point and is left out, so rows 0 .. 19 are drawn. Row 5 was black already,
  // but the damage is one rectangle and spans it.
  LineTo(hdc, 10, 20);
  RECT cross = win16::gdi::take_damage(hdc);
  EXPECT_EQ(cross.left, 10);
  EXPECT_EQ(cross.right, 11);
  EXPECT_EQ(cross.top, 0);
  EXPECT_EQ(cross.bottom, 20);
  EXPECT_EQ(GetPixel(hdc, 10, 5), RGB(0, 0, 0));

  // Lines over pixels partly of their colour already: the damage is the
  // bounds of the pixels that changed, and every pixel of the line is set.
  const struct {
    POINT from, to;
    // In the leftward case the line sets x = 50 down to 1. Of these 1 .. 19 and 30 .. 32 are black
    // beforehand, so the changed pixels run from 20 to 50 and the bounds are 20 to 51, with the
    // black stretch in the middle inside them.
    RECT before[2];  // already black
    RECT changed;
  } cases[] = {
      {{0, 8}, {50, 8}, {{0, 8, 12, 9}, {40, 8, 50, 9}}, {12, 8, 40, 9}},
      {{50, 9}, {0, 9}, {{1, 9, 20, 10}, {30, 9, 33, 10}}, {20, 9, 51, 10}},
      {{30, 0}, {30, 20}, {{30, 0, 31, 4}, {30, 15, 31, 20}}, {30, 4, 31, 15}},
  };
  // Whatever draws over a line, the line drawn again stands whole.
  const struct {
    const char* what;
    void (*over)(HDC);
  } overs[] = {
      {"a pixel", [](HDC h) { SetPixel(h, 20, 5, RGB(255, 0, 0)); }},
      {"a fill across", [](HDC h) { PatBlt(h, 15, 0, 3, 20, WHITENESS); }},
      {"an inverted patch", [](HDC h) { PatBlt(h, 30, 4, 4, 3, DSTINVERT); }},
      {"a text", [](HDC h) { TextOut(h, 38, 0, "ab", 2); }},
  };
  // Each entry disturbs the area of the line on row 5, for instance by whitening x = 15 .. 17. If
  // the context took the repeated line as still standing, the damaged pixels would stay wrong.
  for (const auto& o : overs) {
    SCOPED_TRACE(o.what);
    o.over(hdc);
    MoveTo(hdc, 0, 5);
    LineTo(hdc, 50, 5);
    for (int x = 0; x < 50; ++x) ASSERT_EQ(GetPixel(hdc, x, 5), RGB(0, 0, 0)) << x;
  }
  // Blanks the surface and discards the damage, so the cases below start from white.
  PatBlt(hdc, 0, 0, 60, 20, WHITENESS);
  win16::gdi::take_damage(hdc);

  // The surface is not blanked between cases. The vertical one meets black pixels at rows 8 and 9
  // from the two before it, but these lie within its expected span of 4 to 15 and do not move the
  // bounds.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
    for (const RECT& r : c.before)
      PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, BLACKNESS);
    // Throws away the damage of the black patches, leaving only what the line itself changes.
    win16::gdi::take_damage(hdc);
    MoveTo(hdc, c.from.x, c.from.y);
    LineTo(hdc, c.to.x, c.to.y);
    RECT d = win16::gdi::take_damage(hdc);
    EXPECT_EQ(d.left, c.changed.left);
    EXPECT_EQ(d.top, c.changed.top);
    EXPECT_EQ(d.right, c.changed.right);
    EXPECT_EQ(d.bottom, c.changed.bottom);
    const bool across = c.from.y == c.to.y;
    // Works out the first and last pixel drawn, leaving out the end point in either horizontal
    // direction: 0 to 50 gives 0 .. 49, and 50 to 0 gives 1 .. 50. Vertical cases are taken to run
    // downwards.
    const int from = across ? std::min(c.from.x, c.to.x + 1) : c.from.y;
    const int to = across ? std::max(c.from.x, c.to.x - 1) : c.to.y - 1;
    for (int i = from; i <= to; ++i)
      EXPECT_EQ(across ? GetPixel(hdc, i, c.from.y) : GetPixel(hdc, c.from.x, i), RGB(0, 0, 0))
          << i;
  }
  win16::gdi::destroy_dc(hdc);
}

// A line drawn again is looked up from the last ones the context drew: any
// change in what decides its pixels (the pen, where the context stands on
// its surface, the surface's size) must draw it anew.
TEST(LineAgain, ALineDrawnAgainAfterItsPenOrPlaceChangedIsDrawnAnew) {
  win16::gdi::Surface surface;
  surface.resize(60, 20, 0xFFFFFF);
  const win16::gdi::DcTarget at_left{&surface, {0, 0}, {0, 0, 60, 20}};
  // Only the origin differs from at_left, so the same logical line falls on other pixels of the
  // same surface.
  const win16::gdi::DcTarget moved{&surface, {7, 3}, {0, 0, 60, 20}};
  HDC hdc = win16::gdi::create_dc(at_left);
  const auto line = [&hdc] {
    MoveTo(hdc, 2, 4);
    LineTo(hdc, 30, 4);
  };
  line();
  line();  // looked up: it stands
  const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const HGDIOBJ black = SelectObject(hdc, red);
  line();
  EXPECT_EQ(GetPixel(hdc, 10, 4), RGB(255, 0, 0)) << "the pen's colour";
  // The black line was drawn before with these very coordinates, but red covers it now, so having
  // drawn it once must not be reason enough to skip it.
  SelectObject(hdc, black);
  line();
  EXPECT_EQ(GetPixel(hdc, 10, 4), RGB(0, 0, 0)) << "the pen back";

  // Let go and taken again at another origin on the same surface.
  win16::gdi::park_dc(hdc);
  // Reuse must give back the same handle, as it is the same context whose remembered lines are
  // being put to the test.
  ASSERT_EQ(win16::gdi::reuse_dc(hdc, moved), hdc);
  line();
  // Logical (2, 4) moves by (7, 3) to surface (9, 7), and the last pixel, logical x 29, to 36.
  EXPECT_EQ(surface.row(7)[9], 0x000000u) << "drawn where the context stands now";
  EXPECT_EQ(surface.row(7)[36], 0x000000u);
  win16::gdi::park_dc(hdc);
  ASSERT_EQ(win16::gdi::reuse_dc(hdc, at_left), hdc);

  // The surface made anew, wider and blank: the line is drawn on it whole.
  surface.resize(80, 20, 0xFFFFFF);
  // The surface object and the origin match at_left, so only the new size tells that the earlier
  // line is gone.
  const win16::gdi::DcTarget wider{&surface, {0, 0}, {0, 0, 80, 20}};
  win16::gdi::park_dc(hdc);
  ASSERT_EQ(win16::gdi::reuse_dc(hdc, wider), hdc);
  line();
  // Reads the surface's row directly and covers the whole line, x = 2 .. 29, so a partly skipped
  // redraw would show.
  for (int x = 2; x < 30; ++x) ASSERT_EQ(surface.row(4)[x], 0x000000u) << x;
  win16::gdi::destroy_dc(hdc);
  DeleteObject(red);
}

}  // namespace
