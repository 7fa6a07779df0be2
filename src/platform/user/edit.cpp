// edit.cpp - the EDIT class: a single-line text field.
//
// The text is the window's own text; the selection runs from an anchor to
// the caret, which blinks by a timer of the edit itself while it has the
// focus. Typing, Backspace, Delete, the arrows, Home and End, Shift with
// them, the mouse, and the clipboard keys (Ctrl+C, Ctrl+X, Ctrl+V, and
// Ctrl+Insert, Shift+Delete, Shift+Insert) change it. Every change of the
// text is shown and then told to the parent as EN_CHANGE before the call
// that made it returns, WM_SETTEXT included. Without ES_AUTOHSCROLL a change
// whose text would not fit the field is refused (EN_MAXTEXT), as is one past
// the EM_LIMITTEXT length. Start reading at edit_proc().
#include <algorithm>
#include <cctype>
#include <string>

#include "controls.h"
#include "ctlcommon.h"

namespace win16::user {

namespace {

constexpr UINT kCaretTimer = 1;
constexpr UINT kCaretBlinkMs = 530;  // Windows' blink period
constexpr int kTextMargin = 2;       // between the field's edge and its text
constexpr int kCaretWidth = 1;
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0xFFFF;  // EM_LIMITTEXT 0
constexpr WPARAM kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18;
constexpr WPARAM kFirstPrintable = 0x20;
constexpr WPARAM kDelete = 0x7F;

struct EditData final : WindowExtension {
  size_t anchor = 0;  // where the selection began
  size_t caret = 0;   // its other end, where the caret stands
  int scroll = 0;     // pixels of text scrolled out at the left (ES_AUTOHSCROLL)
  size_t limit = kDefaultLimit;
  bool focused = false;
  bool caret_on = false;  // the blink phase: drawn now
  bool tracking = false;  // the left button is selecting
  bool modified = false;
};

EditData* data_of(HWND hwnd) {
  return control_data<EditData>(hwnd);
}

size_t sel_low(const EditData& d) {
  return std::min(d.anchor, d.caret);
}
size_t sel_high(const EditData& d) {
  return std::max(d.anchor, d.caret);
}

RECT client_of(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? client_rect(w) : RECT{0, 0, 0, 0};
}

// The width text may take: the field less its margins.
int field_width(HWND hwnd) {
  return std::max(0, client_of(hwnd).right - 2 * kTextMargin);
}

int text_top(HWND hwnd) {
  return std::max(0, (client_of(hwnd).bottom - font_height()) / 2);
}

RECT caret_rect(HWND hwnd, const EditData& d) {
  const std::string text = window_text(hwnd);
  const int x = kTextMargin - d.scroll + text_positions(text)[std::min(d.caret, text.size())];
  const int top = text_top(hwnd);
  return RECT{x, top, x + kCaretWidth, top + font_height()};
}

std::string apply_case(HWND hwnd, std::string text) {
  DWORD style = control_style(hwnd);
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((style & ES_UPPERCASE) != 0) c = static_cast<char>(std::toupper(u));
    if ((style & ES_LOWERCASE) != 0) c = static_cast<char>(std::tolower(u));
  }
  return text;
}

// ---------------------------------------------------------------- painting

void draw_run(HDC hdc, const std::string& text, size_t from, size_t to, int x, int y,
              bool selected) {
  if (to <= from) return;
  COLORREF text_color = 0, bk_color = 0;
  if (selected) {
    text_color = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    bk_color = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  }
  TextOut(hdc, x, y, text.c_str() + from, static_cast<int>(to - from));
  if (selected) {
    SetTextColor(hdc, text_color);
    SetBkColor(hdc, bk_color);
  }
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  HBRUSH brush = control_colors(hwnd, hdc, CTLCOLOR_EDIT);
  Window* w = find_window(hwnd);
  EditData* d = data_of(hwnd);
  if (w != nullptr && d != nullptr) {
    const RECT client = client_rect(w);
    FillRect(hdc, &client, brush);
    if (!really_enabled(w)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const std::string text = window_text(hwnd);
    const std::vector<int> x = text_positions(text);
    const int left = kTextMargin - d->scroll, top = text_top(hwnd);
    // The selection shows only while the edit has the focus.
    const size_t lo = d->focused ? std::min(sel_low(*d), text.size()) : 0;
    const size_t hi = d->focused ? std::min(sel_high(*d), text.size()) : 0;
    draw_run(hdc, text, 0, lo, left, top, false);
    draw_run(hdc, text, lo, hi, left + x[lo], top, true);
    draw_run(hdc, text, hi, text.size(), left + x[hi], top, false);
    // The margins stay clear of text scrolled into them.
    RECT margin{0, 0, kTextMargin, client.bottom};
    FillRect(hdc, &margin, brush);
    margin = RECT{client.right - kTextMargin, 0, client.right, client.bottom};
    FillRect(hdc, &margin, brush);
    if (d->focused && d->caret_on) {
      RECT c = caret_rect(hwnd, *d);
      PatBlt(hdc, c.left, c.top, c.right - c.left, c.bottom - c.top, DSTINVERT);
    }
  }
  EndPaint(hwnd, &ps);
}

// ---------------------------------------------------------------- caret and selection

// Shows the caret at once and starts its blinking afresh.
void restart_caret(HWND hwnd, EditData& d) {
  if (!d.focused) return;
  d.caret_on = true;
  SetTimer(hwnd, kCaretTimer, kCaretBlinkMs, nullptr);
}

void blink(HWND hwnd) {
  EditData* d = data_of(hwnd);
  if (d == nullptr || !d->focused) return;
  d->caret_on = !d->caret_on;
  RECT c = caret_rect(hwnd, *d);
  repaint_now(hwnd, &c);
}

// With ES_AUTOHSCROLL, scrolls the text so that the caret is in the field.
void keep_caret_visible(HWND hwnd, EditData& d) {
  if ((control_style(hwnd) & ES_AUTOHSCROLL) == 0) {
    d.scroll = 0;
    return;
  }
  const std::string text = window_text(hwnd);
  const std::vector<int> x = text_positions(text);
  const int at = x[std::min(d.caret, text.size())];
  const int width = field_width(hwnd);
  if (at - d.scroll > width) d.scroll = at - width;
  if (at < d.scroll) d.scroll = at;
  d.scroll = std::max(0, std::min(d.scroll, x.back() - width + kCaretWidth));
  if (at < d.scroll) d.scroll = at;
}

void show_selection(HWND hwnd, EditData& d) {
  keep_caret_visible(hwnd, d);
  restart_caret(hwnd, d);
  repaint_now(hwnd);
}

void move_caret(HWND hwnd, size_t to, bool extend) {
  EditData* d = data_of(hwnd);
  if (d == nullptr) return;
  d->caret = std::min(to, window_text(hwnd).size());
  if (!extend) d->anchor = d->caret;
  show_selection(hwnd, *d);
}

// EM_SETSEL: a start of -1 takes the selection away; an end of -1 (or past
// the text) is the end of the text. The caret goes to the end given.
void set_selection(HWND hwnd, int start, int end) {
  EditData* d = data_of(hwnd);
  if (d == nullptr) return;
  const size_t n = window_text(hwnd).size();
  if (start == -1) {
    d->anchor = d->caret;
  } else {
    d->anchor = start < 0 ? n : std::min<size_t>(static_cast<size_t>(start), n);
    d->caret = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
  }
  show_selection(hwnd, *d);
}

size_t word_left(const std::string& text, size_t from) {
  while (from > 0 && text[from - 1] == ' ') --from;
  while (from > 0 && text[from - 1] != ' ') --from;
  return from;
}

size_t word_right(const std::string& text, size_t from) {
  while (from < text.size() && text[from] != ' ') ++from;
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

// The character boundary nearest to a client x.
size_t index_at(HWND hwnd, int client_x) {
  EditData* d = data_of(hwnd);
  const std::string text = window_text(hwnd);
  const std::vector<int> x = text_positions(text);
  const int at = client_x - kTextMargin + (d != nullptr ? d->scroll : 0);
  for (size_t i = 0; i < text.size(); ++i)
    if (at < (x[i] + x[i + 1]) / 2) return i;
  return text.size();
}

// ---------------------------------------------------------------- changing the text

// Shows a change and then tells the parent; the parent may change the text
// again, or destroy the edit, before this returns.
void changed(HWND hwnd, bool maxed) {
  if (EditData* d = data_of(hwnd)) show_selection(hwnd, *d);
  notify_parent(hwnd, EN_CHANGE);
  if (maxed) notify_parent(hwnd, EN_MAXTEXT);
}

// The user's changes (typing, pasting, EM_REPLACESEL) keep to the length
// limit and, without ES_AUTOHSCROLL, to the field's width; WM_SETTEXT sets
// the program's text whatever it is.
bool replace_selection(HWND hwnd, std::string_view insert) {
  EditData* d = data_of(hwnd);
  if (d == nullptr || (control_style(hwnd) & ES_READONLY) != 0) return false;
  const std::string text = window_text(hwnd);
  const size_t lo = std::min(sel_low(*d), text.size()), hi = std::min(sel_high(*d), text.size());
  std::string piece = apply_case(hwnd, std::string(insert));
  bool maxed = false;
  const size_t kept = text.size() - (hi - lo);
  const size_t room = d->limit > kept ? d->limit - kept : 0;
  if (piece.size() > room) {
    piece.resize(room);
    maxed = true;
  }
  if (piece.empty() && lo == hi) {
    if (maxed) notify_parent(hwnd, EN_MAXTEXT);
    return false;
  }
  std::string result = text.substr(0, lo) + piece + text.substr(hi);
  if ((control_style(hwnd) & ES_AUTOHSCROLL) == 0 && !piece.empty() &&
      text_width(result) > field_width(hwnd)) {
    notify_parent(hwnd, EN_MAXTEXT);  // refused, beep-free
    return false;
  }
  set_window_text(hwnd, result);
  d->anchor = d->caret = lo + piece.size();
  d->modified = true;
  changed(hwnd, maxed);
  return true;
}

// Backspace and Delete: the selection, or the character before or after the caret.
void erase(HWND hwnd, bool forward) {
  EditData* d = data_of(hwnd);
  if (d == nullptr) return;
  if (d->anchor == d->caret) {
    const size_t n = window_text(hwnd).size();
    if (forward ? d->caret >= n : d->caret == 0) return;
    d->anchor = forward ? d->caret + 1 : d->caret - 1;
  }
  replace_selection(hwnd, "");
}

LRESULT set_text(HWND hwnd, LPARAM lparam) {
  EditData* d = data_of(hwnd);
  const char* text = static_cast<const char*>(param_pointer(lparam));
  set_window_text(hwnd, apply_case(hwnd, text != nullptr ? text : ""));
  if (d != nullptr) {
    d->anchor = d->caret = 0;
    d->scroll = 0;
    d->modified = false;
  }
  changed(hwnd, false);
  return TRUE;
}

// ---------------------------------------------------------------- clipboard

std::string selected_text(HWND hwnd) {
  EditData* d = data_of(hwnd);
  const std::string text = window_text(hwnd);
  if (d == nullptr) return std::string();
  const size_t lo = std::min(sel_low(*d), text.size()), hi = std::min(sel_high(*d), text.size());
  return text.substr(lo, hi - lo);
}

void copy(HWND hwnd) {
  const std::string s = selected_text(hwnd);
  backend::Backend* b = live_backend();
  if (!s.empty() && b != nullptr) b->set_clipboard_text(s);
}

void cut(HWND hwnd) {
  if (selected_text(hwnd).empty() || (control_style(hwnd) & ES_READONLY) != 0) return;
  copy(hwnd);
  replace_selection(hwnd, "");
}

// A single line takes the clipboard's text up to its first line break.
void paste(HWND hwnd) {
  backend::Backend* b = live_backend();
  if (b == nullptr) return;
  std::optional<std::string> text = b->clipboard_text();
  if (!text) return;
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  if (!line.empty()) replace_selection(hwnd, line);
}

// ---------------------------------------------------------------- input

bool held(int vk) {
  return GetKeyState(vk) < 0;
}

void on_key_down(HWND hwnd, WPARAM vk) {
  EditData* d = data_of(hwnd);
  if (d == nullptr) return;
  const bool shift = held(VK_SHIFT), ctrl = held(VK_CONTROL);
  const std::string text = window_text(hwnd);
  switch (vk) {
    case VK_LEFT:
      move_caret(hwnd, ctrl ? word_left(text, d->caret) : (d->caret > 0 ? d->caret - 1 : 0), shift);
      break;
    case VK_RIGHT: move_caret(hwnd, ctrl ? word_right(text, d->caret) : d->caret + 1, shift); break;
    case VK_HOME: move_caret(hwnd, 0, shift); break;
    case VK_END: move_caret(hwnd, text.size(), shift); break;
    case VK_DELETE:
      if (shift)
        cut(hwnd);
      else
        erase(hwnd, true);
      break;
    case VK_INSERT:
      if (shift)
        paste(hwnd);
      else if (ctrl)
        copy(hwnd);
      break;
    default: break;
  }
}

void on_char(HWND hwnd, WPARAM ch) {
  switch (ch) {
    case VK_BACK: erase(hwnd, false); return;
    case kCtrlC: copy(hwnd); return;
    case kCtrlX: cut(hwnd); return;
    case kCtrlV: paste(hwnd); return;
    default: break;
  }
  // Tab, Enter and Escape are the dialog's; DEL and the other control characters type nothing.
  if (ch < kFirstPrintable || ch == kDelete || ch > 0xFF) return;
  const char c = static_cast<char>(ch);
  replace_selection(hwnd, std::string_view(&c, 1));
}

void on_button_down(HWND hwnd, WPARAM keys, LPARAM lparam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditData* d = data_of(hwnd);
  if (d == nullptr || !d->focused) return;
  move_caret(hwnd, index_at(hwnd, mouse_point(lparam).x), (keys & MK_SHIFT) != 0);
  if ((d = data_of(hwnd)) == nullptr) return;
  d->tracking = true;
  SetCapture(hwnd);
}

void on_mouse_move(HWND hwnd, LPARAM lparam) {
  EditData* d = data_of(hwnd);
  if (d == nullptr || !d->tracking) return;
  size_t at = index_at(hwnd, mouse_point(lparam).x);
  if (at != d->caret) move_caret(hwnd, at, true);
}

void end_tracking(HWND hwnd) {
  EditData* d = data_of(hwnd);
  if (d == nullptr || !d->tracking) return;
  d->tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
}

void set_focused(HWND hwnd, bool focused) {
  EditData* d = data_of(hwnd);
  if (d == nullptr) return;
  d->focused = focused;
  if (focused) {
    restart_caret(hwnd, *d);
  } else {
    d->caret_on = false;
    KillTimer(hwnd, kCaretTimer);
    end_tracking(hwnd);
  }
  repaint_now(hwnd);
  notify_parent(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT get_selection(HWND hwnd) {
  EditData* d = data_of(hwnd);
  return d != nullptr ? MAKELONG(sel_low(*d), sel_high(*d)) : 0;
}

LRESULT replace_from_message(HWND hwnd, LPARAM lparam) {
  const char* text = static_cast<const char*>(param_pointer(lparam));
  replace_selection(hwnd, text != nullptr ? text : "");
  return 0;
}

void set_limit(HWND hwnd, WPARAM limit) {
  if (EditData* d = data_of(hwnd)) d->limit = limit == 0 ? kLargestLimit : limit;
}

LRESULT modified(HWND hwnd) {
  EditData* d = data_of(hwnd);
  return d != nullptr && d->modified ? TRUE : FALSE;
}

void set_modified(HWND hwnd, WPARAM flag) {
  if (EditData* d = data_of(hwnd)) d->modified = flag != 0;
}

}  // namespace

// FIXME: ES_PASSWORD, ES_CENTER and ES_RIGHT draw as a plain left-aligned field.
LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: attach_control_data<EditData>(hwnd); return TRUE;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills the whole field
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: return set_text(hwnd, lParam);
    case WM_ENABLE: repaint_now(hwnd); return 0;
    case WM_SETFOCUS: set_focused(hwnd, true); return 0;
    case WM_KILLFOCUS: set_focused(hwnd, false); return 0;
    case WM_TIMER:
      if (wParam == kCaretTimer) blink(hwnd);
      return 0;
    case WM_KEYDOWN: on_key_down(hwnd, wParam); return 0;
    case WM_CHAR: on_char(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN: on_button_down(hwnd, wParam, lParam); return 0;
    case WM_MOUSEMOVE: on_mouse_move(hwnd, lParam); return 0;
    case WM_LBUTTONUP: end_tracking(hwnd); return 0;
    case WM_COPY: copy(hwnd); return 0;
    case WM_CUT: cut(hwnd); return 0;
    case WM_PASTE: paste(hwnd); return 0;
    case WM_CLEAR:
      if (!selected_text(hwnd).empty()) replace_selection(hwnd, "");
      return 0;
    case EM_GETSEL: return get_selection(hwnd);
    case EM_SETSEL:
      set_selection(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return TRUE;
    case EM_REPLACESEL: return replace_from_message(hwnd, lParam);
    case EM_LIMITTEXT: set_limit(hwnd, wParam); return 0;
    case EM_GETMODIFY: return modified(hwnd);
    case EM_SETMODIFY: set_modified(hwnd, wParam); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win16::user
