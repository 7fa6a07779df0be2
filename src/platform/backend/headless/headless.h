// headless.h - an in-memory display for tests: the same window manager
// above it, no X below. Tests inject input and read what was presented; a
// test may derive from it to play a display that behaves otherwise (one with
// a connection and a queue of its own, for one).
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "backend/backend.h"

namespace win16::backend {

class HeadlessBackend : public Backend {
 public:
  struct Window {
    WindowParams params;  // x, y, width, height follow set_geometry
    bool visible = false;
    std::vector<uint32_t> shown;  // the pixels presented so far: params.width * params.height
    int presents = 0;    // how many present() calls reached it
  };

  explicit HeadlessBackend(int screen_w = 1024, int screen_h = 768, int dpi = 96);

  int fd() const override { return -1; }
  int dpi() const override { return m_dpi; }
  int screen_width() const override { return m_screen_w; }
  int screen_height() const override { return m_screen_h; }
  NativeWindow create_window(const WindowParams& params) override;
  void destroy_window(NativeWindow w) override;
  void set_visible(NativeWindow w, bool visible) override;
  void set_geometry(NativeWindow w, int x, int y, int width, int height) override;
  void set_title(NativeWindow w, const std::string& title) override;
  void present(NativeWindow w, const PixelView& picture, const IntRect& rect) override;
  void flush() override {}
  bool next_event(Event& ev) override;
  bool begin_system_move(NativeWindow, int, int, int) override { return false; }
  bool grab_pointer(NativeWindow w) override;
  void ungrab_pointer() override { m_grab = 0; }
  bool query_pointer(int* root_x, int* root_y, unsigned* buttons) override;
  NativeWindow find_window(const char* class_name, const char* title) override;
  bool is_own_window(NativeWindow w) const override { return m_windows.count(w) != 0; }
  std::string window_identity(NativeWindow w) override;
  bool post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) override;
  // The clipboard lives in memory, as if this process were the only client.
  void set_clipboard_text(const std::string& text) override { m_clipboard = text; }
  std::optional<std::string> clipboard_text() override { return m_clipboard; }
  // As a window manager would: the focus moves to w at once (set_focus).
  void set_input_focus(NativeWindow w) override;

  // ---- for tests
  void inject(const Event& ev) { m_events.push_back(ev); }
  // Mouse input at screen coordinates, as the X server would report it:
  // the event goes to the topmost visible window under the point (or the
  // grabbing window), with window-relative coordinates. Tracks the pointer
  // and button state for query_pointer.
  void mouse_move(int root_x, int root_y);
  void mouse_button(int button, bool down, int root_x, int root_y, unsigned extra_mods = 0);
  const Window* window(NativeWindow w) const;
  NativeWindow window_by_title(const std::string& title) const;
  // The presented picture of the screen at a point: the topmost visible
  // window's pixel there, or the desktop colour (0) where no window is.
  uint32_t screen_pixel(int x, int y) const;
  size_t pending_events() const { return m_events.size(); }
  size_t window_count() const { return m_windows.size(); }

  // Keyboard input to the window that has the input focus (set_focus), as
  // the X server reports it: vk a Windows virtual-key code, ch the character.
  void key(bool down, unsigned vk, unsigned ch = 0, unsigned mods = 0);
  // The window manager gives the focus to w (0: to none of ours): focus_out
  // for the old window, focus_in for the new one.
  void set_focus(NativeWindow w);
  // The window that has the input focus, 0 for none of ours.
  NativeWindow focused() const { return m_focus; }
  // How many times the layer asked for the focus (set_input_focus).
  int focus_requests() const { return m_focus_requests; }
  // The window manager's close button.
  void close_request(NativeWindow w);
  // The display goes away: display_lost is the next event.
  void lose_display();

  // Another process's top-level window, for find_window and post_message;
  // given an id, one that the display hands out again after its window went.
  NativeWindow add_foreign_window(const std::string& class_name, const std::string& title,
                                  NativeWindow reuse = 0);
  void remove_foreign_window(NativeWindow w);
  struct ForeignPost {
    NativeWindow window;
    uint16_t msg;
    uint16_t wparam;
    int32_t lparam;
  };
  const std::vector<ForeignPost>& foreign_posts() const { return m_foreign_posts; }

 private:
  static constexpr NativeWindow kFirstForeign = 0x10000;

  NativeWindow window_at(int root_x, int root_y) const;
  NativeWindow input_target(int root_x, int root_y) const;
  void push_pointer_event(EventKind kind, NativeWindow w, int button, unsigned mods);

  int m_screen_w, m_screen_h, m_dpi;
  std::map<NativeWindow, Window> m_windows;  // creation order = stacking order
  std::deque<Event> m_events;
  NativeWindow m_next = 1;
  NativeWindow m_grab = 0;
  int m_pointer_x = 0, m_pointer_y = 0;
  unsigned m_buttons = 0;
  unsigned m_mods = 0;               // Shift/Control given with the button being pressed
  NativeWindow m_implicit_grab = 0;  // where the buttons went down, until all are up
  NativeWindow m_focus = 0;
  int m_focus_requests = 0;
  std::map<NativeWindow, std::vector<uint32_t>> m_icons;  // copies of the icon pixels
  struct Foreign {
    WindowParams params;
    unsigned birth = 0;  // which window of all made so far: its identity
  };
  std::map<NativeWindow, Foreign> m_foreign;
  NativeWindow m_next_foreign = kFirstForeign;
  unsigned m_births = 0;
  std::vector<ForeignPost> m_foreign_posts;
  std::optional<std::string> m_clipboard;
};

}  // namespace win16::backend
