// x11_backend.cpp - the connection, our windows and their pictures, the
// pointer, and the process-wide error handlers.
#include "x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "trace/trace.h"
#include "x11_util.h"

namespace win16::backend {

std::unique_ptr<Backend> make_x11_backend(std::string* error) {
  return x11::X11Backend::open(error);
}

}  // namespace win16::backend

namespace win16::backend::x11 {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

// The longest list property read (the window manager's lists).
constexpr uint32_t kMaxListLongs = 1 << 20;

// X keeps coordinates and sizes in 16 bits.
constexpr int kMaxExtent = 32767;

constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_MOTIF_WM_HINTS",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_ICON",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_WM_MOVERESIZE",
    "_NET_CLIENT_LIST",
    "WM_TAKE_FOCUS",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MODAL",
    kPostAtomName,
    kWindowAtomName,
    "WM_LOCALE_NAME",
};

// _NET_WM_MOVERESIZE: the direction that means "move", and the source that
// means "an ordinary application".
constexpr long kMoveResizeMove = 8;
constexpr long kSourceApplication = 1;  // also _NET_ACTIVE_WINDOW's

// The Motif hints' flag for "the decorations field is valid".
constexpr long kMotifHintsDecorations = 2;

// The largest icon we hand to the window manager, per side.
constexpr int kMaxIconSide = 512;

// The registry behind the process-wide handlers.
std::mutex g_registry_mutex;
std::vector<std::pair<Display*, X11Backend*>> g_registry;
XErrorHandler g_previous_error_handler = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;
bool g_handlers_installed = false;

void empty_signal_handler(int) {}

// Writing to a dead server must give EPIPE rather than end the process.
void keep_sigpipe_from_killing() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = empty_signal_handler;
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &quiet, nullptr);
}

// Pictures up to this size are written directly (put_rows): the clock's
// tick, a few rows of a few characters, is far below it, and a whole face
// of two lines (a reading's pass changes both) within it.
constexpr int kMaxRowsThroughXcb = 64;
constexpr size_t kMaxBytesThroughXcb = 64 * 1024;

constexpr const char* kBufferSizeVariable = "XLIBBUFFERSIZE";
constexpr const char* kBufferKilobytes = "4";

int clamp_extent(int v) {
  return std::clamp(v, 1, kMaxExtent);
}

// Latin-1 text as an X text property of type STRING (which is Latin-1).
XTextProperty latin1_property(const std::string& text) {
  XTextProperty prop{};
  prop.value = reinterpret_cast<unsigned char*>(const_cast<char*>(text.c_str()));
  prop.encoding = XA_STRING;
  prop.format = 8;
  prop.nitems = text.size();
  return prop;
}

// One colour channel of 8 bits placed in a visual's mask.
unsigned long channel(unsigned value8, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask >> shift);
  unsigned long v =
      bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8) : value8 >> (8 - bits);
  return (v << shift) & mask;
}

}  // namespace

// ---- the connection

std::unique_ptr<X11Backend> X11Backend::open(std::string* error) {
  std::unique_ptr<X11Backend> backend(new X11Backend());
  std::string reason;
  if (!backend->connect(&reason)) {
    if (error != nullptr) *error = reason;
    return nullptr;
  }
  return backend;
}

