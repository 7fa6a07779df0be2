// help_page.cpp - the viewer's text area: one page drawn with the layer's
// text calls, scrolled by its scroll bar and the keys, with links to follow
// by mouse (press and release on the link) and by keyboard (Tab and
// Shift+Tab through the links, Enter follows).
//
// The system font is the only font, so headings stand out by colour, space
// and the rules under them; links are green and underlined, as in the help
// of that era; strong text is drawn twice, a pixel apart. Start at
// text_area_proc().
#include <algorithm>

#include "font.h"
#include "help_viewer.h"
#include "controls.h"
#include "ctlcommon.h"
#include "user_internal.h"

namespace win16::help {

namespace {

constexpr const char* kTextAreaClass = "Win16HelpText";
constexpr UINT kBarId = 1;
// Positions come back in the low word of a message parameter, so they have to fit in 16 bits
// however tall the page is.
constexpr int kBarMax = 30000;  // the scroll bar's positions; pixels are scaled to fit

constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kHeading = RGB(0, 0, 128);
constexpr COLORREF kLink = RGB(0, 128, 0);
constexpr COLORREF kEmphasis = RGB(128, 0, 0);
constexpr COLORREF kCodeBack = RGB(232, 232, 232);

// The state of one text area, attached to its window. focused and pressed are indexes into
// layout.links, with -1 for none, so they lose their meaning once another page is laid out. width
// is the one the layout was last made for, and on_size() compares against it to see whether the
// lines must be broken again.
struct TextArea final : user::WindowExtension {
  Page page;
  Layout layout;
  int width = 0;  // the layout's
  int scroll = 0;
  int focused = -1;  // link
  int pressed = -1;  // link the button went down on
  HWND bar = 0;
};

TextArea* area(HWND hwnd) {
  return user::control_data<TextArea>(hwnd);
}

// Built anew from the system font at each call. The two pixels added to the font height are also
// counted in create_viewer(), which sizes the window in whole lines, so the two have to change
// together.
LayoutMetrics metrics() {
  LayoutMetrics m;
  m.measure = [](std::string_view s) { return user::text_width(s); };
  const int h = user::font_height(), ave = std::max(1, user::font_average_width());
  m.line_height = h + 2;
  m.margin = ave + 4;
  m.indent = 3 * ave;
  m.gap = h / 2;
  return m;
}

RECT client_of(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

// The bar's width is taken off even while the bar is disabled. The text width therefore does not
// depend on the page's height, and laying out once is enough.
int bar_width(const TextArea& a) {
  return a.bar != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

int view_height(HWND hwnd) {
  return client_of(hwnd).bottom;
}

// The largest scroll offset in pixels, zero when the page fits. It depends on both the layout and
// the window's height, so a change of either calls for clamping scroll again.
int max_scroll(HWND hwnd, const TextArea& a) {
  return std::max(0, a.layout.height - view_height(hwnd));
}

// Up to kBarMax a position is simply a pixel. Beyond that it is scaled: with max 60000, pixel
// 45000 becomes position 22500, and from_bar() turns 22500 back into 45000. The division rounds
// down, so on tall pages a dragged thumb lands on steps of more than one pixel.
int to_bar(int px, int max) {
  return max <= kBarMax ? px : static_cast<int>(static_cast<long>(px) * kBarMax / max);
}

int from_bar(int pos, int max) {
  return max <= kBarMax ? pos : static_cast<int>(static_cast<long>(pos) * max / kBarMax);
}

// The range is set before the position, because a position is held to the range in force. Only the
// second call redraws, so the bar is drawn once with both values right.
void update_bar(HWND hwnd, const TextArea& a) {
  if (a.bar == 0) return;
  const int max = max_scroll(hwnd, a);
  SetScrollRange(a.bar, SB_CTL, 0, to_bar(max, max), FALSE);
  SetScrollPos(a.bar, SB_CTL, to_bar(a.scroll, max), TRUE);
  EnableWindow(a.bar, max > 0);
}

// This changes the page's height but leaves scroll alone; callers clamp it and then call
// update_bar(). A window narrower than its bar is laid out one pixel wide rather than with a zero
// or negative width.
void relayout(HWND hwnd, TextArea& a) {
  const int width = client_of(hwnd).right - bar_width(a);
  if (a.page.topic) a.layout = layout_topic(*a.page.topic, std::max(width, 1), metrics());
  a.width = width;
}

// The keys, the bar and reveal() pass offsets that may lie outside the page; they are clamped
// here. When the clamped offset is the current one, nothing is repainted, as with the Up key at
// the top.
void scroll_to(HWND hwnd, int y) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  y = std::clamp(y, 0, max_scroll(hwnd, *a));
  if (y == a->scroll) return;
  a->scroll = y;
  update_bar(hwnd, *a);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls the link into view.
void reveal(HWND hwnd, int link) {
  TextArea* a = area(hwnd);
  if (a == nullptr || link < 0 || link >= static_cast<int>(a->layout.links.size())) return;
  // A link broken over several lines has a box for each, so its extent runs from the first box's
  // top to the last one's bottom. With a view 200 high, scroll 0, a bottom edge at 250 and a
  // margin of 10, the new offset is 250 - 200 + 10 = 60.
  const auto& boxes = a->layout.links[static_cast<size_t>(link)].boxes;
  if (boxes.empty()) return;
  const int top = boxes.front().top, bottom = boxes.back().bottom, h = view_height(hwnd);
  if (top < a->scroll)
    scroll_to(hwnd, top - metrics().margin);
  else if (bottom > a->scroll + h)
    scroll_to(hwnd, bottom - h + metrics().margin);
}

void set_focused(HWND hwnd, int link) {
  TextArea* a = area(hwnd);
  if (a == nullptr || a->focused == link) return;
  a->focused = link;
  // Needed even though reveal() may repaint: a link already in view causes no scrolling, yet the
  // focus frame has to move.
  InvalidateRect(hwnd, nullptr, FALSE);
  reveal(hwnd, link);
}

// Tab: the next link, or the first one on the screen when none has the
// focus; Shift+Tab the other way. Round at the ends.
void tab_to_link(HWND hwnd, bool backwards) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  const int n = static_cast<int>(a->layout.links.size());
  if (n == 0) return;
  int next = a->focused;
  if (next < 0) {
    const int top = a->scroll, bottom = a->scroll + view_height(hwnd);
    // The choice when no link is on the screen: the first link, or the last one going backwards.
    // set_focused() then scrolls to it.
    next = backwards ? n - 1 : 0;
    for (int i = 0; i < n; ++i) {
      const int k = backwards ? n - 1 - i : i;
      const auto& boxes = a->layout.links[static_cast<size_t>(k)].boxes;
      // A link counts as on the screen when any part of it shows, since the test is for overlap
      // and not for lying wholly inside.
      if (!boxes.empty() && boxes.front().top < bottom && boxes.back().bottom > top) {
        next = k;
        break;
      }
    }
  } else {
    // Adding n - 1 is one step back without a negative remainder: with 5 links, link 0 goes to (0
    // + 4) % 5 = 4.
    next = (next + (backwards ? n - 1 : 1)) % n;
  }
  set_focused(hwnd, next);
}

void follow(HWND hwnd, int link) {
  TextArea* a = area(hwnd);
  if (a == nullptr || link < 0 || link >= static_cast<int>(a->layout.links.size())) return;
  // The target and the file are copied out first, because viewer_show() ends in
  // text_area_set_page(), which replaces the page and layout they come from.
  const int target = a->layout.links[static_cast<size_t>(link)].target;
  std::shared_ptr<const HelpFile> file = a->page.file;
  if (target != kNoTopic && file) viewer_show(GetParent(hwnd), topic_page(file, target));
}

void on_key(HWND hwnd, WPARAM vk) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  // A page step keeps one line of the old view for the reader: a view 200 high with lines of 18
  // moves by 182. In a very low window it is still at least one line.
  const int line = metrics().line_height, page = std::max(line, view_height(hwnd) - line);
  switch (vk) {
    case VK_TAB: tab_to_link(hwnd, GetKeyState(VK_SHIFT) < 0); break;
    case VK_RETURN: follow(hwnd, a->focused); break;
    case VK_BACK: viewer_back(GetParent(hwnd)); break;
    // Posted rather than sent, so this handler has returned before the viewer deals with the
    // close.
    case VK_ESCAPE: PostMessage(GetParent(hwnd), WM_CLOSE, 0, 0); break;
    case VK_PRIOR: scroll_to(hwnd, a->scroll - page); break;
    case VK_NEXT: scroll_to(hwnd, a->scroll + page); break;
    case VK_HOME: scroll_to(hwnd, 0); break;
    // The full height is past the last valid offset; scroll_to() cuts it down to the end of the
    // page.
    case VK_END: scroll_to(hwnd, a->layout.height); break;
    case VK_UP: scroll_to(hwnd, a->scroll - line); break;
    case VK_DOWN: scroll_to(hwnd, a->scroll + line); break;
    default: break;
  }
}

// Takes the 16-bit message layout: the scroll code is in wparam and the thumb's position in the
// low word of lparam.
void on_scroll(HWND hwnd, WPARAM code, LPARAM lparam) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  const int line = metrics().line_height, page = std::max(line, view_height(hwnd) - line);
  const int max = max_scroll(hwnd, *a);
  switch (code) {
    case SB_LINEUP: scroll_to(hwnd, a->scroll - line); break;
    case SB_LINEDOWN: scroll_to(hwnd, a->scroll + line); break;
    case SB_PAGEUP: scroll_to(hwnd, a->scroll - page); break;
    case SB_PAGEDOWN: scroll_to(hwnd, a->scroll + page); break;
    case SB_THUMBTRACK:
    // The position is scaled back with the same maximum that update_bar() used to set the range;
    // another value would make the page jump under the thumb.
    case SB_THUMBPOSITION: scroll_to(hwnd, from_bar(LOWORD(lparam), max)); break;
    case SB_TOP: scroll_to(hwnd, 0); break;
    case SB_BOTTOM: scroll_to(hwnd, max); break;
    default: break;
  }
}

void on_button(HWND hwnd, UINT msg, LPARAM lparam) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  const POINT p = user::mouse_point(lparam);
  // Layout boxes are in page coordinates, so the scroll offset is added to the mouse's y. At
  // scroll 300, a click at y 20 looks for a link at 320.
  const int link = link_at(a->layout, p.x, p.y + a->scroll);
  if (msg == WM_LBUTTONDOWN) {
    viewer_take_focus(GetParent(hwnd));
    a->pressed = link;
    if (link >= 0) {
      // With the capture, the release arrives here even when the mouse has left the window, so
      // pressed is cleared in that case too.
      SetCapture(hwnd);
      set_focused(hwnd, link);
    }
    return;
  }
  // The press is ended and the capture given up before the link is followed, because follow() puts
  // another page in this area. Releasing on a different link, or beside the link, follows nothing.
  const int pressed = a->pressed;
  a->pressed = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (pressed >= 0 && link == pressed) follow(hwnd, link);
}

