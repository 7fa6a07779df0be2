// defdlg.cpp - the dialog class and DefDlgProc, its window procedure.
//
// DefDlgProc gives each message to the dialog procedure first and does the
// default only when that returns 0, as Windows does: the grey background
// (asked of the dialog itself with WM_CTLCOLOR, CTLCOLOR_DLG), the default
// push button's id (DM_GETDEFID), the focus given back when the dialog is
// activated again, and Cancel for a close request.
#include "controls.h"
#include "dialog.h"

namespace win16::user {

namespace {

LRESULT erase_background(HWND hdlg, HDC hdc) {
  auto brush = static_cast<HBRUSH>(send(hdlg, WM_CTLCOLOR, hdc, MAKELONG(hdlg, CTLCOLOR_DLG)));
  if (brush == 0) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT rc;
  GetClientRect(hdlg, &rc);
  FillRect(hdc, &rc, brush);
  return 1;
}

LRESULT default_id(HWND hdlg) {
  DialogData* d = dialog_data(hdlg);
  if (d == nullptr || d->default_id == 0) return 0;
  return MAKELONG(d->default_id, DC_HASDEFID);
}

// Back to the control that had the focus, or the dialog itself when none did.
void activate(HWND hdlg, bool active) {
  if (Window* w = find_window(hdlg)) {
    RECT changed = draw_nonclient(w);
    if (really_visible(w)) present(w, changed);
  }
  if (!active) return;
  DialogData* d = dialog_data(hdlg);
  HWND back = d != nullptr ? d->saved_focus : 0;
  Window* c = find_window(back);
  if (c != nullptr && is_same_or_descendant(hdlg, back) && really_enabled(c) && really_visible(c))
    SetFocus(back);
  else if (!is_same_or_descendant(hdlg, state().focus))
    SetFocus(hdlg);
}

void next_control(HWND hdlg, WPARAM wparam, LPARAM lparam) {
  HWND target = LOWORD(lparam) != 0 ? static_cast<HWND>(wparam)
                                    : GetNextDlgTabItem(hdlg, GetFocus(), wparam != 0);
  if (target != 0 && is_same_or_descendant(hdlg, target)) dialog_set_focus(hdlg, target);
}

LRESULT default_dialog_message(HWND hdlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND: return erase_background(hdlg, static_cast<HDC>(wparam));
    case WM_ACTIVATE: activate(hdlg, wparam != 0); return 0;
    case WM_SETFOCUS: return 0;  // the focus stays where the dialog manager put it
    case WM_CLOSE:
      // As Windows does: a close request is the Cancel button.
      PostMessage(hdlg, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hdlg, IDCANCEL), BN_CLICKED));
      return 0;
    case DM_GETDEFID: return default_id(hdlg);
    case DM_SETDEFID:
      if (DialogData* d = dialog_data(hdlg)) d->default_id = wparam;
      return TRUE;
    case WM_NEXTDLGCTL: next_control(hdlg, wparam, lparam); return 0;
    case WM_CTLCOLOR: return 0;  // the control takes its defaults
    default: return DefWindowProc(hdlg, msg, wparam, lparam);
  }
}

LRESULT dialog_class_proc(HWND hdlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefDlgProc(hdlg, msg, wparam, lparam);
}

}  // namespace

void register_dialog_class() {
  if (find_class(kDialogClassName) != nullptr) return;
  WindowClass cls;
  cls.name = kDialogClassName;
  cls.proc = dialog_class_proc;
  cls.dialog = true;
  register_system_class(cls);
}

}  // namespace win16::user

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace win16::user;
  DialogData* d = dialog_data(hDlg);
  if (d != nullptr && d->proc != nullptr) {
    if (BOOL handled = d->proc(hDlg, msg, wParam, lParam)) return handled;
    if (find_window(hDlg) == nullptr) return 0;
  }
  return default_dialog_message(hDlg, msg, wParam, lParam);
}
