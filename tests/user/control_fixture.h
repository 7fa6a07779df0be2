// control_fixture.h - a shown parent window of the recording class with
// controls on it: making them, clicking and typing at them the way the
// display would, and reading what the parent was told and what is on screen.
#pragma once

#include <string>
#include <vector>

#include "gdi/surface.h"
#include "user_fixture.h"

// The surface pixel (0xRRGGBB) of a system colour.
inline uint32_t sys_pixel(int index) {
  return win16::gdi::pixel_from_colorref(GetSysColor(index));
}

struct Command {
  int id;
  HWND from;
  int code;
};

struct Scroll {
  UINT msg;
  int code;
  int pos;
  HWND from;
};

class ControlTest : public UserTest {
 protected:
  static constexpr int kParentX = 100, kParentY = 100;

  void SetUp() override {
    UserTest::SetUp();
    parent = make_popup(kParentX, kParentY, 360, 240, "Parent");
    ShowWindow(parent, SW_SHOW);
    pump();
  }

  HWND make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
            int id = 1) {
    HWND hwnd = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             static_cast<HMENU>(id), 1, nullptr);
    pump();
    return hwnd;
  }

  void pump() { win16::testing::pump_messages(); }

  // A point of a control's client area on the screen.
  POINT screen(HWND hwnd, int x, int y) const {
    POINT o = win16::user::client_origin_on_screen(win16::user::find_window(hwnd));
    return POINT{o.x + x, o.y + y};
  }

  void press(HWND hwnd, int x, int y, unsigned mods = 0) {
    POINT p = screen(hwnd, x, y);
    display->mouse_button(1, true, p.x, p.y, mods);
    pump();
  }
  void move_to(HWND hwnd, int x, int y) {
    POINT p = screen(hwnd, x, y);
    display->mouse_move(p.x, p.y);
    pump();
  }
  void release(HWND hwnd, int x, int y) {
    POINT p = screen(hwnd, x, y);
    display->mouse_button(1, false, p.x, p.y);
    pump();
  }
  void click(HWND hwnd, int x, int y) {
    press(hwnd, x, y);
    release(hwnd, x, y);
  }

  // Keys go to the window with the focus, as the display sends them.
  void key(unsigned vk, unsigned ch = 0, unsigned mods = 0) {
    display->key(true, vk, ch, mods);
    display->key(false, vk, 0, mods);
    pump();
  }
  void type(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c), static_cast<unsigned char>(c));
  }

  // What is on the screen at a point of a control's client area.
  uint32_t pixel(HWND hwnd, int x, int y) const {
    POINT p = screen(hwnd, x, y);
    return display->screen_pixel(p.x, p.y);
  }
  // How many pixels of a control's client rectangle r have this value.
  int count(HWND hwnd, const RECT& r, uint32_t value) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += pixel(hwnd, x, y) == value;
    return n;
  }
  static int font_height() {
    HDC hdc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    ReleaseDC(0, hdc);
    return tm.tmHeight;
  }
  RECT client(HWND hwnd) const {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
  }

  std::vector<Command> commands() const {
    std::vector<Command> out;
    for (const Logged& l : logged(parent, WM_COMMAND))
      out.push_back(Command{l.wParam, static_cast<HWND>(LOWORD(l.lParam)), HIWORD(l.lParam)});
    return out;
  }
  std::vector<int> codes_from(HWND control) const {
    std::vector<int> out;
    for (const Command& c : commands())
      if (c.from == control) out.push_back(c.code);
    return out;
  }
  std::vector<Scroll> scrolls() const {
    std::vector<Scroll> out;
    for (const Logged& l : log)
      if (l.hwnd == parent && (l.msg == WM_HSCROLL || l.msg == WM_VSCROLL))
        out.push_back(Scroll{l.msg, l.wParam, static_cast<int16_t>(LOWORD(l.lParam)),
                             static_cast<HWND>(HIWORD(l.lParam))});
    return out;
  }
  std::vector<int> scroll_codes() const {
    std::vector<int> out;
    for (const Scroll& s : scrolls()) out.push_back(s.code);
    return out;
  }
  // The kinds of the WM_CTLCOLOR queries a control made of the parent.
  std::vector<int> color_queries(HWND control) const {
    std::vector<int> out;
    for (const Logged& l : logged(parent, WM_CTLCOLOR))
      if (LOWORD(l.lParam) == control) out.push_back(HIWORD(l.lParam));
    return out;
  }

  HWND parent = 0;
};
