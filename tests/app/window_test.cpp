// window_test.cpp - start-up end to end on the headless display, and the
// clock window's procedure with real messages.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/clock_window.h"
#include "app/clone_launch.h"
#include "app_fixture.h"
#include "resource.h"

namespace {

using tavrin_test::AppTest;
using tavrin_test::Call;

constexpr HINSTANCE kInstance = 1;

class ClockWindow : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    win16::testing::set_fixed_time({1990, 6, 4, 14, 7, 0});
  }

  // The font measures the window's device context gives.
  TEXTMETRIC metrics() const {
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof tm);
    HDC hdc = GetDC(g_clock.hwndClock);
    GetTextMetrics(hdc, &tm);
    ReleaseDC(g_clock.hwndClock, hdc);
    return tm;
  }

  // A folder on PATH whose TAVRIN is /bin/true, so that launching clones
  // starts nothing of ours and nothing that reads the folder afterwards.
  void harmless_clone_program() {
    const std::string bin = path("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    ASSERT_EQ(symlink("/bin/true", path("bin/TAVRIN").c_str()), 0);
    setenv("PATH", bin.c_str(), 1);
  }
};

TEST_F(ClockWindow, FirstInstanceWithoutSettingsStandsAtFourFourAndPaintsAtOnce) {
  start();
  const TEXTMETRIC tm = metrics();
  EXPECT_EQ(g_clock.charWidth, tm.tmMaxCharWidth);
  EXPECT_EQ(g_clock.lineHeight, tm.tmHeight + tm.tmExternalLeading);
  EXPECT_GT(g_clock.charWidth, 0);

  RECT r;
  GetWindowRect(g_clock.hwndClock, &r);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 4);
  // The clock and the date: 15 character widths, or more where the line needs it.
  EXPECT_EQ(r.right - r.left, g_clock.faceWidth);
  EXPECT_GE(g_clock.faceWidth, 15 * g_clock.charWidth);
  EXPECT_EQ(r.bottom - r.top, g_clock.lineHeight + 3);
  EXPECT_EQ(g_clock.posX, 4);
  EXPECT_EQ(g_clock.posY, 4);
  EXPECT_TRUE(IsWindowVisible(g_clock.hwndClock));
  EXPECT_EQ(FindWindow("TAVRIN", "TAVRIN"), g_clock.hwndClock);

  // The first paint happened inside the set-up, and cleared forceInfo.
  std::vector<Call> drawn = calls("DrawText");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text(), " Mon  June 4,1990   14 07    ");
  EXPECT_EQ(g_clock.forceInfo, 0);
  EXPECT_EQ(g_clock.emsPresent, 0);
  EXPECT_EQ(g_clock.year, 1990);

  // The one-second timer runs.
  EXPECT_TRUE(KillTimer(g_clock.hwndClock, CLOCK_TIMER_ID));

  // The class's icon is the program's own.
  const win16::backend::HeadlessBackend::Window* shown =
      m_screen->window(m_screen->window_by_title("TAVRIN"));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->params.icon_width, 32);
  ASSERT_EQ(shown->params.icon_height, 32);
  ASSERT_NE(shown->params.icon_argb, nullptr);
  EXPECT_EQ(memcmp(shown->params.icon_argb, win16_find_icon("TAVRIN")->argb, 32 * 32 * 4), 0);
}

TEST_F(ClockWindow, WinMainSetsUpRunsTheLoopAndReturnsTheQuitCode) {
  PostQuitMessage(5);  // taken by the loop's first GetMessage
  char cmdLine[] = "";
  EXPECT_EQ(WinMain(kInstance, 0, cmdLine, SW_HIDE), 5);
  EXPECT_EQ(g_clock.hInstance, kInstance);
  ASSERT_NE(g_clock.hwndClock, 0);
  EXPECT_TRUE(IsWindowVisible(g_clock.hwndClock));  // the show command is not used
  EXPECT_EQ(calls("DrawText").size(), 1u);
}

