// window.cpp - the window tree: creation, destruction, geometry and showing
// (focus.cpp has enabling, focus and capture; findwindow.cpp FindWindow).
//
// Top-level windows are native windows of the backend, each with a surface
// of its outer size; child windows live only here and draw into their
// top-level window's surface. Rectangles are kept outer: in screen
// coordinates for a top-level window, in the parent's client coordinates for
// a child, as Windows reports them.
#include <algorithm>
#include <cstring>

#include "controls.h"
#include "gdi/gdi_internal.h"
#include "timer.h"
#include "trace/trace.h"
#include "user_internal.h"

namespace win16::user {

// Tries handles in turn from where the last call stopped, wrapping after kLastWindowHandle, and
// skips those held by a window here or by a foreign one. A freed handle therefore comes round
// again only after the rest of the range. Gives 0 when the whole range is taken.
HWND allocate_handle() {
  State& s = state();
  const int range = kLastWindowHandle - kFirstWindowHandle + 1;
  for (int tries = 0; tries < range; ++tries) {
    HWND h = s.next_handle;
    s.next_handle = h == kLastWindowHandle ? kFirstWindowHandle : static_cast<HWND>(h + 1);
    if (s.windows.count(h) == 0 && s.foreign.count(h) == 0) return h;
  }
  return 0;
}

namespace {

constexpr size_t kMaxRequested = 16;

int width_of(const RECT& r) {
  return r.right - r.left;
}
int height_of(const RECT& r) {
  return r.bottom - r.top;
}

// Native windows are at least 1x1, while ours may be empty: a 0x0 window at (10, 20) becomes {10,
// 20, 11, 21}. Use this form whenever comparing with what the backend reports.
backend::IntRect native_rect(const RECT& r) {
  return backend::IntRect{r.left, r.top, r.left + std::max(1, width_of(r)),
                          r.top + std::max(1, height_of(r))};
}

bool same(const backend::IntRect& a, const backend::IntRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Records each request so that track_native_geometry can tell its echo from a move made by the
// window manager. The clamped rectangle is stored, since that is what was asked for. Beyond
// kMaxRequested the oldest entry is dropped.
void request_geometry(Window* w) {
  backend::Backend* b = live_backend();
  if (b == nullptr || w->native == 0) return;
  backend::IntRect r = native_rect(w->rect);
  b->set_geometry(w->native, r.left, r.top, r.right - r.left, r.bottom - r.top);
  w->requested.push_back(r);
  if (w->requested.size() > kMaxRequested) w->requested.pop_front();
}

// Keeps the pixels the old and new outer rectangles share.
void resize_surface(Window* w, int width, int height) {
  // The old pixels are moved out first so that resize starts from an empty surface. Rows are then
  // copied one by one, because the two widths may differ.
  gdi::Surface old = std::move(w->surface);
  w->surface = gdi::Surface{};
  w->surface.resize(width, height);
  int cw = std::min(old.width, w->surface.width), ch = std::min(old.height, w->surface.height);
  for (int y = 0; y < ch; ++y) std::memcpy(w->surface.row(y), old.row(y), cw * sizeof(uint32_t));
}

// The client areas gained by a resize, in new client coordinates.
RECT gained_client(const RECT& old_client, const RECT& new_client) {
  // One rectangle has to hold both strips, so growth in both directions covers everything: from
  // 100x50 to 120x60 the strips {100, 0, 120, 60} and {0, 50, 120, 60} join to {0, 0, 120, 60}.
  // Shrinking gives an empty rectangle.
  RECT gained{0, 0, 0, 0};
  if (new_client.right > old_client.right)
    gained = rect_union(gained, RECT{old_client.right, 0, new_client.right, new_client.bottom});
  if (new_client.bottom > old_client.bottom)
    gained = rect_union(gained, RECT{0, old_client.bottom, new_client.right, new_client.bottom});
  return gained;
}

LPARAM client_origin_lparam(Window* w) {
  POINT p = w->is_child() ? POINT{w->rect.left + nonclient_insets(w->style).left,
                                  w->rect.top + nonclient_insets(w->style).top}
                          : client_origin_on_screen(w);
  // Each coordinate is cut to a signed 16-bit word, so x = -5 travels as 0xFFFB and the receiver
  // must sign-extend it.
  return MAKELPARAM(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
}

LPARAM client_size_lparam(Window* w) {
  RECT c = client_rect(w);
  return MAKELPARAM(c.right, c.bottom);
}

// WM_SIZE then WM_MOVE, as a window gets them when first shown or moved.
void send_size_and_move(HWND hwnd, bool size, bool move) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  // Cleared before sending, so a handler that calls MoveWindow or ShowWindow does not set off the
  // first-time pair again.
  w->need_size = false;
  if (size) send(hwnd, WM_SIZE, 0, client_size_lparam(w));
  // The WM_SIZE handler may have destroyed or moved the window, so it is looked up again and the
  // origin is worked out only now.
  if (move && (w = find_window(hwnd)) != nullptr) send(hwnd, WM_MOVE, 0, client_origin_lparam(w));
}

// After a change of size: what must be painted again, and the frame.
void after_resize(Window* w, const RECT& old_client, bool repaint, bool width_changed,
                  bool height_changed) {
  // With no full redraw and no paint owed, this leaves the update area alone, even if the window
  // grew. track_native_geometry invalidates the gained part itself for that reason.
  RECT new_client = client_rect(w);
  UINT cls_style = w->cls ? w->cls->style : 0;
  bool redraw_all = repaint || ((cls_style & CS_HREDRAW) && width_changed) ||
                    ((cls_style & CS_VREDRAW) && height_changed);
  if (redraw_all) {
    invalidate(w, nullptr, true);
  } else if (!rect_empty(w->update)) {
    // A paint still owed covers what the window gained.
    set_update(w, rect_intersect(rect_union(w->update, gained_client(old_client, new_client)),
                                 new_client));
  }
}

void remove_from_tree(Window* w) {
  State& s = state();
  if (w->is_child()) {
    if (Window* p = find_window(w->parent)) std::erase(p->children, w->hwnd);
  } else {
    std::erase(s.top_levels, w->hwnd);
  }
}

// Marks the whole subtree before any message goes out. From then on DestroyWindow, ShowWindow and
// MoveWindow leave these windows alone, and CreateWindow refuses them as parents of a child.
void mark_destroying(Window* w) {
  w->destroying = true;
  for (HWND c : w->children)
    if (Window* cw = find_window(c)) mark_destroying(cw);
}

// Parents hear WM_DESTROY before their children. The child list is copied because a handler may
// change it, and each child is checked again before its turn.
void send_destroy(HWND hwnd) {
  send(hwnd, WM_DESTROY, 0, 0);
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  std::vector<HWND> children = w->children;
  for (HWND c : children)
    if (find_window(c) != nullptr) send_destroy(c);
}

void free_window(HWND hwnd) {
  State& s = state();
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  // Children go first, so WM_NCDESTROY runs bottom up. The copy is needed: each call erases the
  // child from w->children through remove_from_tree.
  std::vector<HWND> children = w->children;
  for (HWND c : children) free_window(c);
  send(hwnd, WM_NCDESTROY, 0, 0);
  if ((w = find_window(hwnd)) == nullptr) return;
  // Whatever is still tied to the handle goes before the handle is released, or a later window
  // given the same number could inherit it.
  close_dcs_of(hwnd);
  s.timers->kill_all_of(hwnd);
  drop_messages_for(hwnd);
  if (s.focus == hwnd) s.focus = 0;
  if (s.capture == hwnd) s.capture = 0;
  if (s.active == hwnd) s.active = 0;
  remove_from_tree(w);
  set_update(w, RECT{0, 0, 0, 0});
  if (w->native != 0) {
    s.by_native.erase(w->native);
    if (backend::Backend* b = live_backend()) {
      b->destroy_window(w->native);
      b->flush();
    }
  }
  // The recent slots hold raw pointers. They must be emptied before the erase below frees the
  // Window, or find_window would hand out a dangling pointer.
  for (int i = 0; i < State::RecentWindows::kSize; ++i)
    if (s.recent.hwnd[i] == hwnd) s.recent.hwnd[i] = 0;
  s.windows.erase(hwnd);
}

// The order is owned windows, marking, hiding, giving up focus and capture, WM_DESTROY down the
// tree, then WM_NCDESTROY and freeing up the tree. Handlers run in between, so pointers are looked
// up again after them.
void destroy(HWND hwnd) {
  State& s = state();
  // Owned windows go first, as Windows does.
  std::vector<HWND> owned;
  // Collected first, because destroying an owned window changes top_levels during the walk.
  for (HWND t : s.top_levels)
    if (Window* tw = find_window(t); tw != nullptr && tw->owner == hwnd) owned.push_back(t);
  for (HWND t : owned)
    if (Window* tw = find_window(t); tw != nullptr && !tw->destroying) destroy(t);

  // Looked up only now: a handler of an owned window may already have destroyed this one.
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  mark_destroying(w);
  if (w->visible) {
    w->visible = false;
    if (w->is_child()) {
      if (Window* p = find_window(w->parent)) invalidate_child_area(p, w->rect);
    } else if (backend::Backend* b = live_backend(); b != nullptr && w->native != 0) {
      b->set_visible(w->native, false);
      b->flush();
    }
  }
  // Focus is given up while the handles are still valid. Capture and activation are just cleared
  // here.
  if (is_same_or_descendant(hwnd, s.focus)) SetFocus(0);
  if (is_same_or_descendant(hwnd, s.capture)) s.capture = 0;
  if (s.active == hwnd) s.active = 0;
  send_destroy(hwnd);
  free_window(hwnd);
}

std::string class_name_for_backend(const Window* w) {
  return w->cls ? w->cls->name : "";
}

// Fails only if a live backend refuses the window. w->owner must be set beforehand, as it decides
// transient_for; the by_native entry made here is removed in free_window.
bool create_native(Window* w) {
  backend::Backend* b = live_backend();
  if (b == nullptr) return true;  // no display: the window exists in the tree only
  backend::WindowParams params;
  backend::IntRect r = native_rect(w->rect);
  params.x = r.left;
  params.y = r.top;
  params.width = r.right - r.left;
  params.height = r.bottom - r.top;
  params.class_name = class_name_for_backend(w);
  params.title = w->text;
  if (const Win16Icon* icon = icon_image(w->cls ? w->cls->icon : 0)) {
    params.icon_width = icon->width;
    params.icon_height = icon->height;
    params.icon_argb = icon->argb;
  }
  if (Window* owner = find_window(w->owner)) params.transient_for = owner->native;
  params.dialog = params.modal = w->cls && w->cls->dialog;
  w->native = b->create_window(params);
  if (w->native == 0) return false;
  state().by_native[w->native] = w->hwnd;
  return true;
}

}  // namespace

// Invalidates the part of a parent's client area that a child covered.
void invalidate_child_area(Window* parent, const RECT& child_rect) {
  RECT r = child_rect;
  invalidate(parent, &r, true);
}

// Looks in a small ring of recent hits, then in the map; only successful lookups enter the ring.
// The pointer stays good while the window exists, whatever else is added to the map, but any sent
// message may destroy the window. Keep the HWND and look it up again after a send.
Window* find_window(HWND hwnd) {
  State& s = state();
  State::RecentWindows& r = s.recent;
  for (int i = 0; i < State::RecentWindows::kSize; ++i)
    if (r.hwnd[i] == hwnd && hwnd != 0) return r.window[i];
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return nullptr;
  r.hwnd[r.next] = hwnd;
  r.window[r.next] = it->second.get();
  r.next = (r.next + 1) % State::RecentWindows::kSize;
  return it->second.get();
}

// Follows parents, never owners. Gives nullptr if the chain is broken.
Window* top_level_of(Window* w) {
  while (w != nullptr && w->is_child()) w = find_window(w->parent);
  return w;
}

// A window shows only if it and each ancestor up to the top level are visible. An owner's state
// does not count, and a null window or missing parent gives false.
bool really_visible(const Window* w) {
  while (w != nullptr) {
    if (!w->visible) return false;
    if (!w->is_child()) return true;
    w = find_window(w->parent);
  }
  return false;
}

bool really_enabled(const Window* w) {
  while (w != nullptr) {
    if (!w->enabled) return false;
    if (!w->is_child()) return true;
    w = find_window(w->parent);
  }
  return false;
}

// A window counts as its own descendant, an owned window does not. The zero test keeps "no focus"
// or "no capture" from matching.
bool is_same_or_descendant(HWND ancestor, HWND hwnd) {
  if (ancestor == 0 || hwnd == 0) return false;
  for (Window* w = find_window(hwnd); w != nullptr;) {
    if (w->hwnd == ancestor) return true;
    if (!w->is_child()) return false;
    w = find_window(w->parent);
  }
  return false;
}

Insets nonclient_insets(DWORD style) {
  // WS_CAPTION is two bits and includes WS_BORDER, so the full match must come first: 0x00800000
  // alone fails here and gets the one-pixel frame below. The caption height replaces the top
  // border and is not added to it.
  if ((style & WS_CAPTION) == WS_CAPTION) return Insets{1, kCaptionHeight, 1, 1};
  if (style & WS_CAPTION) return Insets{1, 1, 1, 1};  // WS_BORDER (or a dialog frame alone)
  return Insets{};
}

// Size only, with the origin at 0, 0. A bordered 200x100 window has a 198x98 client area; a window
// smaller than its frame gets an empty one, not a negative one.
RECT client_rect(const Window* w) {
  Insets in = nonclient_insets(w->style);
  int cw = std::max(0, width_of(w->rect) - in.left - in.right);
  int ch = std::max(0, height_of(w->rect) - in.top - in.bottom);
  return RECT{0, 0, cw, ch};
}

// Adds up offsets along the parent chain. The top-level position is left out because the surface
// begins at that window's outer corner: a bordered child at (10, 20) in a bordered top-level
// window starts at 1 + 10 + 1 = 12 and 1 + 20 + 1 = 22.
POINT client_origin_in_surface(const Window* w) {
  Insets in = nonclient_insets(w->style);
  if (!w->is_child()) return POINT{in.left, in.top};
  const Window* p = find_window(w->parent);
  POINT base = p != nullptr ? client_origin_in_surface(p) : POINT{0, 0};
  return POINT{base.x + w->rect.left + in.left, base.y + w->rect.top + in.top};
}

// The same walk as client_origin_in_surface, but with the top-level position added: with that
// window at (100, 50), the same child starts at (112, 72).
POINT client_origin_on_screen(const Window* w) {
  Insets in = nonclient_insets(w->style);
  if (!w->is_child()) return POINT{w->rect.left + in.left, w->rect.top + in.top};
  const Window* p = find_window(w->parent);
  POINT base = p != nullptr ? client_origin_on_screen(p) : POINT{0, 0};
  return POINT{base.x + w->rect.left + in.left, base.y + w->rect.top + in.top};
}

// Clips to the client area of every ancestor and finally to the surface. Overlapping siblings are
// not cut out and the visible flags are not looked at.
RECT visible_client_in_surface(const Window* w) {
  POINT o = client_origin_in_surface(w);
  RECT c = rect_offset(client_rect(w), o.x, o.y);
  if (!w->is_child()) return rect_intersect(c, RECT{0, 0, w->surface.width, w->surface.height});
  const Window* p = find_window(w->parent);
  return p != nullptr ? rect_intersect(c, visible_client_in_surface(p)) : RECT{0, 0, 0, 0};
}

void set_window_text(HWND hwnd, const std::string& text) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  w->text = text;
  if (w->native != 0)
    if (backend::Backend* b = live_backend()) b->set_title(w->native, text);
  // Only a full caption shows the text, so other windows need no redraw.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    RECT changed = draw_nonclient(w);
    if (really_visible(w)) present(top_level_of(w), changed);
  }
}

