// Top-level surfaces packed while they stand idle: which are packed, and a
// packed window exposed, drawn into, repainted, resized or destroyed behaves
// as a twin that never was.
#include <functional>
#include <string>

#include "user_fixture.h"

namespace {

using win16::user::find_window;
using win16::user::pack_idle_surfaces;

constexpr int kBigW = 240, kBigH = 110;     // a dialog's size: packed when idle
constexpr int kSmallW = 100, kSmallH = 60;  // a face's: never
constexpr int kChildId = 7;

class IdleSurfaceTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Every window paints the same picture in its own client area: a grey
    // face, an ellipse and a line of text.
    hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      Ellipse(hdc, 10, 24, 90, 40);
      TextOut(hdc, 4, 4, "Setup", 5);
      EndPaint(hwnd, &ps);
      return 0;
    };
  }

  // A shown and painted top-level window with one child control.
  HWND make_shown(const char* title, int x, int w = kBigW, int h = kBigH) {
    HWND hwnd = make_popup(x, 10, w, h, title);
    CreateWindow("TestWindow", "child", WS_CHILD | WS_VISIBLE, 120, 50, 60, 30, hwnd, kChildId, 1,
                 nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    win16::testing::pump_messages();
    return hwnd;
  }

  static HWND child(HWND hwnd) { return GetDlgItem(hwnd, kChildId); }
  static win16::gdi::Surface& surface(HWND hwnd) { return find_window(hwnd)->surface; }
  const std::vector<uint32_t>& shown(HWND hwnd) const {
    return display->window(find_window(hwnd)->native)->shown;
  }

  // Sleeps of the message loop with nothing done in between.
  static void sleeps(int n) {
    for (int i = 0; i < n; ++i) pack_idle_surfaces();
  }
};

TEST_F(IdleSurfaceTest, OnlyLargeSurfacesLeftAloneOverTwoSleepsArePacked) {
  HWND big = make_shown("big", 0);
  HWND small = make_shown("small", 300, kSmallW, kSmallH);
  HWND busy = make_shown("busy", 500);
  HDC busy_dc = GetDC(busy);
  for (int sleep = 0; sleep < 4; ++sleep) {
    // The busy window draws something new between every two sleeps, as
    // the face does every second.
    SetPixel(busy_dc, 2, 2, sleep % 2 == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    bool any = pack_idle_surfaces();
    EXPECT_EQ(surface(big).packed(), sleep >= 2) << "sleep " << sleep;
    EXPECT_EQ(any, sleep == 2) << "sleep " << sleep << ": only what is newly packed counts";
  }
  EXPECT_FALSE(surface(small).packed());
  EXPECT_FALSE(surface(busy).packed());
  ReleaseDC(busy, busy_dc);
}

TEST_F(IdleSurfaceTest, AWindowShownAgainIsPackedAgainOnlyOnceIdleOnceMore) {
  HWND big = make_shown("big", 0);
  sleeps(3);
  ASSERT_TRUE(surface(big).packed());
  win16::backend::Event ev;
  ev.kind = win16::backend::EventKind::expose;
  ev.window = find_window(big)->native;
  ev.rect = win16::backend::IntRect{0, 0, kBigW, kBigH};
  display->inject(ev);
  win16::testing::pump_messages();
  EXPECT_FALSE(surface(big).packed());
  sleeps(2);
  EXPECT_FALSE(surface(big).packed()) << "used since the last look";
  sleeps(1);
  EXPECT_TRUE(surface(big).packed());
}

// The same thing done to a packed window and to its never-packed twin
// leaves the same pixels in both surfaces and on the display.
TEST_F(IdleSurfaceTest, APackedWindowActsAsOneNeverPacked) {
  struct Case {
    const char* name;
    std::function<void(HWND, HDC held)> act;
  };
  const std::vector<Case> cases = {
      {"exposed",
       [this](HWND hwnd, HDC) {
         win16::backend::Event ev;
         ev.kind = win16::backend::EventKind::expose;
         ev.window = find_window(hwnd)->native;
         ev.rect = win16::backend::IntRect{5, 5, 150, 90};
         display->inject(ev);
       }},
      {"drawn into by a context held from before",
       [](HWND, HDC held) {
         TextOut(held, 4, 4, "Setup", 5);  // what stands there already
         TextOut(held, 2, 2, "12:07", 5);
         MoveTo(held, 0, 0);
         LineTo(held, 30, 20);
       }},
      {"a child repainted", [](HWND hwnd, HDC) { InvalidateRect(child(hwnd), nullptr, TRUE); }},
      {"repainted whole", [](HWND hwnd, HDC) { InvalidateRect(hwnd, nullptr, TRUE); }},
      {"grown",
       [](HWND hwnd, HDC) {
         RECT r;
         GetWindowRect(hwnd, &r);
         MoveWindow(hwnd, r.left, r.top, kBigW + 40, kBigH + 20, TRUE);
       }},
      {"shrunk",
       [](HWND hwnd, HDC) {
         RECT r;
         GetWindowRect(hwnd, &r);
         MoveWindow(hwnd, r.left, r.top, kBigW - 90, kBigH - 50, TRUE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND packed = make_shown("packed", 0);
    HWND twin = make_shown("twin", 300);
    HDC packed_dc = GetDC(child(packed));
    HDC twin_dc = GetDC(child(twin));
    surface(packed).pack();
    ASSERT_TRUE(surface(packed).packed());
    const int presents = display->window(find_window(twin)->native)->presents;
    c.act(packed, packed_dc);
    c.act(twin, twin_dc);
    ReleaseDC(child(packed), packed_dc);
    ReleaseDC(child(twin), twin_dc);
    win16::testing::pump_messages();
    EXPECT_GT(display->window(find_window(twin)->native)->presents, presents)
        << "something was shown";
    EXPECT_EQ(surface(packed).width, surface(twin).width);
    EXPECT_EQ(surface(packed).height, surface(twin).height);
    EXPECT_EQ(surface(packed).pixels(), surface(twin).pixels());
    EXPECT_EQ(shown(packed), shown(twin));
    DestroyWindow(packed);
    DestroyWindow(twin);
    win16::testing::pump_messages();
  }
}

TEST_F(IdleSurfaceTest, APackedWindowIsDestroyedAsAnyOther) {
  DestroyWindow(make_shown("first", 0));  // the system's classes, registered once
  win16::testing::pump_messages();
  const win16::testing::ObjectCounts before = win16::testing::object_counts();
  HWND big = make_shown("big", 0);
  EXPECT_NE(GetDC(big), 0);
  sleeps(3);
  ASSERT_TRUE(surface(big).packed());
  DestroyWindow(big);
  win16::testing::pump_messages();
  EXPECT_EQ(find_window(big), nullptr);
  EXPECT_EQ(win16::testing::object_counts(), before) << "the held context went with it";
  EXPECT_FALSE(pack_idle_surfaces());
}

}  // namespace
