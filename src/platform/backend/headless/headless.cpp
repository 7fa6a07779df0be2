// headless.cpp - the in-memory display. It keeps windows, their presented
// pixels and a queue of events, and raises the events an X server would:
// an expose when a window is mapped or grows, a configure when its place or
// size really changes, input to the window under the pointer (or to the
// grabbing window, or to the one a button was pressed in until all buttons
// are up).
#include "headless.h"

#include <algorithm>
#include <cstring>

namespace win16::backend {

namespace {

// The pixel count of a window's picture.
size_t area(int width, int height) {
  // Negative sides count as 0, because a cast of -3 to size_t would give a huge number; area(-3,
  // 10) is 0.
  return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
}

}  // namespace

std::unique_ptr<Backend> make_headless_backend(int screen_w, int screen_h, int dpi) {
  return std::make_unique<HeadlessBackend>(screen_w, screen_h, dpi);
}

HeadlessBackend::HeadlessBackend(int screen_w, int screen_h, int dpi)
    : m_screen_w(screen_w), m_screen_h(screen_h), m_dpi(dpi) {}

// Handles are handed out in rising order and not reused, and window_at() relies on that for its
// stacking order. No event is queued here; the first expose comes from set_visible().
NativeWindow HeadlessBackend::create_window(const WindowParams& params) {
  NativeWindow w = m_next++;
  Window& win = m_windows[w];
  win.params = params;
  if (params.icon_argb != nullptr && params.icon_width > 0 && params.icon_height > 0) {
    // The params point into the caller's memory only for the call, as with X.
    m_icons[w].assign(params.icon_argb,
                      params.icon_argb + static_cast<size_t>(params.icon_width) *
                                             static_cast<size_t>(params.icon_height));
    // The copied params still hold the caller's pointer, so it is turned to the copy in m_icons,
    // which lives until destroy_window().
    win.params.icon_argb = m_icons[w].data();
  } else {
    win.params.icon_argb = nullptr;
  }
  win.shown.assign(area(params.width, params.height), 0);
  return w;
}

// State that names the window is cleared with it, so later input cannot be sent to a dead handle.
// No focus_out is queued, and events already queued for w stay in the queue.
void HeadlessBackend::destroy_window(NativeWindow w) {
  m_windows.erase(w);
  m_icons.erase(w);
  if (m_focus == w) m_focus = 0;
  if (m_grab == w) m_grab = 0;
  if (m_implicit_grab == w) m_implicit_grab = 0;
}

void HeadlessBackend::set_visible(NativeWindow w, bool visible) {
  // An unknown handle or an unchanged state queues nothing, so showing a window twice gives one
  // expose.
  auto it = m_windows.find(w);
  if (it == m_windows.end() || it->second.visible == visible) return;
  it->second.visible = visible;
  if (visible) {
    Event ev;
    ev.kind = EventKind::expose;
    ev.window = w;
    ev.rect = IntRect{0, 0, it->second.params.width, it->second.params.height};
    m_events.push_back(ev);
  } else {
    // With its grabs dropped, a hidden window no longer holds the pointer, and input goes to the
    // window under it again.
    if (m_grab == w) m_grab = 0;
    if (m_implicit_grab == w) m_implicit_grab = 0;
    if (m_focus == w) set_focus(0);  // as X does: a window that goes loses the focus
  }
}

void HeadlessBackend::set_geometry(NativeWindow w, int x, int y, int width, int height) {
  auto it = m_windows.find(w);
  if (it == m_windows.end()) return;
  WindowParams& p = it->second.params;
  // X has no windows of zero size, so sides below 1 become 1 before the comparison with the old
  // size.
  width = std::max(1, width);
  height = std::max(1, height);
  bool moved = p.x != x || p.y != y;
  bool sized = p.width != width || p.height != height;
  if (!moved && !sized) return;
  p.x = x;
  p.y = y;
  if (sized) {
    // The overlap of the old and new pictures is kept at the top left, and the rest becomes 0.
    // From 4x3 to 6x2, cw is 4 and ch is 2, and row 1 moves from offset 4 to offset 6. p.width
    // must stay the old row length until the copy is done.
    std::vector<uint32_t> old = std::move(it->second.shown);
    it->second.shown.assign(area(width, height), 0);
    int cw = std::max(0, std::min(p.width, width)), ch = std::min(p.height, height);
    for (int row = 0; row < ch; ++row)
      std::memcpy(it->second.shown.data() + static_cast<size_t>(row) * width,
                  old.data() + static_cast<size_t>(row) * p.width, cw * sizeof(uint32_t));
    p.width = width;
    p.height = height;
  }
  // The configure goes in ahead of the expose, so the reader learns the new size before it is
  // asked to paint.
  Event ev;
  ev.kind = EventKind::configure;
  ev.window = w;
  ev.x = x;
  ev.y = y;
  ev.width = width;
  ev.height = height;
  m_events.push_back(ev);
  // Any change of size exposes the whole window, a shrink included; a mere move does not.
  if (sized && it->second.visible) {
    Event ex;
    ex.kind = EventKind::expose;
    ex.window = w;
    ex.rect = IntRect{0, 0, width, height};
    m_events.push_back(ex);
  }
}

void HeadlessBackend::set_title(NativeWindow w, const std::string& title) {
  auto it = m_windows.find(w);
  if (it != m_windows.end()) it->second.params.title = title;
}

// The picture and the window share one origin, so pixel (x, y) goes to (x, y). The rectangle is
// clipped to both: with right 50, a window 40 wide and a picture 45 wide, copying stops before x =
// 40. A hidden window takes pixels too.
void HeadlessBackend::present(NativeWindow w, const PixelView& picture, const IntRect& rect) {
  auto it = m_windows.find(w);
  if (it == m_windows.end()) return;
  Window& win = it->second;
  int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  int right = std::min({rect.right, win.params.width, picture.width});
  int bottom = std::min({rect.bottom, win.params.height, picture.height});
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      win.shown[static_cast<size_t>(y) * win.params.width + x] = picture.row(y)[x];
  // Counts calls for a known window, even when clipping left nothing to copy.
  ++win.presents;
}

// Gives the oldest event first and does not wait; ev is left untouched when the queue is empty.
bool HeadlessBackend::next_event(Event& ev) {
  if (m_events.empty()) return false;
  ev = m_events.front();
  m_events.pop_front();
  return true;
}

bool HeadlessBackend::grab_pointer(NativeWindow w) {
  auto it = m_windows.find(w);
  if (it == m_windows.end() || !it->second.visible) return false;  // as X: not viewable
  m_grab = w;
  return true;
}

bool HeadlessBackend::query_pointer(int* root_x, int* root_y, unsigned* buttons) {
  if (root_x != nullptr) *root_x = m_pointer_x;
  if (root_y != nullptr) *root_y = m_pointer_y;
  if (buttons != nullptr) *buttons = m_buttons;
  return true;
}

// A null argument matches anything. Own windows are searched before foreign ones, and hidden ones
// are found too.
NativeWindow HeadlessBackend::find_window(const char* class_name, const char* title) {
  auto matches = [&](const WindowParams& p) {
    return (class_name == nullptr || same_name(p.class_name, class_name)) &&
           (title == nullptr || same_name(p.title, title));
  };
  for (const auto& [w, win] : m_windows)
    if (matches(win.params)) return w;
  for (const auto& [w, f] : m_foreign)
    if (matches(f.params)) return w;
  return 0;
}

bool HeadlessBackend::post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) {
  // The check comes before the lookup, so a message that is not allowed is refused even for an own
  // window.
  if (!message_allowed_across_processes(msg)) return false;
  if (m_windows.count(w) != 0) {
    // Our own window: the message comes back as another process's would.
    Event ev;
    ev.kind = EventKind::posted;
    ev.window = w;
    ev.msg = msg;
    ev.wparam = wparam;
    ev.lparam = lparam;
    m_events.push_back(ev);
    return true;
  }
  if (m_foreign.count(w) == 0) return false;
  // A foreign window has no event queue here, so the post is only recorded.
  m_foreign_posts.push_back(ForeignPost{w, msg, wparam, lparam});
  return true;
}

