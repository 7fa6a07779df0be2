// startup.cpp - opening and closing the display, and the tests' hooks into
// the window manager (testing.h).
#include "user/startup.h"

#include <cstdlib>
#include <cstring>

#include "backend/headless/headless.h"
#include "gdi/gdi_internal.h"
#include "testing.h"
#include "trace/trace.h"
#include "user/user_internal.h"

namespace win16::user {

bool start_display(std::string* error) {
  std::unique_ptr<backend::Backend> b;
  const char* which = std::getenv("WIN16_BACKEND");
  if (which != nullptr && std::strcmp(which, "headless") == 0) {
    b = std::make_unique<backend::HeadlessBackend>();
  } else {
    std::string why;
    b = backend::make_x11_backend(&why);
    if (b == nullptr) {
      if (error != nullptr) *error = why.empty() ? "no display" : why;
      return false;
    }
  }
  gdi::set_dpi(b->dpi());
  if (!gdi::font_available()) {
    if (error != nullptr) *error = "no usable font";
    return false;
  }
  reset(std::move(b));
  return true;
}

void stop_display() {
  // The program has ended: its windows go without messages, as a task's do.
  reset(nullptr);
}

}  // namespace win16::user

namespace win16::testing {

backend::HeadlessBackend& use_headless(int screen_w, int screen_h) {
  auto b = std::make_unique<backend::HeadlessBackend>(screen_w, screen_h);
  backend::HeadlessBackend& ref = *b;
  user::reset(std::move(b));
  return ref;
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
