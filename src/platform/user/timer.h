// timer.h - SetTimer's timers: deadlines, the timer descriptors, WM_TIMER.
//
// A timer whose period is a whole number of seconds follows the wall clock:
// it is due just after each second boundary that is a multiple of its period,
// so a clock face changes when the real second changes. Other periods are
// plain intervals on the monotonic clock. Two timerfds carry the deadlines:
// one on CLOCK_REALTIME (absolute, cancelled when the clock is set) for the
// aligned timers, one on CLOCK_MONOTONIC for the others.
#pragma once

#include <poll.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "win16.h"

namespace win16::user {

inline constexpr int64_t kNanosPerMilli = 1'000'000;
inline constexpr int64_t kNanosPerSecond = 1'000'000'000;
// How long after the boundary an aligned timer is due: enough that the clock
// read in the WM_TIMER handler already shows the new second.
inline constexpr int64_t kAlignSlack = 1 * kNanosPerMilli;
// As Windows does, shorter periods are raised to this.
inline constexpr UINT kMinimumPeriodMs = 10;

// The next deadline of an aligned timer: the first instant k * period +
// kAlignSlack (k whole, counted from the epoch) strictly after both
// prev_deadline and now. Ticks missed by a late wake collapse into that one.
// When prev_deadline lies more than a period after now the clock was set
// back, and only now counts. A first deadline passes prev_deadline = 0.
int64_t next_aligned_expiry(int64_t prev_deadline, int64_t now, int64_t period);

// The next deadline of an interval timer: prev_deadline plus a whole number
// of periods, strictly after now.
int64_t next_interval_expiry(int64_t prev_deadline, int64_t now, int64_t period);

// The lParam token of the timer set after the one that got `token`: tokens
// count up from 1 and start again at 1 after the largest LPARAM.
LPARAM next_timer_token(LPARAM token);

struct ClockReading {
  int64_t realtime = 0;   // ns since the epoch
  int64_t monotonic = 0;  // ns
};
using ClockSource = std::function<ClockReading()>;
// Tests read timers against their own clock; nullptr goes back to the real one.
void set_clock_source(ClockSource source);
ClockReading read_clock();

class TimerList {
 public:
  struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT period_ms = 0;
    TIMERPROC proc = nullptr;
    LPARAM token = 0;  // WM_TIMER's lParam when proc is set
    bool aligned = false;
    int64_t deadline = 0;    // realtime ns when aligned, else monotonic ns
    int64_t last_fired = 0;  // the deadline that was last reached
    bool due = false;        // a WM_TIMER is owed
  };

  // Makes the descriptor that carries the deadlines of one clock, or gives
  // -1 when it cannot: timerfd_create unless tests ask for another.
  using DescriptorMaker = int (*)(clockid_t clock);

  explicit TimerList(DescriptorMaker make_descriptor = nullptr);
  ~TimerList();
  TimerList(const TimerList&) = delete;
  TimerList& operator=(const TimerList&) = delete;

  // SetTimer's work: the id the timer runs under, or 0 when it cannot be made
  // (no id left, no descriptor for its clock); then nothing changes.
  UINT set(HWND hwnd, UINT id, UINT period_ms, TIMERPROC proc);
  bool kill(HWND hwnd, UINT id);
  void kill_all_of(HWND hwnd);
  void clear();

  // Marks every timer whose deadline has passed as due and schedules its next
  // deadline; realigns the aligned ones when the wall clock jumped.
  void collect(const ClockReading& now);
  // Whether a deadline may have passed since the last collect, for a loop
  // that sleeps on the descriptors: one was found readable (each holds the
  // earliest deadline of its clock), or the clock is a test's, which no
  // descriptor follows. Otherwise collect would find nothing, and the clock
  // need not be read for it.
  bool may_be_due() const;
  // A due timer whose window matches (filter 0: any; else filter or one of
  // its descendants, as `matches` says) becomes a WM_TIMER in *msg.
  bool take_due(const std::function<bool(HWND)>& matches, MSG* msg);
  // The callback a WM_TIMER names, or nullptr.
  TIMERPROC callback(HWND hwnd, UINT id, LPARAM token) const;

  // Descriptors to wait on (none when no timer runs), and what to do when
  // poll() says they are readable.
  void add_poll_fds(std::vector<pollfd>* fds) const;
  void on_readable();

  const Timer* find(HWND hwnd, UINT id) const;
  size_t size() const { return m_timers.size(); }

 private:
  void arm();
  bool has_descriptor(bool aligned);
  UINT free_windowless_id();
  void realign(const ClockReading& now);
  Timer* lookup(HWND hwnd, UINT id);

  std::vector<Timer> m_timers;  // in the order they were set
  int m_realtime_fd = -1;
  int m_monotonic_fd = -1;
  int64_t m_armed_realtime = INT64_MIN;  // the deadlines the descriptors hold
  int64_t m_armed_monotonic = INT64_MIN;
  int64_t m_clock_offset = 0;  // realtime - monotonic at the last collect
  bool m_offset_known = false;
  bool m_clock_was_set = false;
  bool m_readable = true;  // a descriptor was readable since the last collect
  DescriptorMaker m_make_descriptor;
  UINT m_next_free_id = 1;
  LPARAM m_next_token = 1;
};

}  // namespace win16::user
