// The SCROLLBAR class: the codes by where it is pressed and dragged, the
// repeat while held, the scroll calls, its colour query and its keys.
#include "control_fixture.h"

namespace {

// A 160 x 16 bar: 16-pixel arrows at the ends, a 16-pixel thumb on the
// 128-pixel track between them.
constexpr int kW = 160, kH = 16, kArrow = 16, kThumb = 16;
constexpr int kTrack = kW - 2 * kArrow;

class ScrollBarTest : public ControlTest {
 protected:
  HWND bar(int min, int max, int pos, DWORD style = SBS_HORZ) {
    HWND b = make("SCROLLBAR", "Text", style, 10, 10, style == SBS_VERT ? kH : kW,
                  style == SBS_VERT ? kW : kH, 20);
    if (max > min) SetScrollRange(b, SB_CTL, min, max, FALSE);
    SetScrollPos(b, SB_CTL, pos, TRUE);
    log.clear();
    return b;
  }
  // Where the thumb of a 0..100 bar starts for a position.
  static int thumb_at(int pos) { return kArrow + (kTrack - kThumb) * pos / 100; }
  // Lets time pass and delivers what fell due.
  void after_ms(int ms) {
    clock.advance(ms * kMilli);
    pump();
  }
};

TEST_F(ScrollBarTest, CodesByWhereItIsPressed) {
  struct Case {
    const char* name;
    int x;
    int code;
  };
  const Case cases[] = {
      {"left arrow", 5, SB_LINEUP},
      {"right arrow", kW - 5, SB_LINEDOWN},
      {"track left of the thumb", thumb_at(50) - 10, SB_PAGEUP},
      {"track right of the thumb", thumb_at(50) + kThumb + 10, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = bar(0, 100, 50);
    press(b, c.x, 8);
    EXPECT_EQ(scroll_codes(), std::vector<int>{c.code});  // at the press
    release(b, c.x, 8);
    EXPECT_EQ(scroll_codes(), (std::vector<int>{c.code, SB_ENDSCROLL}));
    for (const Scroll& s : scrolls()) {
      EXPECT_EQ(s.msg, static_cast<UINT>(WM_HSCROLL));
      EXPECT_EQ(s.from, b);
    }
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 50);  // the bar does not move its own thumb
    EXPECT_EQ(GetCapture(), 0);
    DestroyWindow(b);
  }
}

TEST_F(ScrollBarTest, WithoutARangeTheArrowsStillStepAndNoThumbIsDrawn) {
  HWND b = bar(0, 0, 0);
  const RECT track{kArrow, 0, kW - kArrow, kH};
  // A thumb would bring the bevel's black edge into the track.
  EXPECT_EQ(count(b, track, sys_pixel(COLOR_WINDOWFRAME)), 0);
  click(b, 5, 8);
  click(b, kW - 5, 8);
  click(b, kArrow + 5, 8);       // the track's left half
  click(b, kW - kArrow - 5, 8);  // its right half
  EXPECT_EQ(scroll_codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL,
                                              SB_PAGEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
  SetScrollRange(b, SB_CTL, 0, 255, TRUE);
  EXPECT_GT(count(b, track, sys_pixel(COLOR_WINDOWFRAME)), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  HWND b = bar(0, 100, 50);
  const int grip = thumb_at(50) + 5;
  press(b, grip, 8);
  EXPECT_TRUE(scrolls().empty());
  move_to(b, grip + (kTrack - kThumb) / 4, 8);  // a quarter of the way further
  move_to(b, grip + (kTrack - kThumb) / 4, 12);  // no new position, no new message
  move_to(b, kW + 40, 8);                        // past the end: the last position
  release(b, kW + 40, 8);
  std::vector<Scroll> got = scrolls();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].code, SB_THUMBTRACK);
  EXPECT_EQ(got[0].pos, 75);
  EXPECT_EQ(got[1].code, SB_THUMBTRACK);
  EXPECT_EQ(got[1].pos, 100);
  EXPECT_EQ(got[2].code, SB_THUMBPOSITION);
  EXPECT_EQ(got[2].pos, 100);
  EXPECT_EQ(got[3].code, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 50);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsAfterAFirstDelayThenFaster) {
  HWND b = bar(0, 100, 50);
  press(b, 5, 8);
  auto line_ups = [&] {
    int n = 0;
    for (int c : scroll_codes()) n += c == SB_LINEUP;
    return n;
  };
  EXPECT_EQ(line_ups(), 1);
  after_ms(399);
  EXPECT_EQ(line_ups(), 1);
  after_ms(1);
  EXPECT_EQ(line_ups(), 2);
  after_ms(99);
  EXPECT_EQ(line_ups(), 2);
  after_ms(1);
  EXPECT_EQ(line_ups(), 3);
  // Off the arrow it pauses; back on it goes on.
  move_to(b, kW / 2, 8);
  after_ms(300);
  EXPECT_EQ(line_ups(), 3);
  move_to(b, 5, 8);
  after_ms(100);
  EXPECT_EQ(line_ups(), 4);
  release(b, 5, 8);
  after_ms(2000);
  EXPECT_EQ(line_ups(), 4);
  EXPECT_EQ(scroll_codes().back(), SB_ENDSCROLL);
  EXPECT_TRUE(logged(parent, WM_TIMER).empty());  // the bar's own timer
}

TEST_F(ScrollBarTest, PageRepeatStopsWhereTheThumbReachesThePointer) {
  HWND b = bar(0, 100, 50);
  // The parent moves the thumb, as a program does.
  hook = [b](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_HSCROLL && wParam == SB_PAGEDOWN)
      SetScrollPos(b, SB_CTL, GetScrollPos(b, SB_CTL) + 10, TRUE);
    return std::nullopt;
  };
  const int x = thumb_at(80) + kThumb / 2;  // where the thumb stands at 80
  press(b, x, 8);
  for (int i = 0; i < 10; ++i) after_ms(400);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 80);
  release(b, x, 8);
  EXPECT_EQ(scroll_codes(),
            (std::vector<int>{SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, ScrollCallsClampAndCheck) {
  HWND b = bar(0, 0, 0);
  EXPECT_EQ(SetScrollPos(b, SB_CTL, 40, FALSE), 0);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 0);  // no range: the position stays at its minimum
  SetScrollRange(b, SB_CTL, 0, 255, FALSE);
  EXPECT_EQ(SetScrollPos(b, SB_CTL, 300, FALSE), 0);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 255);
  EXPECT_EQ(SetScrollPos(b, SB_CTL, -4, FALSE), 255);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 0);
  SetScrollPos(b, SB_CTL, 200, FALSE);
  SetScrollRange(b, SB_CTL, 10, 100, FALSE);  // the position follows the new range
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 100);
  SetScrollRange(b, SB_CTL, 50, 40, FALSE);      // backwards: refused
  SetScrollRange(b, SB_CTL, 0, 40000, FALSE);    // too wide: refused
  int lo = -1, hi = -1;
  GetScrollRange(b, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 100);
  // The window scroll bars of a plain window do not exist.
  EXPECT_EQ(SetScrollPos(parent, SB_HORZ, 5, TRUE), 0);
  EXPECT_EQ(GetScrollPos(b, SB_HORZ), 0);
  GetScrollRange(parent, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
}

