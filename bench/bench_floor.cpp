// bench_floor - the least a clock that shows seconds can ask of its X server:
// a window that gets one PutImage of WIDTH x 16 pixels a millisecond after
// each wall-clock second, and nothing else. Its server's CPU per minute is the
// floor the clocks' are compared with (bench/starts.sh runs it as a program).
//
//   bench_floor [WIDTH]    (default 178, the clock's time line; 1..1024)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : 178;
  constexpr int kHeight = 16;
  if (width < 1 || width > 1024) {
    std::fprintf(stderr, "usage: bench_floor [WIDTH]  (WIDTH from 1 to 1024 pixels)\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "bench_floor: cannot open the display; set DISPLAY to a running X server\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  if (DefaultDepth(dpy, screen) != 24) {
    std::fprintf(stderr, "bench_floor: needs a 24-bit screen (Xvfb -screen 0 WxHx24)\n");
    return 1;
  }
  const Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0,
                                         static_cast<unsigned>(width) + 20, kHeight + 4, 0, 0,
                                         WhitePixel(dpy, screen));
  XStoreName(dpy, win, "bench_floor");
  XMapWindow(dpy, win);
  const GC gc = DefaultGC(dpy, screen);

  // Two pictures, shown by turns, so that each second's request changes the window.
  std::vector<uint32_t> dark(static_cast<size_t>(width) * kHeight, 0x404040);
  std::vector<uint32_t> light(dark.size(), 0xc0c0c0);
  XImage* images[2];
  for (int i = 0; i < 2; ++i) {
    auto* data = reinterpret_cast<char*>(i == 0 ? dark.data() : light.data());
    images[i] = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0, data,
                             static_cast<unsigned>(width), kHeight, 32, width * 4);
    if (images[i] == nullptr) {
      std::fprintf(stderr, "bench_floor: cannot make the picture (out of memory?)\n");
      return 1;
    }
  }
  XFlush(dpy);
  for (unsigned n = 0;; ++n) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec at{now.tv_sec + 1, 1000000};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    XPutImage(dpy, win, gc, images[n & 1], 0, 0, 10, 2, static_cast<unsigned>(width), kHeight);
    XFlush(dpy);
  }
}
