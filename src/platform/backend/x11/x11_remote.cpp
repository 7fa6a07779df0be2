// x11_remote.cpp - other processes' windows: finding one by class and
// title, and posting a message to it.
//
// The lookup asks the window manager's client list first and then walks the
// root's children and grandchildren itself (without a window manager, or
// under a reparenting one, or for a window not yet managed). Windows that
// vanish while we look raise BadWindow, which the error handler swallows.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include "trace/trace.h"
#include "x11_backend.h"
#include "x11_util.h"

namespace win16::backend::x11 {

// Class and title compare without regard to case, as FindWindow does on
// Windows; the title as _NET_WM_NAME (UTF-8) or WM_NAME (Latin-1) gives it.
bool X11Backend::window_matches(Window w, const char* class_name, const char* title) {
  if (m_lost) return false;
  if (class_name != nullptr) {
    XClassHint hint{};
    if (!XGetClassHint(m_dpy, w, &hint)) return false;
    bool same = hint.res_class != nullptr && same_name(hint.res_class, class_name);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (!same) return false;
  }
  if (title == nullptr) return true;
  if (auto utf8 = get_text(w, m_atoms[kNetWmName], m_atoms[kUtf8String])) {
    std::optional<std::string> latin1 = latin1_from_utf8(*utf8);
    if (latin1 && same_name(*latin1, title)) return true;
  }
  std::optional<std::string> name = get_text(w, XA_WM_NAME, XA_STRING);
  return name && same_name(*name, title);
}

NativeWindow X11Backend::find_window(const char* class_name, const char* title) {
  if (m_lost) return 0;
  for (unsigned long w : get_list(m_root, m_atoms[kNetClientList], XA_WINDOW))
    if (window_matches(static_cast<Window>(w), class_name, title)) return w;

  Window root = 0, parent = 0;
  Window* top = nullptr;
  unsigned top_count = 0;
  if (m_lost || !XQueryTree(m_dpy, m_root, &root, &parent, &top, &top_count)) return 0;
  NativeWindow found = 0;
  for (unsigned i = 0; i < top_count && found == 0 && !m_lost; ++i) {
    if (window_matches(top[i], class_name, title)) {
      found = top[i];
      break;
    }
    // A reparenting window manager's frame holds the client one level down.
    Window* inner = nullptr;
    unsigned inner_count = 0;
    if (!XQueryTree(m_dpy, top[i], &root, &parent, &inner, &inner_count)) continue;
    for (unsigned j = 0; j < inner_count && found == 0; ++j)
      if (window_matches(inner[j], class_name, title)) found = inner[j];
    if (inner != nullptr) XFree(inner);
  }
  if (top != nullptr) XFree(top);
  return found;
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
  return m_lost ? std::string() : identity;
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
  unsigned long serial = NextRequest(m_dpy);
  Status sent = XSendEvent(m_dpy, static_cast<Window>(w), False, NoEventMask, &ev);
  // One round trip tells whether the window still exists, as PostMessage's
  // result should.
  XSync(m_dpy, False);
  bool ok = sent != 0 && !m_lost && m_last_error_serial != serial;
  WIN16_TRACE(backend, "x11 post msg=0x%04x w=0x%04x l=0x%08x to 0x%lx: %s", msg, wparam,
              static_cast<unsigned>(lparam), static_cast<unsigned long>(w), ok ? "sent" : "failed");
  return ok;
}

}  // namespace win16::backend::x11
