// settings_test.cpp - the face geometry rule, the command line, the clone
// command line, and the settings file read and written through real files.
#include <cstring>
#include <functional>

#include "app_fixture.h"
#include "gdi/gdi_internal.h"
#include "shared/clock_state.h"

namespace {

using tavrin_test::AppTest;

struct GeometryCase {
  uint16_t clock, date, memory, disk;
  int16_t charWidth, lineHeight;
  int16_t width, height;
};

// With a font this small every text fits the rule's widths, which stand
// exactly as the rule gives them.
class FaceGeometry : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    win16::gdi::set_dpi(24);
    write_file("meminfo", "MemTotal: 204800 kB\nMemAvailable: 102400 kB\nSwapTotal: 0 kB\n");
    win16::testing::set_meminfo_file(path("meminfo"));
    const DOSDISKFREE c = {8, 512, 25600, 51200};
    win16::testing::set_disk_free(3, &c);
    win16::testing::set_fixed_time({1990, 6, 4, 14, 7, 0});
  }
  void TearDown() override {
    win16::gdi::set_dpi(96);
    AppTest::TearDown();
  }

  void apply(uint16_t clock, uint16_t date, uint16_t memory, uint16_t disk, int16_t charWidth,
             int16_t lineHeight) {
    g_clock = ClockState{};
    strcpy(g_clock.driveLetter, "C");
    g_clock.hourMode = 24;
    g_clock.clockShown = clock;
    g_clock.dateMode = date;
    g_clock.memoryShown = memory;
    g_clock.diskShown = disk;
    g_clock.infoFlags = (uint16_t)((memory ? INFO_MEMORY : 0) | (disk ? INFO_DISK : 0));
    g_clock.charWidth = charWidth;
    g_clock.lineHeight = lineHeight;
    ApplyFaceGeometry();
  }
};

TEST_F(FaceGeometry, FollowsTheOptionsAndTheFont) {
  // clang-format off
  const GeometryCase cases[] = {
      // charWidth 10, lineHeight 16: one line is 19, two lines 37.
      {1, 0, 0, 0, 10, 16, 60, 19},    // the clock alone
      {1, 1, 0, 0, 10, 16, 150, 19},   // clock and alphabetic date
      {1, 2, 0, 0, 10, 16, 150, 19},   // clock and numeric date
      {1, 1, 1, 0, 10, 16, 150, 37},   // clock, date and memory
      {1, 2, 0, 1, 10, 16, 150, 37},   // clock, date and disk
      {1, 0, 1, 0, 10, 16, 90, 37},    // clock and memory
      {1, 0, 1, 1, 10, 16, 90, 37},    // clock, memory and disk
      {1, 0, 0, 1, 10, 16, 60, 37},    // clock and disk: the disk does not widen
      {0, 1, 0, 0, 10, 16, 90, 19},    // a date alone
      {0, 2, 1, 1, 10, 16, 90, 37},    // a date and both readings
      {0, 0, 1, 0, 10, 16, 90, 19},    // the memory reading alone
      {0, 0, 1, 1, 10, 16, 90, 19},    // both readings, no first line
      {0, 0, 0, 1, 10, 16, 60, 19},    // the disk reading alone
      {0, 0, 0, 0, 10, 16, 60, 19},    // an empty face
      {1, 1, 0, 0, 7, 13, 105, 16},    // another font
  };
  // clang-format on
  for (const GeometryCase& g : cases) {
    apply(g.clock, g.date, g.memory, g.disk, g.charWidth, g.lineHeight);
    SCOPED_TRACE(testing::Message() << "clock " << g.clock << " date " << g.date << " memory "
                                    << g.memory << " disk " << g.disk);
    EXPECT_EQ(g_clock.faceWidth, g.width);
    EXPECT_EQ(g_clock.faceHeight, g.height);
  }
}

TEST_F(FaceGeometry, ProductsAreSixteenBitAndAWrappedWidthGivesWayToTheTexts) {
  apply(1, 1, 1, 0, 3000, 20000);
  EXPECT_EQ(g_clock.faceHeight, -25531);  // 2 * 20000 + 5 in 16 bits
  // 15 * 3000 wraps below zero; the memory figure stands at 2 * 3000.
  EXPECT_GT(g_clock.faceWidth, 6000);
  apply(1, 1, 0, 0, 2000, 16);
  EXPECT_EQ(g_clock.faceWidth, 30000);
  apply(1, 1, 0, 0, 2200, 16);  // 33000 wraps to -32536: the line's own width, a small one
  EXPECT_GT(g_clock.faceWidth, 0);
  EXPECT_LT(g_clock.faceWidth, 200);
}

