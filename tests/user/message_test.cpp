// The queue: order of posted, paint and timer messages, quitting, input
// messages and their parameters, and the trace.
#include <string>
#include <vector>

#include "common/test_env.h"
#include "user_fixture.h"

namespace {

class MessageTest : public UserTest {
 protected:
  // Messages wait in three separate places: the program's own queue, what other processes posted,
  // and input. A leftover in any of them counts.
  static bool state_is_empty() {
    const win16::user::State& s = win16::user::state();
    return s.queue.empty() && s.from_others.empty() && s.input.empty();
  }
};

TEST_F(MessageTest, PaintWaitsForPostedMessagesAndTimerForPaint) {
  HWND hwnd = make_popup(0, 0, 40, 40);
  ShowWindow(hwnd, SW_SHOW);  // owes a paint now
  SetTimer(hwnd, 100, 1000, nullptr);
  clock.advance(2 * kSecond);
  // Paint and timer are both due before these posts go in, so the order seen is one of rank, not
  // of arrival. Two seconds at a one-second period still give a single WM_TIMER.
  PostMessage(hwnd, WM_USER, 1, 0);
  PostMessage(hwnd, WM_USER + 1, 2, 0);
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd, {WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}),
            (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageTest, PaintComesOncePerInvalidationNotPerPass) {
  HWND hwnd = make_popup(0, 0, 40, 40);
  ShowWindow(hwnd, SW_SHOW);
  InvalidateRect(hwnd, nullptr, FALSE);
  RECT part{1, 1, 5, 5};
  InvalidateRect(hwnd, &part, FALSE);
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd, {WM_PAINT}).size(), 1u);
  log.clear();
  win16::testing::pump_messages();
  EXPECT_TRUE(messages(hwnd, {WM_PAINT}).empty()) << "BeginPaint validated it";
}

TEST_F(MessageTest, PostQuitEndsGetMessageAfterWhatWasPostedBefore) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  PostMessage(hwnd, WM_USER, 0, 0);
  // The quit does not overtake the queue: the posted WM_USER comes out first, then GetMessage
  // returns false with the exit code in wParam.
  PostQuitMessage(3);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
}

// The memory figures a window reads while handling one message come from
// one reading; the next message, or a call outside any, reads again.
TEST_F(MessageTest, OneHandlingReadsTheMemoryFiguresOnce) {
  tavrin_test::TempDir dir;
  const std::string file = dir.file("meminfo");
  // Rewriting the file while a message is being handled tells a kept reading from a fresh one.
  // GlobalCompact() reports the available memory alone and GetFreeSpace() adds the swap, so a file
  // saying 100 gives 100 kB and 110 kB.
  const auto figures = [&](int free_kb) {
    tavrin_test::write_file(file,
                            "MemAvailable: " + std::to_string(free_kb) + " kB\nSwapFree: 10 kB\n");
  };
  figures(100);
  win16::testing::set_meminfo_file(file);
  HWND hwnd = make_popup(0, 0, 10, 10);
  std::vector<QWORD> seen;
  hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) {
      seen.push_back(GlobalCompact(0));
      // The file now says 200, yet GetFreeSpace() below must still yield 110, not 210, and the
      // nested send must still see 100.
      figures(200);
      seen.push_back(GetFreeSpace(0));
      SendMessage(h, WM_USER + 1, 0, 0);  // within the same handling
      return 0;
    }
    if (msg == WM_USER + 1 || msg == WM_USER + 2) {
      seen.push_back(GlobalCompact(0));
      // Written after the read, so this handling records 200 and the call after the pump is the
      // first to see 300.
      if (msg == WM_USER + 2) figures(300);
      return 0;
    }
    return std::nullopt;
  };
  PostMessage(hwnd, WM_USER, 0, 0);
  PostMessage(hwnd, WM_USER + 2, 0, 0);
  win16::testing::pump_messages();
  const QWORD k = 1024;
  EXPECT_EQ(seen, (std::vector<QWORD>{100 * k, 110 * k, 100 * k, 200 * k}));
  EXPECT_EQ(GlobalCompact(0), 300 * k) << "outside a handling the figures are read afresh";
  figures(400);
  EXPECT_EQ(GlobalCompact(0), 400 * k);
  win16::testing::set_meminfo_file("");
}

