// The DOS clock and calendar: the user's local time, or a fixed moment.
#include <gtest/gtest.h>
#include <time.h>

#include <vector>

#include "common/test_env.h"
#include "kernel/kernel_internal.h"
#include "testing.h"
#include "win16.h"

namespace {

using tavrin_test::ScopedEnv;

struct Dos {
  BYTE hour = 0xEE, minute = 0xEE, second = 0xEE, hundredths = 0xEE;
  WORD year = 0xEEEE;
  BYTE month = 0xEE, day = 0xEE, weekday = 0xEE;
};

Dos read_dos() {
  Dos d;
  DosGetTime(&d.hour, &d.minute, &d.second, &d.hundredths);
  DosGetDate(&d.year, &d.month, &d.day, &d.weekday);
  return d;
}

// Reads the DOS clock and the C library's local time within one second, so
// the two can be compared field by field.
bool read_both(Dos* dos, struct tm* local) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The precise clock, as the DOS clock reads it: time() is the coarse
    // one, which may still be in the last second when the precise one has
    // turned.
    timespec t0{}, t1{};
    clock_gettime(CLOCK_REALTIME, &t0);
    *dos = read_dos();
    clock_gettime(CLOCK_REALTIME, &t1);
    time_t before = t0.tv_sec, after = t1.tv_sec;
    if (before == after) {
      localtime_r(&before, local);
      return true;
    }
  }
  return false;
}

void expect_matches(const Dos& d, const struct tm& t) {
  EXPECT_EQ(d.year, t.tm_year + 1900);
  EXPECT_EQ(d.month, t.tm_mon + 1);
  EXPECT_EQ(d.day, t.tm_mday);
  EXPECT_EQ(d.weekday, t.tm_wday);
  EXPECT_EQ(d.hour, t.tm_hour);
  EXPECT_EQ(d.minute, t.tm_min);
  EXPECT_EQ(d.second, t.tm_sec);
  EXPECT_LT(d.hundredths, 100);
}

// TZ set for one test; the C library rereads it on the way in and out.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) : m_env("TZ", tz) { tzset(); }

 private:
  struct Reread {
    ~Reread() { tzset(); }
  } m_reread;  // declared first, so it runs after m_env has put TZ back
  ScopedEnv m_env;
};

TEST(DosClock, FixedMomentWithItsWeekday) {
  struct Case {
    win16::testing::LocalMoment moment;
    int weekday;
  };
  const Case cases[] = {
      {{1990, 6, 4, 14, 7, 33}, 1},                               // a Monday
      {{1990, 1, 5, 0, 30, 0}, 5},                                // a Friday
      {{2000, 2, 29, 12, 0, 59}, 2},                              // leap day, a Tuesday
      {{2026, 1, 1, 23, 59, 58}, 4},                              // a Thursday
      {{1900, 3, 1, 1, 2, 3}, 4},                                 // 1900 was no leap year
      {{2100, 12, 31, 9, 8, 7}, 5},  {{2024, 3, 3, 6, 6, 6}, 0},  // a Sunday
  };
  for (const Case& c : cases) {
    win16::testing::set_fixed_time(c.moment);
    Dos d = read_dos();
    EXPECT_EQ(d.year, c.moment.year);
    EXPECT_EQ(d.month, c.moment.month);
    EXPECT_EQ(d.day, c.moment.day);
    EXPECT_EQ(d.weekday, c.weekday)
        << c.moment.year << "-" << c.moment.month << "-" << c.moment.day;
    EXPECT_EQ(d.hour, c.moment.hour);
    EXPECT_EQ(d.minute, c.moment.minute);
    EXPECT_EQ(d.second, c.moment.second);
    EXPECT_EQ(d.hundredths, 0);
  }
  win16::testing::clear_fixed_time();
}

TEST(DosClock, RealTimeIsTheLocalTime) {
  win16::testing::clear_fixed_time();
  Dos d;
  struct tm local {};
  ASSERT_TRUE(read_both(&d, &local));
  expect_matches(d, local);
}

