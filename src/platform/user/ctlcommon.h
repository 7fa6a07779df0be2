// ctlcommon.h - what the four control classes (button.cpp, static.cpp,
// edit.cpp, scrollbar.cpp) share: their per-window data, notifying the
// parent, painting at once, and measuring text in the system font.
//
// The helpers live in controls.cpp, beside register_control_classes() and
// control_colors().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "user_internal.h"

namespace win16::user {

// The classes' window procedures.
LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The control's own data, made when the window is created; nullptr for a
// window of another class (or one already gone).
template <typename T>
T* control_data(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? dynamic_cast<T*>(w->ext.get()) : nullptr;
}

// Gives the window its data (replacing any other extension).
template <typename T>
T* attach_control_data(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return nullptr;
  auto data = std::make_unique<T>();
  T* raw = data.get();
  w->ext = std::move(data);
  return raw;
}

DWORD control_style(HWND hwnd);

// WM_COMMAND to the parent, the 16-bit way: wParam the control's id, lParam
// MAKELONG(control, code). The parent may do anything meanwhile, destroying
// the control included.
void notify_parent(HWND hwnd, WORD code);

// Invalidates the window (or a part of it) and paints what is invalid now:
// a control shows a change before it tells its parent, as Windows does. Only
// when it can be seen, and not before a parent that is still to be painted.
void repaint_now(HWND hwnd, const RECT* part = nullptr);

// Client-area hit: the point (client coordinates) lies inside.
bool in_client(HWND hwnd, POINT p);

// The text's pen positions in the system font: [0] = 0, [i] the width of
// the first i characters; one more entry than the text has characters.
std::vector<int> text_positions(std::string_view text);
int text_width(std::string_view text);
// The system font's cell height and average character width.
int font_height();
int font_average_width();

// The point in a mouse message's lParam.
inline POINT mouse_point(LPARAM lparam) {
  return POINT{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

}  // namespace win16::user