// ---------------------------------------------------------------- for tests

NativeWindow HeadlessBackend::window_at(int root_x, int root_y) const {
  // Walks from the highest handle down, so the newest visible window counts as the topmost. Right
  // and bottom edges are outside: x = 10 with width 5 covers 10 to 14.
  for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
    const WindowParams& p = it->second.params;
    if (it->second.visible && root_x >= p.x && root_x < p.x + p.width && root_y >= p.y &&
        root_y < p.y + p.height)
      return it->first;
  }
  return 0;
}

// An explicit grab wins over the one a button press started, and both win over the pointer's
// place.
NativeWindow HeadlessBackend::input_target(int root_x, int root_y) const {
  if (m_grab != 0) return m_grab;
  if (m_implicit_grab != 0) return m_implicit_grab;
  return window_at(root_x, root_y);
}

// Takes the place from m_pointer_x and m_pointer_y, so callers update those first. Under a grab
// the window coordinates can lie outside the window: pointer 30 with the window at 50 gives x =
// -20.
void HeadlessBackend::push_pointer_event(EventKind kind, NativeWindow w, int button,
                                         unsigned mods) {
  const Window* win = window(w);
  if (win == nullptr) return;
  Event ev;
  ev.kind = kind;
  ev.window = w;
  ev.root_x = m_pointer_x;
  ev.root_y = m_pointer_y;
  ev.x = m_pointer_x - win->params.x;
  ev.y = m_pointer_y - win->params.y;
  ev.button = button;
  ev.mods = mods;
  m_events.push_back(ev);
}

