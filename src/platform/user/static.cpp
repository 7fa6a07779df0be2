// static.cpp - the STATIC class: a text, left-aligned, centred or
// right-aligned and broken into lines at blanks, drawn in the system font
// on the colours its parent gives for CTLCOLOR_STATIC (the dialog's
// background by default). It takes no input and no focus.
#include "controls.h"
#include "ctlcommon.h"
#include "ctlpaint.h"

namespace win16::user {

namespace {

constexpr DWORD kTypeMask = 0x0F;
constexpr DWORD kLeftNoWordWrap = 0x0C;  // SS_LEFTNOWORDWRAP

UINT text_format(DWORD style) {
  UINT format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  switch (style & kTypeMask) {
    case SS_CENTER: return format | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT: return format | DT_RIGHT | DT_WORDBREAK;
    case kLeftNoWordWrap: return format | DT_LEFT;
    // FIXME: the picture kinds (icons, frames, filled rectangles) draw as left-aligned text.
    default: return format | DT_LEFT | DT_WORDBREAK;
  }
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  HBRUSH brush = control_colors(hwnd, hdc, CTLCOLOR_STATIC);
  if (Window* w = find_window(hwnd)) {
    RECT client = client_rect(w);
    FillRect(hdc, &client, brush);
    const std::string text = window_text(hwnd);
    if (really_enabled(w)) {
      // Opaque, in the colours the parent chose, as Windows draws it.
      DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &client, text_format(w->style));
    } else {
      ctlpaint::label(hdc, text, client, text_format(w->style), false);
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills the whole control
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      repaint_now(hwnd);
      return r;
    }
    case WM_ENABLE: repaint_now(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win16::user
