// state.cpp - the process's window-manager state and its reset.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "timer.h"
#include "user_internal.h"

namespace win16::user {

State::State() : timers(std::make_unique<TimerList>()) {}
State::~State() = default;

State& state() {
  static State s;
  return s;
}

backend::Backend* live_backend() {
  State& s = state();
  return s.display_lost ? nullptr : s.backend.get();
}

void reset(std::unique_ptr<backend::Backend> backend) {
  State& s = state();
  for (auto& [hdc, dc] : s.dcs) gdi::destroy_dc(hdc);
  s.dcs.clear();
  if (backend::Backend* b = live_backend()) {
    for (auto& [hwnd, w] : s.windows)
      if (w->native != 0) b->destroy_window(w->native);
    b->flush();
  }
  s.windows.clear();
  s.top_levels.clear();
  s.by_native.clear();
  s.foreign.clear();
  s.classes.clear();
  s.queue.clear();
  s.input.clear();
  s.from_others.clear();
  s.dropped_from_others = 0;
  s.events_waiting = false;
  s.quit_pending = false;
  s.quit_code = 0;
  s.focus = s.capture = s.active = 0;
  s.pointer = POINT{0, 0};
  s.buttons = 0;
  s.key_mods = 0;
  s.next_handle = kFirstWindowHandle;
  s.timers->clear();
  s.backend = std::move(backend);
  s.display_lost = false;
}

RECT rect_union(const RECT& a, const RECT& b) {
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) return RECT{0, 0, 0, 0};
  return r;
}

RECT rect_offset(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace win16::user
