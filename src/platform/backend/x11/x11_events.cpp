// x11_events.cpp - X events as the layer's Event records.
//
// next_event never waits: it translates one X event at a time until one
// gives a record, and reads the connection only once what Xlib read before
// is used up, so that a flood is taken in the bites the caller asks for.
// FIXME: one read goes on while data keeps coming (Xlib reads until the
// socket is empty), so a client that floods faster than we can read holds
// the clock in that read for the flood's length. Letting XCB own the queue
// would bound it, but this Xlib then takes an error in reply to a request
// (a foreign window that vanished) for a broken connection.
// Exposures are gathered into one rectangle per series, runs of motion
// collapse into the last one, and geometry is reported only when it differs
// from what the layer knows.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "trace/trace.h"
#include "x11_backend.h"
#include "x11_util.h"

namespace win16::backend::x11 {

namespace {

// After this many events in one run Xlib's spare queue entries are worth
// giving back; below it they are what ordinary use needs again.
constexpr unsigned long kSpareEventsWorthFreeing = 4096;

Event make_event(EventKind kind, Window w) {
  Event ev;
  ev.kind = kind;
  ev.window = w;
  return ev;
}

IntRect unite(const IntRect& a, const IntRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

// Taking input ends the stretch of work in which other programs' windows
// are seen as they were when it began.
bool X11Backend::take_event(Event& out, bool read_display) {
  forget_windows_seen();
  for (;;) {
    if (!m_pending.empty()) {
      out = m_pending.front();
      m_pending.pop_front();
      return true;
    }
    if (m_lost) {
      if (m_lost_reported) return false;
      m_lost_reported = true;
      out = make_event(EventKind::display_lost, 0);
      return true;
    }
    if (QLength(m_dpy) == 0 && !pull_events(read_display)) {
      if (m_lost) continue;
      if (m_events_since_idle >= kSpareEventsWorthFreeing) release_event_memory();
      m_events_since_idle = 0;
      return false;
    }
    XEvent ev;
    XNextEvent(m_dpy, &ev);
    ++m_events_since_idle;
    translate(ev);
  }
}

// Xlib's queue is empty. Events may still wait in xcb's, where poll() cannot
// see them: a round trip or a flush that found the descriptor readable reads
// everything that came before, events too. Anything read since the queues
// were last found empty is moved into Xlib's; the descriptor itself is read
// only when read_display says so (and a flush goes first, as XPending does).
bool X11Backend::pull_events(bool read_display) {
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  if (!read_display && xcb_total_read(c) == m_read_when_empty) return false;
  int queued = read_display ? XPending(m_dpy) : XEventsQueued(m_dpy, QueuedAfterReading);
  // Both calls leave xcb's queue empty, whatever they moved into Xlib's.
  if (!m_lost) m_read_when_empty = xcb_total_read(c);
  return queued > 0;
}

void X11Backend::translate(XEvent& ev) {
  if (m_clipboard && m_clipboard->handle(ev)) return;
  if (ev.type == ClientMessage) {
    on_client_message(find(ev.xclient.window), ev.xclient);
    return;
  }
  Win* win = find(ev.xany.window);
  if (win == nullptr) return;  // a window we destroyed, with events still on their way
  switch (ev.type) {
    case Expose: on_expose(*win, ev.xexpose); break;
    case ButtonPress:
    case ButtonRelease: on_button(*win, ev.xbutton); break;
    case MotionNotify: on_motion(*win, ev); break;
    case KeyPress:
    case KeyRelease: on_key(*win, ev.xkey); break;
    case ConfigureNotify: on_configure(*win, ev.xconfigure); break;
    case MapNotify: on_map(*win); break;
    case UnmapNotify: win->mapped = false; break;
    case ReparentNotify: win->parent_is_root = ev.xreparent.parent == m_root; break;
    case FocusIn:
    case FocusOut:
      // Grabs (a window manager's move, say) lend the focus away and back: not a change.
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab) break;
      if (ev.xfocus.detail == NotifyPointer) break;
      m_pending.push_back(
          make_event(ev.type == FocusIn ? EventKind::focus_in : EventKind::focus_out, win->xid));
      break;
    default: break;
  }
}

void X11Backend::on_expose(Win& win, const XExposeEvent& ev) {
  // Noted before the server drew a whole picture sent since (a window just
  // shown, whose picture went out with it): nothing to show again.
  if (ev.serial < win.whole_sent) return;
  IntRect r{ev.x, ev.y, ev.x + ev.width, ev.y + ev.height};
  win.expose = win.has_expose ? unite(win.expose, r) : r;
  win.has_expose = true;
  if (ev.count > 0) return;  // more of the same series follow
  Event out = make_event(EventKind::expose, win.xid);
  out.rect = win.expose;
  win.has_expose = false;
  m_pending.push_back(out);
}

void X11Backend::on_button(Win& win, const XButtonEvent& ev) {
  m_user_time = ev.time;
  if (ev.button < Button1 || ev.button > Button3) return;  // 4-7 are the wheel
  Event out =
      make_event(ev.type == ButtonPress ? EventKind::button_down : EventKind::button_up, win.xid);
  out.button = static_cast<int>(ev.button);
  out.x = ev.x;
  out.y = ev.y;
  out.root_x = ev.x_root;
  out.root_y = ev.y_root;
  out.mods = mods_from_state(ev.state);
  m_pending.push_back(out);
}

void X11Backend::on_motion(Win& win, XEvent& ev) {
  // Only where the pointer is now matters.
  while (QLength(m_dpy) > 0) {
    XEvent next;
    XPeekEvent(m_dpy, &next);
    if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
    XNextEvent(m_dpy, &ev);
  }
  Event out = make_event(EventKind::motion, win.xid);
  out.x = ev.xmotion.x;
  out.y = ev.xmotion.y;
  out.root_x = ev.xmotion.x_root;
  out.root_y = ev.xmotion.y_root;
  out.mods = mods_from_state(ev.xmotion.state);
  m_pending.push_back(out);
}

void X11Backend::on_key(Win& win, XKeyEvent& ev) {
  m_user_time = ev.time;
  // The keysym through XKB and the character by table: XLookupString would
  // load the locale's conversion machinery (a few hundred KB) for Latin-1.
  KeySym typed = NoSymbol;
  unsigned consumed = 0;
  if (!XkbLookupKeySym(m_dpy, static_cast<KeyCode>(ev.keycode), ev.state, &consumed, &typed))
    typed = NoSymbol;
  KeySym base = XLookupKeysym(&ev, 0);
  Event out = make_event(ev.type == KeyPress ? EventKind::key_down : EventKind::key_up, win.xid);
  out.vk = vk_from_keysym(base, typed);
  // Delete types no character on Windows; X makes it DEL.
  if (ev.type == KeyPress && base != XK_Delete && base != XK_KP_Delete)
    out.ch = char_from_keysym(typed, ev.state);
  out.mods = mods_from_state(ev.state);
  out.x = ev.x;
  out.y = ev.y;
  out.root_x = ev.x_root;
  out.root_y = ev.y_root;
  m_pending.push_back(out);
}

void X11Backend::on_configure(Win& win, const XConfigureEvent& ev) {
  // Older than our last move or resize: that request has the final word.
  if (ev.serial < win.geometry_serial) return;
  // Placed by the window manager on mapping: on_map decides.
  if (reassert_pending(win)) return;
  int x = ev.x, y = ev.y;
  if (!ev.send_event && !win.parent_is_root) {
    // Real events from inside a window manager's frame are frame-relative;
    // the synthetic ones it sends itself are in root coordinates already.
    auto pos = root_position(win);
    if (!pos) return;
    x = pos->first;
    y = pos->second;
  }
  report_geometry(win, x, y, ev.width, ev.height);
}

void X11Backend::on_map(Win& win) {
  win.mapped = true;
  if (win.focus_on_map) {
    win.focus_on_map = false;
    take_focus(win, m_user_time);
  }
  if (!reassert_pending(win)) return;
  win.reassert_pending = false;
  auto pos = root_position(win);
  if (!pos) return;
  if (pos->first != win.want_x || pos->second != win.want_y) {
    WIN16_TRACE(backend, "x11 0x%lx placed at %d,%d, moved back to %d,%d", win.xid, pos->first,
                pos->second, win.want_x, win.want_y);
    move_to_wanted(win);
    return;
  }
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(m_dpy, win.xid, &attrs))
    report_geometry(win, pos->first, pos->second, attrs.width, attrs.height);
}

void X11Backend::report_geometry(Win& win, int x, int y, int w, int h) {
  if (x == win.known_x && y == win.known_y && w == win.known_w && h == win.known_h) return;
  win.known_x = x;
  win.known_y = y;
  win.known_w = w;
  win.known_h = h;
  Event out = make_event(EventKind::configure, win.xid);
  out.x = out.root_x = x;
  out.y = out.root_y = y;
  out.width = w;
  out.height = h;
  m_pending.push_back(out);
}

void X11Backend::on_client_message(Win* win, const XClientMessageEvent& ev) {
  if (win != nullptr && ev.message_type == m_atoms[kWmProtocols] && ev.format == 32) {
    auto protocol = static_cast<Atom>(ev.data.l[0]);
    if (protocol == m_atoms[kWmDeleteWindow])
      m_pending.push_back(make_event(EventKind::close_request, win->xid));
    else if (protocol == m_atoms[kWmTakeFocus] && win->mapped)
      XSetInputFocus(m_dpy, win->xid, RevertToParent, static_cast<Time>(ev.data.l[1]));
    return;
  }
  if (ev.message_type != m_atoms[kTavrinPost]) return;
  const char* reason = "not our window";
  std::optional<PostedMessage> msg;
  if (win != nullptr) msg = decode_post(ev.format, ev.data.l, &reason);
  if (!msg) {
    WIN16_TRACE(backend,
                "x11 drop posted message window=0x%lx format=%d l=%lx,%lx,%lx,%lx,%lx (%s)",
                ev.window, ev.format, ev.data.l[0], ev.data.l[1], ev.data.l[2], ev.data.l[3],
                ev.data.l[4], reason);
    return;
  }
  WIN16_TRACE(backend, "x11 posted 0x%lx msg=0x%04x w=0x%04x l=0x%08x from pid %ld", win->xid,
              msg->msg, msg->wparam, static_cast<unsigned>(msg->lparam), ev.data.l[4]);
  Event out = make_event(EventKind::posted, win->xid);
  out.msg = msg->msg;
  out.wparam = msg->wparam;
  out.lparam = msg->lparam;
  m_pending.push_back(out);
}

}  // namespace win16::backend::x11
