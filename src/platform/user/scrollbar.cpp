// scrollbar.cpp - the SCROLLBAR class (SBS_HORZ and SBS_VERT) and the
// scroll calls on it (SetScrollRange, SetScrollPos, GetScrollPos,
// GetScrollRange with SB_CTL).
//
// Arrow buttons at the ends, the track between them, and a square thumb
// when a range is set. The bar only reports: a press on an arrow gives
// SB_LINEUP or SB_LINEDOWN, on the track either side of the thumb
// SB_PAGEUP or SB_PAGEDOWN, repeated while the button stays down over that
// part; dragging the thumb gives SB_THUMBTRACK at each new position and
// SB_THUMBPOSITION at the release; every action ends with SB_ENDSCROLL. As
// Windows does, the bar never moves its own thumb: the parent does, with
// SetScrollPos. Start reading at scrollbar_proc().
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "controls.h"
#include "ctlcommon.h"
#include "ctlpaint.h"

namespace win16::user {

namespace {

constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;  // from the press to the first repeat
constexpr UINT kRepeatMs = 100;       // between repeats after that
constexpr int kLargestRange = 32767;  // max - min, as Windows allows

enum class Part { none, line_up, page_up, thumb, page_down, line_down };

struct ScrollData final : WindowExtension {
  int min = 0, max = 0, pos = 0;
  Part pressed = Part::none;  // what the held left button went down on
  bool over = true;           // the pointer is still over it (drawn held)
  POINT pointer{0, 0};        // the pointer while the button is held, client
  int grip = 0;               // pointer minus the thumb's start, along the bar
  int track_pos = 0;          // where the dragged thumb stands
  bool key_held = false;      // a key scrolled: SB_ENDSCROLL when it goes up
};

// The bar's parts along its length.
struct Layout {
  bool vertical = false;
  int length = 0, breadth = 0;
  int arrow = 0;  // each arrow button, along
  int track = 0;  // between the arrows
  int thumb = 0;  // 0: no thumb
};

bool vertical(HWND hwnd) {
  return (control_style(hwnd) & SBS_VERT) != 0;
}

Layout layout(HWND hwnd, const ScrollData& d) {
  Layout l;
  Window* w = find_window(hwnd);
  if (w == nullptr) return l;
  RECT c = client_rect(w);
  l.vertical = vertical(hwnd);
  l.length = l.vertical ? c.bottom : c.right;
  l.breadth = l.vertical ? c.right : c.bottom;
  l.arrow = std::min(l.breadth, l.length / 2);
  l.track = l.length - 2 * l.arrow;
  const bool range = d.max > d.min;
  l.thumb = (range && l.track >= l.arrow && really_enabled(w)) ? l.arrow : 0;
  return l;
}

int thumb_start(const Layout& l, const ScrollData& d, int pos) {
  if (d.max <= d.min) return l.arrow;
  return l.arrow + (l.track - l.thumb) * (pos - d.min) / (d.max - d.min);
}

// The position whose thumb starts nearest to `start` (along the bar).
int position_at(const Layout& l, const ScrollData& d, int start) {
  const int room = l.track - l.thumb;
  if (room <= 0) return d.min;
  const int off = std::clamp(start - l.arrow, 0, room);
  return d.min + (off * (d.max - d.min) + room / 2) / room;
}

RECT span(const Layout& l, int from, int to) {
  return l.vertical ? RECT{0, from, l.breadth, to} : RECT{from, 0, to, l.breadth};
}

int along(const Layout& l, POINT p) {
  return l.vertical ? p.y : p.x;
}

// The part under a point, for the thumb where it stands now. Without a
// thumb the track's halves are the page areas.
Part hit(const Layout& l, const ScrollData& d, POINT p) {
  const int a = along(l, p);
  if (a < 0 || a >= l.length) return Part::none;
  if (a < l.arrow) return Part::line_up;
  if (a >= l.length - l.arrow) return Part::line_down;
  if (l.thumb == 0) return a < l.arrow + l.track / 2 ? Part::page_up : Part::page_down;
  const int start = thumb_start(l, d, d.pos);
  if (a < start) return Part::page_up;
  if (a < start + l.thumb) return Part::thumb;
  return Part::page_down;
}

WORD code_of(Part part) {
  switch (part) {
    case Part::line_up: return SB_LINEUP;
    case Part::line_down: return SB_LINEDOWN;
    case Part::page_up: return SB_PAGEUP;
    case Part::page_down: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// WM_HSCROLL (WM_VSCROLL) to the parent: the code, and MAKELONG(position, bar).
void report(HWND hwnd, WORD code, int pos = 0) {
  Window* w = find_window(hwnd);
  if (w == nullptr || !w->is_child()) return;
  send(w->parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
       MAKELPARAM(static_cast<WORD>(pos), hwnd));
}

// ---------------------------------------------------------------- painting

void paint_track(HDC hdc, HBRUSH brush, const RECT& r) {
  // The default colour is the buttons' own: dithered with white, as the
  // classic scroll bar is, so that the thumb stands out.
  if (brush == GetSysColorBrush(COLOR_SCROLLBAR))
    gdi::fill_checker(hdc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_SCROLLBAR));
  else
    FillRect(hdc, &r, brush);
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  HBRUSH brush = control_colors(hwnd, hdc, CTLCOLOR_SCROLLBAR);
  Window* w = find_window(hwnd);
  ScrollData* d = control_data<ScrollData>(hwnd);
  if (w != nullptr && d != nullptr) {
    const Layout l = layout(hwnd, *d);
    const bool on = really_enabled(w);
    const bool held = d->over && d->pressed != Part::none;
    using ctlpaint::Arrow;
    ctlpaint::arrow_button(hdc, span(l, 0, l.arrow), l.vertical ? Arrow::up : Arrow::left,
                           held && d->pressed == Part::line_up, on);
    ctlpaint::arrow_button(hdc, span(l, l.length - l.arrow, l.length),
                           l.vertical ? Arrow::down : Arrow::right,
                           held && d->pressed == Part::line_down, on);
    paint_track(hdc, brush, span(l, l.arrow, l.length - l.arrow));
    const int shown = d->pressed == Part::thumb ? d->track_pos : d->pos;
    const int start = l.thumb != 0 ? thumb_start(l, *d, shown) : l.arrow + l.track / 2;
    // A held page area is drawn inverted, from the thumb to the track's end.
    if (held && d->pressed == Part::page_up) {
      RECT r = span(l, l.arrow, start);
      PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    } else if (held && d->pressed == Part::page_down) {
      RECT r = span(l, start + l.thumb, l.length - l.arrow);
      PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    }
    if (l.thumb != 0) ctlpaint::raised(hdc, span(l, start, start + l.thumb));
  }
  EndPaint(hwnd, &ps);
}

// ---------------------------------------------------------------- the mouse

void on_button_down(HWND hwnd, LPARAM lparam) {
  ScrollData* d = control_data<ScrollData>(hwnd);
  Window* w = find_window(hwnd);
  if (d == nullptr || w == nullptr || !really_enabled(w)) return;
  const POINT p = mouse_point(lparam);
  const Layout l = layout(hwnd, *d);
  const Part part = hit(l, *d, p);
  if (part == Part::none) return;
  if ((w->style & WS_TABSTOP) != 0 && GetFocus() != hwnd) SetFocus(hwnd);
  if ((d = control_data<ScrollData>(hwnd)) == nullptr) return;
  SetCapture(hwnd);
  d->pressed = part;
  d->over = true;
  d->pointer = p;
  if (part == Part::thumb) {
    d->grip = along(l, p) - thumb_start(l, *d, d->pos);
    d->track_pos = d->pos;
    repaint_now(hwnd);
    return;
  }
  repaint_now(hwnd);
  report(hwnd, code_of(part));
  if (control_data<ScrollData>(hwnd) != nullptr) SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
}

void drag_thumb(HWND hwnd, ScrollData& d, POINT p) {
  const Layout l = layout(hwnd, d);
  const int at = position_at(l, d, along(l, p) - d.grip);
  if (at == d.track_pos) return;
  d.track_pos = at;
  repaint_now(hwnd);
  report(hwnd, SB_THUMBTRACK, at);
}

void on_mouse_move(HWND hwnd, LPARAM lparam) {
  ScrollData* d = control_data<ScrollData>(hwnd);
  if (d == nullptr || d->pressed == Part::none) return;
  d->pointer = mouse_point(lparam);
  if (d->pressed == Part::thumb) {
    drag_thumb(hwnd, *d, d->pointer);
    return;
  }
  const bool over = hit(layout(hwnd, *d), *d, d->pointer) == d->pressed;
  if (over == d->over) return;
  d->over = over;
  repaint_now(hwnd);
}

// The repeat: the press is sent again while the pointer stays over the part
// it went down on (a page area ends where the thumb, moved by the parent,
// reaches the pointer).
void on_repeat(HWND hwnd) {
  ScrollData* d = control_data<ScrollData>(hwnd);
  if (d == nullptr || d->pressed == Part::none || d->pressed == Part::thumb) {
    KillTimer(hwnd, kRepeatTimer);
    return;
  }
  SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
  const bool over = hit(layout(hwnd, *d), *d, d->pointer) == d->pressed;
  if (over != d->over) {
    d->over = over;
    repaint_now(hwnd);
  }
  if (over) report(hwnd, code_of(d->pressed));
}

// The end of a press, by the button's release or by losing the capture.
void finish(HWND hwnd, bool released) {
  ScrollData* d = control_data<ScrollData>(hwnd);
  if (d == nullptr || d->pressed == Part::none) return;
  const Part part = d->pressed;
  const int track_pos = d->track_pos;
  d->pressed = Part::none;
  d->over = true;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  repaint_now(hwnd);
  if (!released) return;
  if (part == Part::thumb) report(hwnd, SB_THUMBPOSITION, track_pos);
  if (control_data<ScrollData>(hwnd) != nullptr) report(hwnd, SB_ENDSCROLL);
}

// ---------------------------------------------------------------- the keyboard

int key_code(WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP: return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

void on_key(HWND hwnd, WPARAM vk, bool down) {
  ScrollData* d = control_data<ScrollData>(hwnd);
  const int code = key_code(vk);
  if (d == nullptr || code < 0) return;
  if (down) {
    d->key_held = true;
    report(hwnd, static_cast<WORD>(code));
  } else if (d->key_held) {
    d->key_held = false;
    report(hwnd, SB_ENDSCROLL);
  }
}

ScrollData* bar_data(HWND hwnd, int bar) {
  // Windows' own scroll bars of plain windows do not exist here: SB_HORZ and SB_VERT fail.
  return bar == SB_CTL ? control_data<ScrollData>(hwnd) : nullptr;
}

}  // namespace

LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: attach_control_data<ScrollData>(hwnd); return TRUE;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the painting covers the whole bar
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE:
      if (wParam == 0) finish(hwnd, false);
      repaint_now(hwnd);
      return 0;
    case WM_KILLFOCUS:
      if (ScrollData* d = control_data<ScrollData>(hwnd)) d->key_held = false;
      return 0;
    case WM_LBUTTONDOWN: on_button_down(hwnd, lParam); return 0;
    case WM_MOUSEMOVE: on_mouse_move(hwnd, lParam); return 0;
    case WM_LBUTTONUP: finish(hwnd, true); return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) on_repeat(hwnd);
      return 0;
    case WM_KEYDOWN: on_key(hwnd, wParam, true); return 0;
    case WM_KEYUP: on_key(hwnd, wParam, false); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win16::user

// ================================================================ the API

using win16::user::bar_data;

int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw) {
  win16::user::ScrollData* d = bar_data(hwnd, nBar);
  if (d == nullptr) return 0;
  const int old = d->pos;
  d->pos = std::clamp(nPos, d->min, std::max(d->min, d->max));
  if (bRedraw) win16::user::repaint_now(hwnd);
  return old;
}

int GetScrollPos(HWND hwnd, int nBar) {
  win16::user::ScrollData* d = bar_data(hwnd, nBar);
  return d != nullptr ? d->pos : 0;
}

void SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  win16::user::ScrollData* d = bar_data(hwnd, nBar);
  if (d == nullptr || nMaxPos < nMinPos || nMaxPos - nMinPos > win16::user::kLargestRange) return;
  d->min = nMinPos;
  d->max = nMaxPos;
  d->pos = std::clamp(d->pos, d->min, d->max);
  if (bRedraw) win16::user::repaint_now(hwnd);
}

void GetScrollRange(HWND hwnd, int nBar, int* lpMinPos, int* lpMaxPos) {
  win16::user::ScrollData* d = bar_data(hwnd, nBar);
  if (lpMinPos != nullptr) *lpMinPos = d != nullptr ? d->min : 0;
  if (lpMaxPos != nullptr) *lpMaxPos = d != nullptr ? d->max : 0;
}
