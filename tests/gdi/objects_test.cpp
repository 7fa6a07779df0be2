// Handles, stock objects, selection and deletion.
#include <gtest/gtest.h>

#include <set>

#include "gdi/gdi_internal.h"
#include "win16.h"

namespace {

using win16::gdi::brush_color;
using win16::gdi::create_memory_dc;
using win16::gdi::dc_surface;
using win16::gdi::destroy_dc;

// Gives each test a fresh 20 x 10 memory context to select objects into. Tests that own a brush or
// pen mostly select a stock object back before deleting it, because DeleteObject on a selected
// object only marks it and the context goes on using it.
class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { hdc = create_memory_dc(20, 10); }
  void TearDown() override { destroy_dc(hdc); }

  // The surface pixel at (x, y) after filling the whole context with its brush.
  uint32_t painted_with_selected_brush() {
    // 0x123456 is none of the colours the tests expect, so a fill that did nothing can't pass for
    // a painted pixel.
    dc_surface(hdc)->resize(20, 10, 0x123456);
    PatBlt(hdc, 0, 0, 20, 10, PATCOPY);
    return dc_surface(hdc)->at(3, 3);
  }

  HDC hdc = 0;
};

TEST_F(ObjectsTest, HandlesLieInTheGdiRangeAndDiffer) {
  std::set<HANDLE> seen;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  // Contexts, stock objects and created ones are checked together because they share one range of
  // numbers and must differ across kinds too. insert() reports false for a number already seen.
  for (HANDLE h :
       {static_cast<HANDLE>(hdc), GetStockObject(WHITE_BRUSH), GetStockObject(BLACK_BRUSH),
        GetStockObject(NULL_BRUSH), GetStockObject(BLACK_PEN), GetStockObject(NULL_PEN),
        GetStockObject(SYSTEM_FONT), brush, pen}) {
    EXPECT_GE(h, 0x4000);
    EXPECT_LE(h, 0x7FFF);
    EXPECT_TRUE(seen.insert(h).second) << "handle 0x" << std::hex << h << " twice";
  }
  DeleteObject(brush);
  DeleteObject(pen);
}

TEST_F(ObjectsTest, StockObjectsAreFixedAndUnknownIndicesGiveZero) {
  EXPECT_EQ(GetStockObject(GRAY_BRUSH), GetStockObject(GRAY_BRUSH));
  // 9 is a gap in the stock numbering, between NULL_PEN at 8 and the fonts from 10 on; the other
  // two lie outside it.
  EXPECT_EQ(GetStockObject(9), 0);
  EXPECT_EQ(GetStockObject(-1), 0);
  EXPECT_EQ(GetStockObject(200), 0);
  struct Case {
    int index;
    COLORREF color;
  };
  for (Case c : {Case{WHITE_BRUSH, RGB(255, 255, 255)}, Case{LTGRAY_BRUSH, RGB(192, 192, 192)},
                 Case{GRAY_BRUSH, RGB(128, 128, 128)}, Case{DKGRAY_BRUSH, RGB(64, 64, 64)},
                 Case{BLACK_BRUSH, RGB(0, 0, 0)}}) {
    // A value that is none of the five greys, so a call that reports success without writing a
    // colour is noticed.
    COLORREF got = 0xDEAD;
    ASSERT_TRUE(brush_color(GetStockObject(c.index), &got)) << c.index;
    EXPECT_EQ(got, c.color) << c.index;
  }
  // Without a place for the colour, the result alone tells whether the handle is a solid brush. A
  // null brush has no colour, and a pen is not a brush.
  EXPECT_FALSE(brush_color(GetStockObject(NULL_BRUSH), nullptr));
  EXPECT_FALSE(brush_color(GetStockObject(BLACK_PEN), nullptr));
}

