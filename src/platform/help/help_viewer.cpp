// help_viewer.cpp - the viewer's window: caption, the "Contents" and "Back"
// buttons, the text area below them, and the pages it went through.
//
// The window is a top-level one of its own (no owner), so that it stays
// usable whatever dialog disables the window that asked for it. Its size
// follows the system font; it opens beside the window that asked. Start at
// create_viewer() and viewer_proc().
#include <algorithm>

#include "help_viewer.h"
#include "trace/trace.h"
#include "controls.h"
#include "ctlcommon.h"
#include "user_internal.h"

namespace win16::help {

namespace {

constexpr const char* kViewerClass = "Win16Help";
constexpr UINT kContentsId = 1;
constexpr UINT kBackId = 2;
constexpr UINT kTextId = 3;
constexpr UINT kMsgActivate = WM_USER + 0x100;  // posted: take the focus once more
constexpr int kColumns = 64;                   // text width in average characters
constexpr int kRows = 26;                      // text height in lines
constexpr int kGap = 4;                        // around the buttons and beside the window asked from

// A page left behind and its scroll offset in pixels. The page shares ownership of its file, so
// Back still works after viewer_set_file() has put another file in place.
struct History {
  Page page;
  int scroll = 0;
};

// file is what the Contents button opens, while current is the page on show; viewer_set_file()
// changes the first without touching the second. The child handles are 0 until on_create() fills
// them in.
struct Viewer final : user::WindowExtension {
  std::shared_ptr<const HelpFile> file;
  std::vector<History> history;
  Page current;
  HWND text = 0, contents = 0, back = 0;
};

Viewer* viewer(HWND hwnd) {
  return user::control_data<Viewer>(hwnd);
}

int button_height() {
  return user::font_height() + 10;
}

int button_width(const char* text) {
  // The caption with two average characters at each side, but at least nine characters wide, so
  // that short captions still give a button of usable size.
  return std::max(user::text_width(text) + 4 * user::font_average_width(), 9 * user::font_average_width());
}

// layout_children(), paint() and create_viewer() all count on this height; it puts the text area
// directly under the shadow line.
int bar_height() {
  return button_height() + 2 * kGap;
}

void layout_children(HWND hwnd) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  const int h = button_height(), wc = button_width("Contents"), wb = button_width("Back");
  // Each handle is tested because a size message can come before the children exist. Moving the
  // text area makes it lay out its page again if its width changed.
  if (v->contents != 0) MoveWindow(v->contents, kGap, kGap, wc, h, TRUE);
  if (v->back != 0) MoveWindow(v->back, 2 * kGap + wc, kGap, wb, h, TRUE);
  if (v->text != 0) MoveWindow(v->text, 0, bar_height(), c.right, std::max(0, c.bottom - bar_height()), TRUE);
}

// The page must have a topic. viewer_show() checks this, and the history holds such pages alone
// because viewer_show() stores only those.
void trace_page(const char* verb, const Viewer& v, const Page& page) {
  WIN16_TRACE(help, "%s file=%s topic=%s", verb,
              trace::quote(v.file ? v.file->path.c_str() : "").c_str(),
              trace::quote(page.topic->title.c_str()).c_str());
}

// Has to follow each change of the history, so that Back is enabled exactly when there is a page
// to return to.
void update_buttons(const Viewer& v) {
  if (v.back != 0) EnableWindow(v.back, v.history.empty() ? FALSE : TRUE);
}

void on_create(HWND hwnd) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr) return;
  // The "BUTTON" class must exist before the two buttons are created.
  user::register_control_classes();
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  v->contents = CreateWindow("BUTTON", "Contents", style, 0, 0, 1, 1, hwnd,
                             static_cast<HMENU>(kContentsId), 0, nullptr);
  v->back = CreateWindow("BUTTON", "Back", style, 0, 0, 1, 1, hwnd, static_cast<HMENU>(kBackId), 0,
                         nullptr);
  v->text = create_text_area(hwnd, kTextId, RECT{0, 0, 1, 1});
  update_buttons(*v);
  // The children start out one pixel in size; this gives them their real places.
  layout_children(hwnd);
}

