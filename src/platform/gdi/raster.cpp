// raster.cpp - clipping, fills, lines, and the calls built on them:
// PatBlt, FillRect, MoveTo, LineTo, GetPixel, SetPixel.
#include "raster.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text_run.h"
#include "trace/trace.h"

namespace win16::gdi {

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

}  // namespace

bool drawable_point(const Dc& dc, int x, int y, POINT* surface_point) {
  POINT p = to_surface(dc, clamp_coord(x), clamp_coord(y));
  RECT clip = drawable_rect(dc);
  if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom) return false;
  *surface_point = p;
  return true;
}

RECT to_surface(const Dc& dc, const RECT& logical) {
  POINT a = to_surface(dc, logical.left, logical.top);
  POINT b = to_surface(dc, logical.right, logical.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

void fill_pixels(Dc& dc, const RECT& surface_rect, uint32_t pixel) {
  RECT r = rect_intersect(surface_rect, drawable_rect(dc));
  if (rect_empty(r)) return;
  Surface& s = *dc.target.surface;
  const Surface& seen = s;
  const uint64_t stamp = s.stamp;
  // Pixels already of the colour are not written: a line drawn again where
  // it stands (a divider, every second) leaves the surface and its stamp be.
  RECT changed{0, 0, 0, 0};
  for (int y = r.top; y < r.bottom; ++y) {
    const uint32_t* row = seen.row(y);
    if (std::all_of(row + r.left, row + r.right, [pixel](uint32_t p) { return p == pixel; }))
      continue;
    std::fill(s.row(y) + r.left, s.row(y) + r.right, pixel);
    changed = rect_union(changed, RECT{r.left, y, r.right, y + 1});
  }
  surface_written(s, stamp, changed);
  note_damage(dc, changed);
}

void xor_pixels(Dc& dc, const RECT& surface_rect, uint32_t mask) {
  RECT r = rect_intersect(surface_rect, drawable_rect(dc));
  if (rect_empty(r)) return;
  Surface& s = *dc.target.surface;
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* p = s.row(y);
    for (int x = r.left; x < r.right; ++x) p[x] = (p[x] ^ mask) & 0x00FFFFFF;
  }
  note_damage(dc, r);
}

namespace {

// Sets pixels that differ from a colour and keeps the bounds of those it
// changed: a line drawn again over itself (a face's dividers, every second)
// changes nothing and damages nothing.
class PixelSetter {
 public:
  explicit PixelSetter(uint32_t pixel) : m_pixel(pixel) {}
  void set(Surface& s, int x, int y) {
    // Read first: a pixel already of the colour is not written, so that a
    // line drawn again where it stands leaves the surface's stamp alone.
    if (static_cast<const Surface&>(s).row(y)[x] == m_pixel) return;
    s.row(y)[x] = m_pixel;
    m_left = std::min(m_left, x);
    m_right = std::max(m_right, x + 1);
    m_top = std::min(m_top, y);
    m_bottom = std::max(m_bottom, y + 1);
  }
  RECT changed() const {
    return m_left < m_right ? RECT{m_left, m_top, m_right, m_bottom} : RECT{0, 0, 0, 0};
  }

 private:
  uint32_t m_pixel;
  int m_left = INT_MAX, m_top = INT_MAX, m_right = INT_MIN, m_bottom = INT_MIN;
};

// The first index below n whose pixel is not `pixel`, n when none.
int first_other(const uint32_t* p, int n, uint32_t pixel) {
  int i = 0;
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, v)) != 0xFFFF) break;
  }
#endif
  while (i < n && p[i] == pixel) ++i;
  return i;
}

// The pixels of a one-pixel horizontal or vertical line from a towards b,
// b left out, within clip.
RECT straight_span(POINT a, POINT b, const RECT& clip) {
  if (a.x == b.x && a.y == b.y) return RECT{0, 0, 0, 0};
  const RECT span = a.y == b.y ? RECT{std::min(a.x, b.x + 1), a.y, std::max(a.x + 1, b.x), a.y + 1}
                               : RECT{a.x, std::min(a.y, b.y + 1), a.x + 1, std::max(a.y + 1, b.y)};
  return rect_intersect(span, clip);
}

