// x11_clipboard.h - the CLIPBOARD selection as text, for one connection.
//
// Our text is offered from a window of its own, never shown: while we own
// the selection we answer other clients' requests for TARGETS, UTF8_STRING,
// STRING and TEXT. Another client's text is asked for as UTF8_STRING (then
// as STRING) and waited for a bounded time, leaving every other event in
// the connection's queue. The layer's text is Latin-1; UTF-8 is made from
// it and read back into it.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace win16::backend::x11 {

// Latin-1 from UTF-8: characters beyond Latin-1, and bytes that are no
// UTF-8, become '?'.
std::string latin1_lossy_from_utf8(std::string_view utf8);

class X11Clipboard {
 public:
  // `lost` is the backend's flag for a connection gone: nothing is done then.
  // The window goes with the connection, so the destructor sends nothing.
  X11Clipboard(Display* dpy, Window root, const bool* lost);
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Makes the text the clipboard's; `time` is that of the user's action.
  void set_text(const std::string& text, Time time);
  // Ours at once; another client's within the bounded wait; nullopt when
  // there is none, it has no text, or it does not answer in time.
  std::optional<std::string> text();
  // Acts on a selection event for our window; false when ev is none.
  bool handle(const XEvent& ev);

 private:
  bool ready();
  void answer(const XSelectionRequestEvent& request);
  bool wait_for_notify(XEvent* out);
  std::optional<std::string> fetch(Atom target);

  Display* m_dpy;
  Window m_root;
  const bool* m_lost;
  Window m_window = 0;
  Atom m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_text_atom = 0, m_incr = 0, m_property = 0;
  std::string m_text;
  bool m_owned = false;
  bool m_answered = false;  // the last request had a reply in time
};

}  // namespace win16::backend::x11