TEST_F(ClockWindow, WinMainWithoutItsClassReturnsAtOnce) {
  // Another registration holds the name: no window, no loop.
  ASSERT_TRUE(RegisterClockClass(kInstance));
  char cmdLine[] = "";
  EXPECT_EQ(WinMain(kInstance, 0, cmdLine, SW_SHOWNORMAL), 0);
  EXPECT_EQ(g_clock.hwndClock, 0);
  EXPECT_EQ(FindWindow("TAVRIN", nullptr), 0);
  EXPECT_TRUE(calls("DrawText").empty());
}

TEST_F(ClockWindow, LaterCopyUsesTheRegisteredClassAndEndsWhenThereIsNone) {
  // A previous instance is claimed but no class exists: the window cannot be
  // made, and the instance ends with its own code.
  char cmdLine[] = "";
  EXPECT_EQ(WinMain(kInstance, 7, cmdLine, SW_SHOWNORMAL), NO_WINDOW_EXIT_CODE);
  EXPECT_EQ(g_clock.hwndClock, 0);
}

TEST_F(ClockWindow, FirstPassDrawsTheResourceLineWhateverTheSecond) {
  write_file("TAVRIN.INI", "[TAVRIN]\nMEMORY=YES\n");
  start();
  std::vector<Call> drawn = calls("TextOut");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text(), " e ");
  EXPECT_EQ(g_clock.infoPhase, INFO_MEMORY);
  RECT r;
  GetWindowRect(g_clock.hwndClock, &r);
  EXPECT_EQ(r.bottom - r.top, 2 * g_clock.lineHeight + 5);
}

TEST_F(ClockWindow, ExpandedMemoryDriverIsFoundAtStartUp) {
  win16::testing::SimulatedMachine machine;
  machine.emsDriver = true;
  win16::testing::simulate_machine(machine);
  start();
  EXPECT_EQ(g_clock.emsPresent, 1);
}

TEST_F(ClockWindow, CloneTakesItsNumberAndPositionFromTheCommandLine) {
  harmless_clone_program();
  write_file("TAVRIN.INI", "[TAVRIN]\nCLONES=3\n[TAVRIN2]\nDATE=NO\n");
  start("2 30 32");
  EXPECT_EQ(g_clock.instanceNumber, 2);
  EXPECT_EQ(FindWindow("TAVRIN", "TAVRIN2"), g_clock.hwndClock);
  RECT r;
  GetWindowRect(g_clock.hwndClock, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.right - r.left, g_clock.faceWidth);
  EXPECT_GE(g_clock.faceWidth, 6 * g_clock.charWidth);  // the time alone
  EXPECT_TRUE(calls("WinExec").empty());                // CLONES is read from its own section only
}

TEST_F(ClockWindow, RecordedClonesAreLaunchedInOrderAfterTheFirstPaint) {
  harmless_clone_program();
  write_file("TAVRIN.INI", "[TAVRIN]\nCLONES=3\n");
  start();
  std::vector<Call> launched = calls("WinExec");
  ASSERT_EQ(launched.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    char expected[CLONE_COMMAND_SIZE];
    snprintf(expected, sizeof expected, "TAVRIN %d %d %d", n, n * g_clock.charWidth,
             n * g_clock.lineHeight);
    std::string command = launched[n - 1].text();
    // Any padding after the numbers is blanks only.
    EXPECT_EQ(command.substr(0, strlen(expected)), expected);
    EXPECT_EQ(command.find_first_not_of(' ', strlen(expected)), std::string::npos);
    EXPECT_GE(command.size(), strlen("TAVRIN ") + 7);
    EXPECT_GT(launched[n - 1].field("result"), 31);
  }
  EXPECT_LT(first_index("DrawText"), first_index("WinExec"));
}

