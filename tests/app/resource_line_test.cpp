// resource_line_test.cpp - the face's second line and its dividers: the turns
// of infoPhase, the rhythm, the mode, memory and disk texts with their
// positions and counts, and the divider pixels.
#include <cstring>

#include "app_fixture.h"
#include "face/paint_face.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface.h"

namespace {

using tavrin_test::AppTest;
using tavrin_test::Call;

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;

class ResourceLine : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // 100 MB available and 1 MB of swap; drive C has 100 MB free.
    write_file("meminfo", "MemTotal: 204800 kB\nMemAvailable: 102400 kB\nSwapFree: 1024 kB\n");
    win16::testing::set_meminfo_file(path("meminfo"));
    const DOSDISKFREE c = {8, 512, 25600, 51200};
    win16::testing::set_disk_free(3, &c);
    win16::testing::set_fixed_time({1990, 6, 4, 14, 7, 0});

    g_clock.charWidth = 10;
    g_clock.lineHeight = 16;
    g_clock.dateMode = 1;
    g_clock.clockShown = 1;
    g_clock.hourMode = 24;
    g_clock.backColor = kWhite;
    strcpy(g_clock.driveLetter, "C");
    show(INFO_MEMORY | INFO_DISK);
  }
  void TearDown() override {
    if (m_hdc != 0) win16::gdi::destroy_dc(m_hdc);
    AppTest::TearDown();
  }

  // Sets the readings shown and the face size that goes with them.
  void show(uint16_t flags) {
    g_clock.infoFlags = flags;
    g_clock.memoryShown = (flags & INFO_MEMORY) ? 1 : 0;
    g_clock.diskShown = (flags & INFO_DISK) ? 1 : 0;
    ApplyFaceGeometry();
  }

  HDC dc(int width = 200, int height = 60, uint32_t fill = kWhite) {
    if (m_hdc != 0) win16::gdi::destroy_dc(m_hdc);
    m_hdc = win16::gdi::create_memory_dc(width, height, fill);
    return m_hdc;
  }

  // One pass; gives the TextOut calls it made.
  std::vector<Call> pass(uint16_t force, int second = 0) {
    win16::testing::set_fixed_time({1990, 6, 4, 14, 7, second});
    if (m_hdc == 0) dc();
    clear_calls();
    PaintFace(m_hdc, force);
    return calls("TextOut");
  }

  uint32_t pixel(int x, int y) const {
    return win16::gdi::colorref_from_pixel(win16::gdi::dc_surface(m_hdc)->at(x, y));
  }

  HDC m_hdc = 0;
};

struct Drawn {
  int x;
  const char* text;
};

// A figure text is its pattern's text, with more blanks after it only where
// it must cover a longer text drawn there before.
void ExpectFigure(const Call& call, const std::string& pattern) {
  const std::string text = call.text();
  ASSERT_GE(text.size(), pattern.size()) << text;
  EXPECT_EQ(text.substr(0, pattern.size()), pattern);
  EXPECT_EQ(text.find_first_not_of(' ', pattern.size()), std::string::npos) << text;
  EXPECT_EQ(call.n(), (long)text.size());
}

struct TurnCase {
  const char* what;
  uint16_t flags, phaseBefore;
  bool firstLine;
  std::vector<Drawn> drawn;
  uint16_t phaseAfter;
};

TEST_F(ResourceLine, TurnsOverTheStateTable) {
  const char* memory = "102400k/103424k             ";
  const char* disk = "102400K            ";
  // clang-format off
  const TurnCase cases[] = {
      {"memory only", INFO_MEMORY, INFO_MEMORY, true, {{0, " e "}, {20, memory}}, INFO_MEMORY},
      {"disk only", INFO_DISK, INFO_DISK, true, {{0, " C"}, {20, disk}}, INFO_DISK},
      {"both, memory's turn", INFO_MEMORY | INFO_DISK, INFO_MEMORY, true,
       {{0, " e "}, {20, memory}}, INFO_DISK},
      {"both, disk's turn", INFO_MEMORY | INFO_DISK, INFO_DISK, true,
       {{0, " e "}, {0, " C"}, {20, disk}}, INFO_MEMORY},
      {"neither", 0, 0, true, {}, 0},
      {"memory only, no first line", INFO_MEMORY, INFO_MEMORY, false,
       {{0, " e "}, {20, memory}}, INFO_MEMORY},
      {"disk only, no first line", INFO_DISK, INFO_DISK, false, {{0, " C"}, {20, disk}},
       INFO_DISK},
  };
  // clang-format on
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_clock.dateMode = c.firstLine ? 1 : 0;
    g_clock.clockShown = c.firstLine ? 1 : 0;
    show(c.flags);
    g_clock.infoPhase = c.phaseBefore;
    g_clock.figureRight = 0;  // each case on a fresh face
    std::vector<Call> drawn = pass(1);
    // The second line starts halfway down when it shares the face, else at the top.
    const int y = c.flags != 0 && c.firstLine ? g_clock.faceHeight / 2 : 0;
    ASSERT_EQ(drawn.size(), c.drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].x(), c.drawn[i].x);
      EXPECT_EQ(drawn[i].y(), y);
      EXPECT_EQ(drawn[i].text(), c.drawn[i].text);
      EXPECT_EQ(drawn[i].n(), (long)strlen(c.drawn[i].text));
    }
    EXPECT_EQ(g_clock.infoPhase, c.phaseAfter);
  }
}

