// Timer deadlines (pure functions over a table of clock readings) and
// SetTimer/KillTimer against the fake clock.
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "user_fixture.h"

namespace {

using win16::user::next_aligned_expiry;
using win16::user::next_interval_expiry;
using win16::user::next_timer_token;

// Checks timers in two layers. Tables first feed previous deadlines and clock readings to the
// functions that compute the next expiry and token. The TimerTest cases then set real timers and
// pump messages, mostly advancing a fake clock by hand; two of them switch to the real clock to
// see that a busy loop still gets its ticks.
constexpr int64_t kS = 1'000'000'000;
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kT = 1'700'000'000 * kS;  // a whole second of the epoch
constexpr int64_t kSlack = win16::user::kAlignSlack;

// Times are in nanoseconds of the wall clock. prev is the deadline that has just come due, or 0
// when the timer is being set for the first time.
struct AlignCase {
  const char* what;
  int64_t prev, now, period, expected;
};

class AlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, NextAlignedExpiry) {
  const AlignCase& c = GetParam();
  // Times before the epoch need rounding down, not toward zero: at -1.5 s the next boundary is -1
  // s, while a truncating division would make it 0.
  EXPECT_EQ(next_aligned_expiry(c.prev, c.now, c.period), c.expected) << c.what;
}

// The result is the first multiple of the period after now, plus the slack, so lateness never
// builds up: 3.7 s after T gives T + 4 s. When the clock went back by 300 ms, the next boundary
// would be T again, which has already ticked, so T + 1 s is expected. After a jump back of an
// hour, holding on to prev would stall the timer, so it starts afresh from now.
INSTANTIATE_TEST_SUITE_P(
    Table, AlignTest,
    ::testing::Values(AlignCase{"first, mid-second", 0, kT + 400 * kMs, kS, kT + kS + kSlack},
                      AlignCase{"first, exactly on a boundary", 0, kT, kS, kT + kSlack},
                      AlignCase{"first, just before a boundary", 0, kT - 1, kS, kT + kSlack},
                      AlignCase{"on time", kT + kSlack, kT + kSlack, kS, kT + kS + kSlack},
                      AlignCase{"woken a little late", kT + kSlack, kT + 30 * kMs, kS,
                                kT + kS + kSlack},
                      AlignCase{"late by 3.7 s: one tick, then the next boundary", kT + kSlack,
                                kT + 3700 * kMs, kS, kT + 4 * kS + kSlack},
                      AlignCase{"clock set back a little: no second repeated", kT + kSlack,
                                kT - 300 * kMs, kS, kT + kS + kSlack},
                      AlignCase{"clock set back an hour: from now", kT + kSlack,
                                kT - 3600 * kS + 200 * kMs, kS, kT - 3600 * kS + kS + kSlack},
                      AlignCase{"clock set forward an hour", kT + kSlack,
                                kT + 3600 * kS + 500 * kMs, kS, kT + 3601 * kS + kSlack},
                      AlignCase{"five-second period on multiples of five", 0, kT + 7 * kS, 5 * kS,
                                kT + 10 * kS + kSlack},
                      AlignCase{"before the epoch", 0, -1500 * kMs, kS, -kS + kSlack}));

// prev is the deadline that came due, not the moment it was noticed, so the ticks keep their
// phase.
struct IntervalCase {
  const char* what;
  int64_t prev, now, period, expected;
};

class IntervalTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTest, NextIntervalExpiry) {
  const IntervalCase& c = GetParam();
  EXPECT_EQ(next_interval_expiry(c.prev, c.now, c.period), c.expected) << c.what;
}