// The order is the precedence: a link inside a heading keeps the link colour, and emphasis in a
// heading gives way to the heading's colour.
COLORREF color_of(const Piece& p) {
  if (p.style & kStyleLink) return kLink;
  if (p.heading != 0) return kHeading;
  if (p.style & kStyleEmphasis) return kEmphasis;
  return kText;
}

void draw_piece(HDC hdc, const Piece& p, int y) {
  SetTextColor(hdc, color_of(p));
  if (p.style & kStyleCode) {
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, kCodeBack);
  } else {
    SetBkMode(hdc, TRANSPARENT);
  }
  const int n = static_cast<int>(p.text.size());
  TextOut(hdc, p.x, y, p.text.c_str(), n);
  if (p.style & kStyleStrong) {
    // The second pass has to be transparent: for strong code text an opaque background would wipe
    // out the first copy, and with it the extra thickness.
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, p.x + 1, y, p.text.c_str(), n);
  }
  if (p.style & kStyleLink) {
    const int under = y + gdi::system_font_metrics().ascent + 1;
    HPEN pen = CreatePen(PS_SOLID, 1, kLink);
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveTo(hdc, p.x, under);
    LineTo(hdc, p.x + p.width, under);
    // The old pen goes back into the device context first, since a GDI object must not be deleted
    // while it is selected.
    SelectObject(hdc, old);
    DeleteObject(pen);
  }
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  TextArea* a = area(hwnd);
  if (hdc == 0 || a == nullptr) {
    if (hdc != 0) EndPaint(hwnd, &ps);
    return;
  }
  RECT client = client_of(hwnd);
  client.right -= bar_width(*a);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
  // Pieces, rules and link boxes hold page coordinates; subtracting top turns them into window
  // coordinates. Text wholly above or below the view is skipped.
  const int top = a->scroll, bottom = a->scroll + client.bottom, lh = metrics().line_height;
  for (const Piece& p : a->layout.pieces)
    if (p.y + lh > top && p.y < bottom) draw_piece(hdc, p, p.y - top);
  HBRUSH rule = CreateSolidBrush(kHeading);
  for (const Rule& r : a->layout.rules) {
    RECT rr{r.left, r.y - top, r.right, r.y - top + r.thickness};
    FillRect(hdc, &rr, rule);
  }
  DeleteObject(rule);
  // The frame shows only while this window has the keyboard focus, which is why gaining or losing
  // the focus invalidates the window.
  if (a->focused >= 0 && a->focused < static_cast<int>(a->layout.links.size()) &&
      GetFocus() == hwnd) {
    for (const Box& b : a->layout.links[static_cast<size_t>(a->focused)].boxes) {
      RECT fr{b.left - 1, b.top - top, b.right + 1, b.bottom - top};
      DrawFocusRect(hdc, &fr);
    }
  }
  EndPaint(hwnd, &ps);
}

