// user_hooks.cpp - the tests' hooks into the window manager: a fresh
// headless display, the message loop run until nothing is due, and the
// count of the layer's objects.
#include <cerrno>

#include "gdi/objects.h"
#include "testing.h"
#include "user/timer.h"
#include "user/user_internal.h"

namespace win16::testing {

// Lets a test swap the window manager's display and timers, run its message loop and count its
// objects, all through the shared user::state(). A test calls use_headless() first, since it
// resets that state; the display it returns belongs to the layer, so the reference must not be
// kept past the next reset. Its new timer list also ends the effect of make_timers_fail().
backend::HeadlessBackend& use_headless(int screen_w, int screen_h) {
  auto b = std::make_unique<backend::HeadlessBackend>(screen_w, screen_h);
  backend::HeadlessBackend& ref = *b;
  user::reset(std::move(b));
  user::state().timers = std::make_unique<user::TimerList>();
  return ref;
}

void make_timers_fail() {
  // The callback fails as a system call does when the process has no file descriptors left: -1
  // with errno set.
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
      // The cast restores the sign of a 16-bit exit code: 0xFFFF is read as -1. WM_QUIT is neither
      // dispatched nor counted, and *quit_code is left untouched when none arrives.
      if (quit_code != nullptr) *quit_code = static_cast<int16_t>(m.wParam);
      return count;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++count;
  }
  return count;
}

ObjectCounts object_counts() {
  user::State& s = user::state();
  ObjectCounts c;
  c.windows = s.windows.size();
  // With another kind of backend, or none, native_windows stays 0.
  if (auto* h = dynamic_cast<backend::HeadlessBackend*>(s.backend.get()))
    c.native_windows = h->window_count();
  c.classes = s.classes.size();
  c.timers = s.timers != nullptr ? s.timers->size() : 0;
  c.queued = s.queue.size() + s.input.size() + s.from_others.size();
  c.open_dcs = s.dcs.size();
  gdi::ObjectTally t = gdi::registry().tally();
  c.dcs = t.dcs;
  c.parked_dcs = t.parked_dcs;
  c.brushes = t.brushes;
  c.pens = t.pens;
  c.fonts = t.fonts;
  return c;
}

std::ostream& operator<<(std::ostream& out, const ObjectCounts& c) {
  return out << "windows " << c.windows << ", native " << c.native_windows << ", classes "
             << c.classes << ", timers " << c.timers << ", queued " << c.queued << ", open DCs "
             << c.open_dcs << ", DCs " << c.dcs << " (+" << c.parked_dcs << " parked), brushes "
             << c.brushes << ", pens " << c.pens << ", fonts " << c.fonts;
}

}  // namespace win16::testing
