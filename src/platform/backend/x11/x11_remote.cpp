// x11_remote.cpp - other processes' windows: finding one by class and
// title, and posting a message to it.
//
// A look at the display reads the window manager's client list and walks
// the root's children and grandchildren itself (without a window manager,
// or under a reparenting one, or for a window not yet managed), sending
// each step's requests through xcb at once and reading the replies after.
// Windows that vanish while we look raise BadWindow, which is counted and
// swallowed. What one look saw answers the lookups that follow it until
// windows_seen() takes a new one (see x11_backend.h).
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "trace/trace.h"
#include "x11_backend.h"
#include "x11_util.h"

namespace win16::backend::x11 {

namespace {

// One window's requests in a look. Every window's requests go out before
// any reply is read, so that a look costs a round trip per level of the
// tree rather than several per window.
struct Probe {
  xcb_window_t window = 0;
  xcb_get_property_cookie_t wm_class{}, net_name{}, name{};
  bool with_children = false;
  xcb_query_tree_cookie_t children{};
};

// What the replies to one probe said.
struct Reading {
  SeenWindow seen;
  bool gone = false;                // the window vanished before the server got to it
  std::vector<xcb_window_t> inner;  // its children, when asked for
};

std::optional<std::string> text_of(xcb_get_property_reply_t* reply, xcb_atom_t type) {
  if (reply == nullptr || reply->type != type || reply->format != 8) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
}

// WM_CLASS holds the instance name and the class name, each ended by a NUL;
// the class is what FindWindow compares.
std::optional<std::string> class_of(xcb_get_property_reply_t* reply) {
  std::optional<std::string> both = text_of(reply, XCB_ATOM_STRING);
  if (!both) return std::nullopt;
  size_t nul = both->find('\0');
  if (nul == std::string::npos) return std::string();
  std::string cls = both->substr(nul + 1);
  return cls.substr(0, cls.find('\0'));
}

// An error in a reply read through xcb (a window that vanished while we
// looked), counted as the Xlib error handler counts its own.
void note_error(xcb_generic_error_t* error, unsigned long* count) {
  if (error == nullptr) return;
  ++*count;
  WIN16_TRACE(backend, "x11 error %d in a lookup request=%d resource=0x%x", error->error_code,
              error->major_code, error->resource_id);
  free(error);
}

// The atoms a title is read with.
struct TitleAtoms {
  xcb_atom_t net_wm_name;
  xcb_atom_t utf8_string;
};

// Asks for the class and titles of every window (and their children when
// with_children); the answers are read by read_probes.
std::vector<Probe> send_probes(xcb_connection_t* c, TitleAtoms atoms,
                               const std::vector<xcb_window_t>& windows, bool with_children) {
  std::vector<Probe> probes(windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    Probe& p = probes[i];
    p.window = windows[i];
    p.wm_class = xcb_get_property(c, 0, p.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 8192);
    p.net_name = xcb_get_property(c, 0, p.window, atoms.net_wm_name, atoms.utf8_string, 0, 1024);
    p.name = xcb_get_property(c, 0, p.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024);
    p.with_children = with_children;
    if (with_children) p.children = xcb_query_tree(c, p.window);
  }
  return probes;
}

// Reads every probe's replies, one reading per probe in their order. The
// title is kept as _NET_WM_NAME (UTF-8, in Latin-1 when it can be) and as
// WM_NAME (Latin-1) give it.
std::vector<Reading> read_probes(xcb_connection_t* c, TitleAtoms atoms,
                                 const std::vector<Probe>& probes, unsigned long* errors) {
  std::vector<Reading> out(probes.size());
  for (size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    Reading& r = out[i];
    auto reply = [&](xcb_get_property_cookie_t cookie) {
      xcb_generic_error_t* error = nullptr;
      xcb_get_property_reply_t* got = xcb_get_property_reply(c, cookie, &error);
      r.gone = r.gone || error != nullptr;
      note_error(error, errors);
      return got;
    };
    xcb_get_property_reply_t* cls = reply(p.wm_class);
    xcb_get_property_reply_t* net = reply(p.net_name);
    xcb_get_property_reply_t* name = reply(p.name);
    r.seen.xid = p.window;
    r.seen.class_name = class_of(cls);
    std::optional<std::string> utf8 = text_of(net, atoms.utf8_string);
    if (utf8) r.seen.title = latin1_from_utf8(*utf8);
    r.seen.plain_title = text_of(name, XCB_ATOM_STRING);
    free(cls);
    free(net);
    free(name);
    if (p.with_children) {
      xcb_generic_error_t* error = nullptr;
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, p.children, &error);
      note_error(error, errors);
      if (tree != nullptr) {
        xcb_window_t* kids = xcb_query_tree_children(tree);
        r.inner.assign(kids, kids + xcb_query_tree_children_length(tree));
      }
      free(tree);
    }
  }
  return out;
}

// The windows a list property of the root names (the window manager's
// client list), or none.
std::vector<xcb_window_t> windows_in(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  std::vector<xcb_window_t> out;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
    auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    out.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return out;
}

// The root's children, bottom first.
std::vector<xcb_window_t> children_in(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
  std::vector<xcb_window_t> out;
  if (tree != nullptr) {
    xcb_window_t* kids = xcb_query_tree_children(tree);
    out.assign(kids, kids + xcb_query_tree_children_length(tree));
  }
  free(tree);
  return out;
}

void keep(Reading& r, std::vector<SeenWindow>* seen) {
  if (!r.gone) seen->push_back(std::move(r.seen));
}

// Class and title compare without regard to case, as FindWindow does on
// Windows; null matches anything.
bool matches(const SeenWindow& w, const char* class_name, const char* title) {
  if (class_name != nullptr && !(w.class_name && same_name(*w.class_name, class_name)))
    return false;
  return title == nullptr || (w.title && same_name(*w.title, title)) ||
         (w.plain_title && same_name(*w.plain_title, title));
}

}  // namespace

