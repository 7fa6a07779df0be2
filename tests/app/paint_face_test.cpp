// paint_face_test.cpp - the face's first line: the texts, counts, rectangle
// and flags of its DrawText call, the 12-hour conversion, and the colours of
// a pass, drawn into a memory device context.
#include "face/paint_face.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app_fixture.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface.h"

namespace {

using tavrin_test::AppTest;
using win16::testing::LocalMoment;

// Fixture for tests of the first line alone. It gives each test its own memory context and fixed
// metrics. The tests choose dateMode, clockShown and hourMode themselves before calling pass().
class FirstLine : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    m_hdc = win16::gdi::create_memory_dc(200, 60);
    // A fatal failure in SetUp makes gtest skip the test body, so no test paints without a
    // context.
    ASSERT_NE(m_hdc, 0);
    // The metrics are set by hand and stay the same whatever a test shows. They match a clock with
    // date in this font: 15 * 10 = 150 wide, 16 + 3 = 19 high.
    g_clock.charWidth = 10;
    g_clock.lineHeight = 16;
    g_clock.faceWidth = 150;
    g_clock.faceHeight = 19;
    g_clock.backColor = 0x00FFFFFF;
  }
  void TearDown() override {
    win16::gdi::destroy_dc(m_hdc);
    AppTest::TearDown();
  }

  // One pass at this moment; gives its DrawText calls.
  std::vector<tavrin_test::Call> pass(const LocalMoment& moment) {
    // The time must be fixed before PaintFace reads it, and the log cleared so that only this
    // pass's calls come back.
    win16::testing::set_fixed_time(moment);
    clear_calls();
    PaintFace(m_hdc, 0);
    return calls("DrawText");
  }

  HDC m_hdc = 0;
};

// hourAfter is the hour left in g_clock, which in 12-hour mode is the converted one: 14 becomes 2.
struct LineCase {
  const char* what;
  LocalMoment moment;
  uint16_t dateMode, clockShown;
  int16_t hourMode;
  const char* text;  // the counted characters drawn
  int16_t hourAfter;
};

// The face composes numbers as printf's patterns would print them.
TEST(Compose, NumbersAsPrintfPrintsThem) {
  // The values straddle the field widths. LLONG_MIN has no positive counterpart in long long, so
  // it cannot simply be negated.
  const long long values[] = {0,     5,        9,         10, 99, 100, 999,       1000,     2026,
                              12345, 24196884, 123456789, -1, -7, -42, LLONG_MIN, LLONG_MAX};
  // Width is a minimum: 12345 in width 4 keeps its five digits. The sign counts towards it, so -7
  // in "%02lld" gets no zero.
  const struct {
    int width;
    char pad;
    const char* pattern;
  } forms[] = {{0, ' ', "%lld"}, {2, ' ', "%2lld"}, {2, '0', "%02lld"}, {4, ' ', "%4lld"}};
  for (const auto& form : forms)
    for (long long v : values) {
      // The leading "ab" shows that appending at 2 keeps what stands before, and the closing "|"
      // that the returned length is where the next text goes.
      char want[LINE_BUFFER_SIZE], got[LINE_BUFFER_SIZE] = "ab";
      std::snprintf(want, sizeof want, (std::string("ab") + form.pattern + "|").c_str(), v);
      int n = AppendNumber(got, 2, v, form.width, form.pad);
      n = AppendText(got, n, "|");
      EXPECT_STREQ(got, want) << form.pattern << " " << v;
      EXPECT_EQ(n, static_cast<int>(std::strlen(want)));
    }
  char line[LINE_BUFFER_SIZE];
  EXPECT_EQ(AppendUnsigned(line, 0, ULLONG_MAX), 20);
  EXPECT_STREQ(line, "18446744073709551615");
  // A text never runs past the buffer and stays terminated.
  int n = 0;
  // Each number takes 20 characters with its sign. Once the buffer is full, the length stays at
  // its last index, where the terminator stands.
  for (int i = 0; i < 10; i++) n = AppendNumber(line, n, LLONG_MIN, 0, ' ');
  EXPECT_EQ(n, LINE_BUFFER_SIZE - 1);
  EXPECT_EQ(std::strlen(line), static_cast<size_t>(LINE_BUFFER_SIZE - 1));
}

