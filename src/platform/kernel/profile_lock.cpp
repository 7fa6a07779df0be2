// profile_lock.cpp - flock with a bounded wait.
//
// flock() has no timeout of its own. Polling with LOCK_NB would lose the lock
// again and again to a writer in a tight loop, which takes it back before the
// poller looks; a blocked flock is woken by the kernel at every release. So
// the wait blocks, and a timer of the waiting thread interrupts it: it sends
// wake_signal() at the deadline and every few milliseconds after (so that a
// signal arriving just before flock blocks is not the last one), the handler
// does nothing, and flock returns EINTR. The handler, once installed, stays:
// the signal is this file's own. Start at lock_exclusive().
#include "profile_lock.h"

#include <errno.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace win16::kernel::profile {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kRepeat{10};  // between the wake-ups after the deadline

std::atomic<long long> g_wait_ms{kDefaultLockWait.count()};

int wake_signal() {
  return SIGRTMIN + 2;
}

void on_wake(int) {}  // only interrupts the blocked flock

bool install_handler() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_handler = on_wake;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: flock must return
    return sigaction(wake_signal(), &sa, nullptr) == 0;
  }();
  return installed;
}

sigset_t wake_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, wake_signal());
  return set;
}

timespec to_timespec(milliseconds ms) {
  return timespec{static_cast<time_t>(ms.count() / 1000),
                  static_cast<long>(ms.count() % 1000) * 1000000L};
}

// Signals the calling thread after a time and then every kRepeat; the signal
// is unblocked in this thread while the timer lives.
class WakeUpTimer {
 public:
  explicit WakeUpTimer(milliseconds after) {
    const sigset_t set = wake_set();
    m_mask_saved = pthread_sigmask(SIG_UNBLOCK, &set, &m_old_mask) == 0;
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = wake_signal();
    ev._sigev_un._tid = gettid();  // glibc gives this field no public name
    if (!m_mask_saved || timer_create(CLOCK_MONOTONIC, &ev, &m_timer) != 0) return;
    m_created = true;
    const itimerspec when{to_timespec(kRepeat), to_timespec(after)};
    m_armed = timer_settime(m_timer, 0, &when, nullptr) == 0;
  }
  WakeUpTimer(const WakeUpTimer&) = delete;
  WakeUpTimer& operator=(const WakeUpTimer&) = delete;
  ~WakeUpTimer() {
    const sigset_t set = wake_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (m_created) timer_delete(m_timer);
    // A wake-up sent after flock returned is still pending: take it, so that
    // it interrupts nothing else.
    const timespec none{0, 0};
    while (sigtimedwait(&set, nullptr, &none) > 0) {
    }
    if (m_mask_saved) pthread_sigmask(SIG_SETMASK, &m_old_mask, nullptr);
  }
  explicit operator bool() const { return m_armed; }

 private:
  sigset_t m_old_mask{};
  bool m_mask_saved = false;
  timer_t m_timer{};
  bool m_created = false;
  bool m_armed = false;
};

// One try without waiting; errno is EWOULDBLOCK when another open file holds it.
bool try_lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

std::chrono::milliseconds lock_wait() {
  return milliseconds(g_wait_ms.load());
}

void set_lock_wait(std::chrono::milliseconds wait) {
  g_wait_ms.store(wait.count());
}

bool lock_exclusive(int fd) {
  if (try_lock(fd)) return true;
  if (errno != EWOULDBLOCK) return false;
  const milliseconds wait = lock_wait();
  if (wait <= milliseconds::zero() || !install_handler()) return false;
  const Clock::time_point deadline = Clock::now() + wait;
  WakeUpTimer timer(wait);
  if (!timer) return false;
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR || Clock::now() >= deadline) return false;
  }
}

}  // namespace win16::kernel::profile
