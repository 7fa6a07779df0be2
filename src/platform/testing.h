// testing.h - hooks for the unit tests. Never used by the program.
#pragma once

#include <string>

#include "backend/headless/headless.h"
#include "win16.h"

namespace win16::testing {

// ---- user/

// Throws away every window, class, timer and queued message of this process
// and installs a fresh headless display. Gives that display, for injecting
// input and reading pixels.
backend::HeadlessBackend& use_headless(int screen_w = 1024, int screen_h = 768);

// Delivers everything that is due without waiting: queued and posted
// messages, paints, expired timers. Gives how many messages were dispatched.
// Stops at WM_QUIT (left in *quit_code when given).
int pump_messages(int* quit_code = nullptr);

// ---- kernel/

// The DOS clock and calendar read this moment (local time) instead of the
// real clock until clear_fixed_time().
struct LocalMoment {
  int year, month, day, hour, minute, second;  // month 1-12
};
void set_fixed_time(const LocalMoment& moment);
void clear_fixed_time();

// Machine readings as if on another machine, until reset_machine().
struct SimulatedMachine {
  DWORD winFlags = WF_ENHANCED | WF_PMODE | WF_CPU386;
  bool emsDriver = false;   // "EMMXXXX0" opens
  BYTE emsStatus = 0;       // AH of the page-count call; nonzero is an error
  WORD emsFreePages = 0;
  WORD emsTotalPages = 0;
};
void simulate_machine(const SimulatedMachine& machine);
// Read memory figures from this file instead of /proc/meminfo ("" for the real one).
void set_meminfo_file(const std::string& path);
// The free-space answer for one drive (1 = A ...), instead of asking the disk;
// nullptr removes the override.
void set_disk_free(BYTE drive, const DOSDISKFREE* info);
// Back to the real machine: no simulation, /proc/meminfo, no disk overrides.
void reset_machine();

}  // namespace win16::testing
