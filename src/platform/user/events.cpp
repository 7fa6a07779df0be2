// events.cpp - backend events become messages.
//
// Window-manager events (expose, configure, focus, close, posted, display
// lost) are acted on as soon as they are read. Input events wait in
// state().input and become messages one at a time, when GetMessage reaches
// them: so a message posted while handling a press (WM_SYSCOMMAND SC_MOVE)
// is handled before the motion that follows it, as on Windows, and the
// capture and enabled state that count are those of that moment.
#include <malloc.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "kernel/module.h"
#include "timer.h"
#include "trace/trace.h"
#include "user_internal.h"

namespace win16::user {

namespace {

constexpr unsigned kMkMask = backend::kModLButton | backend::kModRButton | backend::kModShift |
                             backend::kModControl | backend::kModMButton;
constexpr unsigned kVkDelete = 0x2E;
constexpr WPARAM kWaActive = 1;
constexpr WPARAM kWaInactive = 0;
constexpr int kLostDisplayExitCode = 1;
// Events read and acted on before the queue is looked at again.
constexpr int kEventBatch = 256;

Window* window_for_native(backend::NativeWindow native) {
  State& s = state();
  auto it = s.by_native.find(native);
  if (it == s.by_native.end()) return nullptr;
  Window* w = find_window(it->second);
  return (w != nullptr && !w->destroying) ? w : nullptr;
}

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The window under a point of the top-level surface: the topmost visible
// child, descending; a disabled child leaves the input to its parent, and
// one that answers HTTRANSPARENT (a group box) to the children below it.
Window* window_at(Window* w, POINT p) {
  const HWND hwnd = w->hwnd;
  const POINT origin = client_origin_in_surface(w);
  const RECT top = top_level_of(w)->rect;
  const LPARAM screen = MAKELPARAM(static_cast<int16_t>(p.x + top.left),
                                   static_cast<int16_t>(p.y + top.top));
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Window* c = find_window(*it);
    if (c == nullptr || !c->visible || c->destroying) continue;
    if (!contains(rect_offset(c->rect, origin.x, origin.y), p)) continue;
    if (send(c->hwnd, WM_NCHITTEST, 0, screen) == HTTRANSPARENT) continue;
    if ((c = find_window(*it)) == nullptr) continue;
    if (!c->enabled) return find_window(hwnd);
    return window_at(c, p);
  }
  return find_window(hwnd);
}

UINT button_message(int button, bool down) {
  switch (button) {
    case 1: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 2: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  }
}

void mouse_message(const backend::Event& ev) {
  using K = backend::EventKind;
  State& s = state();
  UINT msg = WM_MOUSEMOVE;
  unsigned mods = ev.mods;
  if (ev.kind != K::motion) {
    unsigned bit = backend::mod_of_button(ev.button);
    if (bit == 0) return;  // wheel and extra buttons
    bool down = ev.kind == K::button_down;
    msg = button_message(ev.button, down);
    // wParam tells the state after the event, as Windows does.
    mods = down ? (mods | bit) : (mods & ~bit);
  }
  Window* top = window_for_native(ev.window);
  Window* target = nullptr;
  POINT client{0, 0};
  if (Window* cap = find_window(s.capture); cap != nullptr && !cap->destroying) {
    target = cap;
    if (top != nullptr && top_level_of(cap) == top) {
      POINT o = client_origin_in_surface(cap);
      client = POINT{ev.x - o.x, ev.y - o.y};
    } else {
      POINT o = client_origin_on_screen(cap);
      client = POINT{ev.root_x - o.x, ev.root_y - o.y};
    }
  } else {
    if (top == nullptr || !top->enabled) return;  // a modal dialog's owner takes no input
    Insets in = nonclient_insets(top->style);
    RECT client_area{in.left, in.top, top->surface.width - in.right,
                     top->surface.height - in.bottom};
    POINT p{ev.x, ev.y};
    if (!contains(client_area, p)) {
      // The frame: a left press on a caption moves the window.
      if (ev.kind == K::button_down && ev.button == 1 && (top->style & WS_CAPTION) == WS_CAPTION &&
          p.y < in.top && p.y >= 1)
        post(top->hwnd, kWmNcLButtonDown, HTCAPTION,
             MAKELPARAM(static_cast<int16_t>(ev.root_x), static_cast<int16_t>(ev.root_y)));
      return;
    }
    target = window_at(top, p);
    if (target == nullptr) return;
    POINT o = client_origin_in_surface(target);
    client = POINT{p.x - o.x, p.y - o.y};
  }
  if (!really_enabled(target)) return;
  post(target->hwnd, msg, static_cast<WPARAM>(mods & kMkMask),
       MAKELPARAM(static_cast<int16_t>(client.x), static_cast<int16_t>(client.y)));
}

void key_message(const backend::Event& ev) {
  State& s = state();
  Window* w = find_window(s.focus != 0 ? s.focus : s.active);
  if (w == nullptr || w->destroying || !really_enabled(w)) return;
  bool down = ev.kind == backend::EventKind::key_down;
  bool alt = (ev.mods & backend::kModAlt) != 0;
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // The scan-code byte carries the character the key made (TranslateMessage
  // reads it); Delete makes none on Windows.
  uint32_t ch = (down && ev.vk != kVkDelete) ? (ev.ch & 0xFF) : 0;
  uint32_t lparam = 1u | (ch << 16) | (alt ? (1u << 29) : 0) | (down ? 0 : (3u << 30));
  post(w->hwnd, msg, static_cast<WPARAM>(ev.vk & 0xFFFF), static_cast<LPARAM>(lparam));
}

// Shift, Control and Alt as they are after the event: an event reports them
// as they were before it, and a modifier key's own press or release changes them.
unsigned modifiers_after(const backend::Event& ev) {
  constexpr unsigned kKeyMods = backend::kModShift | backend::kModControl | backend::kModAlt;
  unsigned mods = ev.mods & kKeyMods;
  unsigned own = 0;
  switch (ev.vk) {
    case VK_SHIFT: own = backend::kModShift; break;
    case VK_CONTROL: own = backend::kModControl; break;
    case VK_MENU: own = backend::kModAlt; break;
    default: return mods;
  }
  if (ev.kind == backend::EventKind::key_down) return mods | own;
  if (ev.kind == backend::EventKind::key_up) return mods & ~own;
  return mods;
}

void activate(Window* w, bool active) {
  State& s = state();
  HWND hwnd = w->hwnd;
  if (active) {
    if (s.active == hwnd) return;
    s.active = hwnd;
    send(hwnd, WM_ACTIVATE, kWaActive, 0);
  } else {
    if (s.active != hwnd) return;
    s.active = 0;
    send(hwnd, WM_ACTIVATE, kWaInactive, 0);
    if (is_same_or_descendant(hwnd, s.focus)) SetFocus(0);
  }
}

// Nothing can be shown any more: the program is told so in one line and
// ends through its message loop, with a code that is not a normal close's.
void lose_display() {
  State& s = state();
  std::string reason = s.backend != nullptr ? s.backend->lost_reason() : "lost the display";
  const std::string& path = kernel::module_path();
  std::string program = path.substr(path.rfind('/') + 1);
  std::fprintf(stderr, "%s: %s\n", program.empty() ? "win16" : program.c_str(), reason.c_str());
  WIN16_TRACE(msg, "display lost: quitting with %d", kLostDisplayExitCode);
  s.display_lost = true;
  PostQuitMessage(kLostDisplayExitCode);
}

}  // namespace

