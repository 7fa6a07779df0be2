// user_internal.h - the window manager's inside: the window tree, the
// message queue and the helpers the user/ files share.
//
// One State per process (state()). Windows live in a table keyed by handle;
// code that calls out to a window procedure must look the window up again
// afterwards, since the procedure may have destroyed it. Start reading at
// State, then window.cpp (the tree), message.cpp (the queue) and paint.cpp.
// The dialog manager and the controls build on the calls declared here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend.h"
#include "gdi/rect.h"
#include "gdi/surface.h"
#include "resource.h"
#include "win16.h"

namespace win16::user {

// Messages the layer uses between its own parts that win16.h leaves out.
inline constexpr UINT kWmNcLButtonDown = 0x00A1;
inline constexpr int kHtNowhere = 0;
inline constexpr int kHtBorder = 18;

// Window handles come from this range; gdi uses 0x4000..0x7FFF and icons and
// cursors start at 0x8000.
inline constexpr HWND kFirstWindowHandle = 0x0100;
inline constexpr HWND kLastWindowHandle = 0x3FFF;

// The caption bar of a WS_CAPTION window, border and separator line included.
inline constexpr int kCaptionHeight = 20;

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  bool dialog = false;  // the layer's dialog class: its windows are modal dialogs on the display
};

struct DialogData;

// Per-window data of the dialog manager and the controls.
struct WindowExtension {
  virtual ~WindowExtension() = default;
  // The dialog manager's data, when this is it (the modal loop asks for it
  // at every message: cheaper than a dynamic_cast).
  virtual DialogData* as_dialog() { return nullptr; }
};

struct Window {
  HWND hwnd = 0;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  HWND parent = 0;  // of a child window
  HWND owner = 0;   // of a top-level window
  UINT id = 0;      // a child's control id (hMenu of CreateWindow)
  RECT rect{};      // outer: screen for a top-level window, parent's client for a child
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  HDC spare_dc = 0;            // GetDC's last context, parked for the next call
  bool need_size = true;       // WM_SIZE and WM_MOVE not sent yet: the first showing sends them
  std::vector<HWND> children;  // bottom to top
  LPVOID create_param = nullptr;
  std::vector<uint8_t> extra;  // cbWndExtra bytes
  std::unique_ptr<WindowExtension> ext;

  RECT update{};  // client coordinates; empty when nothing is to be painted
  bool erase = false;

  // Top-level windows only.
  backend::NativeWindow native = 0;
  gdi::Surface surface;                    // the outer rectangle's pixels
  RECT unsent{};                           // surface pixels owed to the screen (owe_present)
  std::deque<backend::IntRect> requested;  // geometries asked of the backend, not yet reported

  bool is_child() const { return (style & WS_CHILD) != 0; }
};

struct OpenDc {
  HWND hwnd = 0;
  HWND top = 0;  // whose surface it draws on
  bool paint = false;
};

// The contexts GetDC and BeginPaint gave out, by handle: a handful at most,
// and one made and let go every second, so a flat list that keeps its
// storage rather than a tree that allocates a node each time.
class OpenDcs {
 public:
  using Entry = std::pair<HDC, OpenDc>;
  using iterator = std::vector<Entry>::iterator;

  iterator begin() { return m_list.begin(); }
  iterator end() { return m_list.end(); }
  iterator find(HDC hdc) {
    return std::find_if(m_list.begin(), m_list.end(),
                        [hdc](const Entry& e) { return e.first == hdc; });
  }
  OpenDc& operator[](HDC hdc) {
    auto it = find(hdc);
    if (it != end()) return it->second;
    return m_list.emplace_back(hdc, OpenDc{}).second;
  }
  iterator erase(iterator it) { return m_list.erase(it); }
  void clear() { m_list.clear(); }
  size_t size() const { return m_list.size(); }

 private:
  std::vector<Entry> m_list;
};

class TimerList;

struct State {
  std::unique_ptr<backend::Backend> backend;
  bool display_lost = false;

  std::vector<std::shared_ptr<WindowClass>> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  // The windows looked up last (a clock's face and its dialog, mostly):
  // find_window() asks these first. A window's entry goes when it does.
  struct RecentWindows {
    static constexpr int kSize = 4;
    HWND hwnd[kSize] = {};
    Window* window[kSize] = {};
    int next = 0;
  } recent;
  std::vector<HWND> top_levels;  // bottom to top
  std::map<backend::NativeWindow, HWND> by_native;
  HWND next_handle = kFirstWindowHandle;

