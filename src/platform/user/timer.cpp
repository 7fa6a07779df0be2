// timer.cpp - SetTimer, KillTimer and the deadlines behind WM_TIMER.
//
// WM_TIMER is not queued when a timer expires: the timer is marked due, and
// GetMessage makes the message when nothing else is waiting, as Windows does;
// expiries that pass meanwhile collapse into that one message.
#include "timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "trace/trace.h"
#include "user_internal.h"

namespace win16::user {

namespace {

// A difference between the two clocks larger than this means the wall clock
// was set (or the machine slept): the aligned timers are placed again.
constexpr int64_t kJumpThreshold = 500 * kNanosPerMilli;

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

ClockSource& clock_source() {
  static ClockSource source;
  return source;
}

int64_t read_one(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

int make_timerfd(clockid_t clock) {
  return timerfd_create(clock, TFD_CLOEXEC | TFD_NONBLOCK);
}

itimerspec absolute(int64_t deadline) {
  itimerspec when{};
  if (deadline <= 0) deadline = 1;  // 0 would disarm
  when.it_value.tv_sec = static_cast<time_t>(deadline / kNanosPerSecond);
  when.it_value.tv_nsec = static_cast<long>(deadline % kNanosPerSecond);
  return when;
}

void drain(int fd, bool* cancelled) {
  if (fd < 0) return;
  uint64_t expirations = 0;
  ssize_t n = read(fd, &expirations, sizeof expirations);
  if (n < 0 && errno == ECANCELED && cancelled != nullptr) *cancelled = true;
}

}  // namespace

int64_t next_aligned_expiry(int64_t prev_deadline, int64_t now, int64_t period) {
  if (period <= 0) return now;
  int64_t after = now;
  // A previous deadline ahead of now counts only while the clock has not
  // been set back by more than a period: otherwise it would hold the timer.
  if (prev_deadline > now && prev_deadline - now <= period) after = prev_deadline;
  int64_t k = floor_div(after - kAlignSlack, period) + 1;
  return k * period + kAlignSlack;
}

LPARAM next_timer_token(LPARAM token) {
  return token >= std::numeric_limits<LPARAM>::max() || token < 1 ? 1 : token + 1;
}

int64_t next_interval_expiry(int64_t prev_deadline, int64_t now, int64_t period) {
  if (period <= 0) return now;
  int64_t next = prev_deadline + period;
  if (next > now) return next;
  return prev_deadline + (floor_div(now - prev_deadline, period) + 1) * period;
}

void set_clock_source(ClockSource source) {
  clock_source() = std::move(source);
}

ClockReading read_clock() {
  if (clock_source()) return clock_source()();
  return ClockReading{read_one(CLOCK_REALTIME), read_one(CLOCK_MONOTONIC)};
}

// ---------------------------------------------------------------- TimerList

TimerList::TimerList(DescriptorMaker make_descriptor)
    : m_make_descriptor(make_descriptor != nullptr ? make_descriptor : make_timerfd) {}

TimerList::~TimerList() {
  if (m_realtime_fd >= 0) close(m_realtime_fd);
  if (m_monotonic_fd >= 0) close(m_monotonic_fd);
}

TimerList::Timer* TimerList::lookup(HWND hwnd, UINT id) {
  for (Timer& t : m_timers)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

const TimerList::Timer* TimerList::find(HWND hwnd, UINT id) const {
  for (const Timer& t : m_timers)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

bool TimerList::has_descriptor(bool aligned) {
  int& fd = aligned ? m_realtime_fd : m_monotonic_fd;
  if (fd < 0) fd = m_make_descriptor(aligned ? CLOCK_REALTIME : CLOCK_MONOTONIC);
  if (fd < 0) WIN16_TRACE(msg, "timerfd_create failed: errno %d", errno);
  return fd >= 0;
}

UINT TimerList::free_windowless_id() {
  for (unsigned tries = 0; tries <= std::numeric_limits<UINT>::max(); ++tries, ++m_next_free_id)
    if (m_next_free_id != 0 && lookup(0, m_next_free_id) == nullptr) return m_next_free_id++;
  return 0;
}

UINT TimerList::set(HWND hwnd, UINT id, UINT period_ms, TIMERPROC proc) {
  period_ms = period_ms < kMinimumPeriodMs ? kMinimumPeriodMs : period_ms;
  bool aligned = period_ms % 1000 == 0;
  // A timer that cannot be made gives 0, as on Windows; a timer of that id
  // that ran before runs on as it was.
  if (!has_descriptor(aligned)) return 0;
  if (hwnd == 0 && (id == 0 || lookup(0, id) == nullptr)) {
    // A timer without a window gets an id of its own, as on Windows.
    id = free_windowless_id();
    if (id == 0) return 0;
  }
  Timer* t = lookup(hwnd, id);
  if (t == nullptr) {
    m_timers.push_back(Timer{});
    t = &m_timers.back();
    t->hwnd = hwnd;
    t->id = id;
  }
  t->period_ms = period_ms;
  t->proc = proc;
  t->token = 0;
  if (proc != nullptr) {
    t->token = m_next_token;
    m_next_token = next_timer_token(m_next_token);
  }
  t->aligned = aligned;
  t->due = false;
  t->last_fired = 0;
  ClockReading now = read_clock();
  int64_t period = static_cast<int64_t>(t->period_ms) * kNanosPerMilli;
  // The first tick of an aligned timer is the next boundary after now: the
  // face then changes with the real second from the start, at the price of a
  // first period that may be short.
  t->deadline = t->aligned ? next_aligned_expiry(0, now.realtime, period) : now.monotonic + period;
  arm();
  return id != 0 ? id : 1;
}

bool TimerList::kill(HWND hwnd, UINT id) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      m_timers.erase(it);
      arm();
      return true;
    }
  }
  return false;
}

void TimerList::kill_all_of(HWND hwnd) {
  std::erase_if(m_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  arm();
}

void TimerList::clear() {
  m_timers.clear();
  m_offset_known = false;
  m_clock_was_set = false;
  arm();
}

void TimerList::realign(const ClockReading& now) {
  for (Timer& t : m_timers) {
    if (!t.aligned || t.deadline <= now.realtime) continue;
    int64_t period = static_cast<int64_t>(t.period_ms) * kNanosPerMilli;
    t.deadline = next_aligned_expiry(t.last_fired, now.realtime, period);
  }
}

bool TimerList::may_be_due() const {
  return m_readable || static_cast<bool>(clock_source());
}

void TimerList::collect(const ClockReading& now) {
  m_readable = false;
  int64_t offset = now.realtime - now.monotonic;
  bool jumped =
      m_clock_was_set || (m_offset_known && std::llabs(offset - m_clock_offset) > kJumpThreshold);
  m_clock_offset = offset;
  m_offset_known = true;
  m_clock_was_set = false;
  if (jumped) realign(now);
  for (Timer& t : m_timers) {
    int64_t t_now = t.aligned ? now.realtime : now.monotonic;
    if (t_now < t.deadline) continue;
    int64_t period = static_cast<int64_t>(t.period_ms) * kNanosPerMilli;
    t.due = true;
    t.last_fired = t.deadline;
    t.deadline = t.aligned ? next_aligned_expiry(t.deadline, t_now, period)
                           : next_interval_expiry(t.deadline, t_now, period);
  }
  arm();
}

bool TimerList::take_due(const std::function<bool(HWND)>& matches, MSG* msg) {
  for (Timer& t : m_timers) {
    if (!t.due || !matches(t.hwnd)) continue;
    t.due = false;
    msg->hwnd = t.hwnd;
    msg->message = WM_TIMER;
    msg->wParam = static_cast<WPARAM>(t.id);
    msg->lParam = t.token;
    return true;
  }
  return false;
}

TIMERPROC TimerList::callback(HWND hwnd, UINT id, LPARAM token) const {
  const Timer* t = find(hwnd, id);
  if (t == nullptr || t->proc == nullptr || token == 0 || t->token != token) return nullptr;
  return t->proc;
}

void TimerList::arm() {
  int64_t earliest_rt = LLONG_MAX, earliest_mono = LLONG_MAX;
  for (const Timer& t : m_timers) {
    int64_t& slot = t.aligned ? earliest_rt : earliest_mono;
    if (t.deadline < slot) slot = t.deadline;
  }
  auto arm_one = [](int* fd, int64_t* armed, int flags, int64_t deadline) {
    if (deadline == *armed) return;  // one system call less per message
    *armed = deadline;
    if (deadline == LLONG_MAX) {
      if (*fd >= 0) {
        itimerspec off{};
        timerfd_settime(*fd, 0, &off, nullptr);
      }
      return;
    }
    if (*fd < 0) {  // set() made it before the timer was taken in
      *armed = LLONG_MIN;
      return;
    }
    itimerspec when = absolute(deadline);
    timerfd_settime(*fd, flags, &when, nullptr);
  };
  arm_one(&m_realtime_fd, &m_armed_realtime, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
          earliest_rt);
  arm_one(&m_monotonic_fd, &m_armed_monotonic, TFD_TIMER_ABSTIME, earliest_mono);
}

void TimerList::add_poll_fds(std::vector<pollfd>* fds) const {
  bool any_rt = false, any_mono = false;
  for (const Timer& t : m_timers) (t.aligned ? any_rt : any_mono) = true;
  if (any_rt && m_realtime_fd >= 0) fds->push_back(pollfd{m_realtime_fd, POLLIN, 0});
  if (any_mono && m_monotonic_fd >= 0) fds->push_back(pollfd{m_monotonic_fd, POLLIN, 0});
}

void TimerList::on_readable() {
  bool cancelled = false;
  drain(m_realtime_fd, &cancelled);
  drain(m_monotonic_fd, nullptr);
  if (cancelled) m_clock_was_set = true;
  m_readable = true;
  // An expired or cancelled descriptor is disarmed: the next arm() sets it again.
  m_armed_realtime = m_armed_monotonic = LLONG_MIN;
}

}  // namespace win16::user

// ---------------------------------------------------------------- the API

using win16::user::find_window;
using win16::user::state;

UINT SetTimer(HWND hwnd, UINT nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hwnd != 0) {
    win16::user::Window* w = find_window(hwnd);
    if (w == nullptr || w->destroying) return 0;
  }
  return state().timers->set(hwnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hwnd, UINT uIDEvent) {
  return state().timers->kill(hwnd, uIDEvent) ? TRUE : FALSE;
}