// The answer is prev plus the smallest number of whole periods that lands after now. At 1625 ms
// two periods of 250 have passed since 1000, so the third, 1750, is next. At exactly 1500 the
// instant counts as used up, and the answer is again 1750.
INSTANTIATE_TEST_SUITE_P(
    Table, IntervalTest,
    ::testing::Values(
        IntervalCase{"on time", 1000 * kMs, 1000 * kMs, 250 * kMs, 1250 * kMs},
        IntervalCase{"late by two and a half", 1000 * kMs, 1625 * kMs, 250 * kMs, 1750 * kMs},
        IntervalCase{"late to the instant", 1000 * kMs, 1500 * kMs, 250 * kMs, 1750 * kMs},
        IntervalCase{"not whole seconds", 0, 1234 * kMs, 1500 * kMs, 1500 * kMs}));

struct TokenCase {
  const char* what;
  LPARAM token, expected;
};

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, NextTimerToken) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(next_timer_token(c.token), c.expected) << c.what;
}

constexpr LPARAM kLargest = std::numeric_limits<LPARAM>::max();

// Adding one to the largest value would overflow, so counting resumes at 1 and passes over 0.
INSTANTIATE_TEST_SUITE_P(Table, TokenTest,
                         ::testing::Values(TokenCase{"counts up", 1, 2},
                                           TokenCase{"up to the largest", kLargest - 1, kLargest},
                                           TokenCase{"after the largest, 1 again", kLargest, 1}));

// A system that can make only the wall-clock timer descriptor.
int realtime_only(clockid_t clock) {
  // Other clocks fail below as timerfd_create itself does, with -1 and errno set.
  if (clock == CLOCK_REALTIME) return timerfd_create(clock, TFD_CLOEXEC | TFD_NONBLOCK);
  errno = EMFILE;
  return -1;
}

class TimerTest : public UserTest {
 protected:
  // Goes one millisecond past the boundary, because the deadline lies a slack after it. At 400 ms
  // into a second this gives 601 ms.
  int64_t until_next_second() const { return kSecond - clock.realtime % kSecond + kMilli; }
  std::vector<WPARAM> ticks(HWND hwnd) const {
    std::vector<WPARAM> ids;
    for (const Logged& l : logged(hwnd, WM_TIMER)) ids.push_back(l.wParam);
    return ids;
  }
};

TEST_F(TimerTest, WholeSecondTimerTicksJustAfterEachBoundary) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  EXPECT_EQ(SetTimer(hwnd, 100, 1000, nullptr), 100);
  const auto* t = win16::user::state().timers->find(hwnd, 100);
  ASSERT_NE(t, nullptr);
  // A period of whole seconds follows the wall clock; the 250 ms timer further down does not.
  EXPECT_TRUE(t->aligned);
  EXPECT_EQ(t->deadline % kSecond, kSlack);
  // Stops one millisecond short of the boundary; the 2 ms added below end one millisecond after
  // it.
  clock.advance(until_next_second() - 2 * kMilli);
  win16::testing::pump_messages();
  EXPECT_TRUE(ticks(hwnd).empty()) << "before the boundary";
  clock.advance(2 * kMilli);
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd), std::vector<WPARAM>{100});
  // Passes three more deadlines, yet one tick is expected, and the next deadline must again sit
  // just after a whole second.
  clock.advance(3700 * kMilli);  // a late wake
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd), (std::vector<WPARAM>{100, 100})) << "missed ticks collapse into one";
  EXPECT_EQ(win16::user::state().timers->find(hwnd, 100)->deadline % kSecond, kSlack);
}

