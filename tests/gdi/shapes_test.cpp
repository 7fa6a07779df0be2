// Ellipse, DrawFocusRect and the checker fill, read back from a memory context.
#include <gtest/gtest.h>

#include <string>

#include "gdi/gdi_internal.h"
#include "win16.h"

namespace {

using win16::gdi::create_memory_dc;
using win16::gdi::dc_surface;
using win16::gdi::destroy_dc;
using win16::gdi::Surface;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;  // surface pixels are 0xRRGGBB

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { hdc = create_memory_dc(40, 30); }
  void TearDown() override {
    if (brush != 0) {
      SelectObject(hdc, GetStockObject(WHITE_BRUSH));
      DeleteObject(brush);
    }
    destroy_dc(hdc);
  }
  const Surface& surface() { return *dc_surface(hdc); }
  uint32_t at(int x, int y) { return surface().at(x, y); }

  HDC hdc = 0;
  HBRUSH brush = 0;
};

TEST_F(ShapesTest, EllipseIsOutlinedWithThePenAndFilledWithTheBrush) {
  brush = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(hdc, brush);
  ASSERT_TRUE(Ellipse(hdc, 10, 5, 30, 25));  // a circle of diameter 20 centred at (20, 15)
  EXPECT_EQ(at(20, 15), kRed);               // centre: brush
  // The four extreme points are the pen's; the bounding box's corners are untouched.
  EXPECT_EQ(at(10, 15), kBlack);
  EXPECT_EQ(at(29, 15), kBlack);
  EXPECT_EQ(at(20, 5), kBlack);
  EXPECT_EQ(at(20, 24), kBlack);
  EXPECT_EQ(at(10, 5), kWhite);
  EXPECT_EQ(at(29, 24), kWhite);
  EXPECT_EQ(at(9, 15), kWhite);  // nothing outside the rectangle
  EXPECT_EQ(at(30, 15), kWhite);
  // The shape is symmetric: each row's painted span mirrors about the centre.
  for (int y = 5; y < 25; ++y)
    for (int dx = 0; dx < 10; ++dx)
      EXPECT_EQ(at(20 + dx, y), at(19 - dx, y)) << "row " << y << " offset " << dx;
}

TEST_F(ShapesTest, EllipseWithTheNullPenIsOnlyFilled) {
  brush = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(hdc, brush);
  SelectObject(hdc, GetStockObject(NULL_PEN));
  Ellipse(hdc, 10, 5, 30, 25);
  EXPECT_EQ(at(10, 15), kRed);
  EXPECT_EQ(at(20, 5), kRed);
  for (uint32_t p : surface().pixels()) EXPECT_NE(p, kBlack);
}

TEST_F(ShapesTest, FocusRectangleDotsTheOutlineAndASecondCallTakesItAway) {
  RECT r{4, 4, 14, 10};
  DrawFocusRect(hdc, &r);
  // Dots where x + y is even, on the outline only.
  EXPECT_EQ(at(4, 4), kBlack);
  EXPECT_EQ(at(5, 4), kWhite);
  EXPECT_EQ(at(6, 4), kBlack);
  EXPECT_EQ(at(13, 9), kBlack);  // the bottom-right corner lies inside the rectangle
  EXPECT_EQ(at(4, 6), kBlack);
  EXPECT_EQ(at(6, 6), kWhite);  // the inside is left alone
  EXPECT_EQ(at(14, 4), kWhite);
  EXPECT_EQ(at(4, 10), kWhite);
  DrawFocusRect(hdc, &r);
  for (uint32_t p : surface().pixels()) EXPECT_EQ(p, kWhite);
}

TEST_F(ShapesTest, CheckerAlternatesTwoColoursByPixelParity) {
  win16::gdi::fill_checker(hdc, RECT{2, 3, 6, 5}, RGB(0, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(at(2, 3), kRed);    // 2 + 3 is odd
  EXPECT_EQ(at(3, 3), kBlack);  // 3 + 3 is even
  EXPECT_EQ(at(2, 4), kBlack);
  EXPECT_EQ(at(5, 4), kRed);
  EXPECT_EQ(at(6, 4), kWhite);  // right edge excluded
  EXPECT_EQ(at(2, 5), kWhite);
}

TEST_F(ShapesTest, StockBrushOutlivesDeleteObject) {
  HBRUSH b = win16::gdi::create_stock_brush(RGB(255, 0, 0));
  ASSERT_NE(b, 0);
  DeleteObject(b);
  RECT r{0, 0, 2, 2};
  EXPECT_EQ(FillRect(hdc, &r, b), 1);
  EXPECT_EQ(at(1, 1), kRed);
}

}  // namespace
