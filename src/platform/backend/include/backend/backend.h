// backend.h - the seam between the window manager (user) and a display.
//
// A backend owns native top-level windows and nothing else: no messages, no
// window procedures. It puts surfaces on the screen, reports input and
// window-manager events as plain Event records, and carries messages to
// other processes' windows. user/ turns events into messages. Two backends
// exist: x11 (the real display) and headless (in memory, for tests); the
// start-up code or the test chooses one and hands it to user.
// Only backend/x11 includes Xlib; this header must stay free of it, and of
// every other layer's types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace win16::backend {

using NativeWindow = uint64_t;  // 0 is none

// A picture for present(): width * height pixels 0x00RRGGBB, row-major,
// lent for the length of the call.
struct PixelView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  const uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * width; }
};

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// Modifier and button bits of input events, as MK_* on purpose.
enum : unsigned {
  kModLButton = 0x0001,
  kModRButton = 0x0002,
  kModShift = 0x0004,
  kModControl = 0x0008,
  kModMButton = 0x0010,
  kModAlt = 0x0100,
  kModButtons = kModLButton | kModMButton | kModRButton,
};

// The kMod* bit of a button number (1 left, 2 middle, 3 right); 0 for others.
inline unsigned mod_of_button(int button) {
  switch (button) {
    case 1: return kModLButton;
    case 2: return kModMButton;
    case 3: return kModRButton;
    default: return 0;
  }
}

enum class EventKind {
  expose,         // part of the window must be shown again: rect
  button_down,    // button (1 left, 2 middle, 3 right) at x, y; mods as before the press
  button_up,      // likewise, mods as before the release
  motion,         // pointer at x, y
  configure,      // the window now stands at x, y with size width, height (screen)
  close_request,  // the window manager asks the window to close
  key_down,       // vk (Windows virtual-key code), ch (Latin-1 character or 0), mods
  key_up,
  focus_in,
  focus_out,
  posted,         // a message from another process: msg, wparam, lparam (already checked)
  display_lost,   // the display went away: nothing more will work
};

struct Event {
  EventKind kind = EventKind::expose;
  NativeWindow window = 0;
  int x = 0, y = 0;            // window-relative (outer top-left of the native window)
  int root_x = 0, root_y = 0;  // screen
  int width = 0, height = 0;   // configure
  int button = 0;
  unsigned mods = 0;
  unsigned vk = 0;
  unsigned ch = 0;
  IntRect rect;                // expose
  uint16_t msg = 0;
  uint16_t wparam = 0;
  int32_t lparam = 0;
};

struct WindowParams {
  int x = 0, y = 0, width = 1, height = 1;  // outer rectangle, screen pixels
  std::string class_name;                    // WM_CLASS
  std::string title;                         // WM_NAME, _NET_WM_NAME
  int icon_width = 0, icon_height = 0;
  const uint32_t* icon_argb = nullptr;       // _NET_WM_ICON, may be null
  NativeWindow transient_for = 0;            // owner of a dialog, 0 for none
  bool dialog = false;                       // a dialog or message box (window type hint)
  bool modal = false;                        // modal for its owner (_NET_WM_STATE_MODAL)
};

class Backend {
 public:
  virtual ~Backend() = default;

  // A descriptor that becomes readable when events may be waiting; -1 if none.
  virtual int fd() const = 0;
  virtual int dpi() const = 0;
  virtual int screen_width() const = 0;
  virtual int screen_height() const = 0;

  virtual NativeWindow create_window(const WindowParams& params) = 0;
  virtual void destroy_window(NativeWindow w) = 0;
  virtual void set_visible(NativeWindow w, bool visible) = 0;
  virtual void set_geometry(NativeWindow w, int x, int y, int width, int height) = 0;
  virtual void set_title(NativeWindow w, const std::string& title) = 0;

