// face_width_test.cpp - the face is wide enough for the widest text its
// layout can show, and exactly as wide as the character-width rule wherever
// the rule is enough: a table over every layout in three fonts, held against
// the widest first lines found by painting every day of two years and every
// minute of a day; and the face on the (headless) screen, none of whose text
// is cut or reaches the border.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/clock_window.h"
#include "app_fixture.h"
#include "face/paint_face.h"
#include "gdi/font.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface.h"

namespace {

using tavrin_test::AppTest;
using tavrin_test::Call;
using win16::testing::LocalMoment;

constexpr COLORREF kPaper = RGB(0, 255, 0);  // neither a text's nor its background's colour
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(255, 0, 0);

struct FontCase {
  const char* what;
  const char* pattern;
  const char* file;  // what fontconfig must find for the pattern
  int dpi;
};

const FontCase kFonts[] = {
    {"the bold sans", "DejaVu Sans:bold", "DejaVuSans-Bold.ttf", 96},
    {"a narrow font: every character as wide as the widest", "DejaVu Sans Mono:bold",
     "DejaVuSansMono-Bold.ttf", 96},
    {"a wide font: the bold sans at 144 dpi", "DejaVu Sans:bold", "DejaVuSans-Bold.ttf", 144},
};

struct Layout {
  uint16_t clock, date, memory, disk;
  int16_t hourMode;
};

// Every combination of the options; the hour mode only matters with the clock.
std::vector<Layout> AllLayouts() {
  std::vector<Layout> out;
  for (uint16_t clock = 0; clock <= 1; clock++)
    for (uint16_t date = 0; date <= 2; date++)
      for (uint16_t memory = 0; memory <= 1; memory++)
        for (uint16_t disk = 0; disk <= 1; disk++)
          for (int16_t hourMode : {24, 12}) {
            if (clock == 0 && hourMode == 12) continue;
            out.push_back({clock, date, memory, disk, hourMode});
          }
  return out;
}

// The layout's width and height by the character-width rule alone.
int16_t RuleWidth(const Layout& l, int16_t charWidth) {
  if (l.clock && l.date) return (int16_t)(15 * charWidth);
  if (l.memory || l.date) return (int16_t)(9 * charWidth);
  return (int16_t)(6 * charWidth);
}
int16_t RuleHeight(const Layout& l, int16_t lineHeight) {
  const bool twoLines = (l.memory || l.disk) && (l.date || l.clock);
  return (int16_t)(twoLines ? 2 * lineHeight + 5 : lineHeight + 3);
}

int DaysIn(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A text up to and including its first trailing blank: how much of a
// figure must stay on the face.
std::string UpToFirstTrailingBlank(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return "";
  return text.substr(0, std::min(text.size(), end + 2));
}

class FaceWidth : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // When the face is measured little is free; later the memory and the
    // disk may be all free. 24188552k is the figure of a machine whose
    // memory text ran under the border.
    write_file("busy",
               "MemTotal: 24188552 kB\nMemAvailable: 1000 kB\n"
               "SwapTotal: 2097152 kB\nSwapFree: 10 kB\n");
    write_file("idle",
               "MemTotal: 24188552 kB\nMemAvailable: 24188552 kB\n"
               "SwapTotal: 2097152 kB\nSwapFree: 2097152 kB\n");
    busy_machine();
    win16::testing::set_fixed_time({2024, 6, 4, 10, 0, 0});
    g_clock.backColor = kBack;
    g_clock.textColor = kInk;
    strcpy(g_clock.driveLetter, "C");
  }
  void TearDown() override {
    win16::gdi::set_font_pattern("");
    win16::gdi::set_dpi(96);
    AppTest::TearDown();
  }

  // A 100 GB drive C with 1 MB free, and the memory file "busy".
  void busy_machine() {
    win16::testing::set_meminfo_file(path("busy"));
    const DOSDISKFREE c = {8, 512, 256, 25600000};
    win16::testing::set_disk_free(3, &c);
  }
  // The same drive and memory, all of it free.
  void idle_machine() {
    win16::testing::set_meminfo_file(path("idle"));
    const DOSDISKFREE c = {8, 512, 25600000, 25600000};
    win16::testing::set_disk_free(3, &c);
  }

