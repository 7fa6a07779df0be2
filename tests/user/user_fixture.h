// user_fixture.h - a fresh headless display, a fake clock and a window
// class whose procedure records every message it gets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/headless/headless.h"
#include "testing.h"
#include "trace/trace.h"
#include "user/timer.h"
#include "user/user_internal.h"
#include "win16.h"

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// What the recording procedure does besides logging: a result to give
// instead of DefWindowProc's, or nullopt to pass the message on.
using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<Logged>* g_log = nullptr;
inline Hook* g_hook = nullptr;

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_log != nullptr) g_log->push_back(Logged{hwnd, msg, wParam, lParam});
  if (g_hook != nullptr && *g_hook)
    if (std::optional<LRESULT> r = (*g_hook)(hwnd, msg, wParam, lParam)) return *r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct FakeClock {
  int64_t realtime = 0;
  int64_t monotonic = 0;
  void advance(int64_t ns) {
    realtime += ns;
    monotonic += ns;
  }
};

class UserTest : public ::testing::Test {
 protected:
  static constexpr int64_t kSecond = 1'000'000'000;
  static constexpr int64_t kMilli = 1'000'000;

  void SetUp() override {
    display = &win16::testing::use_headless(800, 600);
    clock.realtime = 1'700'000'000 * kSecond + 400 * kMilli;
    clock.monotonic = 5'000 * kSecond;
    win16::user::set_clock_source([this] {
      return win16::user::ClockReading{clock.realtime, clock.monotonic};
    });
    g_log = &log;
    g_hook = &hook;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestWindow";
    ASSERT_TRUE(RegisterClass(&wc));
  }

  void TearDown() override {
    win16::testing::use_headless();
    win16::user::set_clock_source(nullptr);
    win16::trace::set_sink(nullptr);
    g_log = nullptr;
    g_hook = nullptr;
  }

  // A bordered pop-up window, like the clock's, not yet shown.
  HWND make_popup(int x, int y, int w, int h, const char* title = "T",
                  DWORD style = WS_POPUP | WS_BORDER) {
    return CreateWindow("TestWindow", title, style, x, y, w, h, 0, 0, 1, nullptr);
  }

  const win16::backend::HeadlessBackend::Window* native(const char* title) const {
    return display->window(display->window_by_title(title));
  }

  // The messages a window got, in order, keeping only those in `keep`
  // (all when empty).
  std::vector<UINT> messages(HWND hwnd, std::vector<UINT> keep = {}) const {
    std::vector<UINT> out;
    for (const Logged& l : log)
      if (l.hwnd == hwnd &&
          (keep.empty() || std::find(keep.begin(), keep.end(), l.msg) != keep.end()))
        out.push_back(l.msg);
    return out;
  }

  std::vector<Logged> logged(HWND hwnd, UINT msg) const {
    std::vector<Logged> out;
    for (const Logged& l : log)
      if (l.hwnd == hwnd && l.msg == msg) out.push_back(l);
    return out;
  }

  static int lo(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
  static int hi(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

  win16::backend::HeadlessBackend* display = nullptr;
  FakeClock clock;
  std::vector<Logged> log;
  Hook hook;
};