TEST_F(ResourceLine, BothReadingsAlternateFromPassToPass) {
  g_clock.infoPhase = INFO_MEMORY;
  const char* expected[] = {"102400k/103424k             ", "102400K            ",
                            "102400k/103424k             ", "102400K            "};
  for (const char* text : expected) {
    std::vector<Call> drawn = pass(1);
    ASSERT_FALSE(drawn.empty());
    ExpectFigure(drawn.back(), text);
  }
  EXPECT_EQ(g_clock.freeMemK, 102400);
  EXPECT_EQ(g_clock.diskFreeK, 102400u);
}

TEST_F(ResourceLine, RunsEveryFourthSecondOrWhenForced) {
  show(INFO_MEMORY);
  g_clock.infoPhase = INFO_MEMORY;
  for (int second = 0; second < 60; ++second) {
    SCOPED_TRACE(second);
    bool due = second % 4 == 3;  // 3, 7, 11 ... 59
    EXPECT_EQ(pass(0, second).size(), due ? 2u : 0u);
  }
  EXPECT_EQ(pass(1, 0).size(), 2u);
  EXPECT_EQ(pass(1, 2).size(), 2u);
}

struct ModeCase {
  const char* what;
  DWORD winFlags;
  bool ems;
  BYTE emsStatus;
  WORD emsPages;
  const char* mode;
  const char* memory;
};

TEST_F(ResourceLine, ModeAndMemoryTexts) {
  // clang-format off
  const ModeCase cases[] = {
      {"standard", WF_STANDARD | WF_PMODE, false, 0, 0, " s ", "102400k/103424k             "},
      {"enhanced", WF_ENHANCED | WF_PMODE, false, 0, 0, " e ", "102400k/103424k             "},
      {"both mode bits read as real", WF_STANDARD | WF_ENHANCED, false, 0, 0, " r ",
       "102400k                  "},
      {"real without a driver", WF_CPU386, false, 0, 0, " r ", "102400k                  "},
      {"real, 128 free pages", WF_CPU386, true, 0, 128, " r ", "102400k/2048k      "},
      {"real, 65535 free pages", WF_CPU386, true, 0, 65535, " r ", "102400k/1048560k      "},
      {"real, the driver fails", WF_CPU386, true, 0x80, 128, " r ", "102400k/none      "},
  };
  // clang-format on
  show(INFO_MEMORY);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    simulate(c.winFlags, c.ems, c.emsStatus, c.emsPages, c.emsPages);
    g_clock.emsPresent = c.ems ? 1 : 0;
    g_clock.infoPhase = INFO_MEMORY;
    g_clock.figureRight = 0;  // each case on a fresh face
    std::vector<Call> drawn = pass(1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text(), c.mode);
    EXPECT_EQ(drawn[0].n(), 3);
    EXPECT_EQ(drawn[1].text(), c.memory);
    EXPECT_EQ(drawn[1].n(), (long)strlen(c.memory));
  }
}

TEST_F(ResourceLine, FiguresOfTodaysMachinesPrintUnwrapped) {
  // 6 GiB available and 2 GiB of swap: more than 16 bits of K, more than 32 bits of bytes.
  write_file("meminfo", "MemAvailable: 6291456 kB\nSwapFree: 2097152 kB\n");
  // 32 TiB free: more than 32 bits of K.
  const DOSDISKFREE big = {8, 4096, 1ull << 30, 1ull << 31};
  win16::testing::set_disk_free(3, &big);
  g_clock.infoPhase = INFO_MEMORY;
  std::vector<Call> memory = pass(1);
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(memory[1].text(), "6291456k/8388608k             ");
  EXPECT_EQ(g_clock.freeMemK, 6291456);
  std::vector<Call> disk = pass(1);
  ASSERT_EQ(disk.size(), 3u);
  ExpectFigure(disk[2], "34359738368K            ");
  EXPECT_EQ(g_clock.diskFreeK, 34359738368ull);
}

