// msgbox.cpp - MessageBox: a small modal dialog with a text, an icon and
// its buttons, laid out for its text and made from a template built here,
// through the same dialog code as the program's own dialogs.
//
// The layout is worked out from the system font and kept in dialog units
// (the template's); the box's own procedure paints the icon and the text,
// which wraps at about fifty characters, in a box at most five eighths of
// the screen wide. Start at MessageBox().
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "dialog.h"

namespace win16::user {

namespace {

// Dialog units.
constexpr int kMargin = 8;
constexpr int kIconGap = 8;
constexpr int kMaxTextWidth = 200;
constexpr int kMaxScreenEighths = 5;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kButtonsTop = 8;
constexpr int kBottom = 6;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr COLORREF kStopRim = RGB(128, 0, 0);
constexpr COLORREF kStopRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct MessageBoxInfo {
  std::string text;
  bool stop_icon = false;
  bool has_cancel = false;
  RECT icon{};       // dialog units
  RECT text_rect{};  // dialog units
};

std::map<HWND, const MessageBoxInfo*>& open_boxes() {
  static std::map<HWND, const MessageBoxInfo*> boxes;
  return boxes;
}

// Pixels to dialog units, rounded up so that what was measured fits.
int units_x(int px, POINT base) {
  return (px * 4 + base.x - 1) / base.x;
}
int units_y(int px, POINT base) {
  return (px * 8 + base.y - 1) / base.y;
}

// The size of the text wrapped at max_width pixels.
POINT measure(const char* text, int max_width, UINT format) {
  HDC hdc = GetDC(0);
  RECT r{0, 0, max_width, 0};
  DrawText(hdc, text, -1, &r, format | DT_CALCRECT);
  ReleaseDC(0, hdc);
  return POINT{r.right - r.left, r.bottom - r.top};
}

DialogItemTemplate button(const char* text, uint16_t id, DWORD kind, int x, int y) {
  DialogItemTemplate b;
  b.x = static_cast<int16_t>(x);
  b.y = static_cast<int16_t>(y);
  b.cx = kButtonWidth;
  b.cy = kButtonHeight;
  b.id = id;
  b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind | (id == IDOK ? WS_GROUP : 0);
  b.class_name = "BUTTON";
  b.text.text = text;
  return b;
}

// Centred on the screen, as Windows places its message boxes.
void centre(HWND hdlg) {
  RECT r;
  GetWindowRect(hdlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
  int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  MoveWindow(hdlg, x, y, w, h, FALSE);
}

// The box's template; fills the places of the icon and the text.
DialogTemplate lay_out(MessageBoxInfo* info, const char* caption, POINT base) {
  int icon_w = info->stop_icon ? units_x(GetSystemMetrics(SM_CXICON), base) : 0;
  int icon_h = info->stop_icon ? units_y(GetSystemMetrics(SM_CYICON), base) : 0;
  int text_x = kMargin + (info->stop_icon ? icon_w + kIconGap : 0);
  // At most about fifty characters a line, and no wider than the box may be:
  // five eighths of the screen, as Windows keeps its boxes.
  int max_box = GetSystemMetrics(SM_CXSCREEN) * kMaxScreenEighths / 8;
  int max_text = std::min(dialog_x_to_pixels(kMaxTextWidth, base),
                          max_box - dialog_x_to_pixels(text_x + kMargin, base) - 2);
  POINT text_px = measure(info->text.c_str(), std::max(max_text, base.x), kTextFormat);
  int text_w = units_x(text_px.x, base), text_h = units_y(text_px.y, base);
  int content_h = std::max(icon_h, text_h);
  int text_y = kMargin + (content_h - text_h) / 2;  // a short text stands beside the icon's middle
  info->icon = RECT{kMargin, kMargin, kMargin + icon_w, kMargin + icon_h};
  info->text_rect = RECT{text_x, text_y, text_x + text_w, text_y + text_h};

  int count = info->has_cancel ? 2 : 1;
  int buttons_w = count * kButtonWidth + (count - 1) * kButtonGap;
  int caption_w = units_x(measure(caption, 0x7FFF, DT_SINGLELINE | DT_NOPREFIX).x, base);
  int width = std::max({text_x + text_w + kMargin, buttons_w + 2 * kMargin, caption_w + 2 * kMargin});
  int buttons_y = kMargin + content_h + kButtonsTop;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_ABSALIGN | DS_MODALFRAME;
  t.caption = caption;
  t.cx = static_cast<int16_t>(width);
  t.cy = static_cast<int16_t>(buttons_y + kButtonHeight + kBottom);
  int x = (width - buttons_w) / 2;
  t.items.push_back(button("OK", IDOK, BS_DEFPUSHBUTTON, x, buttons_y));
  if (info->has_cancel)
    t.items.push_back(
        button("Cancel", IDCANCEL, BS_PUSHBUTTON, x + kButtonWidth + kButtonGap, buttons_y));
  return t;
}

// A disc of the pen's colour, row by row.
void disc(HDC hdc, int cx, int cy, int radius, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(hdc, pen);
  for (int y = -radius; y < radius; ++y) {
    double dy = y + 0.5;
    int half = static_cast<int>(std::sqrt(radius * radius - dy * dy) + 0.5);
    MoveTo(hdc, cx - half, cy + y);
    LineTo(hdc, cx + half, cy + y);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

// The stop icon: a red disc with a white cross.
void draw_stop_icon(HDC hdc, const RECT& slot) {
  int cx = (slot.left + slot.right) / 2, cy = (slot.top + slot.bottom) / 2;
  int r = std::min(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)) / 2;
  disc(hdc, cx, cy, r, kStopRim);
  disc(hdc, cx, cy, r - 1, kStopRed);
  HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
  HGDIOBJ old = SelectObject(hdc, pen);
  const int arm = r * 7 / 16, thickness = std::max(2, r / 4);
  for (int t = -thickness / 2; t < thickness / 2; ++t) {
    MoveTo(hdc, cx - arm + t, cy - arm);
    LineTo(hdc, cx + arm + t + 1, cy + arm + 1);
    MoveTo(hdc, cx + arm + t, cy - arm);
    LineTo(hdc, cx - arm + t - 1, cy + arm + 1);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void paint(HWND hdlg) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hdlg, &ps);
  auto it = open_boxes().find(hdlg);
  if (hdc != 0 && it != open_boxes().end()) {
    const MessageBoxInfo& info = *it->second;
    if (info.stop_icon) {
      RECT icon = info.icon;
      MapDialogRect(hdlg, &icon);
      draw_stop_icon(hdc, icon);
    }
    RECT text = info.text_rect;
    MapDialogRect(hdlg, &text);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    DrawText(hdc, info.text.c_str(), -1, &text, kTextFormat);
  }
  EndPaint(hdlg, &ps);
}

BOOL message_box_proc(HWND hdlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG:
      open_boxes()[hdlg] = static_cast<const MessageBoxInfo*>(param_pointer(lparam));
      centre(hdlg);
      return TRUE;  // the focus to the first button
    case WM_PAINT: paint(hdlg); return TRUE;
    case WM_COMMAND: {
      auto it = open_boxes().find(hdlg);
      bool cancel = it != open_boxes().end() && it->second->has_cancel;
      // Without a Cancel button, Escape answers as OK does.
      if (wparam == IDOK || wparam == IDCANCEL) EndDialog(hdlg, cancel ? wparam : IDOK);
      return TRUE;
    }
    case WM_DESTROY: open_boxes().erase(hdlg); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

}  // namespace win16::user

int MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  using namespace win16::user;
  MessageBoxInfo info;
  info.text = lpText != nullptr ? lpText : "";
  // FIXME: the question, exclamation and information icons are not drawn.
  info.stop_icon = (uType & 0x00F0) == MB_ICONHAND;
  // FIXME: the button sets beyond OK and OK/Cancel give OK alone.
  info.has_cancel = (uType & 0x000F) == MB_OKCANCEL;
  POINT base = dialog_base_units();
  DialogTemplate t = lay_out(&info, lpCaption != nullptr ? lpCaption : "Error", base);
  PointerParam param(&info);
  int result = dialog_box(t, hWndParent, message_box_proc, param.lparam());
  return result > 0 ? result : 0;  // 0 when the box could not be shown, as Windows gives
}
