// Update regions, WM_PAINT and WM_ERASEBKGND, device contexts on windows,
// and what reaches the screen.
#include "user_fixture.h"

namespace {

// Exercises painting on the headless display. The hook set in SetUp answers WM_PAINT with
// BeginPaint and EndPaint and keeps the PAINTSTRUCT, so a test can invalidate or resize a window
// and then read what it was told to paint. Painting is brought on by UpdateWindow, which sends at
// once, or by pumping messages, and the results are checked against the recorded paints, the
// message log, screen pixels and the native window's present count. The paints pile up from the
// first one in a test, so later checks either count on from there or clear the list first.
class PaintTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Paint as a program does: BeginPaint, note what it says, EndPaint.
    hook = [this](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The optional is tested for holding a value, not for being nonzero: a stored 0 is still
      // returned, as "not erased". When it is empty, the message falls through to nullopt and the
      // default erase can run.
      if (msg == WM_ERASEBKGND && erase_result) return *erase_result;
      if (msg != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      EXPECT_NE(hdc, 0);
      // Copied before EndPaint, so the hdc in the copy serves later only for comparison, not for
      // drawing.
      paints.push_back(ps);
      EndPaint(hwnd, &ps);
      return 0;
    };
  }

  // Registers a class with these styles and background, for one window.
  HWND make_styled(UINT style, HBRUSH background, int w = 40, int h = 20) {
    // The class name is fixed, so a second call in one test would register "Styled" twice and fail
    // the expectation below.
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hbrBackground = background;
    wc.lpszClassName = "Styled";
    EXPECT_TRUE(RegisterClass(&wc));
    // The border takes one pixel on each side, so the client starts at screen 11,11 and measures w
    // - 2 by h - 2. The default 40 x 20 gives a 38 x 18 client whose last pixel is 48,28.
    return CreateWindow("Styled", "S", WS_POPUP | WS_BORDER, 10, 10, w, h, 0, 0, 1, nullptr);
  }

  std::vector<PAINTSTRUCT> paints;
  // Answer to WM_ERASEBKGND: 0 says the background was not erased, nonzero says it was, and empty
  // leaves the message to the default handling.
  std::optional<LRESULT> erase_result;
};

TEST_F(PaintTest, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsInvalid) {
  HWND hwnd = make_popup(0, 0, 30, 30);
  UpdateWindow(hwnd);
  EXPECT_TRUE(paints.empty()) << "hidden, nothing to paint";
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // No message has been pumped yet, so this paint can only have come from inside UpdateWindow.
  ASSERT_EQ(paints.size(), 1u) << "sent, not queued";
  // 30 outside less a one-pixel border on both sides.
  EXPECT_EQ(paints[0].rcPaint.right, 28);
  EXPECT_EQ(paints[0].rcPaint.bottom, 28);
  // BeginPaint in the hook validated the region, so a second call finds nothing to paint.
  UpdateWindow(hwnd);
  EXPECT_EQ(paints.size(), 1u);
}

TEST_F(PaintTest, FirstPaintAfterShowingErasesAndFEraseTellsTheResult) {
  HWND hwnd = make_popup(0, 0, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  erase_result = 0;  // the procedure did not erase
  UpdateWindow(hwnd);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(messages(hwnd, {WM_ERASEBKGND}).size(), 1u);
  EXPECT_TRUE(paints[0].fErase);
  EXPECT_EQ(static_cast<HDC>(logged(hwnd, WM_ERASEBKGND)[0].wParam), paints[0].hdc)
      << "the erase draws with the paint's own context";

  InvalidateRect(hwnd, nullptr, TRUE);
  // A nonzero answer means the background is done, so BeginPaint reports fErase as FALSE although
  // an erase was asked for.
  erase_result = 1;
  UpdateWindow(hwnd);
  EXPECT_FALSE(paints[1].fErase);

  // Only the log is cleared; paints keeps its two entries, which is why the next paint is number
  // 2.
  log.clear();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  EXPECT_TRUE(messages(hwnd, {WM_ERASEBKGND}).empty());
  EXPECT_FALSE(paints[2].fErase);
}

TEST_F(PaintTest, EraseFlagAccumulatesAndRectsUnite) {
  HWND hwnd = make_popup(0, 0, 50, 50);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  log.clear();
  // The bounding box takes the smaller left and top and the larger right and bottom: 2 from a, 1
  // from b, then 12 and 20 from b.
  RECT a{2, 3, 6, 7}, b{10, 1, 12, 20};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, TRUE);
  // Lies wholly outside the 48 x 48 client, so it must neither stretch the box to 200 nor, coming
  // last with FALSE, cancel the erase that b asked for.
  RECT outside{100, 100, 200, 200};
  InvalidateRect(hwnd, &outside, FALSE);
  win16::testing::pump_messages();
  // The first entry is the paint from UpdateWindow above; the three invalidations together add
  // just one.
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(messages(hwnd, {WM_ERASEBKGND}).size(), 1u);
  const RECT& r = paints[1].rcPaint;
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 12);
  EXPECT_EQ(r.bottom, 20);
}