  // Chooses the font and measures it as start-up does.
  void use_font(const FontCase& f) {
    win16::gdi::set_font_pattern(f.pattern);
    win16::gdi::set_dpi(f.dpi);
    ASSERT_NE(win16::gdi::system_font_file().find(f.file), std::string::npos)
        << win16::gdi::system_font_file();
    TEXTMETRIC tm;
    HDC hdc = GetDC(0);
    ASSERT_TRUE(GetTextMetrics(hdc, &tm));
    ReleaseDC(0, hdc);
    g_clock.charWidth = (int16_t)tm.tmMaxCharWidth;
    g_clock.lineHeight = (int16_t)(tm.tmHeight + tm.tmExternalLeading);
  }

  void set_layout(const Layout& l) {
    g_clock.clockShown = l.clock;
    g_clock.dateMode = l.date;
    g_clock.hourMode = l.hourMode;
    g_clock.memoryShown = l.memory;
    g_clock.diskShown = l.disk;
    g_clock.infoFlags = (uint16_t)((l.memory ? INFO_MEMORY : 0) | (l.disk ? INFO_DISK : 0));
    g_clock.infoPhase = 0;
  }

  int extent(const std::string& text) const {
    HDC hdc = GetDC(0);
    int width = LOWORD(GetTextExtent(hdc, text.data(), (int)text.size()));
    ReleaseDC(0, hdc);
    return width;
  }

  // The first line a pass draws at this moment, with the options as set.
  std::string first_line(HDC hdc, const LocalMoment& m) {
    win16::testing::set_fixed_time(m);
    clear_calls();
    PaintFace(hdc, 0);
    std::vector<Call> drawn = calls("DrawText");
    return drawn.empty() ? "" : drawn[0].text();
  }

  // The moment of the widest first line for the date mode and hour mode: its
  // date from every day of 2024 and 2025 drawn without the time, its time
  // from every minute of a day, with the colon and without, drawn alone.
  LocalMoment widest_moment(uint16_t dateMode, int16_t hourMode) {
    const ClockState saved = g_clock;
    HDC hdc = win16::gdi::create_memory_dc(600, 60);
    g_clock.infoFlags = 0;
    g_clock.faceWidth = 600;
    LocalMoment best = {2024, 1, 1, 0, 0, 0};
    int widest = -1;
    g_clock.dateMode = dateMode;
    g_clock.clockShown = 0;
    for (int year = 2024; dateMode != 0 && year <= 2025; year++)
      for (int month = 1; month <= 12; month++)
        for (int day = 1; day <= DaysIn(year, month); day++) {
          int width = extent(first_line(hdc, {year, month, day, 0, 0, 0}));
          if (width > widest) {
            widest = width;
            best.year = year, best.month = month, best.day = day;
          }
        }
    g_clock.dateMode = 0;
    g_clock.clockShown = 1;
    g_clock.hourMode = hourMode;
    widest = -1;
    for (int hour = 0; hour < 24; hour++)
      for (int minute = 0; minute < 60; minute++)
        for (int second = 0; second < 2; second++) {
          int width = extent(first_line(hdc, {2024, 1, 1, hour, minute, second}));
          if (width > widest) {
            widest = width;
            best.hour = hour, best.minute = minute, best.second = second;
          }
        }
    win16::gdi::destroy_dc(hdc);
    g_clock = saved;
    return best;
  }

  // Whether every text of the layout fits a face this wide, drawn into a
  // context the size of its client area: the first line's whole cell, and
  // each figure of the second line up to the blank after it.
  bool fits(int16_t width, const LocalMoment& widest) {
    g_clock.faceWidth = width;
    const int clientWidth = width - 2;
    HDC hdc = win16::gdi::create_memory_dc(clientWidth, g_clock.faceHeight - 2, kPaper);
    const win16::gdi::Surface& s = *win16::gdi::dc_surface(hdc);
    auto painted = [&](int x, int y) {
      return win16::gdi::colorref_from_pixel(s.at(x, y)) != kPaper;
    };
    bool ok = true;
    if (g_clock.dateMode != 0 || g_clock.clockShown != 0) {
      // The cell's top row holds nothing else: count how much of it is there.
      const std::string text = first_line(hdc, widest);
      int shown = 0;
      for (int x = 0; x < clientWidth; x++) shown += painted(x, 0) ? 1 : 0;
      ok = ok && shown == extent(text);
    }
    for (uint16_t phase : {INFO_MEMORY, INFO_DISK}) {
      if ((g_clock.infoFlags & phase) == 0) continue;
      g_clock.infoPhase = phase;
      clear_calls();
      PaintFace(hdc, 1);
      const int x = 2 * g_clock.charWidth;
      for (const Call& c : calls("TextOut")) {
        if (c.x() != x) continue;
        int run = 0;
        while (x + run < clientWidth && painted(x + run, (int)c.y())) run++;
        ok = ok && run >= extent(UpToFirstTrailingBlank(c.text()));
      }
    }
    win16::gdi::destroy_dc(hdc);
    return ok;
  }

