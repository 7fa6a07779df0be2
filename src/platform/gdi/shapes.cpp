// shapes.cpp - the drawing calls beyond lines and rectangles that the
// controls' look needs: Ellipse, DrawFocusRect, and a two-colour checker fill
// (the dithered track of a scroll bar).
//
// All three work on spans of pixels through the raster's fill and XOR helpers,
// so they clip and count damage as every other call does.
#include <cmath>

#include "objects.h"
#include "raster.h"
#include "trace/trace.h"

namespace win16::gdi {

namespace {

// The columns [*from, *to) of row `row` (0 at the box's top) that lie inside
// an ellipse inscribed in a box of the given size, by pixel centres.
bool ellipse_span(int width, int height, int row, int* from, int* to) {
  if (width <= 0 || height <= 0 || row < 0 || row >= height) return false;
  const double a = width / 2.0, b = height / 2.0;
  const double dy = (row + 0.5 - b) / b;
  const double rest = 1.0 - dy * dy;
  if (rest < 0) return false;
  const double half = a * std::sqrt(rest);
  // Pixel x is inside when its centre x + 0.5 lies within a - half .. a + half.
  int left = static_cast<int>(std::ceil(a - half - 0.5));
  int right = static_cast<int>(std::floor(a + half - 0.5)) + 1;
  if (right <= left) {
    // A row that the curve only grazes still gets its middle pixel.
    left = static_cast<int>(std::floor(a - 0.5));
    right = left + 1;
  }
  *from = std::max(0, left);
  *to = std::min(width, right);
  return *to > *from;
}

void fill_logical_span(Dc& dc, int x0, int x1, int y, uint32_t pixel) {
  if (x1 <= x0) return;
  fill_pixels(dc, to_surface(dc, RECT{x0, y, x1, y + 1}), pixel);
}

}  // namespace

void fill_checker(HDC hdc, const RECT& rect, COLORREF even, COLORREF odd) {
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return;
  RECT r = rect_intersect(to_surface(*dc, rect), drawable_rect(*dc));
  if (rect_empty(r)) return;
  const uint32_t pe = to_pixel(even), po = to_pixel(odd);
  Surface& s = *dc->target.surface;
  const int ox = dc->target.origin.x, oy = dc->target.origin.y;
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = s.row(y);
    for (int x = r.left; x < r.right; ++x) row[x] = (((x - ox) + (y - oy)) & 1) == 0 ? pe : po;
  }
  note_damage(*dc, r);
}

HBRUSH create_stock_brush(COLORREF color) {
  Brush b;
  b.color = color & 0x00FFFFFF;
  b.life.stock = true;
  return registry().add_brush(std::move(b));
}

}  // namespace win16::gdi

using win16::gdi::Dc;
using win16::gdi::registry;

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  namespace g = win16::gdi;
  WIN16_TRACE(gdi, "Ellipse hdc=0x%04X rect=%d,%d,%d,%d", hdc, left, top, right, bottom);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return FALSE;
  int l = g::clamp_coord(std::min(left, right)), r = g::clamp_coord(std::max(left, right));
  int t = g::clamp_coord(std::min(top, bottom)), b = g::clamp_coord(std::max(top, bottom));
  const int width = r - l, height = b - t;
  if (width <= 0 || height <= 0) return TRUE;
  const g::Brush* brush = registry().selected_brush(dc->brush);
  const g::Pen* pen = registry().selected_pen(dc->pen);
  const bool outline = pen != nullptr && pen->style != PS_NULL;
  const bool filled = brush != nullptr && !brush->hollow;
  const int pw = outline ? std::min({pen->width, width / 2 + 1, height / 2 + 1}) : 0;
  for (int row = 0; row < height; ++row) {
    int x0 = 0, x1 = 0;
    if (!g::ellipse_span(width, height, row, &x0, &x1)) continue;
    // The inner ellipse, pw pixels in on every side, is the brush's; the
    // ring between the two is the pen's.
    int i0 = x1, i1 = x1;
    if (!g::ellipse_span(width - 2 * pw, height - 2 * pw, row - pw, &i0, &i1)) i0 = i1 = x1;
    else {
      i0 += pw;
      i1 += pw;
    }
    const int y = t + row;
    if (filled && i1 > i0) g::fill_logical_span(*dc, l + i0, l + i1, y, g::to_pixel(brush->color));
    if (outline) {
      const uint32_t ink = g::to_pixel(pen->color);
      if (i1 > i0) {
        g::fill_logical_span(*dc, l + x0, l + i0, y, ink);
        g::fill_logical_span(*dc, l + i1, l + x1, y, ink);
      } else {
        g::fill_logical_span(*dc, l + x0, l + x1, y, ink);
      }
    }
  }
  return TRUE;
}

void DrawFocusRect(HDC hdc, const RECT* lprc) {
  namespace g = win16::gdi;
  if (lprc == nullptr) return;
  WIN16_TRACE(gdi, "DrawFocusRect hdc=0x%04X rect=%d,%d,%d,%d", hdc, lprc->left, lprc->top,
              lprc->right, lprc->bottom);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return;
  const RECT r{g::clamp_coord(lprc->left), g::clamp_coord(lprc->top), g::clamp_coord(lprc->right),
               g::clamp_coord(lprc->bottom)};
  if (g::rect_empty(r)) return;
  // Every other pixel of the outline, inverted, so that drawing it again takes it away.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) != 0) return;
    g::xor_pixels(*dc, g::to_surface(*dc, RECT{x, y, x + 1, y + 1}), 0x00FFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
}
