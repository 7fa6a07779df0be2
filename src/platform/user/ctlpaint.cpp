// ctlpaint.cpp - the classic control look (see ctlpaint.h). Start at
// raised(), the bevel most of the rest is made of.
#include "ctlpaint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace win16::user::ctlpaint {

namespace {

// The check mark on a 7 x 7 grid, one pixel per cell at the smallest size.
constexpr const char* kCheckMark[] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};
// Must match the rows and columns of kCheckMark, as check_box() indexes the strings with it.
constexpr int kCheckCells = 7;
// The smallest check box: 13 pixels, a 2-pixel bevel round a 9-pixel well.
constexpr int kMinMarkBox = 13;
constexpr int kFontHeightForMinBox = 16;
// The radio button's dot, as a share of the circle's radius.
constexpr double kDotShare = 0.36;

int width(const RECT& r) {
  return r.right - r.left;
}
int height(const RECT& r) {
  return r.bottom - r.top;
}

// Saves and restores a context's text colour and background mode.
class TextState {
 public:
  // The old colour is learned by setting another one, so it is put straight back. The transparent
  // mode stays until the destructor runs.
  explicit TextState(HDC hdc)
      : m_hdc(hdc), m_color(SetTextColor(hdc, 0)), m_mode(SetBkMode(hdc, TRANSPARENT)) {
    SetTextColor(hdc, m_color);
  }
  ~TextState() {
    SetTextColor(m_hdc, m_color);
    // SetBkMode() returns 0 on failure, and then there is no earlier mode to restore.
    if (m_mode != 0) SetBkMode(m_hdc, m_mode);
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;
  COLORREF color() const { return m_color; }

 private:
  HDC m_hdc;
  COLORREF m_color;
  int m_mode;
};

// The colour is a COLOR_* index, as in fill() and frame(), not an RGB value.
void pixel(HDC hdc, int x, int y, int color) {
  SetPixel(hdc, x, y, GetSysColor(color));
}

}  // namespace

RECT deflate(const RECT& r, int by) {
  RECT d{r.left + by, r.top + by, r.right - by, r.bottom - by};
  if (d.right < d.left) d.right = d.left;
  if (d.bottom < d.top) d.bottom = d.top;
  return d;
}

void fill(HDC hdc, const RECT& r, int color) {
  FillRect(hdc, &r, GetSysColorBrush(color));
}