TEST_F(PaintTest, DefaultEraseFillsWithTheClassBrush) {
  HWND hwnd = make_styled(0, CreateSolidBrush(RGB(255, 0, 0)));
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_FALSE(paints[0].fErase) << "DefWindowProc erased";
  // RGB() keeps red in the low byte, while screen_pixel answers with red in the high byte, hence
  // 0xFF0000.
  EXPECT_EQ(display->screen_pixel(11, 11), 0xFF0000u);
  EXPECT_EQ(display->screen_pixel(48, 28), 0xFF0000u);
  EXPECT_EQ(display->screen_pixel(10, 10), 0x000000u) << "the frame stays";
}

TEST_F(PaintTest, GetDcDrawingReachesTheScreenInOnePresentPerRelease) {
  HWND hwnd = make_popup(100, 100, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // Read after the first paint, so that only the present made by the release is counted.
  int presents = native("T")->presents;
  HDC hdc = GetDC(hwnd);
  ASSERT_NE(hdc, 0);
  // The client's origin is screen 101,101, so this covers 103..106 across and 104..108 down. The
  // checks below take its two far corners and the pixel diagonally past the end.
  PatBlt(hdc, 2, 3, 4, 5, BLACKNESS);
  PatBlt(hdc, 40, 40, 5, 5, BLACKNESS);  // outside the client: clipped away
  EXPECT_EQ(display->screen_pixel(103, 104), 0xFFFFFFu) << "not shown before the release";
  EXPECT_EQ(ReleaseDC(hwnd, hdc), 1);
  EXPECT_EQ(native("T")->presents, presents + 1);
  EXPECT_EQ(display->screen_pixel(103, 104), 0x000000u) << "client (2,3) is screen (103,104)";
  EXPECT_EQ(display->screen_pixel(106, 108), 0x000000u);
  EXPECT_EQ(display->screen_pixel(107, 109), 0xFFFFFFu);
  // The last client pixel: it stays white if the second PatBlt was clipped instead of being moved
  // or wrapped into view.
  EXPECT_EQ(display->screen_pixel(128, 128), 0xFFFFFFu);
  EXPECT_EQ(ReleaseDC(hwnd, hdc), 0) << "already released";
}

TEST_F(PaintTest, EachGetDcStartsFromTheDefaultsAndAReleasedOneRefusesWork) {
  HWND hwnd = make_popup(100, 100, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HDC first = GetDC(hwnd);
  ASSERT_NE(first, 0);
  SetTextColor(first, RGB(1, 2, 3));
  SetBkColor(first, RGB(4, 5, 6));
  SetBkMode(first, TRANSPARENT);
  MoveTo(first, 7, 8);
  // Returns the brush selected before, the default one, kept to compare with the next context. Red
  // is still selected when the context is released.
  HGDIOBJ stock = SelectObject(first, red);
  ReleaseDC(hwnd, first);
  EXPECT_FALSE(PatBlt(first, 0, 0, 2, 2, BLACKNESS)) << "drawing on a released context";
  EXPECT_EQ(SetTextColor(first, 0), 0xFFFFFFFFu) << "an invalid colour for a released context";

  HDC again = GetDC(hwnd);
  ASSERT_NE(again, 0);
  // The setters return the previous value, so these calls read the defaults: black text, white
  // background, OPAQUE and position 0,0, with nothing left over from the first context.
  EXPECT_EQ(SetTextColor(again, 0), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(again, 0), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(again, OPAQUE), OPAQUE);
  EXPECT_EQ(MoveTo(again, 0, 0), MAKELONG(0, 0));
  EXPECT_EQ(SelectObject(again, stock), stock) << "the white brush is selected again";
  // The red brush was let go with the first context: it can be deleted now.
  EXPECT_TRUE(DeleteObject(red));
  // Two at once are two contexts.
  HDC second = GetDC(hwnd);
  // The earlier context is still held here, so its handle cannot be handed out again.
  EXPECT_NE(second, again);
  ReleaseDC(hwnd, second);
  ReleaseDC(hwnd, again);
}

TEST_F(PaintTest, ExposeIsServedFromTheBufferWithoutPainting) {
  HWND hwnd = make_popup(0, 0, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  ASSERT_EQ(paints.size(), 1u);
  // Taken once the first paint is out, so that the expose alone accounts for the one present
  // expected below.
  int presents = native("T")->presents;
  win16::backend::Event ev;
  ev.kind = win16::backend::EventKind::expose;
  ev.window = display->window_by_title("T");
  ev.rect = win16::backend::IntRect{0, 0, 10, 10};
  display->inject(ev);
  win16::testing::pump_messages();
  EXPECT_EQ(paints.size(), 1u);
  EXPECT_EQ(native("T")->presents, presents + 1);
}

// A program shows its window, sizes it, then paints it (the clock does):
// the screen gets one picture, the painted one, never the frame around a
// blank. Parts exposed together go out together.
TEST_F(PaintTest, AWindowShownAndSizedGoesOutOnceItsPictureIsFinished) {
  HWND hwnd = make_styled(0, CreateSolidBrush(RGB(255, 0, 0)));
  ShowWindow(hwnd, SW_SHOW);
  MoveWindow(hwnd, 10, 10, 60, 24, FALSE);
  const auto* shown = display->window(display->window_by_title("S"));
  ASSERT_NE(shown, nullptr);
  // Neither showing nor moving may present by itself; the first present has to wait for the paint.
  EXPECT_EQ(shown->presents, 0) << "nothing before it is painted";
  win16::testing::pump_messages();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(shown->presents, 1);
  EXPECT_EQ(display->screen_pixel(11, 11), 0xFF0000u);
  // The last client pixel at 60 x 24 is 10 + 60 - 2, 10 + 24 - 2. One further each way is the
  // corner of the frame.
  EXPECT_EQ(display->screen_pixel(68, 32), 0xFF0000u) << "at the size it was given";
  EXPECT_EQ(display->screen_pixel(69, 33), 0x000000u) << "inside its frame";

  // With two parts, the first ends at x 10 and the second starts at x 20. They do not touch, yet
  // both are queued before the pump and must share one present.
  for (int parts : {1, 2}) {
    const int presents = shown->presents;
    for (int i = 0; i < parts; ++i) {
      win16::backend::Event ev;
      ev.kind = win16::backend::EventKind::expose;
      ev.window = display->window_by_title("S");
      ev.rect = win16::backend::IntRect{i * 20, 0, i * 20 + 10, 10};
      display->inject(ev);
    }
    win16::testing::pump_messages();
    EXPECT_EQ(shown->presents, presents + 1) << parts << " exposed parts";
  }
  EXPECT_EQ(paints.size(), 1u) << "served from the surface";
}

TEST_F(PaintTest, ResizeKeepsPixelsAndRepaintsOnlyWhenAsked) {
  HWND hwnd = make_styled(0, 0, 40, 20);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  HDC hdc = GetDC(hwnd);
  // Black from screen 11,11 to 15,15; the pixel 13,13 checked later lies in the middle of it.
  PatBlt(hdc, 0, 0, 5, 5, BLACKNESS);
  ReleaseDC(hwnd, hdc);
  paints.clear();
  MoveWindow(hwnd, 10, 10, 60, 30, FALSE);
  win16::testing::pump_messages();
  EXPECT_TRUE(paints.empty()) << "no repaint asked, no redraw style";
  EXPECT_EQ(display->screen_pixel(13, 13), 0x000000u) << "old pixels kept";
  // Same place and size as the call before, so only the TRUE can cause the paint.
  MoveWindow(hwnd, 10, 10, 60, 30, TRUE);
  win16::testing::pump_messages();
  ASSERT_EQ(paints.size(), 1u) << "bRepaint redraws even without a change";
  EXPECT_TRUE(paints[0].fErase);
  EXPECT_EQ(paints[0].rcPaint.right, 58);
}

// One resize of a window whose class has the given redraw style, and whether it must lead to a
// repaint.
struct RedrawCase {
  UINT class_style;
  int width, height;  // new outer size from 40 x 20
  bool repainted;
};

class RedrawStyleTest : public PaintTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawStyleTest, RedrawStylesRepaintOnTheirDimension) {
  const RedrawCase& c = GetParam();
  HWND hwnd = make_styled(c.class_style, 0, 40, 20);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  paints.clear();
  // FALSE asks for no repaint, which leaves the class style as the only possible reason for one.
  MoveWindow(hwnd, 10, 10, c.width, c.height, FALSE);
  win16::testing::pump_messages();
  EXPECT_EQ(!paints.empty(), c.repainted);
  if (c.repainted) {
    EXPECT_TRUE(paints[0].fErase);
    EXPECT_EQ(paints[0].rcPaint.right, c.width - 2) << "the whole client";
    EXPECT_EQ(paints[0].rcPaint.bottom, c.height - 2);
  }
}

// CS_HREDRAW and CS_VREDRAW are each tried with their own dimension changed and with only the
// other one changed. The row with both styles shrinks the window, where no new area appears, and
// still expects a full repaint; the row without a style grows both ways and expects none.
INSTANTIATE_TEST_SUITE_P(Styles, RedrawStyleTest,
                         ::testing::Values(RedrawCase{CS_HREDRAW, 50, 20, true},
                                           RedrawCase{CS_HREDRAW, 40, 30, false},
                                           RedrawCase{CS_VREDRAW, 40, 30, true},
                                           RedrawCase{CS_VREDRAW, 50, 20, false},
                                           RedrawCase{CS_HREDRAW | CS_VREDRAW, 30, 15, true},
                                           RedrawCase{0, 60, 40, false}));

TEST_F(PaintTest, PendingPaintGrowsWithTheWindow) {
  // The clock's start: shown at a first size, resized before the first paint.
  HWND hwnd = make_styled(0, 0, 95, 32);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // No repaint is asked and the class has no redraw style, but the first paint is still owed. It
  // must cover the new 135 x 38 client, not the 93 x 30 one the window was shown with.
  MoveWindow(hwnd, 10, 10, 137, 40, FALSE);
  UpdateWindow(hwnd);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].rcPaint.right, 135);
  EXPECT_EQ(paints[0].rcPaint.bottom, 38);
  EXPECT_TRUE(paints[0].fErase);
}

