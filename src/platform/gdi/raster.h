// raster.h - the software raster under the drawing calls: rectangles,
// clipping, damage, fills and lines on a context's surface.
//
// Rectangles are half-open, [left, right) x [top, bottom). "Logical"
// coordinates are the caller's, relative to the context's origin; "surface"
// coordinates index the pixel buffer.
#pragma once

#include <algorithm>

#include "objects.h"

namespace win16::gdi {

inline bool rect_empty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
RECT rect_intersect(const RECT& a, const RECT& b);
// The smallest rectangle holding both; an empty one adds nothing.
RECT rect_union(const RECT& a, const RECT& b);

// Logical coordinates as 16-bit GDI holds them.
inline int clamp_coord(int v) {
  return std::clamp(v, -32768, 32767);
}

// Where the context may draw, in surface pixels: its clip within its surface.
RECT drawable_rect(const Dc& dc);
POINT to_surface(const Dc& dc, int x, int y);
RECT to_surface(const Dc& dc, const RECT& logical);
void note_damage(Dc& dc, const RECT& surface_rect);

// Fills a surface rectangle (clipped to the context) with one pixel value.
void fill_pixels(Dc& dc, const RECT& surface_rect, uint32_t pixel);
// XORs a surface rectangle (clipped to the context) with a mask.
void xor_pixels(Dc& dc, const RECT& surface_rect, uint32_t mask);

// A Bresenham line from one logical point towards another, the end point
// left out, in the pen's colour and width.
void draw_line(Dc& dc, POINT from, POINT to, const Pen& pen);

}  // namespace win16::gdi