TEST_F(ScrollBarTest, AsksForItsColourBeforePaintingAndPaintsTheTrackWithTheAnswer) {
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  hook = [green](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CTLCOLOR) return green;
    return std::nullopt;
  };
  HWND b = make("SCROLLBAR", "Text", SBS_HORZ, 10, 10, kW, kH, 21);
  EXPECT_EQ(color_queries(b), std::vector<int>{CTLCOLOR_SCROLLBAR});
  EXPECT_EQ(pixel(b, kW / 2, 8), 0x00FF00u);
  hook = nullptr;
  InvalidateRect(b, nullptr, FALSE);
  pump();
  // The default track: the classic dither of white and the face colour.
  EXPECT_NE(pixel(b, kW / 2, 8), pixel(b, kW / 2 + 1, 8));
  EXPECT_EQ(pixel(b, kW / 2, 8), pixel(b, kW / 2 + 1, 9));
  DeleteObject(green);
}

TEST_F(ScrollBarTest, VerticalBarScrollsVertically) {
  HWND b = bar(0, 100, 0, SBS_VERT);
  click(b, 8, kW - 5);
  ASSERT_EQ(scrolls().size(), 2u);
  EXPECT_EQ(scrolls()[0].msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(scrolls()[0].code, SB_LINEDOWN);
}

TEST_F(ScrollBarTest, KeysScrollWhenItHasTheFocusAndDisabledItIsSilent) {
  HWND b = bar(0, 100, 50);
  SetFocus(b);
  pump();
  key(VK_RIGHT);
  key(VK_PRIOR);
  key(VK_HOME);
  EXPECT_EQ(scroll_codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL,
                                              SB_TOP, SB_ENDSCROLL}));
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  log.clear();
  EnableWindow(b, FALSE);
  click(b, 5, 8);
  EXPECT_TRUE(scrolls().empty());
  // A click takes no focus from a bar without a tab stop.
  EnableWindow(b, TRUE);
  SetFocus(0);
  click(b, 5, 8);
  EXPECT_EQ(GetFocus(), 0);
}

}  // namespace
