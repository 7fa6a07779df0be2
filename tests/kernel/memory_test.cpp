// Local memory and the free-memory figures read from /proc/meminfo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "common/test_env.h"
#include "kernel/kernel_internal.h"
#include "testing.h"
#include "win16.h"

namespace {

using tavrin_test::TempDir;
using tavrin_test::write_file;

constexpr uint64_t KiB = 1024;

TEST(LocalMemory, ZeroInitFillsWithZeros) {
  constexpr UINT kSize = 300;
  // Leave a dirty block behind first, so a reused one would show.
  void* dirty = LocalAlloc(LMEM_FIXED, kSize);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xAA, kSize);
  EXPECT_EQ(LocalFree(dirty), nullptr);

  auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, kSize));
  ASSERT_NE(block, nullptr);
  for (UINT i = 0; i < kSize; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
  block[kSize - 1] = 1;  // and it is ours to write
  EXPECT_EQ(LocalFree(block), nullptr);

  auto* lptr = static_cast<WNDCLASS*>(LocalAlloc(LPTR, sizeof(WNDCLASS)));
  ASSERT_NE(lptr, nullptr);
  EXPECT_EQ(lptr->lpfnWndProc, nullptr);
  EXPECT_EQ(lptr->lpszClassName, nullptr);
  EXPECT_EQ(LocalFree(lptr), nullptr);
}

TEST(LocalMemory, EdgeSizesAndNull) {
  void* empty = LocalAlloc(LMEM_FIXED, 0);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(LocalFree(empty), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

class MemInfoTest : public ::testing::Test {
 protected:
  void TearDown() override { win16::testing::reset_machine(); }

  void use(const std::string& text) {
    write_file(m_dir.file("meminfo"), text);
    win16::testing::set_meminfo_file(m_dir.file("meminfo"));
  }

  TempDir m_dir;
};

TEST_F(MemInfoTest, FiguresBeyondFourGigabytes) {
  use("MemTotal:       16303716 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:    6000000 kB\n"
      "Buffers:          200000 kB\n"
      "Cached:          3000000 kB\n"
      "SwapCached:        11111 kB\n"
      "SwapTotal:       8388604 kB\n"
      "SwapFree:        5000000 kB\n"
      "HugePages_Total:       0\n");
  EXPECT_EQ(GlobalCompact(0), 6000000 * KiB);
  EXPECT_EQ(GetFreeSpace(GMEM_NOT_BANKED), 6000000 * KiB);
  EXPECT_EQ(GetFreeSpace(0), (6000000 + 5000000) * KiB);
}

TEST_F(MemInfoTest, TotalsBoundTheFreeFigures) {
  use("MemTotal:       16303716 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:    6000000 kB\n"
      "SwapTotal:       8388604 kB\n"
      "SwapFree:        5000000 kB\n");
  MEMORYSTATUS m;
  std::memset(&m, 0xEE, sizeof m);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwLength, sizeof m);
  EXPECT_EQ(m.dwTotalPhys, 16303716 * KiB);
  EXPECT_EQ(m.dwAvailPhys, GlobalCompact(0));
  EXPECT_EQ(m.dwTotalPageFile, (16303716 + 8388604) * KiB);
  EXPECT_EQ(m.dwAvailPageFile, GetFreeSpace(0));
  EXPECT_EQ(m.dwMemoryLoad, 63u);  // 10303716 of 16303716 in use
  EXPECT_GT(m.dwTotalVirtual, 0u);
  EXPECT_GT(m.dwAvailVirtual, 0u);
  EXPECT_LT(m.dwAvailVirtual, m.dwTotalVirtual);  // this process has something mapped

  // A file without the totals: they are at least the free figures.
  use("MemAvailable: 300 kB\nSwapFree: 50 kB\n");
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwTotalPhys, 300 * KiB);
  EXPECT_EQ(m.dwTotalPageFile, 350 * KiB);
  EXPECT_EQ(m.dwMemoryLoad, 0u);

  win16::testing::set_meminfo_file(m_dir.file("does-not-exist"));
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwTotalPhys, 0u);
  EXPECT_EQ(m.dwMemoryLoad, 0u);
  GlobalMemoryStatus(nullptr);  // no buffer: nothing to fill, no crash
}

TEST_F(MemInfoTest, WithoutMemAvailableFreeBuffersAndCachedCount) {
  // An older kernel's file; SwapCached must not be taken for Cached.
  use("MemTotal:        2000000 kB\n"
      "MemFree:          100000 kB\n"
      "SwapCached:       777777 kB\n"
      "Buffers:           20000 kB\n"
      "Cached:           300000 kB\n"
      "SwapFree:              0 kB");  // no newline at the end
  EXPECT_EQ(GlobalCompact(0), (100000 + 20000 + 300000) * KiB);
  EXPECT_EQ(GetFreeSpace(0), (100000 + 20000 + 300000) * KiB);
}

TEST_F(MemInfoTest, LongFileIsReadUpToItsFigures) {
  std::string text = "MemAvailable: 123 kB\nSwapFree: 456 kB\n";
  for (int i = 0; i < 2000; ++i) text += "Filler" + std::to_string(i) + ":   1 kB\n";
  use(text);
  EXPECT_EQ(GlobalCompact(0), 123 * KiB);
  EXPECT_EQ(GetFreeSpace(0), (123 + 456) * KiB);
}

TEST_F(MemInfoTest, MissingFileReadsAsNothingFree) {
  win16::testing::set_meminfo_file(m_dir.file("does-not-exist"));
  EXPECT_EQ(GlobalCompact(0), 0u);
  EXPECT_EQ(GetFreeSpace(0), 0u);
}