  // The screen shows the whole of the pass's texts, and no text pixel on the
  // client area's outermost columns, next to the border. The pass's drawing
  // calls are drawn again without clipping, 200 pixels to the right in a
  // wide context, and their text pixels counted: the face must show as many.
  void expect_texts_whole() {
    const int left = g_clock.posX + 1, top = g_clock.posY + 1;
    const int clientW = g_clock.faceWidth - 2, clientH = g_clock.faceHeight - 2;
    const int shift = 200;
    HDC hdc = win16::gdi::create_memory_dc(clientW + 2 * shift, clientH + 40, kBack);
    SetTextColor(hdc, kInk);
    SetBkColor(hdc, kBack);
    for (const Call& c : m_calls) {
      const std::string text = c.text();
      if (c.name == "TextOut") {
        TextOut(hdc, (int)c.x() + shift, (int)c.y(), text.data(), (int)text.size());
      } else if (c.name == "DrawText") {
        RECT r;
        ASSERT_EQ(sscanf(c.rect().c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom), 4);
        r.left += shift, r.right += shift;
        DrawText(hdc, text.data(), (int)text.size(), &r, (UINT)c.flags() | DT_NOCLIP);
      } else if (c.name == "MoveTo") {
        MoveTo(hdc, (int)c.x() + shift, (int)c.y());
      } else if (c.name == "LineTo") {
        LineTo(hdc, (int)c.x() + shift, (int)c.y());
      }
    }
    // A text pixel: some of the red ink over the white background.
    auto ink = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > ((pixel >> 8) & 0xFF); };
    const win16::gdi::Surface& whole = *win16::gdi::dc_surface(hdc);
    int drawn = 0;
    for (int y = 0; y < whole.height; y++)
      for (int x = 0; x < whole.width; x++) drawn += ink(whole.at(x, y)) ? 1 : 0;
    win16::gdi::destroy_dc(hdc);

    int shown = 0, atBorder = 0;
    for (int y = 0; y < clientH; y++)
      for (int x = 0; x < clientW; x++) {
        if (!ink(m_screen->screen_pixel(left + x, top + y))) continue;
        shown++;
        if (x == 0 || x == clientW - 1) atBorder++;
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(shown, drawn) << "text cut off on a face " << g_clock.faceWidth << " wide";
    EXPECT_EQ(atBorder, 0);
  }
};

TEST_F(FaceWidth, EveryLayoutIsAsWideAsItsWidestTextAndNoWider) {
  int widened = 0, keptWithText = 0;
  for (const FontCase& font : kFonts) {
    SCOPED_TRACE(font.what);
    use_font(font);
    const int16_t charWidth = g_clock.charWidth, lineHeight = g_clock.lineHeight;
    std::map<std::pair<int, int>, LocalMoment> widestMoments;  // by date mode and hour mode
    for (const Layout& l : AllLayouts()) {
      SCOPED_TRACE(testing::Message() << "clock " << l.clock << " date " << l.date << " memory "
                                      << l.memory << " disk " << l.disk << " hours " << l.hourMode);
      const std::pair<int, int> modes(l.date, l.hourMode);
      if (widestMoments.count(modes) == 0) widestMoments[modes] = widest_moment(l.date, l.hourMode);
      const LocalMoment widest = widestMoments[modes];
      busy_machine();
      set_layout(l);
      win16::testing::set_fixed_time({2024, 6, 4, 10, 0, 0});
      ApplyFaceGeometry();
      const int16_t width = g_clock.faceWidth;
      EXPECT_EQ(g_clock.faceHeight, RuleHeight(l, lineHeight));
      EXPECT_EQ(g_clock.charWidth, charWidth);  // the clone line's steps stay
      EXPECT_EQ(g_clock.lineHeight, lineHeight);
      EXPECT_GE(width, RuleWidth(l, charWidth));

      idle_machine();
      EXPECT_TRUE(fits(width, widest)) << "width " << width;
      if (width > RuleWidth(l, charWidth)) {
        EXPECT_FALSE(fits((int16_t)(width - 1), widest)) << "width " << width << " is too wide";
        widened++;
      } else if (l.clock || l.date || l.memory || l.disk) {
        keptWithText++;
      }
    }
  }
  // The fonts show both sides of the mend.
  EXPECT_GT(widened, 0);
  EXPECT_GT(keptWithText, 0);
}