TEST_F(PaintTest, ChildrenPaintAfterTheirParentAndDrawInsideIt) {
  HWND parent = make_popup(0, 0, 100, 100, "P");
  HWND child = CreateWindow("TestWindow", "c", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 20, 20,
                            parent, 1, 1, nullptr);
  ShowWindow(parent, SW_SHOW);
  log.clear();
  win16::testing::pump_messages();
  std::vector<HWND> order;
  for (const Logged& l : log)
    if (l.msg == WM_PAINT) order.push_back(l.hwnd);
  // Compared as a whole list, so a second paint of either window would fail as well as a wrong
  // order.
  EXPECT_EQ(order, (std::vector<HWND>{parent, child}));
  EXPECT_EQ(display->screen_pixel(11, 11), 0x000000u) << "the child's frame";

  HDC hdc = GetDC(child);
  // The child's outer square is screen 11..30, its client 12..29. At 31,31 the parent shows again
  // and must stay white.
  PatBlt(hdc, 0, 0, 100, 100, BLACKNESS);  // clipped to the child's client
  ReleaseDC(child, hdc);
  EXPECT_EQ(display->screen_pixel(12, 12), 0x000000u);
  EXPECT_EQ(display->screen_pixel(29, 29), 0x000000u);
  EXPECT_EQ(display->screen_pixel(31, 31), 0xFFFFFFu);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 11) << "screen: parent client origin + child position";
  EXPECT_EQ(r.right, 31);
}

