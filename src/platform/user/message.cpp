// message.cpp - the process's message queue: posting, sending, GetMessage,
// TranslateMessage and DispatchMessage.
//
// GetMessage's order is Windows': posted messages and input, in the order
// they came, then the quit message, then WM_PAINT for a window that needs
// painting, then WM_TIMER for a timer that is due. Paint and timer messages
// are made only when nothing else waits, so they never pile up. Messages
// posted by other processes come last, from a queue of their own with a
// bound: a program that floods us neither grows our memory nor stops the
// clock's timer.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "kernel/moment.h"
#include "timer.h"
#include "trace/trace.h"
#include "user_internal.h"

namespace win16::user {

namespace {

constexpr size_t kQueueLimit = 10000;      // PostMessage fails beyond this, as on Windows
constexpr size_t kFromOthersLimit = 1000;  // other processes' messages waiting at most
// Messages handed out without a wait, after which the display is read even
// though no poll() said so: a program that keeps itself busy still sees it.
constexpr int kTakenBetweenReads = 16;

bool in_range(UINT msg, UINT min, UINT max) {
  return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

bool for_window(HWND filter, HWND hwnd) {
  return filter == 0 || hwnd == filter || is_same_or_descendant(filter, hwnd);
}

void stamp(MSG* m) {
  m->time = message_time();
  m->pt = state().pointer;
}

bool ends_window(UINT msg) {
  return msg == WM_DESTROY || msg == WM_CLOSE;
}

// A full queue still takes a request to end a window unless one waits
// already, so that a flood cannot keep a clock from being closed.
bool room_from_others(HWND hwnd, UINT msg) {
  const std::deque<MSG>& q = state().from_others;
  if (q.size() < kFromOthersLimit) return true;
  if (!ends_window(msg)) return false;
  return std::none_of(q.begin(), q.end(),
                      [&](const MSG& m) { return m.hwnd == hwnd && m.message == msg; });
}

bool take_from_others(MSG* out, HWND filter, UINT min, UINT max) {
  State& s = state();
  auto it = std::find_if(s.from_others.begin(), s.from_others.end(), [&](const MSG& m) {
    return for_window(filter, m.hwnd) && in_range(m.message, min, max);
  });
  if (it == s.from_others.end()) return false;
  *out = *it;
  s.from_others.erase(it);
  if (s.from_others.empty() && s.dropped_from_others != 0) {
    WIN16_TRACE(msg, "%lu messages from other processes dropped: their queue was full",
                s.dropped_from_others);
    s.dropped_from_others = 0;
  }
  return true;
}

// The first message GetMessage's order gives for the filter, from what is
// queued, the input read, the quit flag, the windows and the timers. A loop
// that waits reads the clock only when a timer descriptor woke it (it would
// wake at once for a deadline passed meanwhile); otherwise, always.
bool take_message(MSG* out, HWND filter, UINT min, UINT max, bool waits) {
  State& s = state();
  for (;;) {
    auto it = std::find_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) {
      return for_window(filter, m.hwnd) && in_range(m.message, min, max);
    });
    if (it != s.queue.end()) {
      *out = *it;
      s.queue.erase(it);
      return true;
    }
    if (!translate_next_input()) break;
  }
  if (s.quit_pending && in_range(WM_QUIT, min, max)) {
    s.quit_pending = false;
    *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, 0, {0, 0}};
    stamp(out);
    return true;
  }
  if (in_range(WM_PAINT, min, max)) {
    if (HWND p = window_to_paint(filter)) {
      *out = MSG{p, WM_PAINT, 0, 0, 0, {0, 0}};
      stamp(out);
      return true;
    }
  }
  if (in_range(WM_TIMER, min, max)) {
    if (!waits || s.timers->may_be_due()) s.timers->collect(read_clock());
    if (s.timers->take_due([filter](HWND h) { return for_window(filter, h); }, out)) {
      stamp(out);
      // A timer comes once all else is done: what the windows owe the
      // screen goes out before it.
      send_unsent();
      return true;
    }
  }
  return take_from_others(out, filter, min, max);
}

}  // namespace

DWORD message_time() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                            static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void trace_message(const char* verb, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!trace::on(trace::Channel::msg)) return;
  const char* name = message_name(msg);
  char hex[8];
  if (name == nullptr) {
    std::snprintf(hex, sizeof hex, "0x%04x", msg);
    name = hex;
  }
  trace::printf(trace::Channel::msg, "%s hwnd=0x%04x %s wParam=0x%04x lParam=0x%08x", verb, hwnd,
                name, wparam, static_cast<uint32_t>(lparam));
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = find_window(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  WNDPROC proc = w->proc;
  trace_message("Send", hwnd, msg, wparam, lparam);
  return proc(hwnd, msg, wparam, lparam);
}

