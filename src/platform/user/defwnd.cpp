// defwnd.cpp - DefWindowProc: what a window does with a message its
// procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "user_internal.h"

namespace win16::user {

namespace {

constexpr WPARAM kScCommandMask = 0xFFF0;

LRESULT erase_background(HWND hwnd, HDC hdc) {
  Window* w = find_window(hwnd);
  if (w == nullptr || !w->cls || w->cls->background == 0) return 0;
  RECT rc = client_rect(w);
  return FillRect(hdc, &rc, w->cls->background) != 0 ? 1 : 0;
}

LRESULT hit_test(HWND hwnd, LPARAM lparam) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return kHtNowhere;
  POINT p{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
  RECT outer;
  GetWindowRect(hwnd, &outer);
  auto inside = [&p](const RECT& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  };
  if (!inside(outer)) return kHtNowhere;
  POINT origin = client_origin_on_screen(w);
  if (inside(rect_offset(client_rect(w), origin.x, origin.y))) return HTCLIENT;
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y > outer.top && p.y < origin.y &&
      p.x > outer.left && p.x < outer.right - 1)
    return HTCAPTION;
  return kHtBorder;
}

LRESULT set_text(HWND hwnd, LPARAM lparam) {
  const char* text = static_cast<const char*>(param_pointer(lparam));
  set_window_text(hwnd, text != nullptr ? text : "");
  return TRUE;
}

// Copies as much of the text as fits with its NUL; gives the count copied.
LRESULT get_text(HWND hwnd, WPARAM size, LPARAM lparam) {
  char* buffer = static_cast<char*>(param_pointer(lparam));
  if (buffer == nullptr || size == 0) return 0;
  std::string text = window_text(hwnd);
  size_t n = std::min<size_t>(text.size(), size - 1u);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// A disabled window passes its activation on to the topmost enabled window
// it owns (a modal dialog), as Windows does, so that the keys go there.
void pass_activation(HWND hwnd) {
  State& s = state();
  for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) {
    Window* t = find_window(*it);
    if (t == nullptr || t->owner != hwnd || !t->visible || !t->enabled || t->destroying) continue;
    backend::Backend* b = live_backend();
    if (b != nullptr && t->native != 0) b->set_input_focus(t->native);
    return;
  }
}

void paint_nothing(HWND hwnd) {
  PAINTSTRUCT ps;
  if (BeginPaint(hwnd, &ps) != 0) EndPaint(hwnd, &ps);
}

}  // namespace

}  // namespace win16::user

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace win16::user;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & kScCommandMask) {
        case SC_MOVE: run_move_loop(hwnd); break;
        case SC_CLOSE: send(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    case kWmNcLButtonDown:
      if (wParam == HTCAPTION) send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      return 0;
    case WM_ERASEBKGND: return erase_background(hwnd, static_cast<HDC>(wParam));
    case WM_NCHITTEST: return hit_test(hwnd, lParam);
    case WM_PAINT: paint_nothing(hwnd); return 0;
    case WM_ACTIVATE:
      if (wParam != 0 && !IsWindowEnabled(hwnd)) {
        pass_activation(hwnd);
        return 0;
      }
      // An activated window takes the focus unless one of its children has it.
      if (wParam != 0 && !is_same_or_descendant(hwnd, state().focus)) SetFocus(hwnd);
      return 0;
    case WM_SETTEXT: return set_text(hwnd, lParam);
    case WM_GETTEXT: return get_text(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window_text(hwnd).size());
    default: return 0;
  }
}