// What is owed a paint is counted, so that the loop need not look through
// every window for it: the count must follow invalidation, painting, hiding,
// resizing and destruction, or a window would never be painted again.
TEST_F(PaintTest, PaintsOwedAreCountedThroughHidingResizingAndDestruction) {
  HWND parent = make_popup(0, 0, 100, 100, "P");
  HWND child = CreateWindow("TestWindow", "c", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent, 1,
                            1, nullptr);
  ShowWindow(parent, SW_SHOW);
  win16::testing::pump_messages();
  // Starting from zero, a count left over further down belongs to the step just made.
  EXPECT_EQ(win16::user::state().updates_owed, 0);

  // Owed while hidden; painted when shown.
  ShowWindow(parent, SW_HIDE);
  InvalidateRect(child, nullptr, FALSE);
  win16::testing::pump_messages();
  // Clears the log so that a WM_PAINT found for the child must have come after the parent was
  // shown again.
  log.clear();
  ShowWindow(parent, SW_SHOW);
  win16::testing::pump_messages();
  bool childPainted = false;
  for (const Logged& l : log) childPainted = childPainted || (l.msg == WM_PAINT && l.hwnd == child);
  EXPECT_TRUE(childPainted);
  EXPECT_EQ(win16::user::state().updates_owed, 0);

  // Owed, then the window grows and shrinks before it is painted.
  InvalidateRect(parent, nullptr, FALSE);
  // Growing and shrinking both touch a region that is already pending. The window must still count
  // once, or the single paint would not bring the count back to zero.
  MoveWindow(parent, 0, 0, 150, 150, FALSE);
  MoveWindow(parent, 0, 0, 60, 60, FALSE);
  win16::testing::pump_messages();
  EXPECT_EQ(win16::user::state().updates_owed, 0);

  // Destroyed with a paint owed.
  InvalidateRect(child, nullptr, FALSE);
  InvalidateRect(parent, nullptr, FALSE);
  // One for each window, however large its region.
  EXPECT_EQ(win16::user::state().updates_owed, 2);
  // The child goes with its parent, so both debts must be dropped here, without a message being
  // pumped.
  DestroyWindow(parent);
  EXPECT_EQ(win16::user::state().updates_owed, 0);
}

}  // namespace
