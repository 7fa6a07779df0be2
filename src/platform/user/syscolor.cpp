// syscolor.cpp - the system colours: one table, the classic grey 3-D scheme
// (grey button faces with white highlights and grey shadows, white windows,
// black text, a navy caption and selection), and a brush for each colour.
#include <array>
#include <cstddef>

#include "gdi/gdi_internal.h"
#include "user_internal.h"

namespace win16::user {

namespace {

constexpr std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> kSystemColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

bool known(int index) {
  return index >= 0 && index < static_cast<int>(kSystemColors.size());
}

}  // namespace

}  // namespace win16::user

DWORD GetSysColor(int nIndex) {
  return win16::user::known(nIndex) ? win16::user::kSystemColors[nIndex] : 0;
}

HBRUSH GetSysColorBrush(int nIndex) {
  using win16::user::kSystemColors;
  if (!win16::user::known(nIndex)) return 0;
  // Made on first use and kept for the process: callers never delete them.
  static std::array<HBRUSH, kSystemColors.size()> brushes{};
  HBRUSH& b = brushes[nIndex];
  if (b == 0) b = win16::gdi::create_stock_brush(kSystemColors[nIndex]);
  return b;
}
