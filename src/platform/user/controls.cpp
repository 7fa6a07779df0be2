// controls.cpp - the standard control classes' registration, the colours
// they ask their parent for (WM_CTLCOLOR), and the helpers they share
// (ctlcommon.h). Each class has its own file: button.cpp, static.cpp,
// edit.cpp, scrollbar.cpp; their look is drawn by ctlpaint.cpp.
#include "controls.h"

#include "gdi/gdi_internal.h"
#include "ctlcommon.h"

namespace win16::user {

namespace {

struct ClassEntry {
  const char* name;
  WNDPROC proc;
};

constexpr ClassEntry kControlClasses[] = {
    {"BUTTON", button_proc},
    {"EDIT", edit_proc},
    {"STATIC", static_proc},
    {"SCROLLBAR", scrollbar_proc},
};

// The colours a control of each kind paints with when its parent leaves them.
struct KindColors {
  int text;
  int background;
  int brush;
};

KindColors default_colors(int kind) {
  switch (kind) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_LISTBOX: return KindColors{COLOR_WINDOWTEXT, COLOR_WINDOW, COLOR_WINDOW};
    case CTLCOLOR_SCROLLBAR: return KindColors{COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_SCROLLBAR};
    default: return KindColors{COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_BTNFACE};
  }
}

// A brush a control can paint with: a solid one or the hollow stock brush.
bool usable_brush(HBRUSH brush) {
  return gdi::brush_color(brush, nullptr) || brush == GetStockObject(NULL_BRUSH);
}

// RAII for a context that measures text (the screen's, which shows nothing).
class MeasureDc {
 public:
  MeasureDc() : m_hdc(GetDC(0)) {}
  ~MeasureDc() {
    if (m_hdc != 0) ReleaseDC(0, m_hdc);
  }
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC get() const { return m_hdc; }

 private:
  HDC m_hdc;
};

TEXTMETRIC system_metrics() {
  MeasureDc dc;
  TEXTMETRIC tm{};
  GetTextMetrics(dc.get(), &tm);
  return tm;
}

}  // namespace

void register_control_classes() {
  for (const ClassEntry& entry : kControlClasses) {
    if (find_class(entry.name) != nullptr) continue;
    WindowClass cls;
    cls.name = entry.name;
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.proc = entry.proc;
    register_system_class(cls);
  }
}

HBRUSH control_colors(HWND control, HDC hdc, int kind) {
  const KindColors defaults = default_colors(kind);
  SetTextColor(hdc, GetSysColor(defaults.text));
  SetBkColor(hdc, GetSysColor(defaults.background));
  // A dialog and a message box are asked about themselves, a control its parent.
  Window* w = find_window(control);
  HWND asked = control;
  if (w != nullptr && w->is_child() && kind != CTLCOLOR_DLG && kind != CTLCOLOR_MSGBOX)
    asked = w->parent;
  LRESULT answer = send(asked, WM_CTLCOLOR, hdc, MAKELPARAM(control, kind));
  HBRUSH brush = static_cast<HBRUSH>(answer & 0xFFFF);
  if (answer == 0) {
    // The parent may have changed colours and still answered 0: the defaults hold.
    SetTextColor(hdc, GetSysColor(defaults.text));
    SetBkColor(hdc, GetSysColor(defaults.background));
  }
  return answer != 0 && usable_brush(brush) ? brush : GetSysColorBrush(defaults.brush);
}

DWORD control_style(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w != nullptr ? w->style : 0;
}

void notify_parent(HWND hwnd, WORD code) {
  Window* w = find_window(hwnd);
  if (w == nullptr || !w->is_child()) return;
  send(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(hwnd, code));
}

void repaint_now(HWND hwnd, const RECT* part) {
  Window* w = find_window(hwnd);
  if (w == nullptr || w->destroying) return;
  invalidate(w, part, false);
  // A parent still to be painted would paint over the control: then the
  // control waits its turn, which comes after its parent's.
  for (Window* a = w; a->is_child();) {
    if ((a = find_window(a->parent)) == nullptr) return;
    if (needs_paint(a)) return;
  }
  if (really_visible(w)) update_now(w);
}

bool in_client(HWND hwnd, POINT p) {
  Window* w = find_window(hwnd);
  if (w == nullptr) return false;
  RECT c = client_rect(w);
  return p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
}

std::vector<int> text_positions(std::string_view text) {
  MeasureDc dc;
  std::vector<int> x(text.size() + 1, 0);
  // Advances add up: the system font is drawn without kerning.
  for (size_t i = 0; i < text.size(); ++i)
    x[i + 1] = x[i] + LOWORD(GetTextExtent(dc.get(), text.data() + i, 1));
  return x;
}

int text_width(std::string_view text) {
  return text_positions(text).back();
}

int font_height() {
  return system_metrics().tmHeight;
}

int font_average_width() {
  return system_metrics().tmAveCharWidth;
}

}  // namespace win16::user