TEST_F(MessageTest, GetMessageWithNothingToWaitForEndsInsteadOfHanging) {
  MSG m;
  // This test creates no window, timer or message that could wake the loop, so GetMessage reports
  // a quit with code 0 rather than blocking for good.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 0);
}

TEST_F(MessageTest, LostDisplayQuitsAndIsNotTouchedAgain) {
  HWND hwnd = make_popup(0, 0, 20, 20);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  int presents = native("T")->presents;
  display->lose_display();
  int code = -1;
  testing::internal::CaptureStderr();
  win16::testing::pump_messages(&code);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "test_user: lost the display\n");
  EXPECT_EQ(code, 1) << "not the code of a normal close";
  // Drawing, moving and destroying still go through on the program's side, but none may reach the
  // display: the present count, the position and the window recorded there stay as they were.
  HDC hdc = GetDC(hwnd);
  PatBlt(hdc, 0, 0, 5, 5, BLACKNESS);
  ReleaseDC(hwnd, hdc);
  MoveWindow(hwnd, 50, 50, 20, 20, TRUE);
  EXPECT_EQ(native("T")->presents, presents);
  EXPECT_EQ(native("T")->params.x, 0);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_NE(display->window_by_title("T"), 0u) << "the dead display keeps its windows";
}

// What another process posts, as the X server hands it over.
win16::backend::Event posted_by_other(win16::backend::NativeWindow w, UINT msg, LPARAM lparam) {
  win16::backend::Event ev;
  ev.kind = win16::backend::EventKind::posted;
  ev.window = w;
  ev.msg = static_cast<uint16_t>(msg);
  ev.lparam = lparam;
  return ev;
}

TEST_F(MessageTest, FloodFromAnotherProcessNeitherGrowsTheQueueNorStopsTheTimer) {
  HWND hwnd = make_popup(0, 0, 40, 40, "TAVRIN1");
  ShowWindow(hwnd, SW_SHOW);
  // Paint ranks above timers, so the window must be painted before the flood; otherwise the first
  // GetMessage would return WM_PAINT.
  win16::testing::pump_messages();
  SetTimer(hwnd, 100, 1000, nullptr);
  win16::backend::NativeWindow n = display->window_by_title("TAVRIN1");
  constexpr int kFlood = 5000;
  // The running index travels as lParam, which lets the order be checked even with gaps where
  // messages were dropped.
  for (int i = 0; i < kFlood; ++i) display->inject(posted_by_other(n, WM_NULL, i));
  // Comes after all 5000, more than the queue takes, so it arrives only if such a request is kept
  // where a WM_NULL is dropped.
  display->inject(posted_by_other(n, WM_DESTROY, 0));  // the first instance's CLOSE, last
  clock.advance(2 * kSecond);
  log.clear();

  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER) << "the due timer comes before other processes' messages";
  EXPECT_GT(display->pending_events(), 0u) << "events are read in bites, not all at once";
  win16::testing::pump_messages();
  std::vector<Logged> nulls = logged(hwnd, WM_NULL);
  // Of the 5000, between 1000 and 1999 may arrive: more would mean the queue is not bounded as
  // expected, fewer that it drops too early.
  EXPECT_LT(nulls.size(), 2000u) << "the flood was queued whole";
  EXPECT_GE(nulls.size(), 1000u) << "a full queue's worth arrives";
  for (size_t i = 1; i < nulls.size(); ++i)
    ASSERT_LT(nulls[i - 1].lParam, nulls[i].lParam) << "out of order";
  EXPECT_EQ(messages(hwnd, {WM_DESTROY}).size(), 1u) << "a request to end still gets through";
  EXPECT_TRUE(state_is_empty()) << "the queue is left empty";
}

