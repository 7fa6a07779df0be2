// button.cpp - the BUTTON class: push and default push buttons, check
// boxes, radio buttons (plain ones that only notify, and automatic ones)
// and group boxes.
//
// A click is a press and a release inside the button, by the left mouse
// button or by Space while it has the focus; it sends BN_CLICKED to the
// parent. While pressed the button is "highlighted" (BM_GETSTATE's 4), which
// draws it held down. Start reading at button_proc().
#include <algorithm>

#include "controls.h"
#include "ctlcommon.h"
#include "ctlpaint.h"

namespace win16::user {

namespace {

constexpr DWORD kTypeMask = 0x0F;
constexpr UINT kStateCheckMask = 0x0003;
constexpr UINT kStateHighlight = 0x0004;
constexpr UINT kStateFocus = 0x0008;
// The label's distance from the check box's square, in average characters.
constexpr int kMarkGapDivisor = 2;
// How far inside a push button's edge its focus rectangle runs.
constexpr int kPushFocusInset = 3;

struct ButtonData final : WindowExtension {
  UINT check = 0;
  bool highlight = false;  // drawn held down
  bool focused = false;
  bool tracking = false;  // the left button went down here and is still held
  bool space = false;     // Space went down here and is still held
};

DWORD type_of(HWND hwnd) {
  return control_style(hwnd) & kTypeMask;
}

bool is_push(DWORD type) {
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON;
}
bool is_radio(DWORD type) {
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool is_three_state(DWORD type) {
  return type == BS_3STATE || type == BS_AUTO3STATE;
}

bool enabled(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr && really_enabled(w);
}

// ---------------------------------------------------------------- painting

void paint_push(HWND hwnd, HDC hdc, const ButtonData& d, const RECT& client) {
  const bool is_default = type_of(hwnd) == BS_DEFPUSHBUTTON;
  RECT content = ctlpaint::push_button(hdc, client, d.highlight, is_default);
  ctlpaint::label(hdc, window_text(hwnd), content, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                  enabled(hwnd));
  if (d.focused) {
    RECT f = ctlpaint::deflate(client, kPushFocusInset + (is_default ? 1 : 0));
    DrawFocusRect(hdc, &f);
  }
}

// A check box or radio button: the mark at the left (at the right with
// BS_LEFTTEXT), the label beside it, both centred up and down.
void paint_mark(HWND hwnd, HDC hdc, HBRUSH brush, const ButtonData& d, const RECT& client) {
  FillRect(hdc, &client, brush);
  const int side = ctlpaint::mark_box_size(font_height());
  const int gap = std::max(2, font_average_width() / kMarkGapDivisor);
  const bool left_text = (control_style(hwnd) & BS_LEFTTEXT) != 0;
  const int top = client.top + (client.bottom - client.top - side) / 2;
  RECT box = left_text ? RECT{client.right - side, top, client.right, top + side}
                       : RECT{client.left, top, client.left + side, top + side};
  RECT text = left_text ? RECT{client.left, client.top, box.left - gap, client.bottom}
                        : RECT{box.right + gap, client.top, client.right, client.bottom};
  const bool on = enabled(hwnd);
  if (is_radio(type_of(hwnd)))
    ctlpaint::radio_button(hdc, box, d.check != 0, d.highlight, on);
  else
    ctlpaint::check_box(hdc, box, d.check, d.highlight, on);
  const std::string label = window_text(hwnd);
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  ctlpaint::label(hdc, label, text, format, on);
  if (d.focused && !label.empty()) {
    RECT f = ctlpaint::label_extent(hdc, label, text, format);
    f = RECT{f.left - 1, f.top, std::min(f.right + 1, client.right), f.bottom};
    DrawFocusRect(hdc, &f);
  }
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  HBRUSH brush = control_colors(hwnd, hdc, CTLCOLOR_BTN);
  ButtonData* d = control_data<ButtonData>(hwnd);
  Window* w = find_window(hwnd);
  if (d != nullptr && w != nullptr) {
    RECT client = client_rect(w);
    DWORD type = type_of(hwnd);
    if (type == BS_GROUPBOX)
      ctlpaint::group_frame(hdc, client, window_text(hwnd), brush, enabled(hwnd));
    else if (is_push(type))
      paint_push(hwnd, hdc, *d, client);
    else
      paint_mark(hwnd, hdc, brush, *d, client);
  }
  EndPaint(hwnd, &ps);
}

// ---------------------------------------------------------------- state

void set_highlight(HWND hwnd, bool on) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr || d->highlight == on) return;
  d->highlight = on;
  repaint_now(hwnd);
}

void set_check(HWND hwnd, UINT check) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return;
  DWORD type = type_of(hwnd);
  if (is_push(type) || type == BS_GROUPBOX) return;
  check = std::min<UINT>(check, is_three_state(type) ? 2 : 1);
  if (d->check == check) return;
  d->check = check;
  repaint_now(hwnd);
}

