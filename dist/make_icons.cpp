// make_icons.cpp - a build tool: writes the program's icon (the TAVRIN icon
// resource, 32 by 32 in the 16-colour palette) as PNG files for the desktop's
// icon theme, at its own size and at whole multiples of it. Larger sizes are
// scaled by repeating pixels (nearest neighbour), so they stay sharp.
//
// Usage: make_icons <out-folder> <size>...   writes <out-folder>/<size>.png
//
// The PNGs are palette images of the icon's own colours (at most 16) with a
// transparent entry; the image data is stored uncompressed in zlib's
// "stored" blocks, which every PNG reader takes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resource.h"

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t crc32(const unsigned char* p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void put32(Bytes* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(Bytes* png, const char* type, const Bytes& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png->insert(png->end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks.
Bytes zlib_stored(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - pos, 65535);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n & 0xFF));
    z.push_back(static_cast<unsigned char>(n >> 8));
    z.push_back(static_cast<unsigned char>(~n & 0xFF));
    z.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  put32(&z, adler32(raw));
  return z;
}

struct Indexed {
  std::vector<uint32_t> palette;  // 0xAARRGGBB, the transparent colour first when there is one
  std::vector<unsigned char> index;
};

bool index_colours(const Win16Icon& icon, Indexed* out) {
  const size_t n = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
  out->index.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = icon.argb[i];
    if ((c >> 24) == 0) c = 0;  // every transparent pixel is one colour
    size_t k = 0;
    while (k < out->palette.size() && out->palette[k] != c) ++k;
    if (k == out->palette.size()) {
      if (k == 16) return false;  // not a 16-colour picture
      out->palette.push_back(c);
    }
    out->index[i] = static_cast<unsigned char>(k);
  }
  return true;
}

Bytes png_of(const Win16Icon& icon, const Indexed& image, int scale) {
  const int size_w = icon.width * scale, size_h = icon.height * scale;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(&ihdr, static_cast<uint32_t>(size_w));
  put32(&ihdr, static_cast<uint32_t>(size_h));
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8-bit palette indexes, no interlace
  chunk(&png, "IHDR", ihdr);
  Bytes plte, trns;
  for (uint32_t c : image.palette) {
    plte.insert(plte.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                             static_cast<unsigned char>(c)});
    trns.push_back(static_cast<unsigned char>(c >> 24));
  }
  chunk(&png, "PLTE", plte);
  chunk(&png, "tRNS", trns);
  Bytes raw;
  for (int y = 0; y < size_h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size_w; ++x)
      raw.push_back(image.index[static_cast<size_t>(y / scale) * static_cast<size_t>(icon.width) +
                                static_cast<size_t>(x / scale)]);
  }
  chunk(&png, "IDAT", zlib_stored(raw));
  chunk(&png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <out-folder> <size>...\n", argv[0]);
    return 2;
  }
  const Win16Icon* icon = win16_find_icon("TAVRIN");
  Indexed image;
  if (icon == nullptr || icon->width != icon->height || !index_colours(*icon, &image)) {
    std::fprintf(stderr, "%s: the TAVRIN icon is missing or not a square 16-colour picture\n", argv[0]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < icon->width || size % icon->width != 0) {
      std::fprintf(stderr, "%s: %s is no whole multiple of %d\n", argv[0], argv[i], icon->width);
      return 2;
    }
    const std::string path = std::string(argv[1]) + "/" + std::to_string(size) + ".png";
    const Bytes png = png_of(*icon, image, size / icon->width);
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f != nullptr) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  return 0;
}