NativeWindow X11Backend::find_window(const char* class_name, const char* title) {
  const std::vector<SeenWindow>* seen = windows_seen();
  if (seen == nullptr) return 0;
  auto hit = std::find_if(seen->begin(), seen->end(),
                          [&](const SeenWindow& w) { return matches(w, class_name, title); });
  return hit != seen->end() ? hit->xid : 0;
}

// The windows the last look found while they are fresh, else a new look's;
// nullptr once the display is lost.
const std::vector<SeenWindow>* X11Backend::windows_seen() {
  if (m_lost) return nullptr;
  if (m_seen && m_now() - m_seen_at < kSeenFor) return &*m_seen;
  m_seen.reset();
  std::vector<SeenWindow> seen;
  if (!look_at_windows(&seen)) return nullptr;
  m_seen = std::move(seen);
  m_seen_at = m_now();
  return &*m_seen;
}

// The window manager's client list comes first, then the tree: each of the
// root's children followed by its own children (a reparenting manager's
// frame holds the client there). Each step's requests go out together: the
// list and the root's children, then every window either names, then the
// children of the root's children. Without a manager's frames that is two
// round trips.
bool X11Backend::look_at_windows(std::vector<SeenWindow>* seen) {
  xcb_connection_t* c = XGetXCBConnection(m_dpy);
  TitleAtoms atoms{static_cast<xcb_atom_t>(m_atoms[kNetWmName]),
                   static_cast<xcb_atom_t>(m_atoms[kUtf8String])};
  constexpr uint32_t kMaxLongs = 1 << 20;
  xcb_get_property_cookie_t list_cookie = xcb_get_property(
      c, 0, static_cast<xcb_window_t>(m_root), static_cast<xcb_atom_t>(m_atoms[kNetClientList]),
      XCB_ATOM_WINDOW, 0, kMaxLongs);
  xcb_query_tree_cookie_t tree_cookie = xcb_query_tree(c, static_cast<xcb_window_t>(m_root));
  std::vector<xcb_window_t> listed = windows_in(c, list_cookie);
  std::vector<xcb_window_t> tops = children_in(c, tree_cookie);
  if (xcb_connection_has_error(c) != 0) {
    XEventsQueued(m_dpy, QueuedAfterReading);  // Xlib finds the broken connection
    return false;
  }

  std::vector<Probe> listed_probes = send_probes(c, atoms, listed, false);
  std::vector<Probe> top_probes = send_probes(c, atoms, tops, true);
  std::vector<Reading> from_list = read_probes(c, atoms, listed_probes, &m_error_count);
  std::vector<Reading> upper = read_probes(c, atoms, top_probes, &m_error_count);
  std::vector<xcb_window_t> below;
  for (const Reading& r : upper) below.insert(below.end(), r.inner.begin(), r.inner.end());
  std::vector<Reading> lower =
      read_probes(c, atoms, send_probes(c, atoms, below, false), &m_error_count);
  if (m_lost) return false;

  for (Reading& r : from_list) keep(r, seen);
  auto child = lower.begin();
  for (Reading& r : upper) {
    size_t children = r.inner.size();
    keep(r, seen);
    for (size_t i = 0; i < children; ++i) keep(*child++, seen);
  }
  WIN16_TRACE(backend, "x11 looked at %zu windows (%zu listed, %zu at the top, %zu below)",
              seen->size(), listed.size(), tops.size(), below.size());
  return true;
}

