// surface.h - a pixel buffer, the thing every device context draws into.
//
// Pixels are 0x00RRGGBB, row-major, width * height. Each top-level window
// owns one; memory device contexts own their own. Backends read them to put
// pictures on the screen.
//
// Every write goes through row() or resize(), which give the surface a new
// stamp from one clock shared by all surfaces: text drawing knows by the
// stamp whether anything else has drawn since it last did.
#pragma once

#include <cstdint>
#include <vector>

namespace win16::gdi {

inline uint64_t surface_clock = 0;

struct Surface {
  int width = 0;
  int height = 0;
  uint64_t stamp = 0;  // 0: never written
  std::vector<uint32_t> pixels;

  void resize(int w, int h, uint32_t fill = 0x00FFFFFF) {
    stamp = ++surface_clock;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }
  uint32_t* row(int y) {
    stamp = ++surface_clock;
    return pixels.data() + static_cast<size_t>(y) * width;
  }
  const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
  uint32_t at(int x, int y) const { return row(y)[x]; }
};

// A COLORREF (red low) as a surface pixel (red high), and back.
inline uint32_t pixel_from_colorref(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline uint32_t colorref_from_pixel(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

}  // namespace win16::gdi