bool X11Backend::connect(std::string* error) {
  const char* name = XDisplayName(nullptr);
  // Xlib's request buffer (16 KB unless XLIBBUFFERSIZE says otherwise, in
  // kilobytes) has every page in use soon after the start, for good. Pictures are
  // written past it (put_rows here, XPutImage's direct write of a large one),
  // so 4 KB serves: a burst of requests is written in a few more steps. A
  // size the user set is kept.
  const bool own_buffer_size = std::getenv(kBufferSizeVariable) == nullptr;
  if (own_buffer_size) setenv(kBufferSizeVariable, kBufferKilobytes, 0);
  m_dpy = XOpenDisplay(nullptr);
  if (own_buffer_size) unsetenv(kBufferSizeVariable);  // not handed to programs we start
  if (m_dpy == nullptr) {
    if (name == nullptr || *name == '\0')
      *error = "cannot open the display: DISPLAY is not set";
    else
      *error = std::string("cannot open display \"") + name + "\"";
    return false;
  }
  m_display_name = DisplayString(m_dpy);
  int fd = ConnectionNumber(m_dpy);
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  keep_sigpipe_from_killing();
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    if (!g_handlers_installed) {
      g_previous_error_handler = XSetErrorHandler(on_x_error);
      g_previous_io_handler = XSetIOErrorHandler(on_io_error);
      g_handlers_installed = true;
    }
    g_registry.emplace_back(m_dpy, this);
  }
  XSetIOErrorExitHandler(m_dpy, on_io_exit, this);

  m_screen = DefaultScreen(m_dpy);
  m_root = RootWindow(m_dpy, m_screen);
  m_screen_w = DisplayWidth(m_dpy, m_screen);
  m_screen_h = DisplayHeight(m_dpy, m_screen);
  if (!choose_visual(error)) return false;
  // The atoms are asked for through xcb and their answers read after the
  // keyboard's set-up, which waits for answers of its own: the requests
  // share a round trip instead of waiting one after the other.
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  xcb_intern_atom_cookie_t atom_cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i)
    atom_cookies[i] =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  m_dpi = dpi_from_resources(XResourceManagerString(m_dpy));
  // Held keys then repeat as presses alone, as on Windows.
  XkbSetDetectableAutoRepeat(m_dpy, True, nullptr);
  for (int i = 0; i < kAtomCount; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, atom_cookies[i], nullptr);
    m_atoms[i] = reply != nullptr ? reply->atom : None;
    free(reply);
  }
  WIN16_TRACE(backend, "x11 open display=%s screen=%dx%d dpi=%d depth=%d bpp=%d", name, m_screen_w,
              m_screen_h, m_dpi, m_depth, m_bits_per_pixel);
  if (m_lost) *error = std::string("lost display \"") + name + "\" while opening it";
  return !m_lost;
}

bool X11Backend::choose_visual(std::string* error) {
  Visual* visual = DefaultVisual(m_dpy, m_screen);
  int depth = DefaultDepth(m_dpy, m_screen);
  if (visual->c_class == TrueColor && depth >= 15) {
    m_visual = visual;
    m_depth = depth;
    m_colormap = DefaultColormap(m_dpy, m_screen);
  } else {
    XVisualInfo info{};
    if (!XMatchVisualInfo(m_dpy, m_screen, 24, TrueColor, &info)) {
      *error = std::string("display \"") + DisplayString(m_dpy) + "\" has no TrueColor visual";
      return false;
    }
    m_visual = info.visual;
    m_depth = info.depth;
    m_colormap = XCreateColormap(m_dpy, m_root, m_visual, AllocNone);
    m_own_colormap = true;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(m_dpy, &count);
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == m_depth) m_bits_per_pixel = formats[i].bits_per_pixel;
  if (formats != nullptr) XFree(formats);
  m_standard_masks = m_bits_per_pixel == 32 && m_visual->red_mask == 0xFF0000 &&
                     m_visual->green_mask == 0x00FF00 && m_visual->blue_mask == 0x0000FF;
  return true;
}

X11Backend::~X11Backend() {
  if (m_dpy == nullptr) return;
  // After a lost connection XFreeGC and XCloseDisplay only free what Xlib
  // holds (requests to a dead server are thrown away), as they must to leak nothing.
  for (auto& [xid, win] : m_windows) {
    if (win.gc != nullptr) XFreeGC(m_dpy, win.gc);
    if (!m_lost) XDestroyWindow(m_dpy, xid);
  }
  if (m_own_colormap && !m_lost) XFreeColormap(m_dpy, m_colormap);
  XCloseDisplay(m_dpy);
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  std::erase_if(g_registry, [this](const auto& entry) { return entry.second == this; });
}

int X11Backend::fd() const {
  return m_lost || m_dpy == nullptr ? -1 : ConnectionNumber(m_dpy);
}

void X11Backend::flush() {
  if (m_lost) return;
  // Xlib's own flush reads the display after it writes: it runs only when
  // Xlib was given requests since the last flush. xcb's holds what x11_remote
  // asked for.
  if (NextRequest(m_dpy) != m_next_request_flushed) XFlush(m_dpy);
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  // A failed write is Xlib's to find, as a lost connection.
  if (!m_lost && xcb_flush(c) <= 0) XEventsQueued(m_dpy, QueuedAfterReading);
  m_next_request_flushed = NextRequest(m_dpy);
  m_written_since_flush = false;
}