TEST_F(FaceWidth, TheMemoryTextOfEveryModeFits) {
  struct ModeCase {
    const char* what;
    DWORD winFlags;
    bool emsDriver;
    BYTE emsStatus;
  };
  const ModeCase cases[] = {
      {"standard", WF_STANDARD | WF_PMODE, false, 0},
      {"real, no driver", 0, false, 0},
      {"real, a driver with all its pages free", 0, true, 0},
      {"real, a driver that reports an error", 0, true, 0x80},
  };
  use_font(kFonts[1]);
  for (const ModeCase& m : cases) {
    SCOPED_TRACE(m.what);
    // One page of 65535 free at measuring, all of them when drawn.
    simulate(m.winFlags, m.emsDriver, m.emsStatus, 1, 65535);
    busy_machine();
    set_layout({0, 0, 1, 0, 24});
    g_clock.emsPresent = m.emsDriver ? 1 : 0;
    ApplyFaceGeometry();
    const int16_t width = g_clock.faceWidth;

    simulate(m.winFlags, m.emsDriver, m.emsStatus, 65535, 65535);
    idle_machine();
    const LocalMoment noFirstLine = {2024, 6, 4, 10, 0, 0};
    EXPECT_TRUE(fits(width, noFirstLine)) << "width " << width;
    EXPECT_FALSE(fits((int16_t)(width - 1), noFirstLine)) << "width " << width << " is too wide";
  }
}

TEST_F(FaceWidth, OnTheScreenNoTextIsCutOrReachesTheBorder) {
  // The layouts whose texts ran under the border, the first instance's, and
  // everything at once, in the narrow and the wide font.
  // clang-format off
  const char* const settings[] = {
      "CLOCK=NO\nDATE=ALPHA\n",
      "CLOCK=NO\nDATE=NO\nDISK=YES\n",
      "CLOCK=NO\nDATE=NO\nMEMORY=YES\n",
      "CLOCK=YES\nDATE=NO\nMEMORY=YES\n",
      "DATE=ALPHA\n",
      "TIME=12\nDATE=ALPHA\nMEMORY=YES\nDISK=YES\n",
      "TIME=12\nDATE=NUMBERIC\n",
  };
  // clang-format on
  for (const FontCase* font : {&kFonts[1], &kFonts[2]}) {
    SCOPED_TRACE(font->what);
    for (const char* options : settings) {
      SCOPED_TRACE(options);
      use_font(*font);
      idle_machine();
      write_file("TAVRIN.INI", std::string("[TAVRIN]\nFOREGROUND=255 0 0\n") + options);
      m_screen = &win16::testing::use_headless();
      g_clock = ClockState{};
      ASSERT_TRUE(RegisterClockClass(1));
      g_clock.hInstance = 1;
      char cmdLine[] = "";
      InitClockInstance(cmdLine);
      ASSERT_NE(g_clock.hwndClock, 0);
      const LocalMoment widest = widest_moment(g_clock.dateMode, g_clock.hourMode);
      win16::testing::set_fixed_time(widest);

      // One pass for each reading shown, on an erased face.
      const int turns = g_clock.infoFlags == (INFO_MEMORY | INFO_DISK) ? 2 : 1;
      for (int turn = 0; turn < turns; turn++) {
        SCOPED_TRACE(turn);
        g_clock.forceInfo = 1;
        InvalidateRect(g_clock.hwndClock, nullptr, TRUE);
        clear_calls();
        win16::testing::pump_messages();
        expect_texts_whole();
      }
      DestroyWindow(g_clock.hwndClock);
      win16::testing::pump_messages();
    }
  }
}

}  // namespace
