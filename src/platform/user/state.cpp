// state.cpp - the process's window-manager state and its reset.
#include <memory>

#include "gdi/gdi_internal.h"
#include "timer.h"
#include "user_internal.h"

namespace win16::user {

// The constructor and destructor stand here because TimerList is only declared in user_internal.h,
// and the unique_ptr needs the whole type to delete it.
State::State() : timers(std::make_unique<TimerList>()) {}
State::~State() = default;

backend::Backend* live_backend() {
  State& s = state();
  return s.display_lost ? nullptr : s.backend.get();
}

void reset(std::unique_ptr<backend::Backend> backend) {
  State& s = state();
  for (auto& [hdc, dc] : s.dcs) gdi::destroy_dc(hdc);
  s.dcs.clear();
  for (auto& [hwnd, w] : s.windows) gdi::destroy_dc(w->spare_dc);
  // The old backend is still installed here, so native windows go through the one that made them;
  // a lost display gives nullptr and skips this.
  if (backend::Backend* b = live_backend()) {
    for (auto& [hwnd, w] : s.windows)
      if (w->native != 0) b->destroy_window(w->native);
    b->flush();
  }
  s.windows.clear();
  // These are raw pointers into the windows just freed, so they must go too.
  s.recent = State::RecentWindows{};
  s.updates_owed = 0;
  s.unsent.clear();
  s.top_levels.clear();
  s.by_native.clear();
  s.foreign.clear();
  s.classes.clear();
  s.queue.clear();
  s.input.clear();
  s.from_others.clear();
  s.dropped_from_others = 0;
  s.events_waiting = false;
  s.display_readable = true;
  s.taken_without_wait = 0;
  s.quit_pending = false;
  s.quit_code = 0;
  s.focus = s.capture = s.active = 0;
  s.pointer = POINT{0, 0};
  s.buttons = 0;
  s.key_mods = 0;
  s.next_handle = kFirstWindowHandle;
  // The list keeps its descriptors and only disarms them.
  s.timers->clear();
  s.backend = std::move(backend);
  s.display_lost = false;
}

}  // namespace win16::user