void X11Backend::sync() {
  if (!m_lost) XSync(m_dpy, False);
}

// ---- process-wide handlers

X11Backend* X11Backend::registered(Display* dpy) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  for (const auto& [d, backend] : g_registry)
    if (d == dpy) return backend;
  return nullptr;
}

// Errors are expected now and then (a foreign window vanished while we
// looked at it): recorded, traced, never fatal.
int X11Backend::on_x_error(Display* dpy, XErrorEvent* ev) {
  X11Backend* self = registered(dpy);
  if (self == nullptr)
    return g_previous_error_handler != nullptr ? g_previous_error_handler(dpy, ev) : 0;
  ++self->m_error_count;
  self->m_last_error_serial = ev->serial;
  if (trace::on(trace::Channel::backend)) {
    char text[128] = "";
    XGetErrorText(dpy, ev->error_code, text, sizeof text);
    WIN16_TRACE(backend, "x11 error %s (%d) request=%d.%d resource=0x%lx serial=%lu", text,
                ev->error_code, ev->request_code, ev->minor_code, ev->resourceid, ev->serial);
  }
  return 0;
}

int X11Backend::on_io_error(Display* dpy) {
  int err = errno;
  X11Backend* self = registered(dpy);
  if (self == nullptr) return g_previous_io_handler != nullptr ? g_previous_io_handler(dpy) : 0;
  // A server that closed the connection leaves an end of file (EAGAIN or
  // nothing), or a refused write, behind.
  bool closed =
      err == 0 || err == EAGAIN || err == EWOULDBLOCK || err == EPIPE || err == ECONNRESET;
  self->m_lost_errno = closed ? 0 : err;
  WIN16_TRACE(backend, "x11 connection to the display lost (errno %d)", err);
  return 0;  // on to on_io_exit, which keeps the process alive
}

std::string X11Backend::lost_reason() const {
  std::string line = "lost the connection to display \"" + m_display_name + "\": ";
  if (m_lost_errno == 0) return line + "the X server closed it";
  return line + std::strerror(m_lost_errno);
}

void X11Backend::on_io_exit(Display*, void* self) {
  static_cast<X11Backend*>(self)->m_lost = true;
}

// ---- our windows

X11Backend::Win* X11Backend::find(NativeWindow w) {
  auto it = m_windows.find(static_cast<Window>(w));
  return it == m_windows.end() ? nullptr : &it->second;
}

const X11Backend::Win* X11Backend::find(NativeWindow w) const {
  auto it = m_windows.find(static_cast<Window>(w));
  return it == m_windows.end() ? nullptr : &it->second;
}

bool X11Backend::is_own_window(NativeWindow w) const {
  return find(w) != nullptr;
}

