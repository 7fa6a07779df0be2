// bench_xwatch - watches an X server from outside, for the benchmark scripts:
// when new top-level windows appear and are first painted, and how long after
// each wall-clock second a window's picture changes. Works for any program
// (the clock and its peers alike), using only Xlib round trips.
//
//   bench_xwatch windows COUNT TIMEOUT_S
//     Prints "ready" once it listens, then for each new top-level window larger
//     than 2x2 a line "map TIME ID" when it is viewable and "face TIME ID" when
//     it first shows more than one colour; ends after COUNT faces (or maps, see
//     below) or TIMEOUT_S. TIME is CLOCK_REALTIME in seconds, so the caller
//     compares it with the time it launched the program ($EPOCHREALTIME).
//     With COUNT > 1 only maps are waited for (a face check per window would
//     slow the server that the copies share).
//   bench_xwatch phase WINDOW SECONDS
//     For SECONDS wall-clock seconds, looks at WINDOW from 20 ms before each
//     second until 300 ms after it and notes the last moment its picture
//     changed. Prints "phase SECONDS_SEEN MISSED MEDIAN_MS WORST_MS"; a second
//     with no change counts as missed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

double now_s() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void sleep_until(double t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t);
  ts.tv_nsec = static_cast<long>((t - static_cast<double>(ts.tv_sec)) * 1e9);
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

XImage* grab(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return nullptr;
  return XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                   AllPlanes, ZPixmap);
}

// The window's picture, as the server sends it; empty when it cannot be read.
std::vector<char> picture(Display* dpy, Window w) {
  XImage* img = grab(dpy, w);
  if (img == nullptr) return {};
  std::vector<char> bytes(img->data, img->data + img->bytes_per_line * img->height);
  XDestroyImage(img);
  return bytes;
}

// More than one colour on the window: something was drawn over its background.
bool painted(Display* dpy, Window w) {
  XImage* img = grab(dpy, w);
  if (img == nullptr) return false;
  const unsigned long first = XGetPixel(img, 0, 0);
  bool found = false;
  for (int y = 0; y < img->height && !found; ++y)
    for (int x = 0; x < img->width && !found; ++x) found = XGetPixel(img, x, y) != first;
  XDestroyImage(img);
  return found;
}

bool big_enough(Display* dpy, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, w, &a) && a.width > 2 && a.height > 2;
}

int watch_windows(Display* dpy, int count, double timeout_s) {
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  std::printf("ready\n");
  std::fflush(stdout);
  const double deadline = now_s() + timeout_s;
  std::map<Window, bool> unpainted;  // mapped, face not yet seen
  int maps = 0, faces = 0;
  while (now_s() < deadline && (count > 1 ? maps : faces) < count) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != MapNotify || e.xmap.event != DefaultRootWindow(dpy)) continue;
      const double t = now_s();
      if (!big_enough(dpy, e.xmap.window)) continue;
      std::printf("map %.6f %lu\n", t, e.xmap.window);
      ++maps;
      if (count == 1) unpainted[e.xmap.window] = true;
    }
    for (auto it = unpainted.begin(); it != unpainted.end();) {
      if (painted(dpy, it->first)) {
        std::printf("face %.6f %lu\n", now_s(), it->first);
        ++faces;
        it = unpainted.erase(it);
      } else {
        ++it;
      }
    }
    std::fflush(stdout);
    if (unpainted.empty()) {
      // Nothing to look at: sleep on the connection until an event or 10 ms.
      timespec pause{0, 10'000'000};
      if (XPending(dpy) == 0) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        pselect(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &pause, nullptr);
      }
    }
  }
  return 0;
}

int watch_phase(Display* dpy, Window w, int seconds) {
  std::vector<double> phases;
  int missed = 0;
  double second = static_cast<double>(static_cast<long>(now_s())) + 1;
  for (int i = 0; i < seconds; ++i, second += 1) {
    sleep_until(second - 0.020);
    std::vector<char> last = picture(dpy, w);
    double changed = -1;
    for (double t = now_s(); t < second + 0.300; t = now_s()) {
      std::vector<char> p = picture(dpy, w);
      if (p != last) {
        changed = now_s();
        last = std::move(p);
      }
      // Close to the second, look as often as a round trip allows; later
      // every millisecond, which is precision enough for a late face.
      if (t > second + 0.030) {
        timespec ms{0, 1'000'000};
        nanosleep(&ms, nullptr);
      }
    }
    if (changed < 0)
      ++missed;
    else
      phases.push_back((changed - second) * 1e3);
  }
  std::sort(phases.begin(), phases.end());
  if (phases.empty()) {
    std::printf("phase 0 %d NA NA\n", missed);
  } else {
    std::printf("phase %zu %d %.2f %.2f\n", phases.size(), missed, phases[phases.size() / 2],
                phases.back());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "windows") != 0 && std::strcmp(argv[1], "phase") != 0)) {
    std::fprintf(stderr, "usage: %s windows COUNT TIMEOUT_S | phase WINDOW SECONDS\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "bench_xwatch: cannot open display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);  // windows come and go while watched
  int rc = 0;
  if (std::strcmp(argv[1], "windows") == 0)
    rc = watch_windows(dpy, std::max(1, std::atoi(argv[2])), std::atof(argv[3]));
  else
    rc = watch_phase(dpy, std::strtoul(argv[2], nullptr, 0), std::max(1, std::atoi(argv[3])));
  XCloseDisplay(dpy);
  return rc;
}
