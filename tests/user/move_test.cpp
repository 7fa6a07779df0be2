// Dragging a window through DefWindowProc's SC_MOVE loop, driven by
// injected mouse events on the headless display (which has no window
// manager to hand the move to).
#include "user_fixture.h"

namespace {

class MoveTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // As the clock does: a left press asks for a move "by the caption".
    hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (msg == WM_LBUTTONDOWN) {
        PostMessage(hwnd, WM_SYSCOMMAND, 0xF012, lParam);
        return 0;
      }
      return std::nullopt;
    };
  }

  std::vector<std::pair<int, int>> moves(HWND hwnd) const {
    std::vector<std::pair<int, int>> out;
    for (const Logged& l : logged(hwnd, WM_MOVE)) out.emplace_back(lo(l.lParam), hi(l.lParam));
    return out;
  }
};

TEST_F(MoveTest, DragMovesTheWindowAndEachStepSendsWmMove) {
  HWND hwnd = make_popup(100, 100, 50, 30);
  ShowWindow(hwnd, SW_SHOW);
  display->mouse_move(110, 110);
  win16::testing::pump_messages();
  log.clear();
  display->mouse_button(1, true, 110, 110);
  display->mouse_move(120, 115);
  display->mouse_move(140, 130);
  display->mouse_move(90, 80);
  display->mouse_button(1, false, 90, 80);
  win16::testing::pump_messages();
  // The pointer held the window 10, 10 from its corner; the client is one further in.
  EXPECT_EQ(moves(hwnd), (std::vector<std::pair<int, int>>{{111, 106}, {131, 121}, {81, 71}}));
  const auto* n = native("T");
  EXPECT_EQ(n->params.x, 80);
  EXPECT_EQ(n->params.y, 70);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.top, 70);
  EXPECT_TRUE(logged(hwnd, WM_LBUTTONUP).empty()) << "the loop took the release";
  EXPECT_TRUE(logged(hwnd, WM_MOUSEMOVE).empty());
  EXPECT_EQ(display->screen_pixel(80, 70), 0x000000u) << "shown at its new place";
  EXPECT_EQ(display->screen_pixel(81, 71), 0xFFFFFFu);
  log.clear();
  win16::testing::pump_messages();
  EXPECT_TRUE(moves(hwnd).empty()) << "the configure events of the drag tell nothing new";
}

TEST_F(MoveTest, OtherInputDuringTheDragWaitsUntilItEnds) {
  HWND hwnd = make_popup(100, 100, 50, 30);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  log.clear();
  display->mouse_button(1, true, 110, 110);
  display->mouse_move(120, 120);
  display->mouse_button(3, true, 120, 120);
  display->mouse_button(3, false, 120, 120);
  display->mouse_move(130, 130);
  display->mouse_button(1, false, 130, 130);
  win16::testing::pump_messages();
  std::vector<UINT> seq = messages(hwnd, {WM_MOVE, WM_RBUTTONDOWN, WM_RBUTTONUP});
  EXPECT_EQ(seq, (std::vector<UINT>{WM_MOVE, WM_MOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(MoveTest, ClickWithoutMotionLeavesTheWindowInPlace) {
  HWND hwnd = make_popup(100, 100, 50, 30);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  log.clear();
  display->mouse_button(1, true, 110, 110);
  display->mouse_button(1, false, 110, 110);
  win16::testing::pump_messages();
  EXPECT_TRUE(moves(hwnd).empty());
  EXPECT_EQ(native("T")->params.x, 100);
}

TEST_F(MoveTest, MoveRequestAfterTheButtonIsUpDoesNothing) {
  HWND hwnd = make_popup(100, 100, 50, 30);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  log.clear();
  display->mouse_move(200, 200);
  PostMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
  win16::testing::pump_messages();
  EXPECT_TRUE(moves(hwnd).empty());
}

TEST_F(MoveTest, CaptionPressMovesACaptionedWindow) {
  HWND hwnd = make_popup(100, 100, 80, 60, "Dialog", WS_POPUP | WS_CAPTION);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  RECT c;
  GetClientRect(hwnd, &c);
  EXPECT_EQ(c.right, 78);
  EXPECT_EQ(c.bottom, 60 - 1 - GetSystemMetrics(SM_CYCAPTION));
  log.clear();
  display->mouse_button(1, true, 120, 105);  // in the caption bar
  display->mouse_move(130, 125);
  display->mouse_button(1, false, 130, 125);
  win16::testing::pump_messages();
  EXPECT_TRUE(logged(hwnd, WM_LBUTTONDOWN).empty()) << "no client message for the caption";
  ASSERT_EQ(moves(hwnd).size(), 1u);
  EXPECT_EQ(native("Dialog")->params.x, 110);
  EXPECT_EQ(native("Dialog")->params.y, 120);
}

}  // namespace