// The real monotonic clock, in milliseconds, for the tests that run on it.
int64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying, so the product cannot overflow where time_t is 32 bits.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// On the real clock the loop reads the clock for timers only when a timer
// descriptor woke it: a deadline that passes while the program keeps busy
// must still bring its tick.
TEST_F(TimerTest, OnTheRealClockEveryTickComesThroughGetMessage) {
  // Done before SetTimer, so that the deadline is set on the real clock from the start.
  win16::user::set_clock_source(nullptr);
  HWND hwnd = make_popup(0, 0, 10, 10);
  ASSERT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
  int64_t busy_until = 0;
  hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_USER) return std::nullopt;
    // Posting again from the handler keeps the queue from running empty, so GetMessage has no
    // cause to wait while the 10 ms deadlines go by.
    if (monotonic_ms() < busy_until) PostMessage(h, WM_USER, 0, 0);
    return 0;
  };
  alarm(30);  // a loop that slept through its deadlines would never return: ended instead
  MSG m;
  int ticks = 0;
  // The count is tested first, so the loop does not wait for a message after the third tick.
  while (ticks < 3 && GetMessage(&m, 0, 0, 0)) {
    if (m.message == WM_TIMER && ++ticks == 1) {
      // Busy past the next deadline, never waiting.
      busy_until = monotonic_ms() + 30;
      PostMessage(hwnd, WM_USER, 0, 0);
    }
    DispatchMessage(&m);
  }
  // Cancels the pending alarm, whose signal would otherwise end the process during a later test.
  alarm(0);
  EXPECT_EQ(ticks, 3);
}

// Other processes' messages come after timers: a stream of them that never
// lets the loop wait must not hold the clock's tick back.
TEST_F(TimerTest, OnTheRealClockAStreamFromOtherProcessesLetsTheTimerTick) {
  win16::user::set_clock_source(nullptr);
  HWND hwnd = make_popup(0, 0, 10, 10);
  ASSERT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
  const int64_t give_up = monotonic_ms() + 2000;  // a bound for a broken loop, never reached
  int ticks = 0, streamed = 0;
  hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_TIMER) ++ticks;
    if (msg != WM_USER) return std::nullopt;
    ++streamed;
    // The stream feeds itself, one message from each one handled, and stops after the second tick
    // or at the time limit.
    if (ticks < 2 && monotonic_ms() < give_up) win16::user::post_from_other(h, WM_USER, 0, 0);
    return 0;
  };
  win16::user::post_from_other(hwnd, WM_USER, 0, 0);
  MSG m;
  while (ticks < 2 && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  EXPECT_EQ(ticks, 2);
  // Shows that the stream was really running: more than one means that a handled message posted
  // another.
  EXPECT_GT(streamed, 1);
  EXPECT_LT(monotonic_ms(), give_up) << "the timer waited for the stream to end";
}

TEST_F(TimerTest, ClockSetBackDoesNotStallTheTimer) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  SetTimer(hwnd, 100, 1000, nullptr);
  clock.advance(until_next_second());
  win16::testing::pump_messages();
  ASSERT_EQ(ticks(hwnd).size(), 1u);
  // The stored deadline is now about an hour ahead. Unless it is worked out again, the next tick
  // would take that long.
  clock.realtime -= 3600 * kSecond;  // set back; the monotonic clock runs on
  clock.monotonic += 100 * kMilli;
  win16::testing::pump_messages();
  const auto* t = win16::user::state().timers->find(hwnd, 100);
  EXPECT_GT(t->deadline, clock.realtime);
  EXPECT_LE(t->deadline, clock.realtime + kSecond + kSlack) << "realigned from the new now";
  clock.advance(until_next_second());
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd).size(), 2u);
}

TEST_F(TimerTest, SettingAnIdAgainReplacesTheTimer) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  SetTimer(hwnd, 7, 1000, nullptr);
  SetTimer(hwnd, 7, 250, nullptr);
  EXPECT_EQ(win16::user::state().timers->size(), 1u);
  // 250 ms is not a whole number of seconds, which shows that the second call replaced the kind of
  // timer too, not just its period.
  EXPECT_FALSE(win16::user::state().timers->find(hwnd, 7)->aligned);
  // Passes the deadlines at 250 and 500 ms.
  clock.advance(600 * kMilli);
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd), std::vector<WPARAM>{7}) << "one message for two missed periods";
  EXPECT_TRUE(KillTimer(hwnd, 7));
  EXPECT_FALSE(KillTimer(hwnd, 7));
  clock.advance(5 * kSecond);
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd).size(), 1u);
  EXPECT_EQ(SetTimer(0x3FFF, 1, 1000, nullptr), 0) << "no such window";
}

