// dlgunits.cpp - dialog units and points: the system font's base units,
// MapDialogRect, GetDialogBaseUnits, ClientToScreen and ScreenToClient.
//
// A dialog unit is a quarter of the average character width across and an
// eighth of the font height down, so dialogs grow with the font and so with
// the display's resolution.
#include <cstdint>

#include "dialog.h"

namespace win16::user {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetterCount = 52;

// a * b / c rounded half away from zero, as Windows' MulDiv.
int mul_div(int a, int b, int c) {
  int64_t p = static_cast<int64_t>(a) * b;
  return static_cast<int>((p + (p >= 0 ? c / 2 : -(c / 2))) / c);
}

}  // namespace

POINT dialog_base_units() {
  HDC hdc = GetDC(0);
  DWORD extent = GetTextExtent(hdc, kLetters, kLetterCount);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  ReleaseDC(0, hdc);
  // As Windows averages: the width of the 52 letters over 52, rounded.
  int cx = (LOWORD(extent) / (kLetterCount / 2) + 1) / 2;
  return POINT{cx > 0 ? cx : 1, tm.tmHeight > 0 ? tm.tmHeight : 1};
}

int dialog_x_to_pixels(int x, POINT base) {
  return mul_div(x, base.x, 4);
}

int dialog_y_to_pixels(int y, POINT base) {
  return mul_div(y, base.y, 8);
}

}  // namespace win16::user

void MapDialogRect(HWND /*hDlg*/, RECT* lpRect) {
  // Every dialog uses the system font, so its units are the same for all.
  using namespace win16::user;
  if (lpRect == nullptr) return;
  POINT base = dialog_base_units();
  lpRect->left = dialog_x_to_pixels(lpRect->left, base);
  lpRect->right = dialog_x_to_pixels(lpRect->right, base);
  lpRect->top = dialog_y_to_pixels(lpRect->top, base);
  lpRect->bottom = dialog_y_to_pixels(lpRect->bottom, base);
}

LONG GetDialogBaseUnits(void) {
  POINT base = win16::user::dialog_base_units();
  return MAKELONG(base.x, base.y);
}

BOOL ClientToScreen(HWND hwnd, POINT* lpPoint) {
  win16::user::Window* w = win16::user::find_window(hwnd);
  if (w == nullptr || lpPoint == nullptr) return FALSE;
  POINT origin = win16::user::client_origin_on_screen(w);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* lpPoint) {
  win16::user::Window* w = win16::user::find_window(hwnd);
  if (w == nullptr || lpPoint == nullptr) return FALSE;
  POINT origin = win16::user::client_origin_on_screen(w);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}
