// dos.cpp - the DOS clock and calendar: the local time of the user's TZ, or
// a fixed moment (fix_local_time, for tests).
#include <time.h>

#include <mutex>
#include <optional>

#include "kernel_internal.h"
#include "win16.h"

namespace win16::kernel {

namespace {

struct Reading {
  int year, month, day, weekday;  // month 1-12, weekday 0 = Sunday
  int hour, minute, second, hundredths;
};

std::optional<LocalMoment>& fixed_moment() {
  static std::optional<LocalMoment> moment;
  return moment;
}

// Day of the week of a date in the proleptic Gregorian calendar, 0 = Sunday.
int weekday_of(int year, int month, int day) {
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  int w = (year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

Reading read_clock() {
  if (const auto& fixed = fixed_moment()) {
    return {fixed->year,   fixed->month,
            fixed->day,    weekday_of(fixed->year, fixed->month, fixed->day),
            fixed->hour,   fixed->minute,
            fixed->second, 0};
  }
  // TZ is read once; localtime_r does not look at it again by itself.
  static std::once_flag tz_once;
  std::call_once(tz_once, [] { tzset(); });
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  local_time(now.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_wday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec > 59 ? 59 : local.tm_sec,  // a leap second reads as :59
          static_cast<int>(now.tv_nsec / 10000000)};
}

}  // namespace

void local_time(time_t seconds, struct tm* out) {
  // The broken-down time of the last minute converted: the face reads the
  // clock every second, and within a minute only the seconds move. Zones
  // change their offset on whole minutes, so a minute needs one conversion
  // (in the zone tzset() last set: tests change it).
  static time_t base = 0;
  static struct tm base_tm {};
  static bool valid = false;
  static long zone = 0;
  static const char* names[2] = {nullptr, nullptr};
  const bool same_zone = zone == timezone && names[0] == tzname[0] && names[1] == tzname[1];
  if (valid && same_zone && seconds >= base && seconds - base < 60 - base_tm.tm_sec) {
    *out = base_tm;
    out->tm_sec += static_cast<int>(seconds - base);
    return;
  }
  localtime_r(&seconds, out);
  valid = out->tm_sec <= 59;  // a leap second starts no minute
  base = seconds;
  base_tm = *out;
  zone = timezone;
  names[0] = tzname[0];
  names[1] = tzname[1];
}

void fix_local_time(const std::optional<LocalMoment>& moment) {
  fixed_moment() = moment;
}

}  // namespace win16::kernel

void DosGetTime(BYTE* hour, BYTE* minute, BYTE* second, BYTE* hundredths) {
  win16::kernel::Reading r = win16::kernel::read_clock();
  if (hour != nullptr) *hour = static_cast<BYTE>(r.hour);
  if (minute != nullptr) *minute = static_cast<BYTE>(r.minute);
  if (second != nullptr) *second = static_cast<BYTE>(r.second);
  if (hundredths != nullptr) *hundredths = static_cast<BYTE>(r.hundredths);
}

void DosGetDate(WORD* year, BYTE* month, BYTE* day, BYTE* weekday) {
  win16::kernel::Reading r = win16::kernel::read_clock();
  if (year != nullptr) *year = static_cast<WORD>(r.year);
  if (month != nullptr) *month = static_cast<BYTE>(r.month);
  if (day != nullptr) *day = static_cast<BYTE>(r.day);
  if (weekday != nullptr) *weekday = static_cast<BYTE>(r.weekday);
}