TEST_F(TimerTest, WindowlessTimerGetsItsOwnIdAndCallsItsProcedure) {
  // A lambda without captures is needed to convert to a plain function pointer, so the callback
  // reaches the local vector through this static.
  static std::vector<UINT>* calls;
  std::vector<UINT> got;
  calls = &got;
  auto proc = [](HWND hwnd, UINT msg, UINT id, DWORD) {
    EXPECT_EQ(hwnd, 0);
    EXPECT_EQ(msg, WM_TIMER);
    calls->push_back(id);
  };
  UINT a = SetTimer(0, 55, 100, proc);
  // Without a window the id asked for is not used: the same 55 makes a second timer instead of
  // replacing the first.
  UINT b = SetTimer(0, 55, 100, proc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  clock.advance(150 * kMilli);
  win16::testing::pump_messages();
  // Both timers come due in the same pump; sorting keeps the test from depending on which is
  // called first.
  std::sort(got.begin(), got.end());
  std::vector<UINT> both{a, b};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(got, both);
  EXPECT_TRUE(KillTimer(0, a));
  clock.advance(150 * kMilli);
  got.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(got, std::vector<UINT>{b});
}

TEST_F(TimerTest, CallbackOfAWindowTimerRunsInsteadOfTheProcedure) {
  static int called;
  // The static outlives the test body, so it is reset in case the test is run repeatedly.
  called = 0;
  HWND hwnd = make_popup(0, 0, 10, 10);
  // Adding the id checks two things at once: 3 means one call, made with id 3.
  SetTimer(hwnd, 3, 50, [](HWND, UINT, UINT id, DWORD) { called += static_cast<int>(id); });
  clock.advance(60 * kMilli);
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(called, 3);
  EXPECT_TRUE(ticks(hwnd).empty());
}

TEST_F(TimerTest, ATimerThatCannotBeMadeGivesZeroAndNeverTicks) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  win16::testing::make_timers_fail();
  // A whole-second timer, a 250 ms one and a windowless one are tried, so that both clocks and
  // both kinds of owner are covered.
  EXPECT_EQ(SetTimer(hwnd, 100, 1000, nullptr), 0);
  EXPECT_EQ(SetTimer(hwnd, 101, 250, nullptr), 0);
  EXPECT_EQ(SetTimer(0, 0, 100, [](HWND, UINT, UINT, DWORD) { ADD_FAILURE() << "ticked"; }), 0);
  EXPECT_EQ(win16::user::state().timers->size(), 0u);
  clock.advance(5 * kSecond);
  win16::testing::pump_messages();
  EXPECT_TRUE(ticks(hwnd).empty());
  EXPECT_FALSE(KillTimer(hwnd, 100));
}

TEST_F(TimerTest, AReplacementThatCannotBeMadeLeavesTheRunningTimer) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  // Installed before any timer is set, so the new list starts empty and gets its descriptors from
  // realtime_only.
  win16::user::state().timers = std::make_unique<win16::user::TimerList>(realtime_only);
  EXPECT_EQ(SetTimer(hwnd, 7, 1000, nullptr), 7);
  EXPECT_EQ(SetTimer(hwnd, 7, 250, nullptr), 0) << "a 250 ms timer runs on the monotonic clock";
  const auto* t = win16::user::state().timers->find(hwnd, 7);
  ASSERT_NE(t, nullptr);
  // The old entry must survive whole, so a replacement may give up the running timer only once its
  // own descriptor has been made.
  EXPECT_EQ(t->period_ms, 1000);
  // The tick shows that the old timer is still armed, not merely still listed.
  clock.advance(until_next_second());
  win16::testing::pump_messages();
  EXPECT_EQ(ticks(hwnd), std::vector<WPARAM>{7});
}

}  // namespace
