// icon.cpp - the program's icon, TAVRIN: a little clock showing 12:00 on a
// four-digit display with a colon. 32 by 32 pixels in the colours of the
// 16-colour palette, drawn when the program is compiled: the image is
// read-only data, shared by every copy of the program.
#include <strings.h>

#include <cstdint>

#include "resource.h"

namespace {

constexpr int kSize = 32;

// The colours used, from the 16-colour palette (0xAARRGGBB, opaque).
constexpr uint32_t kClear = 0x00000000;  // outside the clock: transparent
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGray = 0xFF808080;
constexpr uint32_t kSilver = 0xFFC0C0C0;
constexpr uint32_t kRed = 0xFFFF0000;  // lit segments and the colon
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Image {
  uint32_t argb[kSize * kSize] = {};

  constexpr void fill(int left, int top, int right, int bottom, uint32_t colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) argb[y * kSize + x] = colour;
  }
};

// Segments a to g of a seven-segment digit, as bits 0 to 6.
enum : unsigned { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

constexpr unsigned kDigitSegments[10] = {
    A | B | C | D | E | F,      // 0
    B | C,                      // 1
    A | B | D | E | G,          // 2
    A | B | C | D | G,          // 3
    B | C | F | G,              // 4
    A | C | D | F | G,          // 5
    A | C | D | E | F | G,      // 6
    A | B | C,                  // 7
    A | B | C | D | E | F | G,  // 8
    A | B | C | D | F | G,      // 9
};

// A digit 5 pixels wide and 11 high with its top-left corner at x, y; unlit
// segments stay the display's black.
constexpr void draw_digit(Image& image, int x, int y, int digit) {
  const unsigned lit = kDigitSegments[digit];
  auto segment = [&](unsigned bit, int l, int t, int r, int b) {
    if (lit & bit) image.fill(x + l, y + t, x + r, y + b, kRed);
  };
  segment(A, 1, 0, 4, 1);
  segment(B, 4, 1, 5, 5);
  segment(C, 4, 6, 5, 10);
  segment(D, 1, 10, 4, 11);
  segment(E, 0, 6, 1, 10);
  segment(F, 0, 1, 1, 5);
  segment(G, 1, 5, 4, 6);
}

constexpr Image draw_icon() {
  Image image;
  image.fill(0, 0, kSize, kSize, kClear);
  // The case: silver, lit from the top left, with a black outline.
  image.fill(0, 5, 32, 27, kBlack);
  image.fill(1, 6, 31, 26, kSilver);
  image.fill(1, 6, 31, 7, kWhite);
  image.fill(1, 6, 2, 26, kWhite);
  image.fill(1, 25, 31, 26, kGray);
  image.fill(30, 7, 31, 26, kGray);
  // The display: black, sunk into the case.
  image.fill(2, 8, 30, 24, kGray);
  image.fill(3, 9, 30, 24, kBlack);
  // 12:00
  draw_digit(image, 3, 11, 1);
  draw_digit(image, 9, 11, 2);
  image.fill(15, 13, 17, 15, kRed);
  image.fill(15, 18, 17, 20, kRed);
  draw_digit(image, 18, 11, 0);
  draw_digit(image, 24, 11, 0);
  // Two feet.
  image.fill(4, 27, 9, 29, kGray);
  image.fill(23, 27, 28, 29, kGray);
  return image;
}

}  // namespace

extern "C" const Win16Icon* win16_find_icon(const char* name) {
  static constexpr Image image = draw_icon();
  static constexpr Win16Icon icon = {"TAVRIN", kSize, kSize, image.argb};
  if (name == nullptr || strcasecmp(name, icon.name) != 0) return nullptr;
  return &icon;
}