bool post(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  State& s = state();
  if (hwnd != 0 && find_window(hwnd) == nullptr) return false;
  if (s.queue.size() >= kQueueLimit) return false;
  MSG m{hwnd, msg, wparam, lparam, 0, {0, 0}};
  stamp(&m);
  s.queue.push_back(m);
  return true;
}

bool post_from_other(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  State& s = state();
  if (find_window(hwnd) == nullptr) return false;
  if (!room_from_others(hwnd, msg)) {
    ++s.dropped_from_others;
    return false;
  }
  MSG m{hwnd, msg, wparam, lparam, 0, {0, 0}};
  stamp(&m);
  s.from_others.push_back(m);
  return true;
}

void drop_messages_for(HWND hwnd) {
  auto of_window = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
  std::erase_if(state().queue, of_window);
  std::erase_if(state().from_others, of_window);
}

bool next_message(MSG* out, HWND filter, UINT min, UINT max, bool wait) {
  State& s = state();
  bool slept_on_empty = false;
  for (;;) {
    // The descriptor is read only when there may be something in it, or now
    // and then while messages keep coming without a wait (such a busy loop,
    // where other processes' messages come after timers, also looks at the
    // clock each time); what a round trip read in is taken either way,
    // except right after a sleep that began with nothing read.
    const bool busy = s.taken_without_wait >= kTakenBetweenReads;
    bool read_display = std::exchange(s.display_readable, false) || busy;
    if (read_display) s.taken_without_wait = 0;
    bool more_events = false;
    if (read_display || !std::exchange(slept_on_empty, false))
      more_events = read_backend_events(nullptr, read_display);
    if (take_message(out, filter, min, max, wait && !busy)) {
      ++s.taken_without_wait;
      return true;
    }
    if (more_events) continue;
    if (!wait) {
      // Without a wait there is no poll() to tell: the display is read once.
      // Nothing is left to do for now, as before a sleep: what the windows
      // owe the screen goes out.
      if (read_display) {
        send_unsent();
        return false;
      }
      s.display_readable = true;
      continue;
    }
    if (!wait_for_activity(true, &slept_on_empty)) return false;
  }
}

}  // namespace win16::user

// ================================================================ the API

namespace backend = win16::backend;

using win16::user::find_window;
using win16::user::state;

BOOL GetMessage(MSG* lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  MSG m{};
  if (!win16::user::next_message(&m, hwnd, wMsgFilterMin, wMsgFilterMax, true)) {
    // No display descriptor and no timer: nothing can ever arrive, and
    // waiting would hang the process. The loop ends as if told to quit.
    WIN16_TRACE(msg, "GetMessage nothing can arrive: ending the loop");
    m = MSG{0, WM_QUIT, 0, 0, win16::user::message_time(), state().pointer};
  }
  if (lpMsg != nullptr) *lpMsg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // Key messages carry the character the key made in their scan-code byte.
      WPARAM ch = static_cast<WPARAM>((static_cast<uint32_t>(lpMsg->lParam) >> 16) & 0xFF);
      if (ch != 0) {
        MSG c = *lpMsg;
        c.message = WM_CHAR;
        c.wParam = ch;
        state().queue.push_front(c);
      }
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  using namespace win16::user;
  if (lpMsg == nullptr) return 0;
  const win16::kernel::Moment moment;  // one handling, one look at the memory figures
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    if (TIMERPROC proc = state().timers->callback(lpMsg->hwnd, lpMsg->wParam, lpMsg->lParam)) {
      trace_message("Dispatch", lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, message_time());
      return 0;
    }
  }
  Window* w = find_window(lpMsg->hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  WNDPROC proc = w->proc;
  trace_message("Dispatch", lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  return proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace win16::user;
  State& s = state();
  if (s.foreign.count(hwnd) != 0) {
    // Another process's window: only messages without pointers may travel,
    // and only to the window the handle was given for.
    if (!backend::message_allowed_across_processes(static_cast<uint16_t>(msg))) return FALSE;
    backend::NativeWindow native = foreign_native(hwnd);
    backend::Backend* b = live_backend();
    if (native == 0 || b == nullptr) return FALSE;
    return b->post_message(native, static_cast<uint16_t>(msg), wParam, lParam) ? TRUE : FALSE;
  }
  return post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A foreign window cannot be called; find_window() does not know it.
  return win16::user::send(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
  state().quit_pending = true;
  state().quit_code = nExitCode;
}
