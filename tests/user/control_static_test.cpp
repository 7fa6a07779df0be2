// The STATIC class: alignment, colours asked of the parent, new text and
// the disabled look.
#include "control_fixture.h"

namespace {

constexpr int kW = 200, kH = 24;

class StaticTest : public ControlTest {
 protected:
  // The columns the text's ink spans, from the presented pixels.
  std::pair<int, int> ink_columns(HWND s) {
    int first = kW, last = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (pixel(s, x, y) != sys_pixel(COLOR_BTNFACE)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return {first, last};
  }
};

TEST_F(StaticTest, AlignsItsTextLeftCentredOrRight) {
  struct Case {
    const char* name;
    DWORD style;
  };
  const Case cases[] = {{"left", SS_LEFT}, {"centre", SS_CENTER}, {"right", SS_RIGHT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND s = make("STATIC", "Version 1.00", c.style, 10, 10, kW, kH, -1);
    auto [first, last] = ink_columns(s);
    ASSERT_LT(first, last);
    const int left_gap = first, right_gap = kW - 1 - last;
    switch (c.style) {
      case SS_LEFT: EXPECT_LE(left_gap, 2); EXPECT_GT(right_gap, 40); break;
      case SS_RIGHT: EXPECT_LE(right_gap, 2); EXPECT_GT(left_gap, 40); break;
      default: EXPECT_NEAR(left_gap, right_gap, 3); break;
    }
    DestroyWindow(s);
  }
}

TEST_F(StaticTest, LongTextBreaksAtBlanksOntoLinesBelow) {
  HWND s = make("STATIC", "one two three four five six", SS_LEFT, 10, 10, 80, 4 * font_height(), -1);
  // The words that do not fit the first line go on the second.
  RECT second{0, font_height(), 80, 2 * font_height()};
  EXPECT_GT(count(s, second, sys_pixel(COLOR_WINDOWTEXT)), 0);
}

TEST_F(StaticTest, PaintsOnTheColoursItsParentGivesForStatics) {
  HWND s = make("STATIC", "X", SS_LEFT, 10, 10, 40, kH, -1);
  EXPECT_EQ(color_queries(s), std::vector<int>{CTLCOLOR_STATIC});
  EXPECT_EQ(pixel(s, 35, 5), sys_pixel(COLOR_BTNFACE));  // the dialog background by default
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  hook = [blue](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_CTLCOLOR) return std::nullopt;
    SetTextColor(static_cast<HDC>(wParam), RGB(255, 255, 0));
    SetBkColor(static_cast<HDC>(wParam), RGB(0, 0, 255));
    return blue;
  };
  SetWindowText(s, "X");  // new text is painted at once
  EXPECT_EQ(pixel(s, 35, 5), 0x0000FFu);
  EXPECT_GT(count(s, RECT{0, 0, 20, kH}, 0xFFFF00u), 0);  // the parent's text colour
  hook = nullptr;
  DeleteObject(blue);
}

TEST_F(StaticTest, DisabledTextIsGrey) {
  HWND s = make("STATIC", "Green", SS_LEFT, 10, 10, 100, kH, -1);
  const RECT all{0, 0, 100, kH};
  EXPECT_GT(count(s, all, sys_pixel(COLOR_WINDOWTEXT)), 0);
  EnableWindow(s, FALSE);
  EXPECT_EQ(count(s, all, sys_pixel(COLOR_WINDOWTEXT)), 0);
  EXPECT_GT(count(s, all, sys_pixel(COLOR_GRAYTEXT)), 0);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

}  // namespace
