// raster.h - the software raster under the drawing calls: rectangles,
// clipping, damage, fills and lines on a context's surface.
//
// Rectangles are half-open, [left, right) x [top, bottom). "Logical"
// coordinates are the caller's, relative to the context's origin; "surface"
// coordinates index the pixel buffer.
#pragma once

#include <algorithm>

#include "gdi/rect.h"
#include "objects.h"

namespace win16::gdi {

// Logical coordinates as 16-bit GDI holds them.
inline int clamp_coord(int v) {
  return std::clamp(v, -32768, 32767);
}

// Surface coordinates stay well inside int even for extreme origins.
inline int clamp_surface(long v) {
  return static_cast<int>(std::clamp(v, -(1L << 24), 1L << 24));
}

// Where the context may draw, in surface pixels: its clip within its surface.
// (These few are inline: every drawing call asks them.)
inline RECT drawable_rect(const Dc& dc) {
  const Surface* s = dc.target.surface;
  if (s == nullptr) return RECT{0, 0, 0, 0};
  return rect_intersect(dc.target.clip, RECT{0, 0, s->width, s->height});
}
// The surface pixel of a logical point, when the context may draw there.
bool drawable_point(const Dc& dc, int x, int y, POINT* surface_point);
inline POINT to_surface(const Dc& dc, int x, int y) {
  return POINT{clamp_surface(static_cast<long>(x) + dc.target.origin.x),
               clamp_surface(static_cast<long>(y) + dc.target.origin.y)};
}
RECT to_surface(const Dc& dc, const RECT& logical);
inline void note_damage(Dc& dc, const RECT& surface_rect) {
  dc.damage = rect_union(dc.damage, surface_rect);
}

// Fills a surface rectangle (clipped to the context) with one pixel value.
void fill_pixels(Dc& dc, const RECT& surface_rect, uint32_t pixel);
// XORs a surface rectangle (clipped to the context) with a mask.
void xor_pixels(Dc& dc, const RECT& surface_rect, uint32_t mask);

// A Bresenham line from one logical point towards another, the end point
// left out, in the pen's colour and width.
void draw_line(Dc& dc, POINT from, POINT to, const Pen& pen);

}  // namespace win16::gdi