TEST(SectionName, FirstInstanceAndClones) {
  char section[SECTION_NAME_SIZE];
  MakeSectionName(0, section);
  EXPECT_STREQ(section, "TAVRIN");
  MakeSectionName(2, section);
  EXPECT_STREQ(section, "TAVRIN2");
  MakeSectionName(-32768, section);
  EXPECT_STREQ(section, "TAVRIN-32768");
}

struct CommandCase {
  const char* text;
  int16_t instance, x, y;
};

TEST(CommandLine, ShortLinesCountAsNoneAndMissingNumbersTakeTheFirstInstancesValues) {
  // clang-format off
  const CommandCase cases[] = {
      {nullptr, 0, 4, 4},
      {"", 0, 4, 4},
      {"3 30", 0, 4, 4},
      {"123456", 0, 4, 4},    // 6 characters: none, whatever it holds
      {"3 30 48", 3, 30, 48},  // 7 characters: clone 3
      {"0 100 100", 0, 100, 100},
      {"2 30 32", 2, 30, 32},
      {"  2 30 32", 2, 30, 32},
      {"1 5 8  ", 1, 5, 8},   // trailing blanks are ignored by the scan
      {"garbage", 0, 4, 4},   // 7 characters, no numbers
      {"5 junk!", 5, 4, 4},   // one number only
      {"7 70000 -3", 7, 4464, -3},  // kept in 16 bits
  };
  // clang-format on
  for (const CommandCase& c : cases) {
    g_clock = ClockState{};
    g_clock.instanceNumber = 99;
    int16_t x = -1, y = -1;
    ParseCommandLine(c.text, &x, &y);
    SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
    EXPECT_EQ(g_clock.instanceNumber, c.instance);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(CloneCommand, StaggersByTheFontAndNeverLooksLikeNoCommandLine) {
  char command[CLONE_COMMAND_SIZE];
  g_clock = ClockState{};
  g_clock.charWidth = 10;
  g_clock.lineHeight = 16;
  FormatCloneCommand(1, command);
  EXPECT_STREQ(command, "TAVRIN 1 10 16");
  FormatCloneCommand(3, command);
  EXPECT_STREQ(command, "TAVRIN 3 30 48");

  // A small font: the numbers alone would be 5 characters, which a clone
  // would take for the first instance's empty command line.
  g_clock.charWidth = 5;
  g_clock.lineHeight = 8;
  FormatCloneCommand(1, command);
  EXPECT_STREQ(command, "TAVRIN 1 5 8  ");
  int16_t x = 0, y = 0;
  ParseCommandLine(command + strlen("TAVRIN "), &x, &y);
  EXPECT_EQ(g_clock.instanceNumber, 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 8);
  FormatCloneCommand(2, command);
  EXPECT_STREQ(command, "TAVRIN 2 10 16");

  // 16-bit products, and the longest line fits its 27 characters.
  g_clock.charWidth = 20000;
  g_clock.lineHeight = 1;
  FormatCloneCommand(3, command);
  EXPECT_STREQ(command, "TAVRIN 3 -5536 3");
  g_clock.charWidth = 1;
  FormatCloneCommand(-32768, command);
  EXPECT_STREQ(command, "TAVRIN -32768 -32768 -32768");
}

class SettingsFile : public AppTest {
 protected:
  void load(const std::string& file, LPCSTR section = "TAVRIN", int16_t x = 4, int16_t y = 4) {
    if (!file.empty()) write_file("TAVRIN.INI", file);
    g_clock = ClockState{};
    LoadInstanceSettings(section, x, y);
  }
};

TEST_F(SettingsFile, NoFileGivesTheDefaults) {
  load("");
  EXPECT_EQ(g_clock.hourMode, 24);
  EXPECT_EQ(g_clock.posX, 4);
  EXPECT_EQ(g_clock.posY, 4);
  EXPECT_EQ(g_clock.cloneCount, 0);
  EXPECT_EQ(g_clock.backColor, 0x00FFFFFFu);
  EXPECT_EQ(g_clock.textColor, 0x00000000u);
  EXPECT_STREQ(g_clock.driveLetter, "C");
  EXPECT_EQ(g_clock.clockShown, 1);
  EXPECT_EQ(g_clock.memoryShown, 0);
  EXPECT_EQ(g_clock.diskShown, 0);
  EXPECT_EQ(g_clock.infoFlags, 0);
  EXPECT_EQ(g_clock.dateMode, 1);
  EXPECT_EQ(g_clock.infoPhase, 0);

  // A clone's default position comes from its command line.
  load("", "TAVRIN2", 30, 32);
  EXPECT_EQ(g_clock.posX, 30);
  EXPECT_EQ(g_clock.posY, 32);
}

struct ValueCase {
  const char* lines;  // the section's lines
  std::function<long()> field;
  long expected;
};

TEST_F(SettingsFile, OddValuesOfEveryKey) {
  auto clock = [] { return (long)g_clock.clockShown; };
  auto date = [] { return (long)g_clock.dateMode; };
  auto drive = [] { return (long)(unsigned char)g_clock.driveLetter[0]; };
  auto back = [] { return (long)g_clock.backColor; };
  auto text = [] { return (long)g_clock.textColor; };
  // memoryShown, diskShown, infoFlags and infoPhase in one number.
  auto info = [] {
    return (long)(g_clock.memoryShown * 1000 + g_clock.diskShown * 100 + g_clock.infoFlags * 10 +
                  g_clock.infoPhase);
  };
  // clang-format off
  const ValueCase cases[] = {
      {"CLOCK=YES\n", clock, 1},
      {"CLOCK=yes\n", clock, 1},
      {"CLOCK=ABC\n", clock, 1},
      {"CLOCK=Y\n", clock, 0},
      {"CLOCK=NO\n", clock, 0},
      {"CLOCK=\n", clock, 0},
      {"CLOCK=YESS\n", clock, 0},
      {"MEMORY=YES\n", info, 1022},
      {"MEMORY=no\n", info, 0},
      {"DISK=abc\n", info, 188},
      {"DISK=Y\n", info, 0},
      {"MEMORY=YES\nDISK=YES\n", info, 1100 + 102},
      {"DATE=no\n", date, 0},
      {"DATE=NO\n", date, 0},
      {"DATE=Alpha\n", date, 1},
      {"DATE=ABCDE\n", date, 1},
      {"DATE=NUMBERIC\n", date, 2},
      {"DATE=NUMERIC\n", date, 2},
      {"DATE=\n", date, 2},
      {"DATE=N\n", date, 2},
      {"DRIVE=d\n", drive, 'D'},
      {"DRIVE=dx\n", drive, 'D'},
      {"DRIVE=A\n", drive, 'A'},
      {"DRIVE=\n", drive, 0},
      {"", drive, 'C'},
      {"BACKGROUND=0 128 255\n", back, 0xFF8000},
      {"BACKGROUND=256 0 0\n", back, 0},
      {"BACKGROUND=-1 0 0\n", back, 0xFF},
      {"BACKGROUND=1 2\n", back, 0x000201},  // a missing number counts as 0
      {"BACKGROUND=7\n", back, 0x000007},
      {"BACKGROUND=\n", back, 0},
      {"BACKGROUND=red\n", back, 0},
      {"FOREGROUND=10 20 30\n", text, 0x1E140A},
      {"FOREGROUND=255 255 255\n", text, 0xFFFFFF},
      {"TIME=12\n", [] { return (long)g_clock.hourMode; }, 12},
      {"TIME=13\n", [] { return (long)g_clock.hourMode; }, 13},
      {"X=-5\n", [] { return (long)g_clock.posX; }, -5},
      {"Y=70000\n", [] { return (long)g_clock.posY; }, 4464},
      {"CLONES=-2\n", [] { return (long)g_clock.cloneCount; }, -2},
      {"CLONES=3\n", [] { return (long)g_clock.cloneCount; }, 3},
  };
  // clang-format on
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.lines);
    load(std::string("[TAVRIN]\n") + c.lines);
    EXPECT_EQ(c.field(), c.expected);
  }
}