// Such a line over the pixels of span; gives the rectangle of the pixels it
// changed. Pixels already of the colour are not written: a line drawn again
// over itself (a face's dividers, every second) changes nothing and damages
// nothing.
RECT draw_straight_line(Surface& s, const RECT& span, uint32_t pixel) {
  if (rect_empty(span)) return RECT{0, 0, 0, 0};
  const Surface& seen = s;
  if (span.bottom - span.top == 1) {
    // What differs lies between the first and the last pixel that differ.
    const uint32_t* row = seen.row(span.top) + span.left;
    const int n = span.right - span.left;
    const int first = first_other(row, n, pixel);
    if (first == n) return RECT{0, 0, 0, 0};
    int end = n;
    while (row[end - 1] == pixel) --end;
    std::fill(s.row(span.top) + span.left + first, s.row(span.top) + span.left + end, pixel);
    return RECT{span.left + first, span.top, span.left + end, span.top + 1};
  }
  // Down the column by pointer, to the first and from the last pixel that
  // differs; between them every pixel is set (one already of the colour
  // stays so). The surface is told of a write only when there is one.
  const size_t stride = static_cast<size_t>(s.width);
  const uint32_t* column = seen.row(span.top) + span.left;
  int top = 0, bottom = span.bottom - span.top;
  while (top < bottom && column[top * stride] == pixel) ++top;
  if (top == bottom) return RECT{0, 0, 0, 0};
  while (column[(bottom - 1) * stride] == pixel) --bottom;
  uint32_t* p = s.row(span.top + top) + span.left;
  for (int y = top; y < bottom; ++y, p += stride) *p = pixel;
  return RECT{span.left, span.top + top, span.right, span.top + bottom};
}

// Whether that line is one of the last the context drew, with the same pen
// and target, and still stands where it was drawn: then drawing it again
// changes nothing.
bool line_drawn_again(const Dc& dc, POINT from, POINT to, const Pen& pen) {
  const Surface* s = dc.target.surface;
  if (s == nullptr) return false;
  for (const Dc::DrawnLine& l : dc.lines) {
    if (l.surface == s && l.from.x == from.x && l.from.y == from.y && l.to.x == to.x &&
        l.to.y == to.y && l.color == pen.color && l.style == pen.style && l.width == pen.width &&
        l.origin.x == dc.target.origin.x && l.origin.y == dc.target.origin.y &&
        rect_equal(l.clip, dc.target.clip) && l.surface_width == s->width &&
        l.surface_height == s->height)
      return line_still_stands(*s, l.record, l.serial);
  }
  return false;
}

}  // namespace

void draw_line(Dc& dc, POINT from, POINT to, const Pen& pen) {
  if (pen.style == PS_NULL) return;
  POINT a = to_surface(dc, from.x, from.y);
  POINT b = to_surface(dc, to.x, to.y);
  const RECT clip = drawable_rect(dc);
  if (rect_empty(clip)) return;
  const uint32_t pixel = to_pixel(pen.color);
  const int w = pen.width < 1 ? 1 : pen.width;
  const int before = w / 2;  // a wide pen's square stands centred on the point
  Surface& s = *dc.target.surface;
  const uint64_t stamp = s.stamp;

  if (w == 1 && (a.x == b.x || a.y == b.y)) {
    // A line known to stand where it is drawn again is not looked at.
    const RECT span = straight_span(a, b, clip);
    // The slot of this line when it was drawn before, else the older one.
    Dc::DrawnLine* slot = &dc.lines[dc.next_line % 2];
    for (Dc::DrawnLine& l : dc.lines)
      if (l.from.x == from.x && l.from.y == from.y && l.to.x == to.x && l.to.y == to.y) slot = &l;
    if (slot == &dc.lines[dc.next_line % 2]) ++dc.next_line;
    Dc::DrawnLine& memo = *slot;
    memo = Dc::DrawnLine{from,    to,       pen.style,        pen.width,      pen.color, &s,
                         s.width, s.height, dc.target.origin, dc.target.clip, span,      pixel};
    if (const LineMark standing = line_stands(s, span, pixel); standing.record >= 0) {
      memo.record = standing.record;
      memo.serial = standing.serial;
      return;
    }
    const RECT changed = draw_straight_line(s, span, pixel);
    surface_written(s, stamp, changed);
    const LineMark mark = remember_line(s, span, pixel);
    memo.record = mark.record;
    memo.serial = mark.serial;
    note_damage(dc, changed);
    return;
  }

  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  RECT touched{0, 0, 0, 0};
  PixelSetter setter(pixel);
  while (x != b.x || y != b.y) {
    if (w == 1) {
      if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) setter.set(s, x, y);
    } else if (RECT r = rect_intersect(RECT{x - before, y - before, x - before + w, y - before + w},
                                       clip);
               !rect_empty(r)) {
      for (int yy = r.top; yy < r.bottom; ++yy)
        std::fill(s.row(yy) + r.left, s.row(yy) + r.right, pixel);
      touched = rect_union(touched, r);
    }
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  touched = rect_union(touched, setter.changed());
  surface_written(s, stamp, touched);
  note_damage(dc, touched);
}

}  // namespace win16::gdi

