// moveloop.cpp - dragging a top-level window (WM_SYSCOMMAND SC_MOVE).
//
// The window manager does the move when the backend can hand it over; then
// configure events bring the new place (WM_MOVE). Otherwise this loop
// follows the pointer under a grab until the left button goes up: each
// motion moves the window and sends WM_MOVE. As Windows' own move loop does,
// it keeps dispatching paints and timers meanwhile, so a clock keeps ticking.
// Other input that arrives during the drag waits for the message loop.
#include <deque>

#include "timer.h"
#include "user_internal.h"

namespace win16::user {

namespace {

// Paints and expired timers, dispatched straight away; bounded so that a
// procedure that never validates cannot hold the drag.
void dispatch_background() {
  State& s = state();
  for (int i = 0; i < 64; ++i) {
    MSG m{};
    if (HWND p = window_to_paint(0)) {
      m = MSG{p, WM_PAINT, 0, 0, message_time(), s.pointer};
    } else {
      s.timers->collect(read_clock());
      if (!s.timers->take_due([](HWND) { return true; }, &m)) return;
      m.time = message_time();
      m.pt = s.pointer;
    }
    DispatchMessage(&m);
  }
}

// The next input event of the drag, reading the backend when none waits.
bool next_input(backend::Event* ev) {
  State& s = state();
  if (s.input.empty()) read_backend_events();
  if (s.input.empty()) return false;
  // Every motion moves the window: the backend already compresses runs.
  *ev = s.input.front();
  s.input.pop_front();
  return true;
}

bool left_button_down(backend::Backend* b) {
  int x = 0, y = 0;
  unsigned buttons = 0;
  return b->query_pointer(&x, &y, &buttons) && (buttons & backend::kModLButton) != 0;
}

}  // namespace

void run_move_loop(HWND hwnd) {
  State& s = state();
  Window* w = find_window(hwnd);
  backend::Backend* b = live_backend();
  if (w == nullptr || w->is_child() || w->destroying || w->native == 0 || b == nullptr) return;
  // The button as the messages taken so far tell it, as GetKeyState would.
  if ((s.buttons & backend::kModLButton) == 0) return;
  if (b->fd() >= 0 && left_button_down(b) &&
      b->begin_system_move(w->native, s.pointer.x, s.pointer.y, 1))
    return;

  bool grabbed = b->grab_pointer(w->native);
  int offset_x = s.pointer.x - w->rect.left, offset_y = s.pointer.y - w->rect.top;
  std::deque<backend::Event> kept;
  for (;;) {
    backend::Event ev;
    if (next_input(&ev)) {
      using K = backend::EventKind;
      if (ev.kind != K::key_down && ev.kind != K::key_up) note_input_state(ev);
      if (ev.kind == K::motion) {
        if ((w = find_window(hwnd)) == nullptr) break;
        move_top_level(w, ev.root_x - offset_x, ev.root_y - offset_y);
      } else if (ev.kind == K::button_up && ev.button == 1) {
        break;
      } else {
        kept.push_back(ev);
      }
      continue;
    }
    dispatch_background();
    if (find_window(hwnd) == nullptr || (b = live_backend()) == nullptr) break;
    if (!s.input.empty()) continue;
    // Without a descriptor nothing more can come. The pointer itself is
    // asked too, since without a grab the release may go elsewhere; what
    // is already on its way is taken first.
    if (b->fd() < 0) break;
    if (!left_button_down(b)) {
      read_backend_events();
      if (s.input.empty()) break;
      continue;
    }
    if (!wait_for_activity()) break;
  }
  if (grabbed && (b = live_backend()) != nullptr) b->ungrab_pointer();
  s.input.insert(s.input.begin(), kept.begin(), kept.end());
}

}  // namespace win16::user