TEST(DosClock, ClearingTheFixedMomentGoesBackToTheClock) {
  win16::testing::set_fixed_time({1990, 6, 4, 14, 7, 33});
  win16::testing::clear_fixed_time();
  Dos d;
  struct tm local {};
  ASSERT_TRUE(read_both(&d, &local));
  expect_matches(d, local);
  EXPECT_GT(d.year, 2000);
}

TEST(DosClock, FollowsTheUsersTimeZone) {
  win16::testing::clear_fixed_time();
  struct Case {
    const char* tz;
    int utc_offset_minutes;  // -1: a named zone, only compared with localtime_r
  };
  const Case cases[] = {
      {"UTC0", 0}, {"<+0530>-5:30", 330}, {"<-10>10", 1440 - 600}, {"Europe/Berlin", -1}};
  for (const Case& c : cases) {
    TimeZone zone(c.tz);
    Dos d;
    struct tm local {};
    ASSERT_TRUE(read_both(&d, &local)) << c.tz;
    expect_matches(d, local);
    if (c.utc_offset_minutes < 0) continue;
    time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    int diff = ((d.hour - utc.tm_hour) * 60 + d.minute - utc.tm_min + 2 * 1440) % 1440;
    // A minute may turn between the two readings.
    int off = (diff - c.utc_offset_minutes + 1440) % 1440;
    EXPECT_TRUE(off == 0 || off == 1 || off == 1439) << c.tz << ": " << diff << " minutes";
  }
}

TEST(DosClock, NullPointersAreSkipped) {
  win16::testing::set_fixed_time({2001, 2, 3, 4, 5, 6});
  BYTE minute = 0;
  DosGetTime(nullptr, &minute, nullptr, nullptr);
  BYTE day = 0;
  DosGetDate(nullptr, nullptr, &day, nullptr);
  EXPECT_EQ(minute, 5);
  EXPECT_EQ(day, 3);
  win16::testing::clear_fixed_time();
}

// The clock converts once a minute and counts the seconds on from there: it
// must agree with localtime_r second by second, across minutes, hours and a
// zone's change of offset, and when the clock is set back.
TEST(DosClock, ConvertingOncePerMinuteAgreesWithTheLibrary) {
  const char* zones[] = {"EST5EDT,M3.2.0/2,M11.1.0/2", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                         "<+0530>-5:30", "UTC0"};
  for (const char* tz : zones) {
    TimeZone zone(tz);
    // Where the offset changes in 2026, found hour by hour from 1 January.
    std::vector<time_t> around = {1798761599 - 90};  // New Year's Eve 2026 UTC, 90 s before
    struct tm was {};
    time_t t = 1767225600;
    localtime_r(&t, &was);
    for (; t < 1798761600; t += 3600) {
      struct tm now {};
      localtime_r(&t, &now);
      if (now.tm_gmtoff != was.tm_gmtoff) around.push_back(t - 3600 - 90);
      was = now;
    }
    for (time_t start : around) {
      for (time_t s = start; s < start + 3600 + 180; s += (s - start < 200 || s > start + 3500) ? 1 : 7) {
        struct tm want {}, got {};
        localtime_r(&s, &want);
        win16::kernel::local_time(s, &got);
        ASSERT_TRUE(got.tm_year == want.tm_year && got.tm_yday == want.tm_yday &&
                    got.tm_hour == want.tm_hour && got.tm_min == want.tm_min &&
                    got.tm_sec == want.tm_sec && got.tm_wday == want.tm_wday &&
                    got.tm_mday == want.tm_mday && got.tm_mon == want.tm_mon)
            << tz << " at " << s;
      }
      // Set back by a few seconds within the same minute, then by an hour.
      for (time_t s : {start + 30, start + 25, start - 3600}) {
        struct tm want {}, got {};
        localtime_r(&s, &want);
        win16::kernel::local_time(s, &got);
        EXPECT_EQ(got.tm_sec, want.tm_sec) << tz << " at " << s;
        EXPECT_EQ(got.tm_min, want.tm_min) << tz << " at " << s;
        EXPECT_EQ(got.tm_hour, want.tm_hour) << tz << " at " << s;
      }
    }
  }
}

}  // namespace
