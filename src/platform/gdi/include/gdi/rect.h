// rect.h - the layer's rectangle helpers. Rectangles are half-open,
// [left, right) x [top, bottom), as RECT is on Windows; an empty result is
// (0, 0, 0, 0). gdi clips and collects damage with them; user places and
// clips windows with them.
#pragma once

#include <algorithm>

#include "win16.h"

namespace win16::gdi {

inline bool rect_empty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

inline bool rect_equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return rect_empty(r) ? RECT{0, 0, 0, 0} : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT rect_union(const RECT& a, const RECT& b) {
  if (rect_empty(a)) return rect_empty(b) ? RECT{0, 0, 0, 0} : b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

inline long rect_area(const RECT& r) {
  return rect_empty(r) ? 0 : static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

inline RECT rect_offset(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace win16::gdi