void HeadlessBackend::mouse_move(int root_x, int root_y) {
  m_pointer_x = root_x;
  m_pointer_y = root_y;
  NativeWindow target = input_target(root_x, root_y);
  if (target != 0) push_pointer_event(EventKind::motion, target, 0, m_buttons | m_mods);
}

void HeadlessBackend::mouse_button(int button, bool down, int root_x, int root_y,
                                   unsigned extra_mods) {
  // A button used at a new place is preceded by a motion event, sent while the old button state
  // still holds.
  if (root_x != m_pointer_x || root_y != m_pointer_y) mouse_move(root_x, root_y);
  // Button bits come from m_buttons alone, so the caller's are masked out.
  m_mods = extra_mods & ~kModButtons;
  // The target is fixed before the implicit grab changes, so the last release still reaches the
  // window that was pressed.
  NativeWindow target = input_target(root_x, root_y);
  unsigned before = m_buttons | m_mods;  // X reports the state before the event
  unsigned bit = mod_of_button(button);
  if (down) {
    // Only the first button down starts the implicit grab; further buttons go to the same window.
    if (m_buttons == 0 && m_grab == 0) m_implicit_grab = target;
    m_buttons |= bit;
  } else {
    m_buttons &= ~bit;
  }
  if (target != 0)
    push_pointer_event(down ? EventKind::button_down : EventKind::button_up, target, button,
                       before);
  if (m_buttons == 0) m_implicit_grab = 0;
  m_mods = 0;
}

// Keys go to the focus window, and are queued with window 0 when none has the focus.
void HeadlessBackend::key(bool down, unsigned vk, unsigned ch, unsigned mods) {
  Event ev;
  ev.kind = down ? EventKind::key_down : EventKind::key_up;
  ev.window = m_focus;
  ev.vk = vk;
  ev.ch = ch;
  ev.mods = mods | m_buttons;
  m_events.push_back(ev);
}

// Queues focus_out for the old window before focus_in for the new one; 0 takes the focus away from
// all.
void HeadlessBackend::set_focus(NativeWindow w) {
  if (w == m_focus) return;
  if (m_focus != 0 && m_windows.count(m_focus) != 0) {
    Event out;
    out.kind = EventKind::focus_out;
    out.window = m_focus;
    m_events.push_back(out);
  }
  m_focus = w;
  if (w != 0) {
    Event in;
    in.kind = EventKind::focus_in;
    in.window = w;
    m_events.push_back(in);
  }
}

// The request is counted even when it is refused, as it is for an unknown or hidden window.
void HeadlessBackend::set_input_focus(NativeWindow w) {
  ++m_focus_requests;
  auto it = m_windows.find(w);
  if (it != m_windows.end() && it->second.visible) set_focus(w);
}

void HeadlessBackend::close_request(NativeWindow w) {
  Event ev;
  ev.kind = EventKind::close_request;
  ev.window = w;
  m_events.push_back(ev);
}

// Events queued earlier are still delivered before the loss.
void HeadlessBackend::lose_display() {
  Event ev;
  ev.kind = EventKind::display_lost;
  m_events.push_back(ev);
}

// The birth number tells apart two foreign windows that had the same handle in turn; an unknown
// handle gives an empty text.
std::string HeadlessBackend::window_identity(NativeWindow w) {
  if (m_windows.count(w) != 0) return "own";
  auto it = m_foreign.find(w);
  return it == m_foreign.end() ? std::string() : "foreign " + std::to_string(it->second.birth);
}

NativeWindow HeadlessBackend::add_foreign_window(const std::string& class_name,
                                                 const std::string& title, NativeWindow reuse) {
  // Reusing a handle overwrites its entry and gives a new birth number, so "foreign 1" can become
  // "foreign 2" under one handle.
  NativeWindow w = reuse != 0 ? reuse : m_next_foreign++;
  Foreign& f = m_foreign[w];
  f.params.class_name = class_name;
  f.params.title = title;
  f.birth = ++m_births;
  return w;
}

void HeadlessBackend::remove_foreign_window(NativeWindow w) {
  m_foreign.erase(w);
}

const HeadlessBackend::Window* HeadlessBackend::window(NativeWindow w) const {
  auto it = m_windows.find(w);
  return it == m_windows.end() ? nullptr : &it->second;
}

NativeWindow HeadlessBackend::window_by_title(const std::string& title) const {
  for (const auto& [w, win] : m_windows)
    if (win.params.title == title) return w;
  return 0;
}

// Reads what was last presented at a screen point. The result 0 can mean no window there or a
// pixel not yet presented.
uint32_t HeadlessBackend::screen_pixel(int x, int y) const {
  NativeWindow w = window_at(x, y);
  if (w == 0) return 0;
  const Window& win = m_windows.at(w);
  int wx = x - win.params.x, wy = y - win.params.y;
  if (wx >= win.params.width || wy >= win.params.height) return 0;
  return win.shown[static_cast<size_t>(wy) * win.params.width + wx];
}

}  // namespace win16::backend