void on_command(HWND hwnd, WPARAM id) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr) return;
  // Contents is the file's first topic, opened like any link, so Back returns to the page it was
  // chosen from. The file is tested because create_viewer() sets it only after the window has been
  // created.
  if (id == kContentsId && v->file) viewer_show(hwnd, topic_page(v->file, 0));
  if (id == kBackId) viewer_back(hwnd);
  // The keys belong to the text, not to the button just clicked.
  if ((v = viewer(hwnd)) != nullptr && v->text != 0) SetFocus(v->text);
}

void take_focus_now(HWND hwnd) {
  user::Window* w = user::find_window(hwnd);
  user::Window* top = w != nullptr ? user::top_level_of(w) : nullptr;
  // A hidden window is left alone; the focus is given once the window can be seen.
  if (top == nullptr || !user::really_visible(top)) return;
  // The native window gets the host's input focus first, then the text area gets the focus within
  // the layer. Without a backend or a native window just the second step is done.
  if (backend::Backend* b = user::live_backend(); b != nullptr && top->native != 0)
    b->set_input_focus(top->native);
  if (Viewer* v = viewer(hwnd); v != nullptr && v->text != 0) SetFocus(v->text);
}

// The button bar's lower edge, a shadow line over the text.
void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  // One pixel high, in the last row above the text area: a bar 34 high has its line at row 33.
  RECT edge{0, bar_height() - 1, c.right, bar_height()};
  FillRect(hdc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(hwnd, &ps);
}

LRESULT viewer_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_NCCREATE:
      // Attached before the default handling, so that the Viewer is there when WM_CREATE reaches
      // on_create().
      user::attach_control_data<Viewer>(hwnd);
      return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_CREATE: on_create(hwnd); return 0;
    case WM_SIZE: layout_children(hwnd); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_COMMAND: on_command(hwnd, wparam); return 0;
    case WM_ACTIVATE:
      // The caption shows whether the viewer is the active window.
      if (user::Window* w = user::find_window(hwnd); w != nullptr && user::really_visible(w))
        user::present(w, user::draw_nonclient(w));
      [[fallthrough]];
    case WM_SETFOCUS:
      // WM_ACTIVATE with a zero wparam means that the window is being deactivated: its caption is
      // redrawn above, but the focus must not be pulled back.
      if (msg == WM_SETFOCUS || wparam != 0)
        if (Viewer* v = viewer(hwnd); v != nullptr && v->text != 0) SetFocus(v->text);
      return 0;
    // Keys that reach the frame itself are handed to the text area, so scrolling and Tab work even
    // when the focus is not on the text.
    case WM_KEYDOWN:
      if (Viewer* v = viewer(hwnd); v != nullptr && v->text != 0)
        return SendMessage(v->text, msg, wparam, lparam);
      return 0;
    case kMsgActivate: take_focus_now(hwnd); return 0;
    case WM_DESTROY: forget_viewer(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

void register_viewer() {
  if (user::find_class(kViewerClass)) return;
  user::WindowClass cls;
  cls.name = kViewerClass;
  cls.proc = viewer_proc;
  cls.background = GetSysColorBrush(COLOR_BTNFACE);
  user::register_system_class(cls);
}

// Beside the window asked from: to its right, else to its left, else over
// it; always on the screen.
RECT place(HWND beside, int w, int h) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT b{};
  if (beside != 0 && user::find_window(beside) != nullptr) {
    GetWindowRect(beside, &b);
  } else {
    // With no window to stand beside, an empty rectangle on the screen's middle line takes its
    // place. The viewer then opens just right of the middle if it fits there, at centred height.
    b = RECT{sw / 2, (sh - h) / 2, sw / 2, (sh - h) / 2};
  }
  // On a screen 1024 wide, a viewer of 500 beside a window from 100 to 600 would start at 604 and
  // end at 1104; on the left it would start at -404; so it goes to 1024 - 500 = 524, over the
  // window.
  int x = b.right + kGap;
  if (x + w > sw) x = b.left - kGap - w;
  if (x < 0) x = sw - w;
  // The limit to zero is applied last, so a viewer as wide as the screen or wider keeps its left
  // edge in sight.
  x = std::max(0, std::min(x, sw - w));
  const int y = std::max(0, std::min(static_cast<int>(b.top), sh - h));
  return RECT{x, y, x + w, y + h};
}

}  // namespace

