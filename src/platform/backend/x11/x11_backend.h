// x11_backend.h - the real display, over Xlib.
//
// One connection per backend. Top-level windows are managed X windows with
// no decorations (the layer draws its own border), placed exactly where
// asked. Pictures go up with XPutImage; input and window-manager events come
// back as Event records; messages to other processes' windows travel as
// client messages (see x11_util.h for the protocol).
//
// Start reading at open() in x11_backend.cpp; events are translated in
// x11_events.cpp, cross-process lookup and posting live in x11_remote.cpp.
//
// A lookup of other programs' windows sees the display as it was when the
// program's stretch of work began, as a cooperative Windows program does:
// the windows one look found answer every lookup until input is next read
// (take_event), one of our own windows changes, or kSeenFor has passed.
//
// Process-wide state, on purpose: the Xlib error and I/O error handlers are
// global, so a small registry maps each open connection to its backend; and
// when SIGPIPE still has its default action, an empty handler is installed
// so that writing to a server that died gives an error instead of killing
// the process (a handler, unlike SIG_IGN, is not inherited by programs we
// start).
//
// A lost display (the server died, the connection broke or the server
// dropped us, as xkill does) does not end the process: the I/O error exit
// handler marks the backend lost and returns; from then on every call does
// nothing and next_event reports display_lost once (lost_reason says which
// display and why, for the one line the program prints before it ends).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "x11_clipboard.h"

namespace win16::backend::x11 {

// The serial of the request just made. (NextRequest before a request can be
// behind: requests sent through xcb are counted by Xlib only at its next.)
inline unsigned long last_request(Display* dpy) {
  return NextRequest(dpy) - 1;
}

// A top-level window as a lookup saw it: the texts FindWindow compares,
// nullopt where the window has none.
struct SeenWindow {
  Window xid = 0;
  std::optional<std::string> class_name;   // the class part of WM_CLASS
  std::optional<std::string> title;        // _NET_WM_NAME, in Latin-1
  std::optional<std::string> plain_title;  // WM_NAME
};

class X11Backend final : public Backend {
 public:
  // Connects to $DISPLAY; nullptr with the reason in *error when it cannot.
  static std::unique_ptr<X11Backend> open(std::string* error);
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  int fd() const override;
  int dpi() const override { return m_dpi; }
  int screen_width() const override { return m_screen_w; }
  int screen_height() const override { return m_screen_h; }

  NativeWindow create_window(const WindowParams& params) override;
  void destroy_window(NativeWindow w) override;
  void set_visible(NativeWindow w, bool visible) override;
  void set_geometry(NativeWindow w, int x, int y, int width, int height) override;
  void set_title(NativeWindow w, const std::string& title) override;
  void present(NativeWindow w, const PixelView& picture, const IntRect& rect) override;
  void flush() override;
  bool next_event(Event& ev) override { return take_event(ev, true); }
  bool next_queued_event(Event& ev) override { return take_event(ev, false); }
  std::string lost_reason() const override;
  bool begin_system_move(NativeWindow w, int root_x, int root_y, int button) override;
  bool grab_pointer(NativeWindow w) override;
  void ungrab_pointer() override;
  bool query_pointer(int* root_x, int* root_y, unsigned* buttons) override;
  NativeWindow find_window(const char* class_name, const char* title) override;
  bool is_own_window(NativeWindow w) const override;
  std::string window_identity(NativeWindow w) override;
  bool post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) override;
  // The CLIPBOARD selection (x11_clipboard.cpp).
  void set_clipboard_text(const std::string& text) override;
  std::optional<std::string> clipboard_text() override;
  void release_spare_memory() override;
  // Bytes that release_spare_memory() would free now.
  size_t spare_memory() const;
  void set_input_focus(NativeWindow w) override;

  // ---- beyond the interface (tests)
  Display* display() const { return m_dpy; }
  // Waits until the server has handled every request sent so far.
  void sync();
  bool lost() const { return m_lost; }
  // How many protocol errors the server reported on this connection.
  unsigned long error_count() const { return m_error_count; }
  // The clock that ages the windows a lookup saw (steady_clock's by default).
  using Clock = std::chrono::steady_clock;
  void set_clock(Clock::time_point (*now)()) { m_now = now; }
  // How long the windows one look found answer lookups at most, for a
  // program that keeps asking without reading input.
  static constexpr Clock::duration kSeenFor = std::chrono::milliseconds(50);

 private:
  enum AtomId {
    kWmProtocols,
    kWmDeleteWindow,
    kMotifWmHints,
    kNetWmName,
    kUtf8String,
    kNetWmIcon,
    kNetWmPid,
    kNetWmWindowType,
    kNetWmWindowTypeNormal,
    kNetWmWindowTypeDialog,
    kNetSupportingWmCheck,
    kNetSupported,
    kNetWmMoveresize,
    kNetClientList,
    kWmTakeFocus,
    kNetActiveWindow,
    kNetWmState,
    kNetWmStateModal,
    kTavrinPost,
    kTavrinWindow,
    kWmLocaleName,
    kAtomCount
  };