void on_size(HWND hwnd) {
  TextArea* a = area(hwnd);
  if (a == nullptr) return;
  const RECT c = client_of(hwnd);
  if (a->bar != 0) {
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    MoveWindow(a->bar, c.right - w, 0, w, c.bottom, TRUE);
  }
  // Breaking lines again is needed only for a new width. A new height alone still changes the
  // largest offset, so the clamp below runs either way: a page scrolled to its end moves down when
  // the window grows.
  if (c.right - bar_width(*a) != a->width) relayout(hwnd, *a);
  a->scroll = std::clamp(a->scroll, 0, max_scroll(hwnd, *a));
  update_bar(hwnd, *a);
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT text_area_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    // The state is attached at the first creation message, so that WM_CREATE finds it and can
    // store the scroll bar in it.
    case WM_NCCREATE: user::attach_control_data<TextArea>(hwnd); return TRUE;
    case WM_CREATE:
      if (TextArea* a = area(hwnd))
        a->bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 1, 1, hwnd,
                              static_cast<HMENU>(kBarId), 0, nullptr);
      return 0;
    case WM_SIZE: on_size(hwnd); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills the background
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_KEYDOWN: on_key(hwnd, wparam); return 0;
    case WM_VSCROLL: on_scroll(hwnd, wparam, lparam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: on_button(hwnd, msg, lparam); return 0;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

void register_text_area() {
  // Makes registration repeatable, as create_text_area() asks for it each time.
  if (user::find_class(kTextAreaClass)) return;
  user::WindowClass cls;
  cls.name = kTextAreaClass;
  cls.proc = text_area_proc;
  user::register_system_class(cls);
}

}  // namespace

