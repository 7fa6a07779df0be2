// dlgnav.cpp - the dialog keyboard: IsDialogMessage, the Tab order and the
// groups (GetNextDlgTabItem, GetNextDlgGroupItem), and the default push
// button that follows the focus.
//
// Tab and Shift+Tab move through the WS_TABSTOP controls in template order,
// the arrow keys through the controls of one group (from a WS_GROUP control
// to the next), Enter gives the default push button's command and Escape
// IDCANCEL's, each unless the focused control's WM_GETDLGCODE asks for the
// key itself. Controls that cannot take input (statics and group boxes say
// DLGC_STATIC), hidden or disabled ones are passed over. Space is the
// controls' own business.
#include <vector>

#include "dialog.h"

namespace win16::user {

namespace {

constexpr UINT kPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

bool can_take_focus(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr && !w->destroying && w->visible && w->enabled &&
         (dialog_code(hwnd) & DLGC_STATIC) == 0;
}

DWORD style_of(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? w->style : 0;
}

int index_of(const std::vector<HWND>& list, HWND hwnd) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == hwnd) return static_cast<int>(i);
  return -1;
}

// The first control of [first, last) after `from` (or from an end when from
// is -1), going round, that `fits`; 0 when none does.
template <typename Fits>
HWND next_round(const std::vector<HWND>& list, int first, int last, int from, bool back,
                Fits fits) {
  int n = last - first;
  if (n <= 0) return 0;
  int start = from >= first && from < last ? from - first : (back ? 0 : n - 1);
  for (int step = 1; step <= n; ++step) {
    int i = back ? (start - step % n + n) % n : (start + step) % n;
    if (fits(list[first + i])) return list[first + i];
  }
  return 0;
}

// The direct child of the dialog that holds hwnd (hwnd itself for a control).
HWND control_of(HWND hdlg, HWND hwnd) {
  Window* w = find_window(hwnd);
  while (w != nullptr && w->is_child() && w->parent != hdlg) w = find_window(w->parent);
  return (w != nullptr && w->is_child() && w->parent == hdlg) ? w->hwnd : 0;
}

void set_button_style(HWND button, DWORD style) {
  send(button, BM_SETSTYLE, static_cast<WPARAM>(style), MAKELONG(TRUE, 0));
}

// The default push button's frame moves to a push button that takes the
// focus, and back to the dialog's default button when a control that is no
// push button takes it.
void move_default_button(HWND hdlg, HWND focus) {
  UINT code = focus != 0 ? dialog_code(focus) : 0;
  HWND wanted = 0;
  if (code & kPushButton) {
    wanted = focus;
  } else if (DialogData* d = dialog_data(hdlg); d != nullptr && d->default_id != 0) {
    wanted = GetDlgItem(hdlg, d->default_id);
  }
  for (HWND c : child_windows(hdlg)) {
    UINT cc = dialog_code(c);
    if ((cc & DLGC_DEFPUSHBUTTON) && c != wanted) set_button_style(c, BS_PUSHBUTTON);
  }
  if (wanted != 0 && (dialog_code(wanted) & DLGC_UNDEFPUSHBUTTON))
    set_button_style(wanted, BS_DEFPUSHBUTTON);
}

// The command that Enter gives: the focused push button's, else the default one's.
UINT enter_command(HWND hdlg, HWND control) {
  if (control != 0 && (dialog_code(control) & kPushButton)) return GetDlgCtrlID(control);
  LRESULT def = send(hdlg, DM_GETDEFID, 0, 0);
  return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

void send_command(HWND hdlg, UINT id) {
  HWND button = GetDlgItem(hdlg, static_cast<int>(id));
  if (button != 0 && !IsWindowEnabled(button)) return;  // a disabled button gives nothing
  send(hdlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(button, BN_CLICKED));
}

bool is_arrow(WPARAM vk) {
  return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

// A key that the dialog manager takes; false when it goes to the control.
bool dialog_key(HWND hdlg, const MSG& m) {
  UINT code = dialog_code(m.hwnd);
  if (code & DLGC_WANTMESSAGE) return false;
  HWND control = control_of(hdlg, m.hwnd);
  switch (m.wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      HWND next = GetNextDlgTabItem(hdlg, control, GetKeyState(VK_SHIFT) < 0);
      if (next != 0) dialog_set_focus(hdlg, next);
      return true;
    }
    case VK_RETURN: send_command(hdlg, enter_command(hdlg, control)); return true;
    case VK_ESCAPE: send_command(hdlg, IDCANCEL); return true;
    default: break;
  }
  if (!is_arrow(m.wParam) || (code & DLGC_WANTARROWS)) return false;
  if (control == 0) return true;
  HWND next = GetNextDlgGroupItem(hdlg, control, m.wParam == VK_LEFT || m.wParam == VK_UP);
  if (next != 0 && next != control) dialog_set_focus(hdlg, next);
  return true;
}

}  // namespace

UINT dialog_code(HWND hwnd) {
  return hwnd != 0 ? static_cast<UINT>(send(hwnd, WM_GETDLGCODE, 0, 0)) : 0;
}

void dialog_set_focus(HWND hdlg, HWND control) {
  if (find_window(control) == nullptr) return;
  UINT code = dialog_code(control);
  SetFocus(control);
  if (GetFocus() != control) return;
  // Tabbing into an edit selects all of its text, as Windows does.
  if (code & DLGC_HASSETSEL) send(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  dialog_follow_focus(hdlg);
}

void dialog_follow_focus(HWND hdlg) {
  DialogData* d = dialog_data(hdlg);
  HWND focus = state().focus;
  if (d == nullptr || d->seen_focus == focus) return;
  d->seen_focus = focus;
  HWND control = control_of(hdlg, focus);
  if (control == 0) return;
  d->saved_focus = focus;
  move_default_button(hdlg, control);
}

}  // namespace win16::user

// ================================================================ the API

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  using namespace win16::user;
  std::vector<HWND> kids = child_windows(hDlg);
  int from = index_of(kids, hCtl);
  HWND next = next_round(kids, 0, static_cast<int>(kids.size()), from, bPrevious != FALSE,
                         [](HWND c) { return (style_of(c) & WS_TABSTOP) && can_take_focus(c); });
  return next != 0 ? next : hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  using namespace win16::user;
  std::vector<HWND> kids = child_windows(hDlg);
  int n = static_cast<int>(kids.size());
  int at = index_of(kids, hCtl);
  int first = at < 0 ? 0 : at;
  while (first > 0 && (style_of(kids[first]) & WS_GROUP) == 0) --first;
  int last = first + 1;
  while (last < n && (style_of(kids[last]) & WS_GROUP) == 0) ++last;
  HWND next = next_round(kids, first, last, at, bPrevious != FALSE, can_take_focus);
  return next != 0 ? next : hCtl;
}

BOOL IsDialogMessage(HWND hDlg, MSG* lpMsg) {
  using namespace win16::user;
  if (lpMsg == nullptr || !is_same_or_descendant(hDlg, lpMsg->hwnd)) return FALSE;
  // As Windows does, every message of the dialog is taken here: the keys of
  // the dialog keyboard are acted on, the rest translated and dispatched.
  if (lpMsg->message == WM_KEYDOWN && dialog_key(hDlg, *lpMsg)) return TRUE;
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  return TRUE;
}
