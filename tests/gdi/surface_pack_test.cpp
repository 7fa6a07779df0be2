// A surface's pixels packed while it stands idle: the code gives back every
// picture exactly, stays small for the pictures windows show, and a packed
// surface behaves as one never packed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace {

using win16::gdi::pack_pixels;
using win16::gdi::Surface;
using win16::gdi::unpack_pixels;

using Painter = std::function<uint32_t(int x, int y)>;

constexpr uint32_t kFace = 0x00C0C0C0;
constexpr uint32_t kShadow = 0x00808080;
constexpr uint32_t kInk = 0x00000000;

// A fixed sequence of 32-bit values that repeats nothing: the worst case.
uint32_t noise(int x, int y) {
  uint32_t v = static_cast<uint32_t>(y) * 2654435761u ^ static_cast<uint32_t>(x) * 40503u;
  v ^= v >> 15;
  v *= 2246822519u;
  v ^= v >> 13;
  return v;
}

// A dialog: a grey face, a framed group with bevelled buttons, and lines of
// anti-aliased letters (short runs of several greys).
uint32_t dialog(int x, int y) {
  if (x == 0 || y == 0 || x == 471 || y == 264) return kInk;
  if (y >= 40 && y < 52 && x >= 20 && x < 300) {
    int cell = (x - 20) % 7;
    int stroke = (x * 3 + y * 5) % 9;
    if (cell == 6) return kFace;
    return stroke < 2 ? kInk : stroke < 4 ? kShadow : stroke == 4 ? 0x00A0A0A0 : kFace;
  }
  if (y >= 200 && y < 223 && x >= 380 && x < 455) {
    if (y == 200 || x == 380) return 0x00FFFFFF;
    if (y == 222 || x == 454) return kShadow;
  }
  return kFace;
}

struct Picture {
  std::string name;
  int width, height;
  Painter paint;
};

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> all = {
      {"flat", 472, 265, [](int, int) { return kFace; }},
      {"dialog", 472, 265, dialog},
      {"noise", 97, 31, noise},
      // Pixels whose values read like the code's own headers.
      {"header-like words", 40, 6,
       [](int x, int y) {
         static const uint32_t words[] = {0x80000005u, 0x40000003u, 0xC0000001u, 0x00000002u};
         return words[(x / (1 + y)) % 4];
       }},
      // Runs of one, two, three and four, and rows that repeat but not the one before.
      {"short runs", 30, 8,
       [](int x, int y) { return static_cast<uint32_t>((x * x / 7 + y % 2) % 5); }},
      {"repeated rows between changes", 16, 20,
       [](int x, int y) { return y < 7    ? kFace
                                 : y < 19 ? static_cast<uint32_t>(x)
                                          : kInk; }},
      {"one pixel", 1, 1, [](int, int) { return 0x00123456u; }},
      {"one column", 1, 9, [](int, int y) { return static_cast<uint32_t>(y / 3); }},
      {"one row", 9, 1, noise},
      {"empty", 0, 0, noise},
      {"no rows", 5, 0, noise},
      {"no columns", 0, 5, noise},
  };
  return all;
}

std::vector<uint32_t> render(const Picture& p) {
  std::vector<uint32_t> out;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) out.push_back(p.paint(x, y));
  return out;
}

void paint(Surface& s, const Picture& p) {
  s.resize(p.width, p.height);
  for (int y = 0; y < p.height; ++y) {
    uint32_t* row = s.row(y);
    for (int x = 0; x < p.width; ++x) row[x] = p.paint(x, y);
  }
}

TEST(SurfacePack, EveryPictureComesBackExactlyAndNeverMuchLarger) {
  for (const Picture& p : pictures()) {
    SCOPED_TRACE(p.name);
    const std::vector<uint32_t> pixels = render(p);
    const std::vector<uint32_t> code = pack_pixels(pixels.data(), p.width, p.height);
    std::vector<uint32_t> back(pixels.size(), 0xDEADBEEF);
    unpack_pixels(code, p.width, p.height, back.data());
    EXPECT_EQ(back, pixels);
    // At worst one header word a row beyond the pixels themselves.
    EXPECT_LE(code.size(), pixels.size() + static_cast<size_t>(p.height));
  }
}

TEST(SurfacePack, FlatColourCostsTheSameAtAnySizeAndADialogAFractionOfItsPixels) {
  auto packed_words = [](int w, int h, const Painter& paint) {
    const std::vector<uint32_t> pixels = render(Picture{"", w, h, paint});
    return pack_pixels(pixels.data(), w, h).size();
  };
  const Painter flat = [](int, int) { return kFace; };
  const size_t small = packed_words(4, 2, flat);
  for (auto [w, h] :
       {std::pair{472, 2}, std::pair{4, 265}, std::pair{472, 265}, std::pair{2000, 1000}})
    EXPECT_EQ(packed_words(w, h, flat), small) << w << "x" << h;
  EXPECT_LT(packed_words(472, 265, dialog) * 5, static_cast<size_t>(472 * 265));
}

