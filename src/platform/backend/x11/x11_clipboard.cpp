// x11_clipboard.cpp - the CLIPBOARD selection (x11_clipboard.h) and the
// backend's clipboard calls on it.
#include "x11_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <vector>

#include "x11_backend.h"
#include "x11_util.h"
#include "trace/trace.h"

namespace win16::backend::x11 {

namespace {

// How long another client may take to hand over its text.
constexpr auto kFetchPatience = std::chrono::milliseconds(1000);
// Texts longer than one request would need the incremental protocol.
constexpr long kRequestOverhead = 64;

// The code point of the UTF-8 sequence at text[*i], moving *i past it; -1
// for bytes that are no UTF-8.
long decode_utf8(std::string_view text, size_t* i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(*i);
  int extra = -1;  // the continuation bytes the lead byte announces
  if (lead < 0x80)
    extra = 0;
  else if ((lead & 0xE0) == 0xC0)
    extra = 1;
  else if ((lead & 0xF0) == 0xE0)
    extra = 2;
  else if ((lead & 0xF8) == 0xF0)
    extra = 3;
  ++*i;
  if (extra < 0) return -1;
  long cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k, ++*i) {
    if (*i >= text.size() || (byte(*i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(*i) & 0x3F);
  }
  return cp;
}

}  // namespace

std::string latin1_lossy_from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    long cp = decode_utf8(utf8, &i);
    out.push_back(cp >= 0 && cp <= 0xFF ? static_cast<char>(cp) : '?');
  }
  return out;
}

X11Clipboard::X11Clipboard(Display* dpy, Window root, const bool* lost)
    : m_dpy(dpy), m_root(root), m_lost(lost) {}

// The window and the atoms, made on first use.
bool X11Clipboard::ready() {
  if (*m_lost) return false;
  if (m_window != 0) return true;
  const char* names[] = {"CLIPBOARD", "TARGETS", "UTF8_STRING", "TEXT", "INCR",
                         "_TAVRIN_CLIPBOARD"};
  Atom atoms[6] = {};
  XInternAtoms(m_dpy, const_cast<char**>(names), 6, False, atoms);
  m_clipboard = atoms[0];
  m_targets = atoms[1];
  m_utf8 = atoms[2];
  m_text_atom = atoms[3];
  m_incr = atoms[4];
  m_property = atoms[5];
  m_window = XCreateWindow(m_dpy, m_root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                           nullptr);
  return m_window != 0 && !*m_lost;
}

void X11Clipboard::set_text(const std::string& text, Time time) {
  if (!ready()) return;
  m_text = text;
  XSetSelectionOwner(m_dpy, m_clipboard, m_window, time);
  m_owned = XGetSelectionOwner(m_dpy, m_clipboard) == m_window;
  XFlush(m_dpy);
  WIN16_TRACE(backend, "x11 clipboard offered %zu bytes owned=%d", text.size(), m_owned);
}

std::optional<std::string> X11Clipboard::text() {
  if (!ready()) return std::nullopt;
  Window owner = XGetSelectionOwner(m_dpy, m_clipboard);
  if (owner == None) return std::nullopt;
  if (owner == m_window) return m_owned ? std::optional<std::string>(m_text) : std::nullopt;
  if (std::optional<std::string> utf8 = fetch(m_utf8)) return latin1_lossy_from_utf8(*utf8);
  // An owner that did not answer at all is not asked again.
  return m_answered ? fetch(XA_STRING) : std::nullopt;
}

bool X11Clipboard::handle(const XEvent& ev) {
  if (m_window == 0) return false;
  switch (ev.type) {
    case SelectionRequest:
      if (ev.xselectionrequest.owner != m_window) return false;
      answer(ev.xselectionrequest);
      return true;
    case SelectionClear:
      if (ev.xselectionclear.window != m_window) return false;
      if (ev.xselectionclear.selection == m_clipboard) m_owned = false;
      return true;
    case SelectionNotify:
      // A reply that came after we stopped waiting for it.
      if (ev.xselection.requestor != m_window) return false;
      XDeleteProperty(m_dpy, m_window, m_property);
      return true;
    default: return false;
  }
}

void X11Clipboard::answer(const XSelectionRequestEvent& request) {
  // Clients older than the ICCCM name no property: the target stands for it.
  const Atom property = request.property != None ? request.property : request.target;
  const long room = XMaxRequestSize(m_dpy) * 4 - kRequestOverhead;
  bool given = m_owned && request.selection == m_clipboard;
  if (given && request.target == m_targets) {
    long targets[] = {static_cast<long>(m_targets), static_cast<long>(m_utf8),
                      static_cast<long>(XA_STRING), static_cast<long>(m_text_atom)};
    XChangeProperty(m_dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets), 4);
  } else if (given && (request.target == m_utf8 || request.target == XA_STRING ||
                       request.target == m_text_atom)) {
    const bool utf8 = request.target == m_utf8;
    const std::string data = utf8 ? utf8_from_latin1(m_text) : m_text;
    // FIXME: texts beyond one request (the INCR protocol) are refused.
    given = static_cast<long>(data.size()) <= room;
    if (given)
      XChangeProperty(m_dpy, request.requestor, property, utf8 ? m_utf8 : XA_STRING, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
  } else {
    given = false;
  }
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_dpy;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = given ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(m_dpy, request.requestor, False, 0, &reply);
  XFlush(m_dpy);
}

// Waits for the SelectionNotify of our request, taking only it from the
// connection; false when none comes in time.
bool X11Clipboard::wait_for_notify(XEvent* out) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + kFetchPatience;
  while (!*m_lost) {
    if (XCheckTypedWindowEvent(m_dpy, m_window, SelectionNotify, out)) {
      if (out->xselection.selection == m_clipboard) return true;
      continue;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  return false;
}

std::optional<std::string> X11Clipboard::fetch(Atom target) {
  XDeleteProperty(m_dpy, m_window, m_property);
  XConvertSelection(m_dpy, m_clipboard, target, m_property, m_window, CurrentTime);
  XFlush(m_dpy);
  XEvent ev;
  m_answered = wait_for_notify(&ev);
  if (!m_answered || ev.xselection.property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> out;
  if (XGetWindowProperty(m_dpy, m_window, m_property, 0, XMaxRequestSize(m_dpy), True,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8 && type != m_incr) {
    // FIXME: a text handed over incrementally (INCR) is not read.
    out.emplace(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  WIN16_TRACE(backend, "x11 clipboard fetched %s: %s", target == m_utf8 ? "UTF8_STRING" : "STRING",
              out ? "text" : "nothing");
  return out;
}

// ---- the backend's calls

void X11Backend::set_clipboard_text(const std::string& text) {
  if (m_lost) return;
  if (!m_clipboard) m_clipboard = std::make_unique<X11Clipboard>(m_dpy, m_root, &m_lost);
  m_clipboard->set_text(text, m_user_time);
}

std::optional<std::string> X11Backend::clipboard_text() {
  if (m_lost) return std::nullopt;
  if (!m_clipboard) m_clipboard = std::make_unique<X11Clipboard>(m_dpy, m_root, &m_lost);
  return m_clipboard->text();
}

}  // namespace win16::backend::x11