std::string window_text(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? w->text : std::string();
}

// The pointer is kept just as CreateWindow received it; the window neither copies nor frees what
// it points to.
LPVOID creation_data(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? w->create_param : nullptr;
}

// Gives a copy, so the caller may create or destroy children while going through it.
std::vector<HWND> child_windows(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? w->children : std::vector<HWND>{};
}

void track_native_geometry(Window* w, const backend::IntRect& outer) {
  for (auto it = w->requested.begin(); it != w->requested.end(); ++it) {
    if (same(*it, outer)) {
      // Requests older than the match are settled too: with A, B, C waiting, a report of B leaves
      // only C.
      w->requested.erase(w->requested.begin(), it + 1);
      return;  // one of our own requests, already applied
    }
  }
  // The window manager placed the window itself (or changed a request of ours).
  if (!w->requested.empty()) w->requested.pop_front();
  // Compared in native form, so the 1x1 native window of an empty one does not look like a resize.
  backend::IntRect mine = native_rect(w->rect);
  if (same(mine, outer)) return;
  HWND hwnd = w->hwnd;
  bool moved = outer.left != w->rect.left || outer.top != w->rect.top;
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  bool width_changed = width != mine.right - mine.left;
  bool height_changed = height != mine.bottom - mine.top;
  // Must be taken before w->rect changes, as the gained area is measured from it.
  RECT old_client = client_rect(w);
  w->rect = RECT{outer.left, outer.top, outer.right, outer.bottom};
  if (width_changed || height_changed) {
    resize_surface(w, width, height);
    after_resize(w, old_client, false, width_changed, height_changed);
    RECT gained = gained_client(old_client, client_rect(w));
    if (!rect_empty(gained)) invalidate(w, &gained, true);
    draw_nonclient(w);
    if (really_visible(w)) owe_present_all(w);
  }
  send_size_and_move(hwnd, width_changed || height_changed, moved);
}

