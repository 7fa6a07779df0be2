// win16_post - posts a message to a window of another process, the way one
// clock instance reaches another: find the window by class and title on the
// display, then post. For the end-to-end tests.
//
//   win16_post CLASS TITLE MESSAGE [WPARAM [LPARAM]]    (numbers in C notation)
// Exit status: 0 posted, 1 no such window, 2 refused or bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/backend.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CLASS TITLE MESSAGE [WPARAM [LPARAM]]\n", argv[0]);
    return 2;
  }
  std::string error;
  auto display = win16::backend::make_x11_backend(&error);
  if (!display) {
    std::fprintf(stderr, "win16_post: %s\n", error.c_str());
    return 2;
  }
  auto number = [](const char* s) { return std::strtol(s, nullptr, 0); };
  win16::backend::NativeWindow w = display->find_window(argv[1], argv[2]);
  if (w == 0) return 1;
  uint16_t msg = static_cast<uint16_t>(number(argv[3]));
  uint16_t wparam = argc > 4 ? static_cast<uint16_t>(number(argv[4])) : 0;
  int32_t lparam = argc > 5 ? static_cast<int32_t>(number(argv[5])) : 0;
  if (!display->post_message(w, msg, wparam, lparam)) return 2;
  display->flush();
  return 0;
}