TEST_F(MessageTest, SendMessageCallsTheProcedureAtOnce) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  hook = [](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_USER) return w + l;
    return std::nullopt;
  };
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 2, 40), 42);
  EXPECT_EQ(SendMessage(0x3FFF, WM_USER, 2, 40), 0);
  EXPECT_FALSE(PostMessage(0x3FFF, WM_USER, 0, 0)) << "no such window";
}

struct ButtonCase {
  int button;
  bool down;
  unsigned mods;  // Shift/Control held
  UINT message;
  WPARAM wparam;  // the state after the event
};

class MouseMessageTest : public UserTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MouseMessageTest, ButtonMessagesCarryClientPointAndStateAfter) {
  const ButtonCase& c = GetParam();
  HWND hwnd = make_popup(100, 200, 50, 50);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  // A release is tested on a button that was really down. The press goes out first, without
  // modifiers, and its messages are cleared from the log.
  if (!c.down) {
    display->mouse_button(c.button, true, 120, 230);
    win16::testing::pump_messages();
  }
  log.clear();
  display->mouse_button(c.button, c.down, 120, 230, c.mods);
  win16::testing::pump_messages();
  auto got = logged(hwnd, c.message);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, c.wparam);
  // Screen (120, 230) less the window's corner (100, 200) is (20, 30); the client area starts one
  // pixel further in, which leaves (19, 29).
  EXPECT_EQ(lo(got[0].lParam), 19);
  EXPECT_EQ(hi(got[0].lParam), 29);
}

// A press includes its own button in wParam and a release no longer does, while a held Shift or
// Control shows in both.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MouseMessageTest,
    ::testing::Values(ButtonCase{1, true, 0, WM_LBUTTONDOWN, MK_LBUTTON},
                      ButtonCase{1, false, 0, WM_LBUTTONUP, 0},
                      ButtonCase{3, true, MK_SHIFT, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT},
                      ButtonCase{3, false, MK_SHIFT, WM_RBUTTONUP, MK_SHIFT},
                      ButtonCase{3, false, MK_CONTROL, WM_RBUTTONUP, MK_CONTROL}));

TEST_F(MessageTest, ReleaseOutsideReachesTheWindowOnlyWhenItHasTheCapture) {
  HWND hwnd = make_popup(100, 100, 20, 20);
  ShowWindow(hwnd, SW_SHOW);
  // As on Windows, a press gives no capture of its own.
  display->mouse_button(3, true, 105, 105);
  display->mouse_button(3, false, 300, 300);
  win16::testing::pump_messages();
  EXPECT_TRUE(logged(hwnd, WM_RBUTTONUP).empty());
  display->mouse_button(3, true, 105, 105);
  win16::testing::pump_messages();
  SetCapture(hwnd);
  display->mouse_button(3, false, 300, 300);
  win16::testing::pump_messages();
  auto up = logged(hwnd, WM_RBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  // With the capture, the point is not clipped to the client area: 300 - 100, less the pixel of
  // frame, is 199.
  EXPECT_EQ(lo(up[0].lParam), 199);
  EXPECT_EQ(hi(up[0].lParam), 199);
}

TEST_F(MessageTest, MotionIsCoalesced) {
  HWND hwnd = make_popup(0, 0, 100, 100);
  ShowWindow(hwnd, SW_SHOW);
  // Ten moves from x = 10 to 19 wait unread; just the last survives, at 19 less the pixel of
  // frame, which is 18.
  for (int x = 10; x < 20; ++x) display->mouse_move(x, 10);
  log.clear();
  win16::testing::pump_messages();
  auto moves = logged(hwnd, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(lo(moves[0].lParam), 18);
}

TEST_F(MessageTest, TranslateMessageMakesCharactersOnlyForCharacterKeys) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  SetFocus(hwnd);
  display->key(true, 0x25, 0);     // left arrow
  // Delete comes with a character code, 0x7F, but must not yield WM_CHAR, so a nonzero code alone
  // does not decide.
  display->key(true, 0x2E, 0x7F);  // Delete
  display->key(true, 0x0D, '\r');  // Enter
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd, {WM_KEYDOWN, WM_CHAR}),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR}));
  EXPECT_EQ(logged(hwnd, WM_CHAR)[0].wParam, '\r');
}