using win16::gdi::clamp_coord;
using win16::gdi::Dc;
using win16::gdi::registry;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  WIN16_TRACE(gdi, "PatBlt hdc=0x%04X x=%d y=%d w=%d h=%d rop=0x%08X", hdc, x, y, width, height,
              rop);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return FALSE;
  // A negative extent reaches left of (or above) the starting point.
  long x0 = clamp_coord(x), y0 = clamp_coord(y);
  long x1 = x0 + clamp_coord(width), y1 = y0 + clamp_coord(height);
  RECT logical{static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
               static_cast<int>(std::max(x0, x1)), static_cast<int>(std::max(y0, y1))};
  RECT r = win16::gdi::to_surface(*dc, logical);
  const win16::gdi::Brush* brush = registry().selected_brush(dc->brush);
  bool has_pattern = brush != nullptr && !brush->hollow;
  uint32_t pattern = has_pattern ? win16::gdi::to_pixel(brush->color) : 0;
  switch (rop) {
    case PATCOPY:
      if (has_pattern) win16::gdi::fill_pixels(*dc, r, pattern);
      return TRUE;
    case PATINVERT:
      if (has_pattern) win16::gdi::xor_pixels(*dc, r, pattern);
      return TRUE;
    case DSTINVERT: win16::gdi::xor_pixels(*dc, r, 0x00FFFFFF); return TRUE;
    case BLACKNESS: win16::gdi::fill_pixels(*dc, r, 0x000000); return TRUE;
    case WHITENESS: win16::gdi::fill_pixels(*dc, r, 0xFFFFFF); return TRUE;
    default: return FALSE;
  }
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  if (lprc != nullptr)
    WIN16_TRACE(gdi, "FillRect hdc=0x%04X rect=%d,%d,%d,%d brush=0x%04X", hdc, lprc->left,
                lprc->top, lprc->right, lprc->bottom, hbr);
  Dc* dc = registry().dc(hdc);
  const win16::gdi::Brush* brush = registry().brush(hbr);
  if (dc == nullptr || brush == nullptr || lprc == nullptr) return 0;
  if (brush->hollow) return 1;
  RECT logical{clamp_coord(lprc->left), clamp_coord(lprc->top), clamp_coord(lprc->right),
               clamp_coord(lprc->bottom)};
  win16::gdi::fill_pixels(*dc, win16::gdi::to_surface(*dc, logical),
                          win16::gdi::to_pixel(brush->color));
  return 1;
}

DWORD MoveTo(HDC hdc, int x, int y) {
  WIN16_TRACE(gdi, "MoveTo hdc=0x%04X x=%d y=%d", hdc, x, y);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return 0;
  POINT old = dc->pos;
  dc->pos = POINT{clamp_coord(x), clamp_coord(y)};
  return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
  WIN16_TRACE(gdi, "LineTo hdc=0x%04X x=%d y=%d", hdc, x, y);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return FALSE;
  POINT to{clamp_coord(x), clamp_coord(y)};
  if (const win16::gdi::Pen* pen = registry().selected_pen(dc->pen);
      pen != nullptr && !win16::gdi::line_drawn_again(*dc, dc->pos, to, *pen))
    win16::gdi::draw_line(*dc, dc->pos, to, *pen);
  dc->pos = to;
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = registry().dc(hdc);
  POINT p;
  if (dc == nullptr || !win16::gdi::drawable_point(*dc, x, y, &p)) return win16::gdi::kInvalidColor;
  return win16::gdi::colorref_from_pixel(dc->target.surface->at(p.x, p.y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  WIN16_TRACE(gdi, "SetPixel hdc=0x%04X x=%d y=%d color=0x%06X", hdc, x, y, color);
  Dc* dc = registry().dc(hdc);
  POINT p;
  if (dc == nullptr || !win16::gdi::drawable_point(*dc, x, y, &p)) return win16::gdi::kInvalidColor;
  win16::gdi::fill_pixels(*dc, RECT{p.x, p.y, p.x + 1, p.y + 1}, win16::gdi::to_pixel(color));
  return color & 0x00FFFFFF;
}
