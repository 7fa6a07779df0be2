// testing.h - hooks for the unit tests, in the test-only target
// platform_testing; the program is never linked with them. Tests that reach
// further inside include the layers' own headers ("user/user_internal.h",
// "kernel/kernel_internal.h", ...).
#pragma once

#include <ostream>
#include <string>

#include "backend/headless/headless.h"
#include "kernel/kernel_internal.h"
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

// From now until the next use_headless(), SetTimer cannot make a timer, as
// when the system has none left. The timers that ran are gone.
void make_timers_fail();

// How many of each object the layer holds: what a piece of work that makes
// and frees its own objects (a dialog opened and closed) leaves as it found.
struct ObjectCounts {
  size_t windows = 0;         // the window manager's windows
  size_t native_windows = 0;  // the headless display's
  size_t classes = 0;
  size_t timers = 0;
  size_t queued = 0;          // posted messages and input not yet taken
  size_t open_dcs = 0;        // contexts the window manager handed out
  size_t dcs = 0;             // gdi's contexts: in use, and parked for reuse
  size_t parked_dcs = 0;
  size_t brushes = 0;
  size_t pens = 0;
  size_t fonts = 0;
  bool operator==(const ObjectCounts&) const = default;
};
ObjectCounts object_counts();
std::ostream& operator<<(std::ostream& out, const ObjectCounts& c);

// ---- kernel/

// The DOS clock and calendar read this moment (local time) instead of the
// real clock until clear_fixed_time().
using LocalMoment = kernel::LocalMoment;
void set_fixed_time(const LocalMoment& moment);
void clear_fixed_time();

// Machine readings as if on another machine, until reset_machine().
using SimulatedMachine = kernel::Machine;
void simulate_machine(const SimulatedMachine& machine);
// Read memory figures from this file instead of /proc/meminfo ("" for the real one).
void set_meminfo_file(const std::string& path);
// The free-space answer for one drive (1 = A ...), instead of asking the disk;
// nullptr removes the override.
void set_disk_free(BYTE drive, const DOSDISKFREE* info);
// Back to the real machine: no simulation, /proc/meminfo, no disk overrides.
void reset_machine();

}  // namespace win16::testing
