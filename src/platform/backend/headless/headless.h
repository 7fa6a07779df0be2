// headless.h - an in-memory display for tests: the same window manager
// above it, no X below. Tests inject input and read what was presented.
#pragma once

#include <deque>
#include <map>

#include "backend/backend.h"

namespace win16::backend {

class HeadlessBackend final : public Backend {
 public:
  struct Window {
    WindowParams params;   // x, y, width, height follow set_geometry
    bool visible = false;
    gdi::Surface shown;    // the pixels presented so far (window-sized)
    int presents = 0;      // how many present() calls reached it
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
  void present(NativeWindow w, const gdi::Surface& surface, const IntRect& rect) override;
  void flush() override {}
  bool next_event(Event& ev) override;
  bool begin_system_move(NativeWindow, int, int, int) override { return false; }
  bool grab_pointer(NativeWindow w) override;
  void ungrab_pointer() override { m_grab = 0; }
  bool query_pointer(int* root_x, int* root_y, unsigned* buttons) override;
  NativeWindow find_window(const char* class_name, const char* title) override;
  bool is_own_window(NativeWindow w) const override { return m_windows.count(w) != 0; }
  bool post_message(NativeWindow w, uint16_t msg, uint16_t wparam, int32_t lparam) override;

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

 private:
  NativeWindow window_at(int root_x, int root_y) const;

  int m_screen_w, m_screen_h, m_dpi;
  std::map<NativeWindow, Window> m_windows;  // creation order = stacking order
  std::deque<Event> m_events;
  NativeWindow m_next = 1;
  NativeWindow m_grab = 0;
  int m_pointer_x = 0, m_pointer_y = 0;
  unsigned m_buttons = 0;
};

}  // namespace win16::backend
