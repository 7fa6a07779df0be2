// clock_window.cpp - POPUPWNDPROC, the clock window's procedure.
//
// Seven messages are handled, each returning 0; everything else goes to
// DefWindowProc. A right-button release runs the Setup or Colors dialog. Painting goes through PaintFace with whatever device
// context the message gives: BeginPaint's on WM_PAINT, GetDC's on each tick.
#include "app/clock_window.h"

#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"
#include "face/paint_face.h"
#include "shared/clock_state.h"

static void OnDestroy(HWND hwnd) {
  KillTimer(hwnd, CLOCK_TIMER_ID);
  if (g_clock.helpUsed) WinHelp(g_clock.hwndClock, HELP_FILE, HELP_QUIT, 0);
  // The background brush lives as long as the instance: it goes now. Zeroed,
  // so that a second WM_DESTROY (posted, then the window's own) is harmless.
  DeleteObject(g_clock.hbrBackground);
  g_clock.hbrBackground = 0;
  PostQuitMessage(0);
}

// WM_MOVE gives the client area's origin; the window's outer corner lies one
// border pixel up and to the left.
static void OnMove(LPARAM lParam) {
  g_clock.posX = (int16_t)((int16_t)LOWORD(lParam) - 1);
  g_clock.posY = (int16_t)((int16_t)HIWORD(lParam) - 1);
}

static void OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  PaintFace(hdc, g_clock.forceInfo);
  EndPaint(hwnd, &ps);
  g_clock.forceInfo = 0;
}

static void OnEraseBackground(HDC hdc) {
  UnrealizeObject(g_clock.hbrBackground);  // reset the brush origin
  HGDIOBJ hbrOld = SelectObject(hdc, g_clock.hbrBackground);
  PatBlt(hdc, 0, 0, g_clock.faceWidth, g_clock.faceHeight, PATCOPY);
  SelectObject(hdc, hbrOld);
}

// A tick draws straight over the face, without erasing: the painter's texts
// are opaque and padded, so each covers the one before.
static void OnTimer(HWND hwnd) {
  HDC hdc = GetDC(hwnd);
  PaintFace(hdc, g_clock.forceInfo);
  ReleaseDC(hwnd, hdc);
  g_clock.forceInfo = 0;
}

// The Colors dialog with Shift held, else the Setup dialog; each runs
// modally while the face keeps ticking. DialogBox's -1 (no dialog) counts as
// a nonzero result.
static void OnRightButtonUp(HWND hwnd, WPARAM wParam) {
  if (wParam & MK_SHIFT) {
    g_clock.dialogThunk = MakeProcInstance((FARPROC)COLORDIALOG, g_clock.hInstance);
    const int result =
        DialogBox(g_clock.hInstance, MAKEINTRESOURCE(IDD_COLORS), hwnd, g_clock.dialogThunk);
    // Erased with the new brush only when the colours were applied.
    InvalidateRect(hwnd, NULL, result);
  } else {
    g_clock.dialogThunk = MakeProcInstance((FARPROC)TAVRINDIALOG, g_clock.hInstance);
    const int result =
        DialogBox(g_clock.hInstance, MAKEINTRESOURCE(IDD_SETUP), hwnd, g_clock.dialogThunk);
    if (result != 0)
      DestroyWindow(hwnd);
    else
      MoveWindow(hwnd, g_clock.posX, g_clock.posY, g_clock.faceWidth, g_clock.faceHeight, TRUE);
  }
  FreeProcInstance(g_clock.dialogThunk);
  g_clock.dialogThunk = NULL;
  g_clock.forceInfo = 1;
}

LRESULT POPUPWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: OnDestroy(hwnd); break;
    case WM_MOVE: OnMove(lParam); break;
    case WM_PAINT: OnPaint(hwnd); break;
    case WM_ERASEBKGND: OnEraseBackground((HDC)wParam); break;
    case WM_TIMER: OnTimer(hwnd); break;
    case WM_LBUTTONDOWN:
      // Dragged as if by a caption until the button is released; each move
      // comes back as WM_MOVE.
      PostMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      break;
    case WM_RBUTTONUP: OnRightButtonUp(hwnd, wParam); break;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
  return 0;
}