bool is_input_event(backend::EventKind k) {
  using K = backend::EventKind;
  return k == K::button_down || k == K::button_up || k == K::motion || k == K::key_down ||
         k == K::key_up;
}

void note_input_state(const backend::Event& ev) {
  using K = backend::EventKind;
  State& s = state();
  s.key_mods = modifiers_after(ev);
  if (ev.kind == K::key_down || ev.kind == K::key_up) return;
  s.pointer = POINT{ev.root_x, ev.root_y};
  unsigned held = ev.mods & backend::kModButtons;
  if (ev.kind == K::button_down) held |= backend::mod_of_button(ev.button);
  if (ev.kind == K::button_up) held &= ~backend::mod_of_button(ev.button);
  s.buttons = held;
}

bool read_backend_events(int* count, bool read_display) {
  State& s = state();
  backend::Event ev;
  int budget = kEventBatch;
  backend::Backend* b = live_backend();
  while (b != nullptr && budget > 0 &&
         (read_display ? b->next_event(ev) : b->next_queued_event(ev))) {
    handle_event(ev);
    --budget;
    b = live_backend();
  }
  if (count != nullptr) *count = kEventBatch - budget;
  s.events_waiting = b != nullptr && budget == 0;
  return s.events_waiting;
}

void handle_event(const backend::Event& ev) {
  using K = backend::EventKind;
  State& s = state();
  if (is_input_event(ev.kind)) {
    s.input.push_back(ev);
    return;
  }
  if (ev.kind == K::display_lost) {
    lose_display();
    return;
  }
  Window* w = window_for_native(ev.window);
  if (w == nullptr) return;
  switch (ev.kind) {
    case K::expose: {
      // Shown again from the surface: the picture is all there, no WM_PAINT.
      // The parts a showing or a resize exposes come together, and with the
      // picture the window owes already.
      RECT r{ev.rect.left, ev.rect.top, ev.rect.right, ev.rect.bottom};
      owe_present(w, rect_intersect(r, RECT{0, 0, w->surface.width, w->surface.height}));
      break;
    }
    case K::configure:
      track_native_geometry(w, backend::IntRect{ev.x, ev.y, ev.x + ev.width, ev.y + ev.height});
      break;
    case K::close_request:
      if (w->enabled) post(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case K::focus_in: activate(w, true); break;
    case K::focus_out: activate(w, false); break;
    case K::posted:
      if (backend::message_allowed_across_processes(ev.msg))
        post_from_other(w->hwnd, ev.msg, ev.wparam, ev.lparam);
      break;
    default: break;
  }
}

bool translate_next_input() {
  State& s = state();
  if (s.input.empty()) return false;
  backend::Event ev = s.input.front();
  s.input.pop_front();
  if (ev.kind == backend::EventKind::motion) {
    // Only the latest position of a run of motion counts, as Windows does.
    while (!s.input.empty() && s.input.front().kind == backend::EventKind::motion &&
           s.input.front().window == ev.window) {
      ev = s.input.front();
      s.input.pop_front();
    }
  }
  note_input_state(ev);
  if (ev.kind == backend::EventKind::key_down || ev.kind == backend::EventKind::key_up)
    key_message(ev);
  else
    mouse_message(ev);
  return true;
}

void give_back_memory() {
  if (backend::Backend* b = live_backend()) b->release_spare_memory();
  malloc_trim(0);
}

bool wait_for_activity(bool queue_just_taken, bool* slept_on_empty) {
  // A round trip (a pointer query, a window lookup) reads every event that
  // came before its reply into the backend's queue, and the descriptor then
  // stays quiet: those events are taken now, or poll() would sleep on them.
  // The flush can read some in too, so the queue is looked at after it.
  int read = 0;
  if (!queue_just_taken && (read_backend_events(&read, false) || read > 0)) return true;
  backend::Backend* b = live_backend();
  if (b != nullptr) {
    send_unsent();
    b->flush();  // all that was drawn since the last sleep, in one go
    if (read_backend_events(&read, false) || read > 0) return true;
    b = live_backend();
  }
  State& s = state();
  static std::vector<pollfd> fds;  // kept: the loop waits every second
  fds.clear();
  if (b != nullptr && b->fd() >= 0) fds.push_back(pollfd{b->fd(), POLLIN, 0});
  size_t first_timer = fds.size();
  s.timers->add_poll_fds(&fds);
  if (fds.empty()) return false;
  // What starting up used (the first face's buffers, the font's loading)
  // goes back before the first sleep; so do the pixels of a surface packed
  // for standing idle.
  static bool gave_back = false;
  if (pack_idle_surfaces() || !gave_back) {
    gave_back = true;
    give_back_memory();
  }
  int n = poll(fds.data(), fds.size(), -1);
  if (slept_on_empty != nullptr) *slept_on_empty = true;
  s.taken_without_wait = 0;
  if (n < 0) {
    s.display_readable = true;
    return errno == EINTR;
  }
  s.display_readable = first_timer > 0 && fds[0].revents != 0;
  for (size_t i = first_timer; i < fds.size(); ++i) {
    if (fds[i].revents != 0) {
      s.timers->on_readable();
      break;
    }
  }
  return true;
}

}  // namespace win16::user
