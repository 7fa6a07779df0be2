// win16_flood - another client that floods a clock window with posted
// messages, as fast as the X server takes them: the same client messages
// PostMessage sends across processes, but without waiting for the server
// after each one. For the end-to-end tests and the flood benchmark.
//
//   win16_flood CLASS TITLE COUNT [MESSAGE [WPARAM]]   (numbers in C notation)
// Each message carries its sequence number as lParam, so that no two are
// alike. Prints the count sent and the seconds it took.
// Exit status: 0 sent, 1 no such window, 2 bad arguments or no display.
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/x11/x11_backend.h"
#include "backend/x11/x11_util.h"

namespace x11 = win16::backend::x11;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CLASS TITLE COUNT [MESSAGE [WPARAM]]\n", argv[0]);
    return 2;
  }
  auto number = [](const char* s) { return std::strtol(s, nullptr, 0); };
  long count = number(argv[3]);
  auto msg = static_cast<uint16_t>(argc > 4 ? number(argv[4]) : 0);
  auto wparam = static_cast<uint16_t>(argc > 5 ? number(argv[5]) : 0);
  if (count < 0) return 2;

  std::string error;
  auto display = x11::X11Backend::open(&error);
  if (!display) {
    std::fprintf(stderr, "win16_flood: %s\n", error.c_str());
    return 2;
  }
  Display* dpy = display->display();
  auto target = static_cast<Window>(display->find_window(argv[1], argv[2]));
  if (target == 0) return 1;
  Atom type = XInternAtom(dpy, x11::kPostAtomName, False);

  auto start = std::chrono::steady_clock::now();
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = target;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  for (long i = 0; i < count && !display->lost(); ++i) {
    x11::encode_post(ev.xclient.data.l, msg, wparam, static_cast<int32_t>(i),
                     static_cast<long>(getpid()));
    XSendEvent(dpy, target, False, NoEventMask, &ev);
  }
  display->sync();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld %.3f\n", count, seconds);
  return display->lost() ? 2 : 0;
}