NativeWindow X11Backend::create_window(const WindowParams& params) {
  if (m_lost) return 0;
  Win win;
  win.want_x = win.known_x = params.x;
  win.want_y = win.known_y = params.y;
  win.want_w = win.known_w = clamp_extent(params.width);
  win.want_h = win.known_h = clamp_extent(params.height);

  XSetWindowAttributes attrs{};
  attrs.background_pixmap = None;  // we present every pixel ourselves: no flicker
  attrs.border_pixel = 0;
  attrs.colormap = m_colormap;
  attrs.bit_gravity = NorthWestGravity;
  attrs.event_mask = kEventMask;
  win.xid = XCreateWindow(
      m_dpy, m_root, win.want_x, win.want_y, win.want_w, win.want_h, 0, m_depth, InputOutput,
      m_visual, CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attrs);
  win.geometry_serial = last_request(m_dpy);
  if (win.xid == 0 || m_lost) return 0;
  XGCValues gcv{};
  gcv.graphics_exposures = False;
  win.gc = XCreateGC(m_dpy, win.xid, GCGraphicsExposures, &gcv);

  set_wm_properties(win.xid, params);
  set_size_hints(win);
  set_names(win.xid, params.title);

  long motif[5] = {kMotifHintsDecorations, 0, 0, 0, 0};  // no decorations at all
  XChangeProperty(m_dpy, win.xid, m_atoms[kMotifWmHints], m_atoms[kMotifWmHints], 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
  set_icon(win.xid, params);
  long pid = getpid();
  XChangeProperty(m_dpy, win.xid, m_atoms[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  stamp_identity(win.xid);
  // WM_TAKE_FOCUS: a window manager that gives the focus asks us to take it.
  // (XSetWMProtocols would look WM_PROTOCOLS up again in Xlib's own table.)
  long protocols[] = {static_cast<long>(m_atoms[kWmDeleteWindow]),
                      static_cast<long>(m_atoms[kWmTakeFocus])};
  XChangeProperty(m_dpy, win.xid, m_atoms[kWmProtocols], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(protocols), 2);
  if (params.transient_for != 0)
    XSetTransientForHint(m_dpy, win.xid, static_cast<Window>(params.transient_for));
  bool dialog = params.dialog || params.transient_for != 0;
  long type = static_cast<long>(m_atoms[dialog ? kNetWmWindowTypeDialog : kNetWmWindowTypeNormal]);
  XChangeProperty(m_dpy, win.xid, m_atoms[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (params.modal) {
    long modal = static_cast<long>(m_atoms[kNetWmStateModal]);
    XChangeProperty(m_dpy, win.xid, m_atoms[kNetWmState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&modal), 1);
  }

  m_windows.emplace(win.xid, win);
  forget_windows_seen();  // our own windows are looked up as they are now
  WIN16_TRACE(backend, "x11 create 0x%lx %d,%d %dx%d class=%s title=%s", win.xid, win.want_x,
              win.want_y, win.want_w, win.want_h, trace::quote(params.class_name.c_str()).c_str(),
              trace::quote(params.title.c_str()).c_str());
  return win.xid;
}

// WM_NAME, WM_ICON_NAME, WM_CLIENT_MACHINE, WM_HINTS, WM_CLASS and
// WM_LOCALE_NAME, as XSetWMProperties sets them, but with no round trip:
// it would ask for WM_LOCALE_NAME's atom on its own, which connect() asked
// for with the others.
void X11Backend::set_wm_properties(Window xid, const WindowParams& params) {
  XTextProperty name = latin1_property(params.title);
  XSetWMName(m_dpy, xid, &name);
  XSetWMIconName(m_dpy, xid, &name);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string host_name = host;
  XTextProperty machine = latin1_property(host_name);
  XSetWMClientMachine(m_dpy, xid, &machine);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(m_dpy, xid, &wm_hints);
  std::string cls = params.class_name;
  XClassHint class_hint{cls.data(), cls.data()};
  XSetClassHint(m_dpy, xid, &class_hint);
  if (const char* locale = setlocale(LC_CTYPE, nullptr)) {
    XChangeProperty(m_dpy, xid, m_atoms[kWmLocaleName], XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(locale),
                    static_cast<int>(std::strlen(locale)));
  }
}

// The exact place and a fixed size: the layer moves and sizes its windows itself.
void X11Backend::set_size_hints(const Win& win) {
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
  hints.x = win.want_x;
  hints.y = win.want_y;
  hints.width = hints.min_width = hints.max_width = win.want_w;
  hints.height = hints.min_height = hints.max_height = win.want_h;
  hints.win_gravity = NorthWestGravity;
  XSetWMNormalHints(m_dpy, win.xid, &hints);
}

void X11Backend::set_names(Window xid, const std::string& title) {
  std::string utf8 = utf8_from_latin1(title);
  XChangeProperty(m_dpy, xid, m_atoms[kNetWmName], m_atoms[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

void X11Backend::set_icon(Window xid, const WindowParams& params) {
  int w = params.icon_width, h = params.icon_height;
  if (params.icon_argb == nullptr || w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide)
    return;
  // Format 32 properties are handed over as longs, whatever their width.
  std::vector<long> data(2 + static_cast<size_t>(w) * static_cast<size_t>(h));
  data[0] = w;
  data[1] = h;
  for (size_t i = 0; i + 2 < data.size(); ++i) data[i + 2] = params.icon_argb[i];
  XChangeProperty(m_dpy, xid, m_atoms[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Backend::destroy_window(NativeWindow w) {
  Win* win = find(w);
  if (win == nullptr) return;
  forget_manager_question(*win);
  if (win->gc != nullptr) XFreeGC(m_dpy, win->gc);  // client memory too, even once lost
  if (!m_lost) XDestroyWindow(m_dpy, win->xid);
  m_windows.erase(win->xid);
  forget_windows_seen();
}

void X11Backend::set_visible(NativeWindow w, bool visible) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return;
  if (visible) {
    // A window manager may place a new window where it likes; ours asked for
    // an exact place, so it is put back there once it is mapped. (Mapping
    // again a window shown already only asks for it back from an icon.)
    if (!win->shown) ask_for_manager(*win);
    XMapWindow(m_dpy, win->xid);
  } else {
    forget_manager_question(*win);
    win->reassert_pending = false;
    XWithdrawWindow(m_dpy, win->xid, m_screen);
  }
  win->shown = visible;
}

void X11Backend::set_geometry(NativeWindow w, int x, int y, int width, int height) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return;
  win->want_x = win->known_x = x;
  win->want_y = win->known_y = y;
  win->want_w = win->known_w = clamp_extent(width);
  win->want_h = win->known_h = clamp_extent(height);
  // The hints first: a window manager holds the size to the hints it has.
  set_size_hints(*win);
  XMoveResizeWindow(m_dpy, win->xid, x, y, win->want_w, win->want_h);
  win->geometry_serial = last_request(m_dpy);
}

void X11Backend::move_to_wanted(Win& win) {
  XMoveWindow(m_dpy, win.xid, win.want_x, win.want_y);
  win.geometry_serial = last_request(m_dpy);
}

void X11Backend::set_title(NativeWindow w, const std::string& title) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return;
  XTextProperty name = latin1_property(title);
  XSetWMName(m_dpy, win->xid, &name);
  XSetWMIconName(m_dpy, win->xid, &name);
  set_names(win->xid, title);
  forget_windows_seen();
}

// ---- the keyboard focus

void X11Backend::set_input_focus(NativeWindow w) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return;
  // Focus can only go to a viewable window: until it is mapped, wait (on_map).
  if (!win->mapped) {
    win->focus_on_map = true;
    return;
  }
  take_focus(*win, m_user_time);
}

// A window manager is asked (_NET_ACTIVE_WINDOW), as it decides who has the
// focus; without one the focus is set directly.
void X11Backend::take_focus(const Win& win, Time time) {
  bool managed = wm_check_window() != 0;
  if (managed) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win.xid;
    ev.xclient.message_type = m_atoms[kNetActiveWindow];
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = kSourceApplication;
    ev.xclient.data.l[1] = static_cast<long>(time);
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  } else {
    XSetInputFocus(m_dpy, win.xid, RevertToParent, time);
  }
  XFlush(m_dpy);
  WIN16_TRACE(backend, "x11 focus to 0x%lx (%s)", win.xid,
              managed ? "asked of the window manager" : "set");
}

// ---- pictures

void X11Backend::present(NativeWindow w, const PixelView& picture, const IntRect& rect) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return;
  IntRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, picture.width),
            std::min(rect.bottom, picture.height)};
  if (r.empty() || picture.pixels == nullptr) return;
  int width = r.right - r.left, height = r.bottom - r.top;

  XImage image{};
  image.format = ZPixmap;
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = m_depth;
  image.bits_per_pixel = m_bits_per_pixel;
  image.red_mask = m_visual->red_mask;
  image.green_mask = m_visual->green_mask;
  image.blue_mask = m_visual->blue_mask;

  const bool whole =
      r.left == 0 && r.top == 0 && width == picture.width && height == picture.height;
  if (m_standard_masks) {
    if (put_rows(*win, picture, r, whole)) return;
    // The picture's pixels are the server's: the image is the picture itself,
    // and only the rectangle asked for is sent.
    image.width = picture.width;
    image.height = picture.height;
    image.bytes_per_line = picture.width * 4;
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(picture.pixels));
    if (!XInitImage(&image)) return;
    if (whole) win->whole_sent = NextRequest(m_dpy);
    XPutImage(m_dpy, win->xid, win->gc, &image, r.left, r.top, r.left, r.top, width, height);
    return;
  }

  image.width = width;
  image.height = height;
  image.bytes_per_line = (width * m_bits_per_pixel + 31) / 32 * 4;
  const size_t words = (static_cast<size_t>(image.bytes_per_line) * height + 3) / 4;
  if (m_image.size() < words) m_image.resize(words);
  image.data = reinterpret_cast<char*>(m_image.data());
  if (!XInitImage(&image)) return;
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = picture.row(r.top + y) + r.left;
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x];
      XPutPixel(&image, x, y,
                channel((p >> 16) & 0xFF, image.red_mask) |
                    channel((p >> 8) & 0xFF, image.green_mask) |
                    channel(p & 0xFF, image.blue_mask));
    }
  }
  if (whole) win->whole_sent = NextRequest(m_dpy);
  XPutImage(m_dpy, win->xid, win->gc, &image, 0, 0, r.left, r.top, width, height);
}

