// bench_face - the cost of one pass of the face painter, by kind of pass.
//
//   bench_face KIND [PASSES]      KIND: plain | memory | disk | turns
// plain: the date and time line of a timer tick (no resource steps), on a
// day whose centred line stands still from second to second;
// moving: the same on a day whose line is a pixel wider with the colon than
// with the blank, so that it moves a pixel each second (which days do
// depends on the font's advances);
// memory / disk: a resource pass that takes that reading (both lines drawn);
// turns: the face with both readings on, as on screen: every fourth pass
// takes a reading, memory and disk by turns at one spot.
// Each pass is one second later than the one before, as timer ticks are, so
// the colon blinks and the minute turns as on screen; each pass is one
// message's handling, as the message loop makes it. The free memory moves in
// its last five or six digits from one reading to the next, as it does on a
// desktop between two readings seconds apart.
// Prints "KIND PASSES ns_per_pass". Under callgrind (face_pass.sh) only the
// timed loop is counted, so the instruction total divided by PASSES is the
// cost of one pass.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "face/paint_face.h"
#include "gdi/gdi_internal.h"
#include "kernel/moment.h"
#include "shared/clock_state.h"
#include "testing.h"

namespace {

constexpr int kHour = 14, kMinute = 7;

// The first line's left edge on the face at this day and second.
int LineLeft(HDC hdc, int day, int second) {
  win16::testing::set_fixed_time({2026, 12, day, kHour, kMinute, second});
  ClockState c = g_clock;
  ReadDosTime(&c.hour, &c.minute, &c.second);
  ReadDosDate(&c.year, &c.month, &c.day, &c.weekday);
  char line[LINE_BUFFER_SIZE];
  const int count = ComposeFirstLine(&c, line);
  return (c.faceWidth - LOWORD(GetTextExtent(hdc, line, count))) / 2;
}

// A day of one week of December 2026 whose line moves from an even second
// to an odd one, or stands still; 0 when no day of the week does.
int DayWhoseLine(HDC hdc, bool moves) {
  for (int day = 20; day <= 26; day++)
    if ((LineLeft(hdc, day, 0) != LineLeft(hdc, day, 1)) == moves) return day;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* kind = argc > 1 ? argv[1] : "plain";
  int passes = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (passes < 1) passes = 1;

  // Measured in a scratch context; the face is drawn on one of its own size,
  // so that a line longer than the face is cut off as on the screen.
  HDC scratch = win16::gdi::create_memory_dc(1, 1);
  TEXTMETRIC tm;
  GetTextMetrics(scratch, &tm);
  win16::gdi::destroy_dc(scratch);
  std::memset(&g_clock, 0, sizeof g_clock);
  g_clock.charWidth = static_cast<int16_t>(tm.tmMaxCharWidth);
  g_clock.lineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
  g_clock.hourMode = 24;
  g_clock.dateMode = 1;
  g_clock.clockShown = 1;
  g_clock.backColor = RGB(255, 255, 255);
  g_clock.textColor = RGB(0, 0, 0);
  std::strcpy(g_clock.driveLetter, "C");
  uint16_t force = 0;
  if (std::strcmp(kind, "memory") == 0) {
    g_clock.memoryShown = 1;
    g_clock.infoFlags = INFO_MEMORY;
    g_clock.infoPhase = INFO_MEMORY;
    force = 1;
  } else if (std::strcmp(kind, "disk") == 0) {
    g_clock.diskShown = 1;
    g_clock.infoFlags = INFO_DISK;
    g_clock.infoPhase = INFO_DISK;
    force = 1;
  } else if (std::strcmp(kind, "turns") == 0) {
    g_clock.memoryShown = 1;
    g_clock.diskShown = 1;
    g_clock.infoFlags = INFO_MEMORY | INFO_DISK;
    g_clock.infoPhase = INFO_MEMORY;
  } else if (std::strcmp(kind, "plain") != 0 && std::strcmp(kind, "moving") != 0) {
    std::fprintf(stderr, "usage: %s plain|moving|memory|disk|turns [PASSES]\n", argv[0]);
    return 2;
  }
  win16::testing::set_fixed_time({2026, 12, 22, kHour, kMinute, 0});
  ApplyFaceGeometry();
  HDC hdc = win16::gdi::create_memory_dc(g_clock.faceWidth, g_clock.faceHeight);
  const bool moving = std::strcmp(kind, "moving") == 0;
  int day = DayWhoseLine(hdc, moving);
  if (day == 0) {
    std::fprintf(stderr, "%s: no day of the week has a line that %s; 22 December taken\n", kind,
                 moving ? "moves" : "stands still");
    day = 22;
  }

  // Memory figures that change as a desktop's do, one file per reading: a
  // reading every fourth pass takes the next file, so that no two memory
  // readings of a run of passes shorter than the files are alike.
  char folder[] = "/tmp/bench_face.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::vector<std::string> readings;
  for (int i = 0; i < 64; i++) {
    readings.push_back(std::string(folder) + "/meminfo" + std::to_string(i));
    const long freeK = 6123456 + (i * 48271L) % 350000, swapK = 2048000 - (i * 7919L) % 90000;
    if (FILE* f = std::fopen(readings.back().c_str(), "w")) {
      std::fprintf(f,
                   "MemTotal: 16303716 kB\nMemAvailable: %ld kB\nSwapTotal: 2097148 kB\n"
                   "SwapFree: %ld kB\n",
                   freeK, swapK);
      std::fclose(f);
    }
  }
  int tick = 0;
  auto nextSecond = [&tick, &readings, day] {
    const int t = kHour * 3600 + kMinute * 60 + tick++;
    win16::testing::set_fixed_time({2026, 12, day, t / 3600 % 24, t / 60 % 60, t % 60});
    win16::testing::set_meminfo_file(readings[static_cast<size_t>(tick / 4) % readings.size()]);
  };
  for (int i = 0; i < 120; i++) {  // glyphs rendered, caches warm
    nextSecond();
    const win16::kernel::Moment moment;
    PaintFace(hdc, force);
  }

  std::vector<double> ns;
  ns.reserve(static_cast<size_t>(passes));
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < passes; i++) {
    nextSecond();
    auto t0 = std::chrono::steady_clock::now();
    {
      const win16::kernel::Moment moment;
      PaintFace(hdc, force);
    }
    auto t1 = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  CALLGRIND_TOGGLE_COLLECT;
  std::sort(ns.begin(), ns.end());
  std::printf("%s\t%d\t%.0f\n", kind, passes, ns[ns.size() / 2]);
  win16::gdi::destroy_dc(hdc);
  for (const std::string& r : readings) unlink(r.c_str());
  rmdir(folder);
  return 0;
}