  // Windows of other processes that FindWindow handed out, with what told
  // them apart then (backend::Backend::window_identity).
  struct Foreign {
    backend::NativeWindow native = 0;
    std::string identity;
  };
  std::map<HWND, Foreign> foreign;

  std::deque<MSG> queue;             // posted messages and translated input
  std::deque<backend::Event> input;  // input events not yet made messages
  // Messages other processes posted: bounded, and taken after paint and
  // timers, so that no other program can swamp the queue or stop the timers.
  std::deque<MSG> from_others;
  unsigned long dropped_from_others = 0;  // refused since the last trace of it
  bool events_waiting = false;            // the last read stopped at its budget: more are there
  // Whether the message loop reads the display at its next look: when poll()
  // last found it readable, and now and then while messages keep coming
  // without a wait (taken_without_wait counts them); otherwise it takes only
  // what a round trip or a flush read in along the way.
  bool display_readable = true;
  int taken_without_wait = 0;
  bool quit_pending = false;
  int quit_code = 0;

  HWND focus = 0;
  HWND capture = 0;
  HWND active = 0;
  POINT pointer{0, 0};    // pointer position at the last input taken, screen
  unsigned buttons = 0;   // buttons down after the last input taken (MK_* bits)
  unsigned key_mods = 0;  // Shift, Control, Alt held after the last input taken (kMod* bits)

  OpenDcs dcs;
  int updates_owed = 0;      // windows whose update rectangle is not empty
  std::vector<HWND> unsent;  // top-level windows whose Window::unsent is not empty
  std::unique_ptr<TimerList> timers;

  State();
  ~State();
};

// The one State, made on first use; inline, since nearly every call asks.
inline State& state() {
  static State s;
  return s;
}

// The backend while the display is there; nullptr after it was lost or before start.
backend::Backend* live_backend();

// Drops every window, class, timer and message without calling any procedure,
// and installs the given backend (may be null).
void reset(std::unique_ptr<backend::Backend> backend);

// ---- windows (window.cpp)
HWND allocate_handle();          // a free window handle, or 0
Window* find_window(HWND hwnd);  // own windows only
// Another process's window that still exists (findwindow.cpp): a handle
// whose window has gone, even if its id now names another, is no longer one.
bool is_foreign(HWND hwnd);
// Its native window, or 0 when hwnd is no live foreign window.
backend::NativeWindow foreign_native(HWND hwnd);
Window* top_level_of(Window* w);
// Own window that is visible with all its ancestors.
bool really_visible(const Window* w);
// Enabled with all its ancestors.
bool really_enabled(const Window* w);
// hwnd is ancestor or the window itself.
bool is_same_or_descendant(HWND ancestor, HWND hwnd);
// The part of the outer rectangle that the frame and caption take.
struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Insets nonclient_insets(DWORD style);
RECT client_rect(const Window* w);                // (0, 0, width, height)
POINT client_origin_in_surface(const Window* w);  // in its top-level surface
POINT client_origin_on_screen(const Window* w);
// The client area clipped by every ancestor's, in surface pixels.
RECT visible_client_in_surface(const Window* w);
void set_window_text(HWND hwnd, const std::string& text);
std::string window_text(HWND hwnd);
LPVOID creation_data(HWND hwnd);
// Children in creation order (the order of Tab movement in a dialog).
std::vector<HWND> child_windows(HWND hwnd);

// Invalidates (with erasing) the part of a parent's client area a child covers.
void invalidate_child_area(Window* parent, const RECT& child_rect);

// Top-level geometry that the window manager reports (configure events).
void track_native_geometry(Window* w, const backend::IntRect& outer);
// Moves a top-level window to an outer position and tells it (WM_MOVE),
// as the move loop does.
void move_top_level(Window* w, int x, int y);

// ---- classes (class.cpp)
std::shared_ptr<const WindowClass> find_class(const char* name);
// Registers a class of the layer itself (dialog, controls); false if taken.
bool register_system_class(const WindowClass& cls);