  // What we know of one of our windows.
  struct Win {
    Window xid = 0;
    GC gc = nullptr;
    int want_x = 0, want_y = 0, want_w = 1, want_h = 1;      // last geometry we asked for
    int known_x = 0, known_y = 0, known_w = 1, known_h = 1;  // last geometry user/ was told of
    unsigned long geometry_serial = 0;                       // request that set the wanted geometry
    bool shown = false;                                      // mapped by set_visible
    bool parent_is_root = true;     // false once a window manager reparents it
    bool reassert_pending = false;  // mapped under a window manager, not yet placed
    bool manager_asked = false;     // whether one runs is asked, the answer not yet read
    unsigned manager_question = 0;  // the request that asks it
    bool mapped = false;            // viewable, as the last MapNotify or UnmapNotify said
    bool focus_on_map = false;      // the focus was asked for before the window was viewable
    bool has_expose = false;
    IntRect expose;  // exposed area gathered until the last Expose
    // The request that last put the whole window's picture on the screen:
    // an exposure the server noted before it needs no picture again.
    uint64_t whole_sent = 0;
  };

  X11Backend() = default;
  bool connect(std::string* error);
  bool choose_visual(std::string* error);

  Win* find(NativeWindow w);
  const Win* find(NativeWindow w) const;
  void set_wm_properties(Window xid, const WindowParams& params);
  void set_size_hints(const Win& win);
  void set_names(Window xid, const std::string& title);
  void set_icon(Window xid, const WindowParams& params);
  void move_to_wanted(Win& win);
  bool put_rows(Win& win, const PixelView& picture, const IntRect& r, bool whole);
  void take_focus(const Win& win, Time time);

  // Window properties.
  std::vector<unsigned long> get_list(Window w, Atom property, Atom type);
  std::optional<std::string> get_text(Window w, Atom property, Atom type);
  Window wm_check_window();
  Window confirmed_wm_check(const std::vector<unsigned long>& root_says);
  void ask_for_manager(Win& win);
  void forget_manager_question(Win& win);
  bool reassert_pending(Win& win);
  bool wm_supports(Atom feature);
  std::optional<std::pair<int, int>> root_position(const Win& win);

  // Events (x11_events.cpp).
  void translate(XEvent& ev);
  void on_expose(Win& win, const XExposeEvent& ev);
  void on_button(Win& win, const XButtonEvent& ev);
  void on_motion(Win& win, XEvent& ev);
  void on_key(Win& win, XKeyEvent& ev);
  void on_configure(Win& win, const XConfigureEvent& ev);
  void on_map(Win& win);
  void on_client_message(Win* win, const XClientMessageEvent& ev);
  void report_geometry(Win& win, int x, int y, int w, int h);
  // Frees what Xlib keeps from a long run of events (x11_memory.cpp).
  void release_event_memory();
  // The next event; read_display lets it read the connection (a system call)
  // when Xlib's queue is empty.
  bool take_event(Event& out, bool read_display);
  bool pull_events(bool read_display);

  // Cross-process windows (x11_remote.cpp).
  void stamp_identity(Window xid);
  const std::vector<SeenWindow>* windows_seen();
  bool look_at_windows(std::vector<SeenWindow>* seen);
  void forget_windows_seen() { m_seen.reset(); }

  // Process-wide handlers (see the top of this file).
  static int on_x_error(Display* dpy, XErrorEvent* ev);
  static int on_io_error(Display* dpy);
  static void on_io_exit(Display* dpy, void* self);
  static X11Backend* registered(Display* dpy);

  Display* m_dpy = nullptr;
  int m_screen = 0;
  Window m_root = 0;
  Visual* m_visual = nullptr;
  int m_depth = 0;
  int m_bits_per_pixel = 32;
  Colormap m_colormap = 0;
  bool m_own_colormap = false;
  bool m_standard_masks = true;  // 0x00RRGGBB in 32 bits: rows go up as they are
  int m_dpi = 96;
  int m_screen_w = 0, m_screen_h = 0;
  Atom m_atoms[kAtomCount] = {};

  std::map<Window, Win> m_windows;
  std::deque<Event> m_pending;
  unsigned long m_events_since_idle = 0;  // X events taken since the queue was last empty
  // What xcb had read from the connection when its queue and Xlib's were
  // last found empty; none yet at first.
  uint64_t m_read_when_empty = UINT64_MAX;
  std::vector<uint32_t> m_image;          // reused pixel buffer for XPutImage
  unsigned long m_next_request_flushed = 0;  // Xlib's next request at the last flush
  bool m_writing = false;       // put_rows holds the connection's write side (xcb_take_socket)
  uint64_t m_last_written = 0;  // while it does: the last request written on it
  bool m_written_since_flush = false;  // put_rows wrote a picture since the last flush

  std::string m_display_name;  // as $DISPLAY named it, for messages
  bool m_lost = false;
  bool m_lost_reported = false;
  int m_lost_errno = 0;  // what the failing read or write said, 0 for a closed connection
  unsigned long m_error_count = 0;
  unsigned long m_last_error_serial = 0;
  Time m_user_time = CurrentTime;  // of the last key or button event, for focus requests
  std::unique_ptr<X11Clipboard> m_clipboard;  // made when first used
  // The display's top-level windows as the last look found them, in the
  // order a lookup goes through them, and when that look was.
  std::optional<std::vector<SeenWindow>> m_seen;
  Clock::time_point m_seen_at{};
  Clock::time_point (*m_now)() = &Clock::now;
};

}  // namespace win16::backend::x11