TEST_F(SettingsFile, EachInstanceReadsOnlyItsOwnSection) {
  load("[TAVRIN]\nCLONES=3\nX=100\n[TAVRIN2]\nY=77\n", "TAVRIN2", 30, 32);
  EXPECT_EQ(g_clock.cloneCount, 0);
  EXPECT_EQ(g_clock.posX, 30);
  EXPECT_EQ(g_clock.posY, 77);
}

TEST_F(SettingsFile, SetupSaveWritesItsEightKeysInOrderIntoTheOwnSection) {
  g_clock = ClockState{};
  g_clock.instanceNumber = 2;
  g_clock.posX = -5;
  g_clock.posY = 30;
  strcpy(g_clock.driveLetter, "D");
  g_clock.hourMode = 12;
  g_clock.dateMode = 2;
  g_clock.clockShown = 1;
  g_clock.memoryShown = 0;
  g_clock.diskShown = 1;
  g_clock.infoFlags = INFO_DISK;
  SaveSetupSettings();
  EXPECT_EQ(read_file("TAVRIN.INI"),
            "[TAVRIN2]\nX=-5\nY=30\nDRIVE=D\nTIME=12\nDATE=NUMBERIC\nCLOCK=YES\nMEMORY=NO\n"
            "DISK=YES\n");

  // Read back, the record is the same.
  ClockState saved = g_clock;
  load("", "TAVRIN2", 0, 0);
  EXPECT_EQ(g_clock.posX, saved.posX);
  EXPECT_EQ(g_clock.posY, saved.posY);
  EXPECT_STREQ(g_clock.driveLetter, "D");
  EXPECT_EQ(g_clock.hourMode, 12);
  EXPECT_EQ(g_clock.dateMode, 2);
  EXPECT_EQ(g_clock.clockShown, 1);
  EXPECT_EQ(g_clock.memoryShown, 0);
  EXPECT_EQ(g_clock.diskShown, 1);
  EXPECT_EQ(g_clock.infoFlags, INFO_DISK);
  EXPECT_EQ(g_clock.infoPhase, INFO_DISK);
}