TEST_F(ResourceLine, DriveLetters) {
  show(INFO_DISK);
  const DOSDISKFREE current = {1, 1024, 7, 100};  // 7 K free
  win16::testing::set_disk_free(0, &current);

  // A lower-case letter is stored back as a capital and reads its drive.
  strcpy(g_clock.driveLetter, "c");
  g_clock.infoPhase = INFO_DISK;
  std::vector<Call> drawn = pass(1);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_STREQ(g_clock.driveLetter, "C");
  EXPECT_EQ(drawn[0].text(), " C");
  EXPECT_EQ(drawn[0].n(), 2);
  EXPECT_EQ(drawn[1].text(), "102400K            ");

  // A digit is no letter: it reads the current drive.
  strcpy(g_clock.driveLetter, "5");
  drawn = pass(1);
  ASSERT_EQ(drawn.size(), 2u);
  ExpectFigure(drawn[1], "7K            ");
  EXPECT_EQ(g_clock.driveLetter[0], '5' & 0x5F);

  // A drive DOS does not know shows "none", and keeps the last figure.
  strcpy(g_clock.driveLetter, "q");
  drawn = pass(1);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text(), " Q");
  ExpectFigure(drawn[1], "none            ");
  EXPECT_EQ(g_clock.diskFreeK, 7u);

  const DOSDISKFREE invalid = {0xFFFF, 0, 0, 0};
  win16::testing::set_disk_free(3, &invalid);
  strcpy(g_clock.driveLetter, "C");
  drawn = pass(1);
  ASSERT_EQ(drawn.size(), 2u);
  ExpectFigure(drawn[1], "none            ");
}

TEST_F(ResourceLine, AShorterFigureCoversALongerOneDrawnBefore) {
  // Both readings on a two-line face: the memory text is longer than the
  // disk text that follows it; no digit of it may stay on the line.
  show(INFO_MEMORY | INFO_DISK);
  dc(g_clock.faceWidth, g_clock.faceHeight);
  g_clock.infoPhase = INFO_MEMORY;
  pass(1);
  std::vector<Call> disk = pass(1);
  ASSERT_EQ(disk.size(), 3u);
  const int x0 = 2 * g_clock.charWidth;
  // (the K's ink may reach a pixel or two into the blank after it)
  const int digitsEnd = x0 + LOWORD(GetTextExtent(m_hdc, "102400K", 7)) + 3;
  const int half = g_clock.faceHeight / 2;
  for (int y = half; y < g_clock.faceHeight; ++y)
    for (int x = digitsEnd; x < g_clock.faceWidth; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      ASSERT_EQ(pixel(x, y), kWhite);
    }
  // The memory text that follows is longer again and needs no more blanks.
  std::vector<Call> memory = pass(1);
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(memory[1].text(), "102400k/103424k             ");
}

TEST_F(ResourceLine, SkippedPassLeavesTheSecondLineUntouchedButDrawsTheDividers) {
  const uint32_t old = RGB(0, 200, 0);  // what an earlier pass left there
  dc(g_clock.faceWidth, g_clock.faceHeight, win16::gdi::pixel_from_colorref(old));
  EXPECT_TRUE(pass(0, 2).empty());
  const int half = g_clock.faceHeight / 2;
  const int divider = g_clock.charWidth + 4;
  for (int y = half; y < g_clock.faceHeight; ++y)
    for (int x = 0; x < g_clock.faceWidth; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      ASSERT_EQ(pixel(x, y), x == divider ? kBlack : old);
    }
  EXPECT_EQ(pixel(0, half - 1), kBlack);
}

// The divider pixels, in a context larger than the face so that the points
// LineTo leaves out can be seen.
TEST_F(ResourceLine, DividersWithAFirstLine) {
  dc(g_clock.faceWidth + 10, g_clock.faceHeight + 10);
  pass(0, 2);
  const int w = g_clock.faceWidth, h = g_clock.faceHeight, half = h / 2;
  const int divider = g_clock.charWidth + 4;
  ASSERT_EQ(half - 1, 17);
  for (int x = 0; x < w; ++x) EXPECT_EQ(pixel(x, half - 1), kBlack) << x;
  EXPECT_EQ(pixel(w, half - 1), kWhite);  // the end point
  for (int y = half - 1; y < h; ++y) EXPECT_EQ(pixel(divider, y), kBlack) << y;
  EXPECT_EQ(pixel(divider, h), kWhite);  // the end point
  // One pixel wide.
  for (int y = half; y < h; ++y) {
    EXPECT_EQ(pixel(divider - 1, y), kWhite) << y;
    EXPECT_EQ(pixel(divider + 1, y), kWhite) << y;
  }
  EXPECT_EQ(pixel(5, half), kWhite);
}

TEST_F(ResourceLine, DividerWithoutAFirstLineRunsTheWholeHeight) {
  g_clock.dateMode = 0;
  g_clock.clockShown = 0;
  show(INFO_MEMORY);
  dc(g_clock.faceWidth + 10, g_clock.faceHeight + 10);
  pass(0, 2);
  const int w = g_clock.faceWidth, h = g_clock.faceHeight;
  const int divider = g_clock.charWidth + 4;
  for (int y = 0; y < h + 10; ++y)
    for (int x = 0; x < w + 10; ++x)
      ASSERT_EQ(pixel(x, y), x == divider && y < h ? kBlack : kWhite) << x << "," << y;
}

TEST_F(ResourceLine, NoReadingsNoDividers) {
  show(0);
  clear_calls();
  pass(1, 3);
  EXPECT_TRUE(calls("MoveTo").empty());
  EXPECT_TRUE(calls("LineTo").empty());
  EXPECT_TRUE(calls("TextOut").empty());
}

}  // namespace