// The automatic radio button's group: the siblings from the last WS_GROUP
// at or before it to the next WS_GROUP.
std::vector<HWND> radio_group(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (w == nullptr || !w->is_child()) return {hwnd};
  std::vector<HWND> siblings = child_windows(w->parent);
  auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  auto first = self;
  while (first != siblings.begin() && (control_style(*first) & WS_GROUP) == 0) --first;
  auto last = self + 1;
  while (last != siblings.end() && (control_style(*last) & WS_GROUP) == 0) ++last;
  return std::vector<HWND>(first, last);
}

// What a click does before it is told: the automatic kinds change their own check.
void toggle_automatic(HWND hwnd) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return;
  switch (type_of(hwnd)) {
    case BS_AUTOCHECKBOX: set_check(hwnd, d->check == 0 ? 1 : 0); break;
    case BS_AUTO3STATE: set_check(hwnd, (d->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      for (HWND other : radio_group(hwnd))
        if (other != hwnd && type_of(other) == BS_AUTORADIOBUTTON) set_check(other, 0);
      set_check(hwnd, 1);
      break;
    default: break;
  }
}

void click(HWND hwnd) {
  toggle_automatic(hwnd);
  notify_parent(hwnd, BN_CLICKED);
}

// ---------------------------------------------------------------- input

bool takes_input(HWND hwnd) {
  return type_of(hwnd) != BS_GROUPBOX && enabled(hwnd);
}

void on_button_down(HWND hwnd) {
  if (!takes_input(hwnd)) return;
  SetFocus(hwnd);
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return;
  SetCapture(hwnd);
  d->tracking = true;
  set_highlight(hwnd, true);
}

void on_mouse_move(HWND hwnd, LPARAM lparam) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr || !d->tracking) return;
  set_highlight(hwnd, in_client(hwnd, mouse_point(lparam)));
}

void on_button_up(HWND hwnd, LPARAM lparam) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr || !d->tracking) return;
  d->tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  const bool inside = in_client(hwnd, mouse_point(lparam));
  set_highlight(hwnd, false);
  if (inside) click(hwnd);
}

void on_key(HWND hwnd, WPARAM vk, bool down) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr || vk != VK_SPACE || !takes_input(hwnd)) return;
  if (down) {
    if (d->space || d->tracking) return;  // a held key repeats its press
    d->space = true;
    set_highlight(hwnd, true);
    return;
  }
  if (!d->space) return;
  d->space = false;
  set_highlight(hwnd, false);
  click(hwnd);
}

// Losing the focus (or being disabled) drops a press half made.
void cancel_press(HWND hwnd) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return;
  bool was_pressing = d->tracking || d->space;
  d->tracking = d->space = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (was_pressing) set_highlight(hwnd, false);
}

void set_focused(HWND hwnd, bool focused) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return;
  d->focused = focused;
  if (!focused) cancel_press(hwnd);
  repaint_now(hwnd);
}

LRESULT dialog_code(HWND hwnd) {
  DWORD type = type_of(hwnd);
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (is_push(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (is_radio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

LRESULT get_state(HWND hwnd) {
  ButtonData* d = control_data<ButtonData>(hwnd);
  if (d == nullptr) return 0;
  return static_cast<LRESULT>((d->check & kStateCheckMask) | (d->highlight ? kStateHighlight : 0) |
                              (d->focused ? kStateFocus : 0));
}

// As Windows does, BM_SETSTYLE replaces the style's low word.
void set_style(HWND hwnd, WPARAM style, LPARAM lparam) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return;
  w->style = (w->style & 0xFFFF0000u) | style;
  if (LOWORD(lparam) != 0) repaint_now(hwnd);
}

LRESULT set_text(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wparam, lparam);
  repaint_now(hwnd);
  return r;
}

}  // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: attach_control_data<ButtonData>(hwnd); return TRUE;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the painting covers what needs it
    case WM_NCHITTEST:
      // A group box lets the mouse through to the buttons it frames.
      if (type_of(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return dialog_code(hwnd);
    case WM_SETTEXT: return set_text(hwnd, wParam, lParam);
    case WM_ENABLE:
      if (wParam == 0) cancel_press(hwnd);
      repaint_now(hwnd);
      return 0;
    case WM_SETFOCUS: set_focused(hwnd, true); return 0;
    case WM_KILLFOCUS: set_focused(hwnd, false); return 0;
    case WM_LBUTTONDOWN: on_button_down(hwnd); return 0;
    case WM_MOUSEMOVE: on_mouse_move(hwnd, lParam); return 0;
    case WM_LBUTTONUP: on_button_up(hwnd, lParam); return 0;
    case WM_KEYDOWN: on_key(hwnd, wParam, true); return 0;
    case WM_KEYUP: on_key(hwnd, wParam, false); return 0;
    case BM_GETCHECK: {
      ButtonData* d = control_data<ButtonData>(hwnd);
      return d != nullptr ? static_cast<LRESULT>(d->check) : 0;
    }
    case BM_SETCHECK: set_check(hwnd, wParam); return 0;
    case BM_GETSTATE: return get_state(hwnd);
    case BM_SETSTATE: set_highlight(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: set_style(hwnd, wParam, lParam); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win16::user
