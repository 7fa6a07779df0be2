// Dragging a window through DefWindowProc's SC_MOVE loop, driven by
// injected mouse events on the headless display (which has no window
// manager to hand the move to).
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <memory>

#include "user_fixture.h"

namespace {

using win16::backend::Event;

// The headless display with a connection as Xlib has one. Its descriptor is
// readable only when woken. A pointer query is a round trip: what arrives
// meanwhile (a step of `during_query`) is read into the queue, where poll()
// cannot see it. flush() is the layer's last call before it waits, so a
// flush while a round trip left events unread is a stall: it is counted,
// and the wait woken so that the test ends either way.
class ConnectedDisplay : public win16::backend::HeadlessBackend {
 public:
  ConnectedDisplay() { EXPECT_EQ(pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK), 0); }
  ~ConnectedDisplay() override {
    close(m_pipe[0]);
    close(m_pipe[1]);
  }

  std::deque<std::function<void()>> during_query;
  int stalls = 0;

  int fd() const override { return m_pipe[0]; }

  bool query_pointer(int* root_x, int* root_y, unsigned* buttons) override {
    if (!during_query.empty()) {
      std::function<void()> arrives = std::move(during_query.front());
      during_query.pop_front();
      arrives();
      m_read_ahead = pending_events() > 0;
    }
    return HeadlessBackend::query_pointer(root_x, root_y, buttons);
  }

  bool next_event(Event& ev) override {
    char byte;
    while (read(m_pipe[0], &byte, 1) == 1) {
    }
    m_read_ahead = false;
    return HeadlessBackend::next_event(ev);
  }

  void flush() override {
    if (!m_read_ahead) return;
    ++stalls;
    m_read_ahead = false;
    const char byte = 1;
    if (write(m_pipe[1], &byte, 1) != 1) ADD_FAILURE() << "cannot wake the wait";
  }

 private:
  int m_pipe[2] = {-1, -1};
  bool m_read_ahead = false;
};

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

TEST_F(MoveTest, WhatAPointerQueryReadsIsTakenBeforeTheLoopWaits) {
  auto owned = std::make_unique<ConnectedDisplay>();
  ConnectedDisplay& connected = *owned;
  win16::user::reset(std::move(owned));
  display = &connected;
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "TestWindow";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND hwnd = make_popup(100, 100, 50, 30);
  ShowWindow(hwnd, SW_SHOW);
  connected.mouse_move(110, 110);
  win16::testing::pump_messages();
  log.clear();
  // The loop asks for the pointer first to see whether a window manager can
  // take the move; then, the button still down, a motion comes in during the
  // query; at the next one the button goes up.
  connected.during_query = {[] {}, [&] { connected.mouse_move(140, 130); },
                            [&] { connected.mouse_button(1, false, 140, 130); }};
  connected.mouse_button(1, true, 110, 110);
  win16::testing::pump_messages();
  EXPECT_EQ(connected.stalls, 0) << "the loop waited with a motion already read";
  EXPECT_EQ(moves(hwnd), (std::vector<std::pair<int, int>>{{131, 121}}));
  EXPECT_EQ(native("T")->params.x, 130);
  EXPECT_TRUE(connected.during_query.empty()) << "the loop ended before the release";
}

}  // namespace