TEST_F(MessageTest, TraceShowsEachDispatchedAndSentMessage) {
  std::vector<std::string> lines;
  win16::trace::set_sink(
      [&lines](win16::trace::Channel, std::string_view text) { lines.emplace_back(text); },
      static_cast<unsigned>(win16::trace::Channel::msg));
  HWND hwnd = make_popup(0, 0, 10, 10);
  ASSERT_EQ(hwnd, 0x0100) << "the first handle after a reset";
  PostMessage(hwnd, WM_TIMER, 100, 0);
  // A message number without a name is printed in hex. The lParam of -1 fills eight digits while
  // wParam takes four, so the timer's 100 shows as 0x0064.
  PostMessage(hwnd, 0x04A1, 0xBEEF, -1);
  win16::testing::pump_messages();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Send hwnd=0x0100 WM_NCCREATE wParam=0x0000 lParam=0x00000000");
  EXPECT_EQ(lines[1], "Send hwnd=0x0100 WM_CREATE wParam=0x0000 lParam=0x00000000");
  EXPECT_EQ(lines[2], "Dispatch hwnd=0x0100 WM_TIMER wParam=0x0064 lParam=0x00000000");
  EXPECT_EQ(lines[3], "Dispatch hwnd=0x0100 0x04a1 wParam=0xbeef lParam=0xffffffff");
}

}  // namespace

namespace {

// A display with a connection: what it sends waits in the descriptor until
// the layer reads it (next_event); nothing is ever read in along the way, so
// next_queued_event finds nothing.
class UnreadDisplay : public win16::backend::HeadlessBackend {
 public:
  // With this path shut, events reach the program only through next_event, so a loop that asked
  // for nothing but queued events would miss them.
  bool next_queued_event(win16::backend::Event&) override { return false; }
};

class DisplayReadTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    auto owned = std::make_unique<UnreadDisplay>();
    // The raw pointer is taken before ownership moves into reset(). That call also drops the state
    // built by the base SetUp, which is why the window class is registered again below.
    display = owned.get();
    win16::user::reset(std::move(owned));
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestWindow";
    ASSERT_TRUE(RegisterClass(&wc));
    hwnd = make_popup(10, 10, 40, 40);
    ShowWindow(hwnd, SW_SHOW);
    win16::testing::pump_messages();
    log.clear();
  }
  HWND hwnd = 0;
};

TEST_F(DisplayReadTest, PumpingWithoutWaitingReadsTheDisplay) {
  display->mouse_button(1, true, 20, 20);
  win16::testing::pump_messages();
  EXPECT_EQ(logged(hwnd, WM_LBUTTONDOWN).size(), 1u) << "the press was left in the descriptor";
}

TEST_F(DisplayReadTest, AProgramThatNeverWaitsStillSeesTheDisplay) {
  // Every message posts the next one, so the queue never runs dry and the
  // loop never sleeps: no poll() ever says the display has something. (Input
  // would wait behind the posted messages, as on Windows; a close request
  // is acted on as soon as it is read.)
  int posted = 0;
  hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_SYSCOMMAND) return 0;
    if (msg != WM_USER) return std::nullopt;
    // Sent once, from within the first handling; the post that follows keeps the queue filled from
    // then on.
    if (++posted == 1) display->close_request(display->window_by_title("T"));
    PostMessage(h, WM_USER, 0, 0);
    return 0;
  };
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG m;
  // The cap of 1000 rounds ends a chain that would otherwise run forever if the request never
  // came; the check on `posted` then demands that it came within the first 100.
  for (int i = 0; i < 1000 && logged(hwnd, WM_SYSCOMMAND).empty(); ++i) {
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    DispatchMessage(&m);
  }
  ASSERT_EQ(logged(hwnd, WM_SYSCOMMAND).size(), 1u) << "the close request never came";
  EXPECT_EQ(logged(hwnd, WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
  EXPECT_LT(posted, 100) << "the close request came late";
}

}  // namespace