TEST(SurfacePack, APackedSurfaceReadsAsBeforeAndKeepsItsStamp) {
  for (const Picture& p : pictures()) {
    SCOPED_TRACE(p.name);
    Surface s;
    paint(s, p);
    const uint64_t stamp = s.stamp;
    s.pack();
    EXPECT_TRUE(s.packed());
    EXPECT_EQ(s.width, p.width);
    EXPECT_EQ(s.height, p.height);
    EXPECT_EQ(s.stamp, stamp);
    if (p.width > 0 && p.height > 0) {
      const Surface& seen = s;
      EXPECT_EQ(seen.at(p.width - 1, p.height - 1), p.paint(p.width - 1, p.height - 1));
      EXPECT_FALSE(s.packed()) << "a read unpacks";
    }
    EXPECT_EQ(s.pixels(), render(p));
    EXPECT_EQ(s.stamp, stamp) << "reading is no write";
  }
}

TEST(SurfacePack, PackedOnlyTheCodeIsHeldAndUnpackedOnlyThePixels) {
  Surface s;
  paint(s, pictures()[1]);
  EXPECT_EQ(s.held_bytes(), s.pixel_bytes());
  s.pack();
  EXPECT_LT(s.held_bytes() * 20, s.pixel_bytes());
  s.row(0)[0] = kInk;
  EXPECT_EQ(s.held_bytes(), s.pixel_bytes()) << "the code goes once the pixels are back";
}

TEST(SurfacePack, WritingResizingAndCopyingAPackedSurfaceActAsOnAnUnpackedOne) {
  const Picture& p = pictures()[1];
  struct Case {
    const char* name;
    std::function<void(Surface&)> act;
  };
  const std::vector<Case> cases = {
      {"write one row", [](Surface& s) { s.row(45)[100] = 0x00FF0000; }},
      {"write the last pixel", [](Surface& s) { s.row(s.height - 1)[s.width - 1] = 1; }},
      {"grow", [](Surface& s) { s.resize(500, 300, 0x00123456); }},
      {"shrink", [](Surface& s) { s.resize(3, 2); }},
      {"copied", [](Surface& s) { s = Surface(s); }},
      {"moved",
       [](Surface& s) {
         Surface t = std::move(s);
         s = std::move(t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface reference, packed;
    paint(reference, p);
    paint(packed, p);
    packed.pack();
    const uint64_t packed_before = packed.stamp, reference_before = reference.stamp;
    c.act(reference);
    c.act(packed);
    EXPECT_EQ(packed.width, reference.width);
    EXPECT_EQ(packed.height, reference.height);
    EXPECT_EQ(packed.pixels(), reference.pixels());
    EXPECT_EQ(packed.stamp != packed_before, reference.stamp != reference_before)
        << "a write or resize gives a new stamp, a copy keeps it";
  }
}

// The rule that decides when: neither written nor unpacked over the last
// sleeps. Each step is what happened before the loop's next sleep.
TEST(SurfacePack, LeftAloneOnlyAfterEnoughQuietSleeps) {
  enum Step { kQuiet, kWrite, kRead, kPack };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> alone;  // left_alone(2) at each sleep
  };
  const std::vector<Case> cases = {
      {"idle from the start", {kQuiet, kQuiet, kQuiet, kQuiet}, {false, false, true, true}},
      {"a write starts the count again",
       {kQuiet, kQuiet, kWrite, kQuiet, kQuiet},
       {false, false, false, false, true}},
      {"written every second", {kWrite, kWrite, kWrite, kWrite}, {false, false, false, false}},
      {"a read of a packed surface counts as use",
       {kQuiet, kQuiet, kQuiet, kPack, kRead, kQuiet, kQuiet},
       {false, false, true, true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    s.resize(8, 8);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      switch (c.steps[i]) {
        case kQuiet: break;
        case kWrite: s.row(3)[3] = static_cast<uint32_t>(i); break;
        case kRead: (void)static_cast<const Surface&>(s).row(0); break;
        case kPack: s.pack(); break;
      }
      EXPECT_EQ(s.left_alone(2), c.alone[i]) << "sleep " << i;
    }
  }
}

TEST(SurfacePack, AReadOfAnUnpackedSurfaceIsNoUse) {
  // Only unpacking counts: the clock's own reads of a surface it keeps
  // drawing (the text code's compares) do not hold a dialog unpacked.
  Surface s;
  s.resize(8, 8);
  EXPECT_FALSE(s.left_alone(2));
  (void)static_cast<const Surface&>(s).row(0);
  EXPECT_FALSE(s.left_alone(2));
  (void)static_cast<const Surface&>(s).row(1);
  EXPECT_TRUE(s.left_alone(2));
}

}  // namespace
