// surface.cpp - packing a surface's pixels while nobody draws into it.
//
// The code is a list of 32-bit words, row after row. Each token is a header
// word, its kind in the top two bits and a count below them:
//   rows:    the row before, repeated count times (only where a row starts);
//   run:     count copies of the one pixel that follows;
//   literal: the count pixels that follow, as they are.
// A window's picture is mostly flat colour in rows that repeat: the Setup
// dialog, anti-aliased labels and all, packs to a sixth of its size. Noise
// costs at most one word a row more than the pixels themselves. Any 32-bit
// value codes and comes back exactly.
#include "gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {

namespace {

constexpr uint32_t kRows = 2u << 30;
constexpr uint32_t kRun = 1u << 30;
constexpr uint32_t kLiteral = 0;
constexpr uint32_t kKindMask = 3u << 30;
constexpr uint32_t kMaxCount = (1u << 30) - 1;
constexpr int kMinRun = 3;  // shorter runs go in literals: a pair costs as much either way

bool same_row(const uint32_t* a, const uint32_t* b, int width) {
  return std::memcmp(a, b, static_cast<size_t>(width) * sizeof(uint32_t)) == 0;
}

// The length of the run of equal pixels at x, at most max.
int run_at(const uint32_t* row, int x, int width, int max) {
  int end = x + 1;
  while (end < width && end - x < max && row[end] == row[x]) ++end;
  return end - x;
}

template <class Put>
void code_row(const uint32_t* row, int width, Put& put) {
  int x = 0;
  while (x < width) {
    int run = run_at(row, x, width, static_cast<int>(kMaxCount));
    if (run >= kMinRun) {
      put(kRun | static_cast<uint32_t>(run));
      put(row[x]);
      x += run;
      continue;
    }
    // A literal, up to the next run worth its own token.
    const int limit = x + std::min(width - x, static_cast<int>(kMaxCount));
    int end = x + run;
    while (end < limit) {
      run = run_at(row, end, width, static_cast<int>(kMaxCount));
      if (run >= kMinRun) break;
      end = std::min(end + run, limit);
    }
    put(kLiteral | static_cast<uint32_t>(end - x));
    for (int i = x; i < end; ++i) put(row[i]);
    x = end;
  }
}

template <class Put>
void code_pixels(const uint32_t* pixels, int width, int height, Put& put) {
  if (width <= 0 || height <= 0) return;
  const size_t stride = static_cast<size_t>(width);
  int y = 0;
  while (y < height) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    if (y > 0 && same_row(row, row - stride, width)) {
      const uint32_t* before = row - stride;
      int n = 1;
      while (y + n < height && static_cast<uint32_t>(n) < kMaxCount &&
             same_row(row + static_cast<size_t>(n) * stride, before, width))
        ++n;
      put(kRows | static_cast<uint32_t>(n));
      y += n;
      continue;
    }
    code_row(row, width, put);
    ++y;
  }
}

}  // namespace

std::vector<uint32_t> pack_pixels(const uint32_t* pixels, int width, int height) {
  // Counted first, so that the code is allocated once at its size.
  size_t words = 0;
  auto count = [&words](uint32_t) { ++words; };
  code_pixels(pixels, width, height, count);
  std::vector<uint32_t> code;
  code.reserve(words);
  auto append = [&code](uint32_t word) { code.push_back(word); };
  code_pixels(pixels, width, height, append);
  return code;
}

void unpack_pixels(const std::vector<uint32_t>& code, int width, int height, uint32_t* out) {
  if (width <= 0 || height <= 0) return;
  const size_t stride = static_cast<size_t>(width);
  uint32_t* at = out;
  size_t i = 0;
  while (i < code.size()) {
    const uint32_t kind = code[i] & kKindMask;
    const size_t n = code[i] & ~kKindMask;
    ++i;
    if (kind == kRows) {
      for (size_t r = 0; r < n; ++r, at += stride)
        std::memcpy(at, at - stride, stride * sizeof(uint32_t));
    } else if (kind == kRun) {
      at = std::fill_n(at, n, code[i++]);
    } else {
      at = std::copy_n(code.data() + i, n, at);
      i += n;
    }
  }
}

void Surface::copy_rows(const uint32_t* first, size_t stride, int w, int h) {
  begin_anew(w, h);
  m_pixels.clear();
  m_pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int r = 0; r < height; ++r, first += stride)
    m_pixels.insert(m_pixels.end(), first, first + width);
}

void Surface::pack() {
  if (m_packed) return;
  m_code = pack_pixels(m_pixels.data(), width, height);
  std::vector<uint32_t>().swap(m_pixels);
  m_packed = true;
}

void Surface::unpack() const {
  m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  unpack_pixels(m_code, width, height, m_pixels.data());
  std::vector<uint32_t>().swap(m_code);
  m_packed = false;
  m_used = true;
}

bool Surface::left_alone(int sleeps) {
  if (stamp != m_seen_stamp || m_used) {
    m_seen_stamp = stamp;
    m_used = false;
    m_quiet_sleeps = 0;
    return false;
  }
  if (m_quiet_sleeps < sleeps) ++m_quiet_sleeps;
  return m_quiet_sleeps >= sleeps;
}

}  // namespace win16::gdi