TEST_F(MemInfoTest, TheRealFileHasFigures) {
  win16::testing::set_meminfo_file("");
  EXPECT_TRUE(win16::kernel::read_meminfo().ok);
  EXPECT_GT(GlobalCompact(0), 0u);
  EXPECT_GT(GetFreeSpace(GMEM_NOT_BANKED), 0u);
}

TEST(ParseMeminfo, OddLinesAreSkipped) {
  struct Case {
    const char* text;
    uint64_t available;
    uint64_t swap_free;
  };
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const Case cases[] = {
      {"", 0, 0},
      {"garbage without colon\nMemAvailable: 10 kB\n", 10 * KiB, 0},
      {"MemAvailable:\nMemFree: 5 kB\n", 5 * KiB, 0},  // no number: not there
      {"MemAvailable: x kB\nMemFree: 5 kB\n", 5 * KiB, 0},
      {"MemAvailable:\t42 kB\nSwapFree:\t7 kB\n", 42 * KiB, 7 * KiB},
      {"MemAvailable: 1 kB\nMemAvailable: 2 kB\n", 1 * KiB, 0},  // the first one counts
      {" MemAvailable: 3 kB\n", 0, 0},                           // not the key
      {"MemFreeze: 9 kB\nMemFree: 5 kB\n", 5 * KiB, 0},          // a longer key is another
      {"SwapFreed: 9 kB\nSwapFree: 4 kB\nMemAvailable: 1 kB\n", 1 * KiB, 4 * KiB},
      {"Cache: 9 kB\nCached: 6 kB\n", 6 * KiB, 0},              // and a shorter one
      {"MemAvailable: 99999999999999999999999 kB\n", kMax, 0},  // saturates
      {"MemAvailable: 18014398509481984 kB\n", kMax, 0},        // 2^54 kB overflows bytes
      {"MemAvailable: 18014398509481983 kB\n", 18014398509481983ull * KiB, 0},
  };
  for (const Case& c : cases) {
    win16::kernel::MemInfo info = win16::kernel::parse_meminfo(c.text);
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.available, c.available) << c.text;
    EXPECT_EQ(info.swap_free, c.swap_free) << c.text;
  }
}

// Figures of every length, behind every padding the kernel's column or a
// hand-made file may give, followed by the unit, by the end of the text, or
// by a byte that ends the figure early: each reads as its digits say.
TEST(ParseMeminfo, FiguresOfEveryLengthAndPadding) {
  const char* digits = "90817263541827364519";
  const char* padding[] = {"",         " ",         "\t",          "       ",
                           "        ", "         ", " \t  \t    ", "                "};
  const char* ends[] = {" kB\n", "", "\n", "x5 kB\n", "7"};
  for (size_t length = 1; length <= 20; ++length) {
    for (const char* pad : padding) {
      for (const char* end : ends) {
        std::string figure(digits, length);
        // The expected figure, its digits read one by one (saturating), then in bytes.
        std::string read = figure + (end[0] == '7' ? "7" : "");
        uint64_t kib = 0;
        bool saturated = false;
        for (char c : read) {
          const unsigned d = static_cast<unsigned>(c - '0');
          if (kib > (std::numeric_limits<uint64_t>::max() - d) / 10) saturated = true;
          kib = saturated ? std::numeric_limits<uint64_t>::max() : kib * 10 + d;
        }
        const uint64_t bytes = kib > std::numeric_limits<uint64_t>::max() / KiB
                                   ? std::numeric_limits<uint64_t>::max()
                                   : kib * KiB;
        const std::string text = std::string("MemAvailable:") + pad + figure + end;
        EXPECT_EQ(win16::kernel::parse_meminfo(text).available, bytes) << '"' << text << '"';
      }
    }
  }
}

// Once the memory figures are read, the lines up to the swap figures are
// passed over: lines of every length before them, lines that only hold an
// S, and other keys that begin with one, wherever they fall.
TEST(ParseMeminfo, SwapFiguresAfterLinesOfEveryLength) {
  for (size_t length = 0; length <= 40; ++length) {
    const std::string text = "MemTotal: 5 kB\nMemAvailable: 7 kB\n" + std::string(length, 'x') +
                             "\nxS: 1 kB\nSwapCached: 2 kB\nShmem: 3 kB\n" +
                             std::string(length, 'S') + "\nxS\nSwapTotal: 9 kB\n" +
                             std::string(40 - length, 'x') + "\nSwapFree: 4 kB\nSwapFree: 8 kB\n";
    const win16::kernel::MemInfo info = win16::kernel::parse_meminfo(text);
    EXPECT_EQ(info.available, 7 * KiB) << length;
    EXPECT_EQ(info.total, 5 * KiB) << length;
    EXPECT_EQ(info.swap_total, 9 * KiB) << length;
    EXPECT_EQ(info.swap_free, 4 * KiB) << length;
  }
  // The last line, without its newline.
  EXPECT_EQ(win16::kernel::parse_meminfo("MemTotal: 5 kB\nMemAvailable: 7 kB\nxx\nSwapFree: 6 kB")
                .swap_free,
            6 * KiB);
}

TEST_F(MemInfoTest, TotalSaturatesInsteadOfWrapping) {
  use("MemAvailable: 18014398509481983 kB\nSwapFree: 18014398509481983 kB\n");
  EXPECT_EQ(GetFreeSpace(0), std::numeric_limits<uint64_t>::max());
}

}  // namespace
