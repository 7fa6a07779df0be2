// Program icons found by name, hit-testing, and opening the display.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "user/startup.h"
#include "user_fixture.h"

namespace {

// Provides one 2 x 2 icon as the program's resource and follows it from LoadIcon through a window
// class to the native window. Further tests ask WM_NCHITTEST about points around a captioned
// window, and start and stop a display to see what becomes of windows, classes and metrics.
const uint32_t kPixels[4] = {0xFF112233, 0xFF445566, 0x00000000, 0x80FFFFFF};
// Points at kPixels instead of holding a copy; both are static, so the pointer handed out by the
// lookup stays valid.
const Win16Icon kTestIcon{"CLOCKICON", 2, 2, kPixels};

}  // namespace

// This test program's own resources, as a program links its res/ objects.
extern "C" const Win16Icon* win16_find_icon(const char* name) {
  // Case is ignored, so "clockicon" and "CLOCKICON" find the same resource. Any other name gives
  // null, which LoadIcon turns into 0.
  return strcasecmp(name, kTestIcon.name) == 0 ? &kTestIcon : nullptr;
}

namespace {

using ResourceTest = UserTest;

TEST_F(ResourceTest, ClassIconByNameReachesTheNativeWindow) {
  HICON icon = LoadIcon(1, "clockicon");
  ASSERT_GE(icon, 0x8000);
  EXPECT_EQ(LoadIcon(1, "CLOCKICON"), icon) << "one handle per resource";
  EXPECT_EQ(LoadIcon(1, "OTHER"), 0);
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hIcon = icon;
  wc.lpszClassName = "WithIcon";
  ASSERT_TRUE(RegisterClass(&wc));
  ASSERT_NE(CreateWindow("WithIcon", "I", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
  const auto* n = native("I");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->params.icon_width, 2);
  EXPECT_EQ(n->params.icon_height, 2);
  ASSERT_NE(n->params.icon_argb, nullptr);
  // Compares all 16 bytes, alpha included, so the pixels must arrive unconverted.
  EXPECT_EQ(std::memcmp(n->params.icon_argb, kPixels, sizeof kPixels), 0);
}

struct HitCase {
  int x, y;  // screen
  LRESULT expected;
};

class HitTest : public UserTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, NcHitTestNamesThePartUnderAPoint) {
  // Outer 100,100 to 180,160; caption rows 101..119, client from 101,120.
  HWND hwnd = make_popup(100, 100, 80, 60, "D", WS_POPUP | WS_CAPTION);
  const HitCase& c = GetParam();
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.expected)
      << c.x << "," << c.y;
}

// Points sit on the edges: 178,158 is the last client pixel, row 159 is the bottom border, and x
// 180 is already outside because the right edge is exclusive.
INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{101, 120, HTCLIENT}, HitCase{178, 158, HTCLIENT},
                                           HitCase{140, 110, HTCAPTION},
                                           HitCase{100, 130, 18 /* HTBORDER */},
                                           HitCase{140, 159, 18},
                                           HitCase{99, 130, 0 /* HTNOWHERE */},
                                           HitCase{180, 130, 0}));

TEST_F(ResourceTest, StartDisplayRunsOnTheDisplayItIsGiven) {
  std::string error;
  ASSERT_TRUE(win16::user::start_display(win16::backend::make_headless_backend(640, 400), &error))
      << error;
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  // The name make_popup creates its windows with, so it has to be registered before the call
  // below.
  wc.lpszClassName = "TestWindow";
  EXPECT_TRUE(RegisterClass(&wc)) << "a fresh display starts without classes";
  HWND hwnd = make_popup(0, 0, 10, 10);
  EXPECT_NE(hwnd, 0);
  win16::user::stop_display();
  EXPECT_FALSE(IsWindow(hwnd)) << "stopping takes the windows away";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
}

TEST_F(ResourceTest, StartDisplayWithoutADisplaySaysSoAndChangesNothing) {
  // Made on the display already running, to show that a failed start does not tear it down.
  HWND before = make_popup(0, 0, 10, 10);
  std::string error;
  EXPECT_FALSE(win16::user::start_display(nullptr, &error));
  EXPECT_EQ(error, "no display");
  EXPECT_TRUE(IsWindow(before)) << "the display in use stays";
}

}  // namespace
