// surface.h - a pixel buffer, the thing every device context draws into.
//
// Pixels are 0x00RRGGBB, row-major, width * height. Each top-level window
// owns one; memory device contexts own their own. Backends read them to put
// pictures on the screen.
//
// Every write goes through row() or resize(), which give the surface a new
// stamp from one clock shared by all surfaces: text drawing knows by the
// stamp whether anything else has drawn since it last did.
//
// A surface nobody draws into for a while (a dialog standing open) can be
// packed: its pixels are coded compactly (surface.cpp) and their buffer
// freed. Every way to the pixels (row(), at(), pixels()) unpacks them first,
// exactly as they were and with the stamp unchanged, so that no caller sees
// a difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win16::gdi {

inline uint64_t surface_clock = 0;

struct Surface {
  int width = 0;
  int height = 0;
  uint64_t stamp = 0;  // 0: never written

  void resize(int w, int h, uint32_t fill = 0x00FFFFFF) {
    begin_anew(w, h);
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }
  // Becomes a copy of the w x h pixels whose first row starts at `first`,
  // rows `stride` pixels apart (not first filled: a cell taken from a window).
  void copy_rows(const uint32_t* first, size_t stride, int w, int h);
  uint32_t* row(int y) {
    if (m_packed) [[unlikely]]
      unpack();
    stamp = ++surface_clock;
    return m_pixels.data() + static_cast<size_t>(y) * width;
  }
  const uint32_t* row(int y) const {
    if (m_packed) [[unlikely]]
      unpack();
    return m_pixels.data() + static_cast<size_t>(y) * width;
  }
  uint32_t at(int x, int y) const { return row(y)[x]; }
  // All the pixels, rows one after the other.
  const std::vector<uint32_t>& pixels() const {
    if (m_packed) [[unlikely]]
      unpack();
    return m_pixels;
  }

  // The bytes the pixels take unpacked.
  size_t pixel_bytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
  }
  bool packed() const { return m_packed; }
  // The bytes it holds now: its pixels, or their code while packed.
  size_t held_bytes() const { return (m_pixels.capacity() + m_code.capacity()) * sizeof(uint32_t); }
  // Codes the pixels and frees their buffer; they come back on first use.
  void pack();
  // Asked once per sleep of the message loop: whether the surface has been
  // neither written nor unpacked over the last `sleeps` sleeps.
  bool left_alone(int sleeps);

 private:
  // A new size and stamp, no code kept; the caller gives the pixels.
  void begin_anew(int w, int h) {
    stamp = ++surface_clock;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    std::vector<uint32_t>().swap(m_code);
    m_packed = false;
  }
  void unpack() const;

  mutable std::vector<uint32_t> m_pixels;
  mutable std::vector<uint32_t> m_code;  // the packed pixels, while m_packed
  mutable bool m_packed = false;
  mutable bool m_used = false;  // unpacked since left_alone() last looked
  uint64_t m_seen_stamp = 0;    // the stamp left_alone() last saw
  int m_quiet_sleeps = 0;
};

// The packed form of width * height pixels, and the pixels back from it.
std::vector<uint32_t> pack_pixels(const uint32_t* pixels, int width, int height);
void unpack_pixels(const std::vector<uint32_t>& code, int width, int height, uint32_t* out);

// A COLORREF (red low) as a surface pixel (red high), and back.
inline uint32_t pixel_from_colorref(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline uint32_t colorref_from_pixel(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

}  // namespace win16::gdi
