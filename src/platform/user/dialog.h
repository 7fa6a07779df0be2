// dialog.h - what the dialog manager's files share: the data a dialog
// window carries, making and running a dialog from a template, focus moves
// inside a dialog, and dialog units.
//
// dialog.cpp makes and runs dialogs (DialogBox, EndDialog), defdlg.cpp is the
// dialog class and DefDlgProc, dlgnav.cpp the keyboard (IsDialogMessage),
// dlgitem.cpp the item calls, dlgunits.cpp the units, msgbox.cpp MessageBox.
#pragma once

#include "dlgtemplate.h"
#include "user_internal.h"

namespace win16::user {

// The class of every dialog whose template names none, as Windows names it.
inline constexpr const char* kDialogClassName = "#32770";

struct DialogData final : WindowExtension {
  DialogData* as_dialog() override { return this; }
  DLGPROC proc = nullptr;
  int result = 0;
  bool ended = false;    // EndDialog was called
  UINT default_id = 0;   // the default push button's id: the template's, or DM_SETDEFID's
  HWND saved_focus = 0;  // the control that last had the focus, given back on activation
  HWND seen_focus = 0;   // the focus as the dialog manager last saw it
};

// The dialog data of a dialog window, or nullptr for any other window.
DialogData* dialog_data(HWND hdlg);

// ---- making and running (dialog.cpp)
// Creates the dialog hidden with its controls and sends WM_INITDIALOG; 0 when
// a control cannot be made. The dialog may already have ended (EndDialog in
// WM_INITDIALOG).
HWND create_dialog(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// Creates, shows and runs the dialog modally; gives EndDialog's value, or -1.
int dialog_box(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);

// ---- focus inside a dialog (dlgnav.cpp)
// Gives the focus to a control as the dialog keyboard does: an edit's text
// is selected, and a push button becomes the default one while it has it.
void dialog_set_focus(HWND hdlg, HWND control);
// After the focus moved by other means (a click): the default push button
// follows it, and the dialog remembers it.
void dialog_follow_focus(HWND hdlg);
// WM_GETDLGCODE of a window.
UINT dialog_code(HWND hwnd);

// ---- units (dlgunits.cpp)
// The base units of the system font, the Windows way: the average width of
// the 52 letters and the font's height, in pixels.
POINT dialog_base_units();
// Dialog units to pixels, rounded as Windows' MulDiv rounds.
int dialog_x_to_pixels(int x, POINT base);
int dialog_y_to_pixels(int y, POINT base);

}  // namespace win16::user