// A small rectangle in the server's own pixel format is written at once as
// one PutImage request, its rows taken from the picture where they are: no
// copy into Xlib's buffer or xcb's, and no flush to follow (Xlib's flush
// reads the display after writing). One such write per flush: the pictures
// of a busier moment (a dialog's controls) are gathered by Xlib instead.
// False when it is not done: XPutImage then sends the rectangle (and cuts
// one that is too large). whole: the rectangle is all of the picture.
bool X11Backend::put_rows(Win& win, const PixelView& picture, const IntRect& r, bool whole) {
  if (m_written_since_flush) return false;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  const size_t bytes = sizeof(xcb_put_image_request_t) + row_bytes * static_cast<size_t>(height);
  if (height > kMaxRowsThroughXcb || bytes > kMaxBytesThroughXcb) return false;
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  const xcb_setup_t* setup = xcb_get_setup(c);
  constexpr uint8_t kOurOrder = std::endian::native == std::endian::little
                                    ? XCB_IMAGE_ORDER_LSB_FIRST
                                    : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != kOurOrder || bytes > setup->maximum_request_length * 4u)
    return false;
  // The connection is ours to write on until Xlib or xcb wants it back,
  // and there is nothing of ours to write out then.
  auto given_back = [](void* self) { static_cast<X11Backend*>(self)->m_writing = false; };
  uint64_t sent = 0;
  if (!m_writing && xcb_take_socket(c, given_back, this, 0, &sent) == 0) {
    XEventsQueued(m_dpy, QueuedAfterReading);  // Xlib finds the broken connection
    return true;
  }
  if (!m_writing) m_last_written = sent;
  m_writing = true;
  xcb_put_image_request_t request{};
  request.major_opcode = XCB_PUT_IMAGE;
  request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
  request.length = static_cast<uint16_t>(bytes / 4);
  request.drawable = static_cast<xcb_drawable_t>(win.xid);
  request.gc = static_cast<xcb_gcontext_t>(XGContextFromGC(win.gc));
  request.width = static_cast<uint16_t>(width);
  request.height = static_cast<uint16_t>(height);
  request.dst_x = static_cast<int16_t>(r.left);
  request.dst_y = static_cast<int16_t>(r.top);
  request.depth = static_cast<uint8_t>(m_depth);
  iovec parts[1 + kMaxRowsThroughXcb];
  parts[0] = iovec{&request, sizeof request};
  for (int y = 0; y < height; ++y)
    parts[1 + y] = iovec{const_cast<uint32_t*>(picture.row(r.top + y) + r.left), row_bytes};
  if (xcb_writev(c, parts, 1 + height, 1) == 0) XEventsQueued(m_dpy, QueuedAfterReading);
  ++m_last_written;
  if (whole) win.whole_sent = m_last_written;
  m_written_since_flush = true;
  return true;
}