// Draws four strips one pixel thick, inside r. The top and left strips stop one pixel short, so
// the top right and bottom left corners take the bottom_right colour.
void frame(HDC hdc, const RECT& r, int top_left, int bottom_right) {
  if (width(r) <= 0 || height(r) <= 0) return;
  fill(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, top_left);
  fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
  fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

// Two one-pixel rings, light above and dark below, surround the face. The returned face therefore
// lies 2 pixels inside r on each side.
RECT raised(HDC hdc, const RECT& r) {
  frame(hdc, r, COLOR_BTNHIGHLIGHT, COLOR_WINDOWFRAME);
  RECT inner = deflate(r, 1);
  frame(hdc, inner, COLOR_BTNFACE, COLOR_BTNSHADOW);
  RECT face = deflate(inner, 1);
  fill(hdc, face, COLOR_BTNFACE);
  return face;
}

// Returns where the label goes. For a plain button of 75 x 23 at the origin that is {2,2,73,21}.
// Held, the black ring takes one more pixel, the bevel shrinks to a single shadow ring, and the
// result is {3,3,74,22}, so the label moves one pixel down and right.
RECT push_button(HDC hdc, const RECT& r, bool held, bool is_default) {
  RECT outer = r;
  if (is_default || held) {
    frame(hdc, outer, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    outer = deflate(outer, 1);
  }
  if (!held) return raised(hdc, outer);
  frame(hdc, outer, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
  RECT face = deflate(outer, 1);
  fill(hdc, face, COLOR_BTNFACE);
  return RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
}

void arrow_glyph(HDC hdc, const RECT& r, Arrow arrow, int color) {
  const bool across = arrow == Arrow::left || arrow == Arrow::right;
  // n columns (or rows) from the tip, the i-th 2i+1 pixels long.
  const int n = std::max(2, std::min(width(r), height(r)) / 4);
  const int cx = r.left + width(r) / 2, cy = r.top + height(r) / 2;
  for (int i = 0; i < n; ++i) {
    // Strip i = 0 is the tip. Left and up place it at the lowest coordinate, right and down at the
    // highest. A 16 x 16 face gives n = 4, so a right arrow has its tip at step 3 and its 7-pixel
    // base at step 0.
    int step = (arrow == Arrow::left || arrow == Arrow::up) ? i : n - 1 - i;
    if (across) {
      int x = cx - n / 2 + step;
      fill(hdc, RECT{x, cy - i, x + 1, cy + i + 1}, color);
    } else {
      int y = cy - n / 2 + step;
      fill(hdc, RECT{cx - i, y, cx + i + 1, y + 1}, color);
    }
  }
}

void arrow_button(HDC hdc, const RECT& r, Arrow arrow, bool held, bool enabled) {
  RECT face;
  if (held) {
    frame(hdc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    face = deflate(r, 1);
    fill(hdc, face, COLOR_BTNFACE);
    // Shifts the glyph one pixel down and right against the raised state, as push_button() does
    // with its label.
    face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
  } else {
    face = raised(hdc, r);
  }
  if (enabled) {
    arrow_glyph(hdc, face, arrow, COLOR_BTNTEXT);
    return;
  }
  // The white copy has to come first, so that the grey glyph covers all but its lower right rim.
  arrow_glyph(hdc, RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1}, arrow,
              COLOR_BTNHIGHLIGHT);
  arrow_glyph(hdc, face, arrow, COLOR_GRAYTEXT);
}

// Scales with the font but never below the minimum: height 32 gives 26, height 20 gives 260 / 16 =
// 16, and height 8 stays at 13.
int mark_box_size(int font_height) {
  return std::max(kMinMarkBox, kMinMarkBox * font_height / kFontHeightForMinBox);
}

// Draws a sunken bevel and a well, then the mark for any check but 0. State 2 uses the same mark
// in grey, which is also the ink of a disabled box.
void check_box(HDC hdc, const RECT& box, UINT check, bool held, bool enabled) {
  frame(hdc, box, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  RECT inner = deflate(box, 1);
  frame(hdc, inner, COLOR_WINDOWFRAME, COLOR_BTNFACE);
  RECT well = deflate(inner, 1);
  fill(hdc, well, (held || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (check == 0) return;
  // The two extra cells leave a margin round the mark. A 13-pixel box has a 9-pixel well, so cells
  // of 1 pixel; a 26-pixel box has a 22-pixel well, so cells of 2 and a mark 14 wide, starting 4
  // pixels in.
  const int cell = std::max(1, width(well) / (kCheckCells + 2));
  const int left = well.left + (width(well) - cell * kCheckCells) / 2;
  const int top = well.top + (height(well) - cell * kCheckCells) / 2;
  const int ink = (check == 2 || !enabled) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
  for (int row = 0; row < kCheckCells; ++row)
    for (int col = 0; col < kCheckCells; ++col)
      if (kCheckMark[row][col] == '#')
        fill(hdc,
             RECT{left + col * cell, top + row * cell, left + (col + 1) * cell,
                  top + (row + 1) * cell},
             ink);
}

void radio_button(HDC hdc, const RECT& box, bool checked, bool held, bool enabled) {
  // Rings by distance from the centre: the outer one shadow above-left and
  // white below-right, the inner one black and face, the well white.
  const int d = std::min(width(box), height(box));
  const double c = d / 2.0;
  const int well = (held || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW;
  const int dot = enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW;
  for (int j = 0; j < d; ++j) {
    for (int i = 0; i < d; ++i) {
      // Measuring from pixel centres keeps the circle symmetric for odd and even sizes. With d =
      // 13, c is 6.5: the outer ring lies beyond 5.5, the inner one beyond 4.5, and the dot
      // reaches to 2.34.
      const double dx = i + 0.5 - c, dy = j + 0.5 - c;
      const double r = std::sqrt(dx * dx + dy * dy);
      // The corners are left untouched, so the background must be painted beforehand.
      if (r > c) continue;
      const bool upper_left = dx + dy < 0;
      int color;
      if (r > c - 1)
        color = upper_left ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
      else if (r > c - 2)
        color = upper_left ? COLOR_WINDOWFRAME : COLOR_BTNFACE;
      else
        color = (checked && r <= c * kDotShare) ? dot : well;
      pixel(hdc, box.left + i, box.top + j, color);
    }
  }
}

RECT group_title_rect(HDC hdc, const RECT& client, std::string_view title) {
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  const int indent = std::max(2, tm.tmAveCharWidth);
  RECT r = label_extent(hdc, title, RECT{client.left + indent, client.top, client.right, client.bottom},
                        DT_LEFT | DT_TOP | DT_SINGLELINE);
  // A long title is cut off one indent before the right edge, so some of the frame's top line
  // remains there.
  r.right = std::min(r.right, client.right - indent);
  return r;
}

void group_frame(HDC hdc, const RECT& client, std::string_view title, HBRUSH brush,
                 bool enabled) {
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  // The top line runs through the middle of the title's height: with a 16-pixel font it starts 8
  // pixels down.
  RECT edge{client.left, client.top + tm.tmHeight / 2, client.right, client.bottom};
  // Etched: a white line below and right of a shadow line.
  frame(hdc, RECT{edge.left + 1, edge.top + 1, edge.right, edge.bottom}, COLOR_BTNHIGHLIGHT,
        COLOR_BTNHIGHLIGHT);
  // Drawn second, so the shadow wins at the pixels where the two frames cross.
  frame(hdc, RECT{edge.left, edge.top, edge.right - 1, edge.bottom - 1}, COLOR_BTNSHADOW,
        COLOR_BTNSHADOW);
  if (title.empty()) return;
  RECT t = group_title_rect(hdc, client, title);
  RECT gap{t.left - 2, t.top, t.right + 2, t.bottom};
  // Clears the frame line behind the title with 2 pixels to spare at each end. It has to come
  // after both frames and before the text.
  FillRect(hdc, &gap, brush);
  label(hdc, title, t, DT_LEFT | DT_TOP | DT_SINGLELINE, enabled);
}

void label(HDC hdc, std::string_view text, RECT r, UINT format, bool enabled) {
  if (text.empty()) return;
  // Restores the colour on return. The transparent mode also matters to the embossing: an opaque
  // second copy would wipe out the white one beneath it.
  TextState saved(hdc);
  const std::string s(text);
  if (!enabled) {
    // Embossed: a white copy one pixel down and right under the grey one.
    RECT lower{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(hdc, s.c_str(), static_cast<int>(s.size()), &lower, format);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawText(hdc, s.c_str(), static_cast<int>(s.size()), &r, format);
}

// Only the size is taken from DT_CALCRECT, and the alignment is then worked out here. Text 40
// wide, centred in 0..100, gets x = 30 and ends at 70.
RECT label_extent(HDC hdc, std::string_view text, const RECT& r, UINT format) {
  const std::string s(text);
  RECT calc = r;
  DrawText(hdc, s.c_str(), static_cast<int>(s.size()), &calc, format | DT_CALCRECT);
  const int w = width(calc), h = height(calc);
  int x = r.left, y = r.top;
  if ((format & DT_CENTER) != 0)
    x = (r.left + r.right - w) / 2;
  else if ((format & DT_RIGHT) != 0)
    x = r.right - w;
  // Vertical alignment counts only together with DT_SINGLELINE, as in DrawText() itself. Other
  // text stays at the top.
  if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0)
    y = (r.top + r.bottom - h) / 2;
  else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0)
    y = r.bottom - h;
  return RECT{x, y, x + w, y + h};
}

}  // namespace win16::user::ctlpaint