void X11Backend::stamp_identity(Window xid) {
  static unsigned long s_count = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long stamp[4] = {static_cast<long>(getpid()), static_cast<long>(now.tv_sec & 0xFFFFFFFF),
                   static_cast<long>(now.tv_nsec), static_cast<long>(++s_count & 0xFFFFFFFF)};
  XChangeProperty(m_dpy, xid, m_atoms[kTavrinWindow], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(stamp), 4);
}

// Our stamp where the window has one; for another program's window, its
// pid and class, which is the best it offers.
std::string X11Backend::window_identity(NativeWindow w) {
  if (m_lost || w == 0) return {};
  auto xid = static_cast<Window>(w);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(m_dpy, xid, m_atoms[kTavrinWindow], 0, 4, False, XA_CARDINAL,
                                  &actual, &format, &count, &after, &data);
  std::string identity;
  if (status == Success && !m_lost) {
    identity = "window";
    if (data != nullptr && actual == XA_CARDINAL && format == 32) {
      for (unsigned long i = 0; i < count; ++i)
        identity += " " + std::to_string(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFF);
    } else {
      for (unsigned long pid : get_list(xid, m_atoms[kNetWmPid], XA_CARDINAL))
        identity += " pid " + std::to_string(pid & 0xFFFFFFFF);
      XClassHint hint{};
      if (XGetClassHint(m_dpy, xid, &hint)) {
        identity += std::string(" class ") + (hint.res_class != nullptr ? hint.res_class : "");
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
      }
    }
  }
  if (data != nullptr) XFree(data);
  if (m_lost) return std::string();
  // Gone: the windows the last look saw are no longer what the display holds.
  if (identity.empty()) forget_windows_seen();
  return identity;
}

bool X11Backend::post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) {
  if (m_lost || w == 0) return false;
  if (!message_allowed_across_processes(msg)) {
    WIN16_TRACE(backend, "x11 refuse to post msg=0x%04x to 0x%lx: not allowed across processes",
                msg, static_cast<unsigned long>(w));
    return false;
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<Window>(w);
  ev.xclient.message_type = m_atoms[kTavrinPost];
  ev.xclient.format = 32;
  encode_post(ev.xclient.data.l, msg, wparam, lparam, static_cast<long>(getpid()));
  Status sent = XSendEvent(m_dpy, static_cast<Window>(w), False, NoEventMask, &ev);
  unsigned long serial = last_request(m_dpy);
  // One round trip tells whether the window still exists, as PostMessage's
  // result should.
  XSync(m_dpy, False);
  bool ok = sent != 0 && !m_lost && m_last_error_serial != serial;
  WIN16_TRACE(backend, "x11 post msg=0x%04x w=0x%04x l=0x%08x to 0x%lx: %s", msg, wparam,
              static_cast<unsigned>(lparam), static_cast<unsigned long>(w), ok ? "sent" : "failed");
  return ok;
}

}  // namespace win16::backend::x11