// ---- window-manager queries

std::vector<unsigned long> X11Backend::get_list(Window w, Atom property, Atom type) {
  std::vector<unsigned long> out;
  if (m_lost) return out;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_dpy, w, property, 0, kMaxListLongs, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && actual == type && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    out.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::optional<std::string> X11Backend::get_text(Window w, Atom property, Atom type) {
  if (m_lost) return std::nullopt;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> out;
  if (XGetWindowProperty(m_dpy, w, property, 0, 1024, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && actual == type && format == 8) {
    out.emplace(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

// The window manager's check window when one runs (the root names it and it
// names itself); 0 when none does or a dead one left its name behind.
Window X11Backend::wm_check_window() {
  return confirmed_wm_check(get_list(m_root, m_atoms[kNetSupportingWmCheck], XA_WINDOW));
}

// The check window the root names, once it names itself as well.
Window X11Backend::confirmed_wm_check(const std::vector<unsigned long>& root_says) {
  if (root_says.size() != 1 || root_says[0] == 0) return 0;
  std::vector<unsigned long> it_says =
      get_list(static_cast<Window>(root_says[0]), m_atoms[kNetSupportingWmCheck], XA_WINDOW);
  return it_says.size() == 1 && it_says[0] == root_says[0] ? static_cast<Window>(root_says[0]) : 0;
}

// Whether a window manager runs, asked as a window is mapped: the request
// goes out before the map, and its answer, which comes before any event of
// the map, is read with the first of those events (reassert_pending), so
// that showing a window costs no round trip.
void X11Backend::ask_for_manager(Win& win) {
  forget_manager_question(win);
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  win.manager_question = xcb_get_property(c, 0, static_cast<xcb_window_t>(m_root),
                                          static_cast<xcb_atom_t>(m_atoms[kNetSupportingWmCheck]),
                                          XCB_ATOM_WINDOW, 0, kMaxListLongs)
                             .sequence;
  win.manager_asked = true;
  win.reassert_pending = false;
}

void X11Backend::forget_manager_question(Win& win) {
  if (!win.manager_asked) return;
  xcb_discard_reply(XGetXCBConnection(m_dpy), win.manager_question);
  win.manager_asked = false;
}

// Whether the window, mapped under a window manager, waits to be put back
// where it was asked to stand.
bool X11Backend::reassert_pending(Win& win) {
  if (!win.manager_asked) return win.reassert_pending;
  win.manager_asked = false;
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property_cookie_t{win.manager_question}, nullptr);
  std::vector<unsigned long> root_says;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
    auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    root_says.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  win.reassert_pending = !m_lost && confirmed_wm_check(root_says) != 0;
  return win.reassert_pending;
}

bool X11Backend::wm_supports(Atom feature) {
  if (wm_check_window() == 0) return false;
  std::vector<unsigned long> supported = get_list(m_root, m_atoms[kNetSupported], XA_ATOM);
  return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

std::optional<std::pair<int, int>> X11Backend::root_position(const Win& win) {
  if (m_lost) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(m_dpy, win.xid, m_root, 0, 0, &x, &y, &child)) return std::nullopt;
  return std::make_pair(x, y);
}

// ---- the pointer

bool X11Backend::begin_system_move(NativeWindow w, int root_x, int root_y, int button) {
  Win* win = find(w);
  if (win == nullptr || m_lost || !wm_supports(m_atoms[kNetWmMoveresize])) return false;
  // The button's implicit grab is ours; the window manager needs the pointer.
  XUngrabPointer(m_dpy, CurrentTime);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win->xid;
  ev.xclient.message_type = m_atoms[kNetWmMoveresize];
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = root_x;
  ev.xclient.data.l[1] = root_y;
  ev.xclient.data.l[2] = kMoveResizeMove;
  ev.xclient.data.l[3] = button;
  ev.xclient.data.l[4] = kSourceApplication;
  XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(m_dpy);
  WIN16_TRACE(backend, "x11 system move 0x%lx from %d,%d button %d", win->xid, root_x, root_y,
              button);
  return !m_lost;
}

bool X11Backend::grab_pointer(NativeWindow w) {
  Win* win = find(w);
  if (win == nullptr || m_lost) return false;
  int status =
      XGrabPointer(m_dpy, win->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  return status == GrabSuccess;
}

void X11Backend::ungrab_pointer() {
  if (m_lost) return;
  XUngrabPointer(m_dpy, CurrentTime);
  XFlush(m_dpy);
}

bool X11Backend::query_pointer(int* root_x, int* root_y, unsigned* buttons) {
  if (m_lost) return false;
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (!XQueryPointer(m_dpy, m_root, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  if (root_x != nullptr) *root_x = rx;
  if (root_y != nullptr) *root_y = ry;
  if (buttons != nullptr) *buttons = mods_from_state(mask) & kModButtons;
  return true;
}

}  // namespace win16::backend::x11