  // Puts rect (picture pixels = window pixels) of the picture on the screen.
  virtual void present(NativeWindow w, const PixelView& picture, const IntRect& rect) = 0;
  // Sends what is buffered to the display.
  virtual void flush() = 0;

  // Takes the next event without waiting; false when there is none, and then
  // what was buffered has been sent too (as flush() does).
  virtual bool next_event(Event& ev) = 0;
  // The same, from what has already been read from the display (a round
  // trip or a write may read events along the way): no read on the
  // descriptor for more. For when poll() has just said it holds nothing new.
  virtual bool next_queued_event(Event& ev) { return next_event(ev); }
  // Once display_lost was reported: one line that names the display and
  // says how it was lost, for the user.
  virtual std::string lost_reason() const { return "lost the display"; }

  // Hands an interactive move to the window manager; false when there is
  // none that can do it, and the caller runs its own loop.
  virtual bool begin_system_move(NativeWindow w, int root_x, int root_y, int button) = 0;
  // Pointer grab for the caller's own move loop (motion and release then
  // arrive for w wherever the pointer is).
  virtual bool grab_pointer(NativeWindow w) = 0;
  virtual void ungrab_pointer() = 0;
  // Where the pointer is and which buttons are down (kMod* bits).
  virtual bool query_pointer(int* root_x, int* root_y, unsigned* buttons) = 0;

  // Any process's top-level window with this WM_CLASS and title (either may
  // be null to match all). Gives 0 when none matches. Other processes'
  // windows may be answered as the backend last looked at them, until the
  // next event is taken: the program sees them as they were when its
  // stretch of work began, as a cooperative Windows program does.
  virtual NativeWindow find_window(const char* class_name, const char* title) = 0;
  // True when w belongs to this process.
  virtual bool is_own_window(NativeWindow w) const = 0;
  // What tells this window from a later one that gets the same native id
  // once it is gone (its owner, when it was made...); empty when no window
  // has this id now. Equal texts mean the same window.
  virtual std::string window_identity(NativeWindow w) = 0;
  // Sends a message to another process's window. Only messages without
  // pointers in their parameters may be sent; the receiver checks again.
  virtual bool post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) = 0;

  // Gives the keyboard focus to one of our shown windows: through the window
  // manager where one runs, directly where none does.
  virtual void set_input_focus(NativeWindow w) { (void)w; }

  // The clipboard (the CLIPBOARD selection) as text: ours to offer, or
  // another client's to take; nullopt when there is none or it has no text.
  virtual void set_clipboard_text(const std::string& text) { (void)text; }
  virtual std::optional<std::string> clipboard_text() { return std::nullopt; }

  // Frees what the backend keeps only to go faster next time (buffers grown
  // for a large picture), once a burst of work such as a dialog is over.
  virtual void release_spare_memory() {}
};

// The real display from $DISPLAY, or nullptr (with the reason in *error:
// one line that names the display).
std::unique_ptr<Backend> make_x11_backend(std::string* error);

// An in-memory display of this size and resolution (backend/headless; linked
// only into the tests).
std::unique_ptr<Backend> make_headless_backend(int screen_w = 1024, int screen_h = 768,
                                               int dpi = 96);

// Messages another process may post to our windows: none whose parameters
// carry pointers or handles of the sender's. (WM_NULL, WM_DESTROY, WM_CLOSE, WM_TIMER)
inline bool message_allowed_across_processes(uint16_t msg) {
  return msg == 0x0000 || msg == 0x0002 || msg == 0x0010 || msg == 0x0113;
}

// Window classes and titles compare as FindWindow compares them on Windows:
// without regard to case. Texts are Latin-1, so its accented capitals
// (0xC0..0xDE but the multiplication sign) fold too.
inline unsigned char fold_case(unsigned char c) {
  bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  return capital ? static_cast<unsigned char>(c + 0x20) : c;
}

inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_case(static_cast<unsigned char>(a[i])) != fold_case(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace win16::backend
