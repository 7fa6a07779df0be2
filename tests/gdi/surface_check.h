// surface_check.h - what the gdi tests read back from a surface: the bounds
// of the pixels that changed, pixel counts, and rectangles compared and
// printed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gdi/gdi_internal.h"
#include "gdi/rect.h"
#include "win16.h"

namespace gdi_test {

// The calls the gdi tests make of gdi's own interface.
using win16::gdi::create_dc;
using win16::gdi::create_memory_dc;
using win16::gdi::dc_surface;
using win16::gdi::DcTarget;
using win16::gdi::destroy_dc;
using win16::gdi::rect_empty;
using win16::gdi::Surface;
using win16::gdi::take_damage;

inline bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

inline int area(const RECT& r) {
  return rect_empty(r) ? 0 : (r.right - r.left) * (r.bottom - r.top);
}

// The smallest rectangle holding every pixel within `within` that differs
// from `background`; (0, 0, 0, 0) when none does.
inline RECT changed_bounds(const Surface& s, uint32_t background,
                           RECT within = {0, 0, 1 << 20, 1 << 20}) {
  RECT r{1 << 20, 1 << 20, -1, -1};
  for (int y = std::max(0, within.top); y < std::min(s.height, within.bottom); ++y)
    for (int x = std::max(0, within.left); x < std::min(s.width, within.right); ++x)
      if (s.at(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return rect_empty(r) ? RECT{0, 0, 0, 0} : r;
}

// How many pixels within r have this value.
inline int count_in(const Surface& s, const RECT& r, uint32_t value) {
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(s.height, r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(s.width, r.right); ++x) n += s.at(x, y) == value;
  return n;
}

inline int count_pixels(const Surface& s, uint32_t value) {
  return count_in(s, RECT{0, 0, s.width, s.height}, value);
}

}  // namespace gdi_test

#define EXPECT_RECT(actual, l, t, r, b)                                                            \
  do {                                                                                             \
    RECT got_ = (actual);                                                                          \
    EXPECT_TRUE(got_.left == (l) && got_.top == (t) && got_.right == (r) && got_.bottom == (b))    \
        << "got " << gdi_test::describe(got_) << ", want " << (l) << "," << (t) << "," << (r)      \
        << "," << (b);                                                                             \
  } while (0)