// Keeps the size and leaves need_size as it is, so a window not yet shown still gets its first
// WM_SIZE and WM_MOVE later.
void move_top_level(Window* w, int x, int y) {
  if (w->rect.left == x && w->rect.top == y) return;
  w->rect = rect_offset(w->rect, x - w->rect.left, y - w->rect.top);
  request_geometry(w);
  HWND hwnd = w->hwnd;
  send(hwnd, WM_MOVE, 0, client_origin_lparam(w));
  if ((w = find_window(hwnd)) != nullptr && really_visible(w)) owe_present_all(w);
}

}  // namespace win16::user

// ================================================================ the API

namespace backend = win16::backend;

using win16::user::find_window;
using win16::user::state;
using win16::user::Window;

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE /*hInstance*/,
                  LPVOID lpParam) {
  using namespace win16::user;
  State& s = state();
  register_control_classes();  // the standard controls exist from the first window on
  auto cls = find_class(lpClassName);
  if (cls == nullptr) return 0;
  bool child = (dwStyle & WS_CHILD) != 0;
  Window* parent = find_window(hWndParent);
  if (child && (parent == nullptr || parent->destroying)) return 0;
  // A default x makes y 0 as well, whatever was passed; a default width does the same to the
  // height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
  nWidth = std::max(0, nWidth);
  nHeight = std::max(0, nHeight);

  HWND hwnd = allocate_handle();
  if (hwnd == 0) return 0;
  // Held locally until the native window exists, so a failure in create_native frees it without a
  // trace in the tree.
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->hwnd = hwnd;
  w->cls = cls;
  w->proc = cls->proc;
  w->text = lpWindowName != nullptr ? lpWindowName : "";
  // Visibility lives in w->visible, not in the style. The window starts hidden and ShowWindow at
  // the end does the showing.
  w->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
  w->enabled = (dwStyle & WS_DISABLED) == 0;
  w->rect = RECT{x, y, x + nWidth, y + nHeight};
  w->create_param = lpParam;
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  if (child) {
    w->parent = hWndParent;
    w->id = hMenu;
  } else if (parent != nullptr) {
    w->owner = top_level_of(parent)->hwnd;  // a child cannot own: its top-level window does
  }
  if (!child) {
    w->surface.resize(nWidth, nHeight);
    if (!create_native(w)) return 0;
  }
  // Must be in the map before the first message, since the handlers find the window by its handle.
  s.windows[hwnd] = std::move(owned);
  if (child)
    parent->children.push_back(hwnd);
  else
    s.top_levels.push_back(hwnd);
  draw_nonclient(w);

  // lParam carries no CREATESTRUCT (a pointer does not fit in 32 bits);
  // creation_data() gives the creation parameter to the layer's own classes.
  if (send(hwnd, WM_NCCREATE, 0, 0) == 0) {
    if (Window* gone = find_window(hwnd)) {
      // Skips WM_DESTROY and goes straight to freeing. The mark makes a DestroyWindow call from
      // the WM_NCDESTROY handler harmless.
      gone->destroying = true;
      win16::user::free_window(hwnd);
    }
    return 0;
  }
  if (find_window(hwnd) == nullptr) return 0;
  // Here, unlike after a refused WM_NCCREATE, the full destruction runs, with WM_DESTROY included.
  if (send(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (find_window(hwnd) == nullptr) return 0;
  if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return find_window(hwnd) != nullptr ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  // A second call from a handler during destruction succeeds without starting it over.
  if (!w->destroying) win16::user::destroy(hwnd);
  return TRUE;
}

// Gives the earlier visibility, not success. Every code but SW_HIDE shows the window in the same
// way.
BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  using namespace win16::user;
  Window* w = find_window(hwnd);
  if (w == nullptr) return FALSE;
  bool was = w->visible;
  bool show = nCmdShow != SW_HIDE;
  if (show == was || w->destroying) return was ? TRUE : FALSE;
  // Sent before the flag changes, so a handler that asks still sees the old visibility.
  send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if ((w = find_window(hwnd)) == nullptr) return was ? TRUE : FALSE;
  w->visible = show;
  if (show) {
    // The first showing delivers size and position before the window is invalidated, so a layout
    // made in those handlers is in place when painting starts.
    if (w->need_size) {
      send_size_and_move(hwnd, true, true);
      if ((w = find_window(hwnd)) == nullptr) return FALSE;
    }
    // A window that appears is painted anew, background first.
    invalidate(w, nullptr, true);
    draw_nonclient(w);
    if (!w->is_child()) {
      if (backend::Backend* b = live_backend(); b != nullptr && w->native != 0)
        b->set_visible(w->native, true);
      owe_present_all(w);
    }
  } else {
    State& s = state();
    // Focus anywhere inside the hidden window passes to the parent of a child, or to nobody for a
    // top-level window.
    if (is_same_or_descendant(hwnd, s.focus)) SetFocus(w->is_child() ? w->parent : 0);
    if ((w = find_window(hwnd)) == nullptr) return TRUE;
    if (w->is_child()) {
      if (Window* p = find_window(w->parent)) invalidate_child_area(p, w->rect);
    } else if (backend::Backend* b = live_backend(); b != nullptr && w->native != 0) {
      b->set_visible(w->native, false);
      b->flush();
    }
  }
  return was ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  using namespace win16::user;
  Window* w = find_window(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  nWidth = std::max(0, nWidth);
  nHeight = std::max(0, nHeight);
  // Both old rectangles are saved before w->rect is overwritten; the parent's repaint and the
  // gained area depend on them.
  RECT old = w->rect;
  RECT old_client = client_rect(w);
  bool moved = old.left != x || old.top != y;
  bool width_changed = old.right - old.left != nWidth;
  bool height_changed = old.bottom - old.top != nHeight;
  bool sized = width_changed || height_changed;
  w->rect = RECT{x, y, x + nWidth, y + nHeight};
  if (!w->is_child()) {
    if (sized) resize_surface(w, nWidth, nHeight);
    if (moved || sized) request_geometry(w);
  } else if (bRepaint && (moved || sized) && w->visible) {
    // The parent repaints where the child was and where it is now.
    if (Window* p = find_window(w->parent)) {
      invalidate_child_area(p, old);
      invalidate_child_area(p, w->rect);
    }
  }
  if (sized || bRepaint)
    after_resize(w, old_client, bRepaint != FALSE, width_changed, height_changed);
  if (sized) draw_nonclient(w);
  if (!w->is_child() && (moved || sized) && really_visible(w)) owe_present_all(w);
  // Read before the call below clears it. The first MoveWindow sends both messages even when
  // nothing changed.
  bool need = w->need_size;
  send_size_and_move(hwnd, sized || need, moved || need);
  return TRUE;
}

void UpdateWindow(HWND hwnd) {
  using namespace win16::user;
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  Window* t = top_level_of(w);
  // Painting may destroy the window, so only the top-level handle is kept across update_now.
  HWND top = t != nullptr ? t->hwnd : 0;
  update_now(w);
  // Up to date on the screen too: what the window owes goes out now.
  if ((t = find_window(top)) != nullptr) send_unsent(t);
}

// Foreign handles count as windows too; allocate_handle avoids them, so the two kinds do not
// clash.
BOOL IsWindow(HWND hwnd) {
  return (find_window(hwnd) != nullptr || win16::user::is_foreign(hwnd)) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  // A foreign window's state is not known here: it counts as not visible.
  return win16::user::really_visible(find_window(hwnd)) ? TRUE : FALSE;
}

void GetClientRect(HWND hwnd, RECT* lpRect) {
  if (lpRect == nullptr) return;
  Window* w = find_window(hwnd);
  *lpRect = w != nullptr ? win16::user::client_rect(w) : RECT{0, 0, 0, 0};
}

void GetWindowRect(HWND hwnd, RECT* lpRect) {
  if (lpRect == nullptr) return;
  Window* w = find_window(hwnd);
  if (w == nullptr) {
    *lpRect = RECT{0, 0, 0, 0};
    return;
  }
  if (!w->is_child()) {
    *lpRect = w->rect;
    return;
  }
  // A child's rectangle is already outer, so it is shifted by the parent's client origin and not
  // by its own.
  Window* p = find_window(w->parent);
  POINT base = p != nullptr ? win16::user::client_origin_on_screen(p) : POINT{0, 0};
  *lpRect = win16::user::rect_offset(w->rect, base.x, base.y);
}

HWND GetParent(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return 0;
  // A top-level window gives its owner, or 0 if it has none.
  return w->is_child() ? w->parent : w->owner;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = find_window(hwnd);
  return (w != nullptr && w->is_child()) ? static_cast<HMENU>(w->id) : 0;
}