// ---- messages (message.cpp)
LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool post(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A message another process posted (backend::EventKind::posted); false when
// its queue is full.
bool post_from_other(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Takes the next message for the filter; waits when `wait`. False when there
// is none (and not waiting), or when nothing can ever arrive. WM_QUIT is
// given as a message.
bool next_message(MSG* msg, HWND hwnd, UINT min, UINT max, bool wait);
// Removes queued messages of a window that goes away.
void drop_messages_for(HWND hwnd);
DWORD message_time();
void trace_message(const char* verb, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
const char* message_name(UINT msg);  // nullptr when unknown

// ---- backend events (events.cpp)
// Reads what the backend has, at most a batch at a time so that a flood of
// events leaves room for timers and painting: non-input events are acted on
// at once, input events go to state().input. True when it stopped at the
// batch's end with more waiting (state().events_waiting); *count (when
// given) is how many it read. With read_display false only what was read
// from the display already is taken: no system call.
bool read_backend_events(int* count = nullptr, bool read_display = true);
bool is_input_event(backend::EventKind kind);
void handle_event(const backend::Event& ev);
// Turns the first input event into a queued message; false when there was none.
bool translate_next_input();
// Notes the pointer position and buttons that an input event leaves.
void note_input_state(const backend::Event& ev);
// Blocks until the backend or a timer has something (at once when events
// wait from the last read); false when nothing can arrive. Sends what was
// drawn, then takes what the backend already holds, and then does not block;
// queue_just_taken says the caller took it right before (so that it is not
// looked at twice before the flush). Afterwards state().display_readable
// tells whether poll() found the display with something new, and
// *slept_on_empty (when given) is set if it slept: the backend's queue was
// empty then, and nothing has been read into it since.
bool wait_for_activity(bool queue_just_taken = false, bool* slept_on_empty = nullptr);
// The backend's spare buffers and the heap's free pages back to the system
// (after start-up, after a dialog).
void give_back_memory();

// ---- painting (paint.cpp)
void invalidate(Window* w, const RECT* rect, bool erase);
bool needs_paint(const Window* w);
// Sets a window's update rectangle, keeping State::updates_owed right.
void set_update(Window* w, const RECT& update);
// The first window, in tree order, that is due a WM_PAINT and matches hwnd (0: any).
HWND window_to_paint(HWND filter);
// Sends WM_PAINT to w and its descendants that need it.
void update_now(Window* w);
// Draws the frame and caption of a window into its top-level surface; gives
// the rectangle changed, in surface pixels.
RECT draw_nonclient(Window* w);
// Puts a rectangle of a top-level window's surface on the screen; while the
// window owes a picture (owe_present), it joins that picture instead.
void present(Window* top, const RECT& surface_rect);
// Packs the large top-level surfaces nobody has drawn into or shown again
// over the last sleeps; called once before each sleep of the message loop.
// Gives whether any was packed (its pixels' memory can go back).
bool pack_idle_surfaces();
// Puts a rectangle of a top-level window's surface on the screen before the
// message loop next sleeps, with all else drawn there until then: a window
// shown, resized or exposed is painted before that, and shows its finished
// picture in one go rather than its frame around a blank first.
void owe_present(Window* top, const RECT& surface_rect);
void owe_present_all(Window* top);
// Sends what owe_present gathered: for every window, or for one.
void send_unsent();
void send_unsent(Window* top);
// Closes the device contexts still open on a window (it goes away).
void close_dcs_of(HWND hwnd);

// ---- text in messages (textmsg.cpp)
// lParam has 32 bits, as on 16-bit Windows, and a pointer 64. A message whose
// lParam is a pointer (WM_SETTEXT, WM_GETTEXT, EM_REPLACESEL) carries a token
// for it instead: a PointerParam makes one for the time of a send, and
// param_pointer() turns it back (nullptr for 0 or a token not in use).
class PointerParam {
 public:
  explicit PointerParam(const void* p);
  ~PointerParam();
  PointerParam(const PointerParam&) = delete;
  PointerParam& operator=(const PointerParam&) = delete;
  LPARAM lparam() const { return m_token; }

 private:
  LPARAM m_token = 0;
};
void* param_pointer(LPARAM token);
// WM_SETTEXT with the text; gives the window's answer.
LRESULT send_set_text(HWND hwnd, const char* text);
// WM_GETTEXT into buffer (size bytes, NUL included); gives the length copied.
int send_get_text(HWND hwnd, char* buffer, int size);
// The whole text through WM_GETTEXTLENGTH and WM_GETTEXT.
std::string send_get_text(HWND hwnd);

// ---- move loop (moveloop.cpp)
void run_move_loop(HWND hwnd);

// ---- icons (resources.cpp)
const Win16Icon* icon_image(HICON icon);

// ---- rectangles (gdi/rect.h)
using gdi::rect_empty;
using gdi::rect_intersect;
using gdi::rect_offset;
using gdi::rect_union;

}  // namespace win16::user