Page topic_page(const std::shared_ptr<const HelpFile>& file, int index) {
  Page p;
  // A bad index or a missing file gives a page without a topic, which viewer_show() ignores.
  if (!file || index < 0 || index >= static_cast<int>(file->topics.size())) return p;
  p.file = file;
  // The pointer leads to the topic but shares ownership of the whole file, so the topic stays
  // valid as long as any page refers to it.
  p.topic = std::shared_ptr<const Topic>(file, &file->topics[static_cast<size_t>(index)]);
  p.index = index;
  return p;
}

HWND create_viewer(const std::shared_ptr<const HelpFile>& file, HWND beside) {
  // The first topic supplies the caption and the Contents page, so a file without topics opens no
  // window.
  if (!file || file->topics.empty()) return 0;
  register_viewer();
  // The frame's insets are added to the text size, so that the wanted columns and lines fit inside
  // the window; the screen's size is the upper limit.
  const user::Insets in = user::nonclient_insets(WS_POPUP | WS_CAPTION);
  const int line = user::font_height() + 2;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int w = std::min(sw, kColumns * user::font_average_width() + GetSystemMetrics(SM_CXVSCROLL) +
                                 in.left + in.right);
  const int h = std::min(sh, kRows * line + bar_height() + in.top + in.bottom);
  const RECT r = place(beside, w, h);
  HWND hwnd = CreateWindow(kViewerClass, file->topics[0].title.c_str(), WS_POPUP | WS_CAPTION, r.left,
                           r.top, w, h, 0, 0, 0, nullptr);
  // Also covers a failed CreateWindow(): no Viewer is found for the handle, and the caller gets 0.
  Viewer* v = viewer(hwnd);
  if (v == nullptr) return 0;
  v->file = file;
  // The window appears with an empty text area; a page comes with the first viewer_show().
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}

// Changes the caption and what Contents opens, but leaves the page on show and the history as they
// are. The file must have at least one topic.
void viewer_set_file(HWND hwnd, const std::shared_ptr<const HelpFile>& file) {
  if (Viewer* v = viewer(hwnd); v != nullptr && file) {
    v->file = file;
    SetWindowText(hwnd, file->topics[0].title.c_str());
  }
}

void viewer_show(HWND hwnd, const Page& page) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr || !page.topic) return;
  // The same topic again is shown from its top, not remembered twice.
  const bool same = v->current.topic && page.index != kNoTopic && v->current.index == page.index &&
                    v->current.file && page.file && v->current.file->path == page.file->path;
  // The scroll offset is read here because text_area_set_page() below replaces it. Pages are the
  // same when file path and index agree, so a file loaded again from the same path adds no entry;
  // a page with index kNoTopic is not treated as the same.
  if (v->current.topic && !same) v->history.push_back(History{v->current, text_area_scroll(v->text)});
  v->current = page;
  update_buttons(*v);
  trace_page("open", *v, page);
  text_area_set_page(v->text, page, 0);
}

bool viewer_back(HWND hwnd) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr || v->history.empty()) return false;
  // Taken out before pop_back() destroys the entry. The page being left is not stored, so there is
  // no way forward again.
  History h = std::move(v->history.back());
  v->history.pop_back();
  v->current = h.page;
  update_buttons(*v);
  trace_page("back", *v, h.page);
  text_area_set_page(v->text, h.page, h.scroll);
  return true;
}

void viewer_activate(HWND hwnd) {
  if (viewer(hwnd) == nullptr) return;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  take_focus_now(hwnd);
  // The focus is taken at once and again when this message comes up, after those already waiting
  // in the queue, which might have moved it elsewhere.
  PostMessage(hwnd, kMsgActivate, 0, 0);
}

void viewer_take_focus(HWND hwnd) {
  if (viewer(hwnd) != nullptr) take_focus_now(hwnd);
}

bool is_viewer(HWND hwnd) {
  return viewer(hwnd) != nullptr;
}

std::optional<ViewerState> viewer_state(HWND hwnd) {
  Viewer* v = viewer(hwnd);
  if (v == nullptr) return std::nullopt;
  // The text area fills in its part first; the viewer then adds the file, the history's length and
  // the buttons. Without a text area there is no state at all.
  std::optional<ViewerState> s = text_area_state(v->text);
  if (!s) return std::nullopt;
  s->file = v->file ? v->file->path : "";
  s->history = static_cast<int>(v->history.size());
  s->contents = v->contents;
  s->back = v->back;
  return s;
}

}  // namespace win16::help
