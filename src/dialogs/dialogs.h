// dialogs.h - the clock's two dialog procedures. The clock window's
// procedure runs them with DialogBox on templates IDD_SETUP and IDD_COLORS.
#pragma once

#include "win16.h"

// The Setup dialog: formats, what the face shows, the drive, the location,
// and the clones. Ends with 1 when the instance is to end, else 0.
BOOL TAVRINDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The Colors dialog: the text and background colours with a live preview.
// Ends with 1 when the colours were applied, 0 when cancelled.
BOOL COLORDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