// Both the control classes and this one must be registered first: the area's own WM_CREATE creates
// a "SCROLLBAR" child.
HWND create_text_area(HWND parent, UINT id, const RECT& r) {
  user::register_control_classes();
  register_text_area();
  return CreateWindow(kTextAreaClass, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, parent, static_cast<HMENU>(id), 0, nullptr);
}

void text_area_set_page(HWND text, const Page& page, int scroll) {
  TextArea* a = area(text);
  if (a == nullptr) return;
  a->page = page;
  // Both indexes belong to the old page's links and could point at a different link, or past the
  // end, in the new one.
  a->focused = a->pressed = -1;
  relayout(text, *a);
  // Clamped after the new layout, whose height sets the limit. An offset remembered for Back may
  // be too large by now if the window has changed size since.
  a->scroll = std::clamp(scroll, 0, max_scroll(text, *a));
  update_bar(text, *a);
  InvalidateRect(text, nullptr, TRUE);
}

int text_area_scroll(HWND text) {
  TextArea* a = area(text);
  return a != nullptr ? a->scroll : 0;
}

std::optional<ViewerState> text_area_state(HWND text) {
  TextArea* a = area(text);
  if (a == nullptr) return std::nullopt;
  ViewerState s;
  s.title = a->page.topic ? a->page.topic->title : "";
  s.topic = a->page.index;
  s.scroll = a->scroll;
  s.max_scroll = max_scroll(text, *a);
  s.view_height = view_height(text);
  s.line_height = metrics().line_height;
  s.focused_link = a->focused;
  s.text = text;
  s.scroll_bar = a->bar;
  // Points into the live area rather than copying: it holds while the window exists, and its
  // contents change with the next page or width.
  s.layout = &a->layout;
  return s;
}

}  // namespace win16::help
