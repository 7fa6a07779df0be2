// paint.cpp - update regions, WM_PAINT, device contexts on windows, the
// frame, and putting surfaces on the screen.
//
// A window's update region is kept as one rectangle (the union of what was
// invalidated). Device contexts draw into the top-level window's surface,
// clipped to the window's client area; what they changed is sent to the
// display when the context is released or the paint ends, in one present.
#include <cstring>

#include "gdi/gdi_internal.h"
#include "trace/trace.h"
#include "user_internal.h"

namespace win16::user {

namespace {

constexpr uint32_t kFramePixel = 0x000000;
// A top-level surface this large (a dialog's) that nothing draws into or
// shows again over this many sleeps of the message loop is packed; the
// face, far smaller and drawn every second, is never looked at.
constexpr size_t kPackedFrom = 64 * 1024;  // bytes of pixels
constexpr int kIdleSleeps = 2;

void fill(gdi::Surface& s, const RECT& r, const RECT& clip, uint32_t pixel) {
  RECT c = rect_intersect(rect_intersect(r, clip), RECT{0, 0, s.width, s.height});
  for (int y = c.top; y < c.bottom; ++y) {
    uint32_t* row = s.row(y);
    for (int x = c.left; x < c.right; ++x) row[x] = pixel;
  }
}

// The outer rectangle of a window in its top-level surface, and the clip that
// limits drawing it (the parent's visible client area for a child).
void outer_in_surface(const Window* w, RECT* outer, RECT* clip) {
  if (!w->is_child()) {
    *outer = RECT{0, 0, w->surface.width, w->surface.height};
    *clip = *outer;
    return;
  }
  const Window* p = find_window(w->parent);
  if (p == nullptr) {
    *outer = *clip = RECT{0, 0, 0, 0};
    return;
  }
  POINT o = client_origin_in_surface(p);
  *outer = rect_offset(w->rect, o.x, o.y);
  *clip = visible_client_in_surface(p);
}

// The classic caption: a bar in the active or inactive caption colour with
// the title centred on it.
void draw_caption(Window* top, const Window* w, const RECT& outer, const RECT& clip, int height) {
  bool active = state().active == w->hwnd;
  COLORREF bar_color = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF text_color = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  RECT bar{outer.left + 1, outer.top + 1, outer.right - 1, outer.top + height - 1};
  fill(top->surface, bar, clip, gdi::pixel_from_colorref(bar_color));
  fill(top->surface, RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, clip, kFramePixel);
  if (w->text.empty()) return;
  HDC hdc = gdi::create_dc(gdi::DcTarget{&top->surface, POINT{0, 0}, rect_intersect(bar, clip)});
  if (hdc == 0) return;
  SetTextColor(hdc, text_color);
  SetBkMode(hdc, TRANSPARENT);
  RECT text_rect = bar;
  DrawText(hdc, w->text.c_str(), -1, &text_rect,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  gdi::destroy_dc(hdc);
}

void finish_dc(HDC hdc) {
  State& s = state();
  auto it = s.dcs.find(hdc);
  if (it == s.dcs.end()) return;
  OpenDc dc = it->second;
  s.dcs.erase(it);
  // A window's GetDC context is kept for its next GetDC (the clock asks for
  // one every second); the others are freed.
  Window* w = dc.paint ? nullptr : find_window(dc.hwnd);
  RECT damage;
  if (w != nullptr && w->spare_dc == 0) {
    damage = gdi::park_dc(hdc);
    w->spare_dc = hdc;
  } else {
    damage = gdi::destroy_dc(hdc);
  }
  Window* top = find_window(dc.top);
  if (top != nullptr && really_visible(top)) present(top, damage);
}

HWND first_to_paint(HWND hwnd, HWND filter) {
  Window* w = find_window(hwnd);
  if (w == nullptr || !w->visible) return 0;
  if (needs_paint(w) && (filter == 0 || is_same_or_descendant(filter, hwnd))) return hwnd;
  for (HWND c : w->children)
    if (HWND p = first_to_paint(c, filter)) return p;
  return 0;
}

}  // namespace

void invalidate(Window* w, const RECT* rect, bool erase) {
  RECT client = client_rect(w);
  RECT r = rect != nullptr ? rect_intersect(*rect, client) : client;
  if (rect_empty(r)) return;
  set_update(w, rect_union(w->update, r));
  if (erase) w->erase = true;
  // Children are not clipped out of their parent's painting, so what lies
  // over the rectangle is painted again after it.
  for (HWND c : w->children) {
    Window* cw = find_window(c);
    if (cw == nullptr || !cw->visible || rect_empty(rect_intersect(r, cw->rect))) continue;
    Insets in = nonclient_insets(cw->style);
    RECT in_child = rect_offset(r, -(cw->rect.left + in.left), -(cw->rect.top + in.top));
    invalidate(cw, &in_child, erase);
  }
}

bool needs_paint(const Window* w) {
  return !rect_empty(w->update);
}

void set_update(Window* w, const RECT& update) {
  const bool owed = !rect_empty(update);
  if (owed != needs_paint(w)) state().updates_owed += owed ? 1 : -1;
  w->update = owed ? update : RECT{0, 0, 0, 0};
}

HWND window_to_paint(HWND filter) {
  // Asked on every message: with no paint owed anywhere, no walk of the
  // windows (a dialog has a score of them).
  if (state().updates_owed == 0) return 0;
  for (HWND t : state().top_levels)
    if (HWND p = first_to_paint(t, filter)) return p;
  return 0;
}

void update_now(Window* w) {
  HWND hwnd = w->hwnd;
  if (really_visible(w) && needs_paint(w)) send(hwnd, WM_PAINT, 0, 0);
  std::vector<HWND> children = child_windows(hwnd);
  for (HWND c : children)
    if (Window* cw = find_window(c)) update_now(cw);
}

RECT draw_nonclient(Window* w) {
  Insets in = nonclient_insets(w->style);
  if (in.top == 0) return RECT{0, 0, 0, 0};
  Window* top = top_level_of(w);
  if (top == nullptr) return RECT{0, 0, 0, 0};
  RECT outer, clip;
  outer_in_surface(w, &outer, &clip);
  if (rect_empty(outer)) return RECT{0, 0, 0, 0};
  gdi::Surface& s = top->surface;
  fill(s, RECT{outer.left, outer.top, outer.right, outer.top + 1}, clip, kFramePixel);
  fill(s, RECT{outer.left, outer.bottom - 1, outer.right, outer.bottom}, clip, kFramePixel);
  fill(s, RECT{outer.left, outer.top, outer.left + 1, outer.bottom}, clip, kFramePixel);
  fill(s, RECT{outer.right - 1, outer.top, outer.right, outer.bottom}, clip, kFramePixel);
  if (in.top > 1) draw_caption(top, w, outer, clip, in.top);
  return rect_intersect(outer, clip);
}

void present(Window* top, const RECT& surface_rect) {
  backend::Backend* b = live_backend();
  if (b == nullptr || top == nullptr || top->native == 0 || !top->visible) return;
  RECT r = rect_intersect(surface_rect, RECT{0, 0, top->surface.width, top->surface.height});
  if (rect_empty(r)) return;
  if (!rect_empty(top->unsent)) {
    top->unsent = rect_union(top->unsent, r);
    return;
  }
  const gdi::Surface& s = top->surface;
  b->present(top->native, backend::PixelView{s.pixels().data(), s.width, s.height},
             backend::IntRect{r.left, r.top, r.right, r.bottom});
  // Sent with the next read of the display or before the message loop
  // sleeps: one flush for all that a message drew.
}

void owe_present_all(Window* top) {
  owe_present(top, RECT{0, 0, top->surface.width, top->surface.height});
}

void owe_present(Window* top, const RECT& surface_rect) {
  if (rect_empty(surface_rect)) return;
  if (rect_empty(top->unsent)) {
    state().unsent.push_back(top->hwnd);
    top->unsent = surface_rect;
  } else {
    top->unsent = rect_union(top->unsent, surface_rect);
  }
}

void send_unsent(Window* top) {
  RECT r = top->unsent;
  if (rect_empty(r)) return;
  top->unsent = RECT{0, 0, 0, 0};
  std::vector<HWND>& list = state().unsent;
  list.erase(std::remove(list.begin(), list.end(), top->hwnd), list.end());
  present(top, r);
}

void send_unsent() {
  if (state().unsent.empty()) return;  // the clock's every tick
  std::vector<HWND> list;
  list.swap(state().unsent);
  for (HWND hwnd : list)
    if (Window* top = find_window(hwnd)) send_unsent(top);
}

bool pack_idle_surfaces() {
  bool packed = false;
  for (HWND hwnd : state().top_levels) {
    Window* w = find_window(hwnd);
    if (w == nullptr || w->destroying) continue;
    gdi::Surface& s = w->surface;
    if (s.packed() || s.pixel_bytes() < kPackedFrom || !s.left_alone(kIdleSleeps)) continue;
    s.pack();
    WIN16_TRACE(gdi, "surface of 0x%04x packed: %zu bytes to %zu", hwnd, s.pixel_bytes(),
                s.held_bytes());
    packed = true;
  }
  return packed;
}

void close_dcs_of(HWND hwnd) {
  State& s = state();
  if (Window* w = find_window(hwnd)) {
    gdi::destroy_dc(w->spare_dc);
    w->spare_dc = 0;
  }
  for (auto it = s.dcs.begin(); it != s.dcs.end();) {
    if (it->second.hwnd == hwnd || it->second.top == hwnd) {
      gdi::destroy_dc(it->first);
      it = s.dcs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace win16::user

// ================================================================ the API

namespace gdi = win16::gdi;

using win16::user::find_window;
using win16::user::state;
using win16::user::Window;

void InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase) {
  using namespace win16::user;
  if (hwnd == 0) {
    // The whole screen, as far as this process draws it.
    for (HWND t : std::vector<HWND>(state().top_levels))
      if (Window* w = find_window(t)) invalidate(w, nullptr, bErase != FALSE);
    return;
  }
  if (Window* w = find_window(hwnd)) invalidate(w, lpRect, bErase != FALSE);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* lpPaint) {
  using namespace win16::user;
  Window* w = find_window(hwnd);
  if (w == nullptr || lpPaint == nullptr) return 0;
  Window* top = top_level_of(w);
  if (top == nullptr) return 0;
  RECT update = w->update;
  bool erase = w->erase;
  // Validated now: what is invalidated while painting asks for another paint.
  set_update(w, RECT{0, 0, 0, 0});
  w->erase = false;
  if (w->is_child()) draw_nonclient(w);
  POINT origin = client_origin_in_surface(w);
  RECT clip = rect_intersect(rect_offset(update, origin.x, origin.y), visible_client_in_surface(w));
  HDC hdc = gdi::create_dc(gdi::DcTarget{&top->surface, origin, clip});
  if (hdc == 0) return 0;
  state().dcs[hdc] = OpenDc{hwnd, top->hwnd, true};
  std::memset(lpPaint, 0, sizeof *lpPaint);
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = update;
  if (erase) {
    // fErase tells the procedure that the background is still to be drawn.
    lpPaint->fErase = send(hwnd, WM_ERASEBKGND, hdc, 0) == 0 ? TRUE : FALSE;
  }
  return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint == nullptr) return;
  auto& dcs = state().dcs;
  auto it = dcs.find(lpPaint->hdc);
  if (it == dcs.end() || !it->second.paint || it->second.hwnd != hwnd) return;
  if (win16::user::Window* w = find_window(hwnd); w != nullptr && w->is_child()) {
    // The child's frame, drawn at BeginPaint, goes out with the picture.
    if (win16::user::Window* top = find_window(it->second.top))
      win16::user::present(top, win16::user::draw_nonclient(w));
  }
  win16::user::finish_dc(lpPaint->hdc);
}

HDC GetDC(HWND hwnd) {
  using namespace win16::user;
  if (hwnd == 0) {
    // The screen: a context to measure with; what is drawn on it is not shown.
    HDC hdc = gdi::create_memory_dc(1, 1);
    if (hdc != 0) state().dcs[hdc] = OpenDc{0, 0, false};
    return hdc;
  }
  Window* w = find_window(hwnd);
  if (w == nullptr) return 0;
  Window* top = top_level_of(w);
  if (top == nullptr) return 0;
  const gdi::DcTarget target{&top->surface, client_origin_in_surface(w),
                             visible_client_in_surface(w)};
  HDC hdc = w->spare_dc != 0 ? gdi::reuse_dc(w->spare_dc, target) : 0;
  w->spare_dc = 0;
  if (hdc == 0) hdc = gdi::create_dc(target);
  if (hdc != 0) state().dcs[hdc] = OpenDc{hwnd, top->hwnd, false};
  return hdc;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto& dcs = state().dcs;
  auto it = dcs.find(hdc);
  if (it == dcs.end() || it->second.paint || it->second.hwnd != hwnd) return 0;
  win16::user::finish_dc(hdc);
  return 1;
}