TEST_F(ClockWindow, ClonesWhoseWindowsRunAreNotStartedAgain) {
  struct Case {
    const char* ini;
    const char* cmdLine;
    std::vector<const char*> running;  // other processes' clock windows
    std::vector<int> launched;         // clone numbers, in order
  };
  const Case cases[] = {
      {"[TAVRIN]\nCLONES=3\n", "", {}, {1, 2, 3}},
      {"[TAVRIN]\nCLONES=3\n", "", {"TAVRIN2"}, {1, 3}},
      {"[TAVRIN]\nCLONES=3\n", "", {"tavrin1", "TAVRIN3"}, {2}},  // titles are case-blind
      {"[TAVRIN]\nCLONES=2\n",
       "",
       {"TAVRIN", "TAVRIN1", "TAVRIN2"},
       {}},  // a second first instance
      // A clone's own CLONES: never itself, still those that do not run.
      {"[TAVRIN]\nCLONES=1\n[TAVRIN1]\nCLONES=1\n", "1 10 16", {"TAVRIN"}, {}},
      {"[TAVRIN1]\nCLONES=3\n", "1 10 16", {"TAVRIN3"}, {2}},
  };
  harmless_clone_program();
  for (const Case& c : cases) {
    m_screen = &win16::testing::use_headless();  // a display of its own for each case
    g_clock = ClockState{};
    clear_calls();
    write_file("TAVRIN.INI", c.ini);
    for (const char* title : c.running) m_screen->add_foreign_window("TAVRIN", title);
    start(c.cmdLine);
    std::vector<int> launched;
    for (const Call& call : calls("WinExec")) launched.push_back(atoi(call.text().c_str() + 7));
    EXPECT_EQ(launched, c.launched) << c.ini << " / " << c.cmdLine;
  }
}

TEST_F(ClockWindow, LaunchCloneTellsARunningCloneFromAStartedOne) {
  harmless_clone_program();
  start("2 30 32");
  m_screen->add_foreign_window("TAVRIN", "TAVRIN5");
  EXPECT_TRUE(CloneIsRunning(2)) << "the instance itself";
  EXPECT_TRUE(CloneIsRunning(5));
  EXPECT_FALSE(CloneIsRunning(4));
  EXPECT_EQ(LaunchClone(2), (UINT)CLONE_ALREADY_RUNNING);
  EXPECT_EQ(LaunchClone(5), (UINT)CLONE_ALREADY_RUNNING);
  UINT started = LaunchClone(4);
  EXPECT_GT(started, 31u);
  EXPECT_NE(started, (UINT)CLONE_ALREADY_RUNNING);
  std::vector<Call> launched = calls("WinExec");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].text().substr(0, 9), "TAVRIN 4 ");
}

TEST_F(ClockWindow, NoClonesForZeroOrBelow) {
  harmless_clone_program();
  write_file("TAVRIN.INI", "[TAVRIN]\nCLONES=-2\n");
  start();
  EXPECT_TRUE(calls("WinExec").empty());
}

TEST_F(ClockWindow, WithoutAWindowTheInstanceEndsAtOnce) {
  // No class registered: the window cannot be made.
  InitClockInstance(const_cast<LPSTR>(""));
  EXPECT_EQ(g_clock.hwndClock, 0);
  EXPECT_EQ(g_clock.hbrBackground, 0);
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, NO_WINDOW_EXIT_CODE);
}

TEST_F(ClockWindow, MoveKeepsTheOuterCornerLessTheBorder) {
  start();
  SendMessage(g_clock.hwndClock, WM_MOVE, 0, MAKELPARAM(31, 21));
  EXPECT_EQ(g_clock.posX, 30);
  EXPECT_EQ(g_clock.posY, 20);
  SendMessage(g_clock.hwndClock, WM_MOVE, 0, MAKELPARAM(-4, 0));
  EXPECT_EQ(g_clock.posX, -5);
  EXPECT_EQ(g_clock.posY, -1);

  // A real move of the window reports its client origin.
  MoveWindow(g_clock.hwndClock, 100, 50, g_clock.faceWidth, g_clock.faceHeight, TRUE);
  win16::testing::pump_messages();
  EXPECT_EQ(g_clock.posX, 100);
  EXPECT_EQ(g_clock.posY, 50);
}