TEST_F(ObjectsTest, SelectObjectGivesThePreviousObjectOfTheSameKind) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
  // A new context starts with the white brush, black pen and system font, so these come back
  // first. Choosing a pen leaves the brush alone: the later brush selection still returns the
  // created one.
  EXPECT_EQ(SelectObject(hdc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(hdc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(hdc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(hdc, GetStockObject(GRAY_BRUSH)), brush);
  EXPECT_EQ(SelectObject(hdc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(ObjectsTest, SelectObjectRefusesBadHandlesAndKeepsTheSelection) {
  HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
  SelectObject(hdc, brush);
  // In turn: zero, a number below the range, an unused one inside it, one above it, and a context,
  // which is a live handle but can't be selected.
  for (HGDIOBJ bad :
       {HGDIOBJ{0}, HGDIOBJ{0x0123}, HGDIOBJ{0x5FFF}, HGDIOBJ{0x8001}, static_cast<HGDIOBJ>(hdc)})
    EXPECT_EQ(SelectObject(hdc, bad), 0) << bad;
  EXPECT_EQ(SelectObject(0, brush), 0);
  // Surface pixels hold red in the high byte, unlike a COLORREF: 200, 100, 50 is C8, 64, 32 in hex
  // and reads 0xC86432.
  EXPECT_EQ(painted_with_selected_brush(), 0xC86432u);
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST_F(ObjectsTest, StockObjectsSurviveDeleteObject) {
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  // The results of these deletions are not checked; what counts is that the handles stay the same
  // and can still be selected.
  DeleteObject(black);
  DeleteObject(GetStockObject(BLACK_PEN));
  DeleteObject(GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
  EXPECT_NE(SelectObject(hdc, black), 0);
  EXPECT_EQ(painted_with_selected_brush(), 0x000000u);
  EXPECT_NE(SelectObject(hdc, GetStockObject(BLACK_PEN)), 0);
  EXPECT_NE(SelectObject(hdc, GetStockObject(SYSTEM_FONT)), 0);
}

TEST_F(ObjectsTest, DeletingAnUnselectedBrushFreesItAtOnce) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(brush_color(brush, nullptr));
  // A freed handle is refused from then on, by a second deletion as well as by a selection.
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(SelectObject(hdc, brush), 0);
  EXPECT_FALSE(DeleteObject(0));
  // A context is in the same range of handles but ends through destroy_dc(), not here.
  EXPECT_FALSE(DeleteObject(hdc));
}

TEST_F(ObjectsTest, DeletingASelectedBrushWaitsUntilItIsDeselected) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(hdc, brush);
  // Success is reported although the brush is still in use; the freeing is put off.
  EXPECT_TRUE(DeleteObject(brush));
  // The handle is dead to new calls, but the context still paints with it.
  EXPECT_FALSE(brush_color(brush, nullptr));
  EXPECT_EQ(SelectObject(hdc, brush), 0);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(painted_with_selected_brush(), 0x0000FFu);
  // Deselecting gives the handle back once, then it is gone.
  EXPECT_EQ(SelectObject(hdc, old), brush);
  EXPECT_EQ(SelectObject(hdc, brush), 0);
  // White, so the refused selection just before left the restored brush in place.
  EXPECT_EQ(painted_with_selected_brush(), 0xFFFFFFu);
}

TEST_F(ObjectsTest, ADeletedSelectedPenLivesUntilItsContextDies) {
  HDC other = create_memory_dc(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // The pen is in use by two contexts, so the end of one must give up one use and not free it for
  // the other.
  SelectObject(other, pen);
  SelectObject(hdc, pen);
  EXPECT_TRUE(DeleteObject(pen));
  destroy_dc(other);
  // Still selected in hdc: lines keep its colour.
  MoveTo(hdc, 0, 1);
  LineTo(hdc, 5, 1);
  EXPECT_EQ(dc_surface(hdc)->at(2, 1), 0xFF0000u);
  // The deselection still returns the deleted pen's handle, as the deleted brush's did above.
  EXPECT_EQ(SelectObject(hdc, GetStockObject(BLACK_PEN)), pen);
}

TEST_F(ObjectsTest, AFreedHandleIsNotHandedOutAgainAtOnce) {
  HBRUSH first = CreateSolidBrush(RGB(9, 9, 9));
  DeleteObject(first);
  HBRUSH second = CreateSolidBrush(RGB(8, 8, 8));
  // If the number came back at once, code still holding the old handle would reach the new brush
  // unawares.
  EXPECT_NE(second, first);
  EXPECT_FALSE(brush_color(first, nullptr));
  DeleteObject(second);
}

TEST_F(ObjectsTest, ManyBrushesComeAndGoWithoutRunningOut) {
  for (int i = 0; i < 10000; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(i & 0xFF, 0, 0));
    ASSERT_NE(b, 0) << i;
    HGDIOBJ old = SelectObject(hdc, b);
    // Deselected before the deletion, so each brush is freed directly; the next test takes the
    // deferred way.
    SelectObject(hdc, old);
    ASSERT_TRUE(DeleteObject(b)) << i;
  }
}

TEST_F(ObjectsTest, ContextsAndDeferredDeletionsGiveTheirSlotsBack) {
  // Each pass leaves a deleted brush selected in a context that then dies:
  // the brush must go with it, or the table runs out.
  for (int i = 0; i < 10000; ++i) {
    HDC dc = create_memory_dc(1, 1);
    ASSERT_NE(dc, 0) << i;
    HBRUSH b = CreateSolidBrush(RGB(0, i & 0xFF, 0));
    ASSERT_NE(b, 0) << i;
    SelectObject(dc, b);
    // The brush is still selected, so this only marks it, and destroy_dc() has to do the freeing.
    ASSERT_TRUE(DeleteObject(b));
    destroy_dc(dc);
  }
}

TEST_F(ObjectsTest, UnrealizeObjectAcceptsBrushesOnly) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  EXPECT_TRUE(UnrealizeObject(brush));
  // A stock brush is accepted like a created one; what is refused is a pen, a context, zero and,
  // at the end, a brush already deleted.
  EXPECT_TRUE(UnrealizeObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_FALSE(UnrealizeObject(GetStockObject(BLACK_PEN)));
  EXPECT_FALSE(UnrealizeObject(hdc));
  EXPECT_FALSE(UnrealizeObject(0));
  DeleteObject(brush);
  EXPECT_FALSE(UnrealizeObject(brush));
}

TEST_F(ObjectsTest, BrushColorReadsSolidBrushes) {
  HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
  COLORREF c = 0;
  EXPECT_TRUE(brush_color(brush, &c));
  EXPECT_EQ(c, RGB(12, 34, 56));
  EXPECT_FALSE(brush_color(0x5FFF, &c));
  DeleteObject(brush);
}

TEST_F(ObjectsTest, ANullPenIsTheStockOne) {
  // The width and colour asked for make no difference to a pen that draws nothing, so no new
  // object is made and there is none to delete.
  EXPECT_EQ(CreatePen(PS_NULL, 1, RGB(1, 2, 3)), GetStockObject(NULL_PEN));
}

}  // namespace