// The line is the date part followed by the time part. Both time forms are 10 characters, "
// 2:07pm  " and " 14:07    ", with blanks in place of am or pm, so the blanks in the expected
// texts matter.
TEST_F(FirstLine, TextsAndCounts) {
  // clang-format off
  const LineCase cases[] = {
      {"alphabetic date, 12-hour", {1990, 6, 4, 14, 7, 33}, 1, 1, 12,
       " Mon  June 4,1990    2:07pm  ", 2},
      {"alphabetic date, 24-hour", {1990, 6, 4, 14, 7, 33}, 1, 1, 24,
       " Mon  June 4,1990   14:07    ", 14},
      {"numeric date only", {1990, 1, 5, 9, 5, 0}, 2, 0, 24, " Fri  1/5/90   ", 9},
      {"numeric date and time", {1990, 1, 5, 9, 5, 1}, 2, 1, 24, " Fri  1/5/90    09:05    ", 9},
      {"alphabetic date only, three-letter month", {1990, 1, 5, 9, 5, 0}, 1, 0, 24,
       " Fri  Jan  5,1990  ", 9},
      {"Thursday", {1990, 6, 7, 9, 5, 0}, 1, 0, 24, " Thr  June 7,1990  ", 9},
      {"Saturday, September", {1990, 9, 15, 9, 5, 0}, 1, 0, 24, " Sat  Sept 15,1990 ", 9},
      {"hour 0 in 12-hour time", {1990, 6, 4, 0, 30, 1}, 0, 1, 12, " 12:30am  ", 12},
      {"hour 12 in 12-hour time", {1990, 6, 4, 12, 30, 1}, 0, 1, 12, " 12:30pm  ", 12},
      {"hour 13 in 12-hour time", {1990, 6, 4, 13, 30, 1}, 0, 1, 12, "  1:30pm  ", 1},
      {"hour 9 in 12-hour time", {1990, 6, 4, 9, 5, 1}, 0, 1, 12, "  9:05am  ", 9},
      {"hour 23 in 12-hour time", {1990, 6, 4, 23, 59, 59}, 0, 1, 12, " 11:59pm  ", 11},
      {"an even second hides the colon", {1990, 6, 4, 9, 5, 2}, 0, 1, 24, " 09 05    ", 9},
      {"an odd second shows it", {1990, 6, 4, 9, 5, 3}, 0, 1, 24, " 09:05    ", 9},
      {"another hour mode is 24-hour time", {1990, 6, 4, 13, 5, 3}, 0, 1, 0, " 13:05    ", 13},
      // The year's last two digits, zero-padded, from 2000 on as before.
      {"2026", {2026, 3, 9, 10, 0, 59}, 2, 1, 24, " Mon  3/9/26    10:00    ", 10},
      {"2005", {2005, 3, 9, 10, 0, 0}, 2, 0, 24, " Wed  3/9/05   ", 10},
      {"2000", {2000, 12, 31, 10, 0, 0}, 2, 0, 24, " Sun 12/31/00  ", 10},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_clock.dateMode = c.dateMode;
    g_clock.clockShown = c.clockShown;
    g_clock.hourMode = c.hourMode;
    std::vector<tavrin_test::Call> drawn = pass(c.moment);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text(), c.text);
    EXPECT_EQ(drawn[0].n(), (long)strlen(c.text));
    // The right edge is faceWidth; the bottom, 18, is one less than faceHeight.
    EXPECT_EQ(drawn[0].rect(), "0,0,150,18");
    // The whole flag word is compared, so an added flag such as DT_SINGLELINE fails here.
    EXPECT_EQ(drawn[0].flags(), (unsigned long)(DT_CENTER | DT_VCENTER));
    EXPECT_EQ(g_clock.hour, c.hourAfter);
    EXPECT_EQ(g_clock.minute, c.moment.minute);
    EXPECT_EQ(g_clock.second, c.moment.second);
  }
}

TEST_F(FirstLine, DateReadOnlyWhenShown) {
  g_clock.dateMode = 0;
  g_clock.clockShown = 1;
  g_clock.hourMode = 24;
  // Marker values that the fixed moment, a Monday in 1990, cannot produce; if they survive, the
  // date was not read.
  g_clock.year = 1234;
  g_clock.weekday = 5;
  pass({1990, 6, 4, 9, 5, 0});
  EXPECT_EQ(g_clock.year, 1234);
  EXPECT_EQ(g_clock.weekday, 5);

  g_clock.dateMode = 1;
  pass({1990, 6, 4, 9, 5, 0});
  EXPECT_EQ(g_clock.year, 1990);
  EXPECT_EQ(g_clock.month, 6);
  EXPECT_EQ(g_clock.day, 4);
  EXPECT_EQ(g_clock.weekday, 1);
}

TEST_F(FirstLine, NeitherDateNorTimeDrawsNothingButStillReadsTheTime) {
  g_clock.dateMode = 0;
  g_clock.clockShown = 0;
  // No real second is 99, so a 17 afterwards must come from this pass.
  g_clock.second = 99;
  EXPECT_TRUE(pass({1990, 6, 4, 9, 5, 17}).empty());
  EXPECT_EQ(g_clock.second, 17);
  EXPECT_EQ(g_clock.hour, 9);
}

TEST_F(FirstLine, DrawsInTheStateColoursAndRestoresTheContexts) {
  g_clock.dateMode = 1;
  g_clock.clockShown = 1;
  g_clock.backColor = RGB(255, 0, 0);
  g_clock.textColor = RGB(0, 0, 255);
  pass({1990, 6, 4, 14, 7, 33});

  // The text cells are filled with the background colour, the letters drawn
  // in the text colour.
  win16::gdi::Surface* surface = win16::gdi::dc_surface(m_hdc);
  ASSERT_NE(surface, nullptr);
  int back = 0, text = 0;
  // Only the rectangle given to DrawText is scanned. Pixels of other colours count for neither
  // side, and the exact numbers are left open because they depend on the font.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 150; ++x) {
      // Surface pixels have their own format and must be converted before comparison with RGB
      // values.
      uint32_t c = win16::gdi::colorref_from_pixel(surface->at(x, y));
      if (c == RGB(255, 0, 0))
        ++back;
      else if (c == RGB(0, 0, 255))
        ++text;
    }
  EXPECT_GT(back, 0);
  EXPECT_GT(text, 0);

  // The memory context's own colours are back.
  EXPECT_EQ(SetBkColor(m_hdc, 0), 0x00FFFFFFu);
  EXPECT_EQ(SetTextColor(m_hdc, 0), 0x00000000u);
}

}  // namespace