TEST_F(ClockWindow, TimerPaintsOverTheFaceAndClearsForceInfo) {
  write_file("TAVRIN.INI", "[TAVRIN]\nMEMORY=YES\n");
  start();
  clear_calls();
  g_clock.forceInfo = 1;
  EXPECT_EQ(SendMessage(g_clock.hwndClock, WM_TIMER, CLOCK_TIMER_ID, 0), 0);
  EXPECT_EQ(calls("DrawText").size(), 1u);
  EXPECT_EQ(calls("TextOut").size(), 2u);
  EXPECT_TRUE(calls("PatBlt").empty());  // no erasing on a tick
  EXPECT_EQ(g_clock.forceInfo, 0);

  // Without the force flag, a second that is not due leaves the second line.
  clear_calls();
  SendMessage(g_clock.hwndClock, WM_TIMER, 7, 0);
  EXPECT_EQ(calls("DrawText").size(), 1u);
  EXPECT_TRUE(calls("TextOut").empty());
}

TEST_F(ClockWindow, PaintFillsTheBackgroundWithTheBrushAndDrawsTheFace) {
  write_file("TAVRIN.INI", "[TAVRIN]\nBACKGROUND=255 0 0\nDATE=NO\n");
  start();
  win16::testing::pump_messages();
  clear_calls();
  g_clock.forceInfo = 1;
  InvalidateRect(g_clock.hwndClock, nullptr, TRUE);
  win16::testing::pump_messages();
  std::vector<Call> erased = calls("PatBlt");
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0].x(), 0);
  EXPECT_EQ(erased[0].y(), 0);
  EXPECT_EQ(erased[0].field("w"), g_clock.faceWidth);
  EXPECT_EQ(erased[0].field("h"), g_clock.faceHeight);
  EXPECT_EQ(erased[0].field("rop", 16), 0x00F00021);
  EXPECT_EQ(calls("DrawText").size(), 1u);
  EXPECT_EQ(g_clock.forceInfo, 0);

  // Near the face's bottom right corner, away from the text, the screen
  // shows the red background.
  const int x = g_clock.posX + g_clock.faceWidth - 3;
  const int y = g_clock.posY + g_clock.faceHeight - 2;
  EXPECT_EQ(m_screen->screen_pixel(x, y), 0x00FF0000u);
}

TEST_F(ClockWindow, LeftButtonStartsACaptionDrag) {
  start();
  clear_calls();
  EXPECT_EQ(SendMessage(g_clock.hwndClock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)), 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.hwnd, g_clock.hwndClock);
  EXPECT_EQ(msg.message, WM_SYSCOMMAND);
  EXPECT_EQ(msg.wParam, 0xF012);
  EXPECT_EQ(msg.lParam, MAKELPARAM(5, 6));
}

TEST_F(ClockWindow, DestroyKillsTheTimerAndEndsTheInstance) {
  start();
  const HWND hwnd = g_clock.hwndClock;
  // As posted by the first instance to a clone: the window itself stays.
  PostMessage(hwnd, WM_DESTROY, 0, 0);
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(KillTimer(hwnd, CLOCK_TIMER_ID));
  EXPECT_EQ(g_clock.hbrBackground, 0);
}

TEST_F(ClockWindow, WithoutATimerTheClockStartsShowsItsFaceWhenPaintedAndEnds) {
  // The system has no timer left: SetTimer gives 0, and the start-up goes on.
  win16::testing::make_timers_fail();
  start();
  const HWND hwnd = g_clock.hwndClock;
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(calls("DrawText").size(), 1u) << "the first paint";
  EXPECT_FALSE(KillTimer(hwnd, CLOCK_TIMER_ID)) << "no timer runs";
  clear_calls();
  InvalidateRect(hwnd, nullptr, TRUE);
  win16::testing::pump_messages();
  EXPECT_EQ(calls("DrawText").size(), 1u) << "a paint draws the face";
  PostMessage(hwnd, WM_DESTROY, 0, 0);
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, 0);
}

TEST_F(ClockWindow, OtherMessagesGoToTheDefaultProcedure) {
  start();
  const HWND hwnd = g_clock.hwndClock;
  // The default procedure destroys the window on WM_CLOSE, and its
  // WM_DESTROY ends the instance.
  EXPECT_EQ(SendMessage(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, 0);
}

}  // namespace
