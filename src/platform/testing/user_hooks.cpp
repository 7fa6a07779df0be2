// user_hooks.cpp - the tests' hooks into the window manager: a fresh
// headless display, and the message loop run until nothing is due.
#include <cerrno>

#include "testing.h"
#include "user/timer.h"
#include "user/user_internal.h"

namespace win16::testing {

backend::HeadlessBackend& use_headless(int screen_w, int screen_h) {
  auto b = std::make_unique<backend::HeadlessBackend>(screen_w, screen_h);
  backend::HeadlessBackend& ref = *b;
  user::reset(std::move(b));
  user::state().timers = std::make_unique<user::TimerList>();
  return ref;
}

void make_timers_fail() {
  user::state().timers = std::make_unique<user::TimerList>([](clockid_t) {
    errno = EMFILE;
    return -1;
  });
}

int pump_messages(int* quit_code) {
  int count = 0;
  MSG m{};
  while (user::next_message(&m, 0, 0, 0, false)) {
    if (m.message == WM_QUIT) {
      if (quit_code != nullptr) *quit_code = static_cast<int16_t>(m.wParam);
      return count;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++count;
  }
  return count;
}

}  // namespace win16::testing