TEST_F(SettingsFile, SetupSaveLeavesClonesAndColoursAlone) {
  write_file("TAVRIN.INI", "[TAVRIN]\nCLONES=2\nBACKGROUND=1 2 3\nDATE=NUMBERIC\n");
  g_clock = ClockState{};
  g_clock.posX = 4;
  g_clock.posY = 4;
  strcpy(g_clock.driveLetter, "C");
  g_clock.hourMode = 24;
  g_clock.dateMode = 0;
  g_clock.memoryShown = 1;
  g_clock.infoFlags = INFO_MEMORY;
  SaveSetupSettings();
  EXPECT_EQ(read_file("TAVRIN.INI"),
            "[TAVRIN]\nCLONES=2\nBACKGROUND=1 2 3\nDATE=NO\nX=4\nY=4\nDRIVE=C\nTIME=24\n"
            "CLOCK=NO\nMEMORY=YES\nDISK=NO\n");
  g_clock.dateMode = 1;
  SaveSetupSettings();
  EXPECT_NE(read_file("TAVRIN.INI").find("\nDATE=ALPHA\n"), std::string::npos);
}

TEST_F(SettingsFile, ColorSaveWritesBackgroundThenForeground) {
  g_clock = ClockState{};
  g_clock.instanceNumber = 3;
  SaveColorSettings(0, 128, 255, 255, 255, 255);
  EXPECT_EQ(read_file("TAVRIN.INI"), "[TAVRIN3]\nBACKGROUND=0 128 255\nFOREGROUND=255 255 255\n");
  load("", "TAVRIN3");
  EXPECT_EQ(g_clock.backColor, RGB(0, 128, 255));
  EXPECT_EQ(g_clock.textColor, RGB(255, 255, 255));
}

TEST_F(SettingsFile, CloneCountGoesIntoTheFirstSectionFromAnyInstance) {
  write_file("TAVRIN.INI", "[TAVRIN2]\nX=30\n");
  g_clock = ClockState{};
  g_clock.instanceNumber = 2;
  WriteCloneCount(-1);
  EXPECT_EQ(read_file("TAVRIN.INI"), "[TAVRIN2]\nX=30\n\n[TAVRIN]\nCLONES=-1\n");
  WriteCloneCount(3);
  load("");
  EXPECT_EQ(g_clock.cloneCount, 3);
}

}  // namespace
