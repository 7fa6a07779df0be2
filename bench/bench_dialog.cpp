// bench_dialog - what opening the Setup dialog costs, and whether the face
// keeps its beat while the dialog is open.
//
//   bench_dialog [CYCLES] [HOLD_SECONDS]
// Runs the clock on the display the layer finds (WIN16_BACKEND=headless, or
// the X server of DISPLAY) and opens the Setup dialog as the clock's
// right-button release does: DialogBox on template IDD_SETUP with
// TAVRINDIALOG, owned by the clock. Each opening is timed from that call to
// the dialog fully painted and on the server (every paint done, then a round
// trip), and closed with CANCEL. Prints TSV lines:
//   open    opening  ms             (1 = the first, in a fresh process)
//   cycle   cpu_ms_median  cpu_ms_worst   x_cpu_ms_per_cycle  (XSERVER_PID when set)
//   memory  rss_kb_before  rss_kb_after_1  rss_kb_after_N
//   phase   state  ticks  median_ms  worst_ms
// phase: how long after each wall-clock second the face had drawn its new
// second, for HOLD_SECONDS without a dialog and then with one open.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/clock_state.h"
#include "app/clock_window.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"
#include "bench_display.h"
#include "user/user_internal.h"

namespace {

constexpr UINT kPainted = WM_USER + 100;  // posted at WM_INITDIALOG: the loop has begun
constexpr UINT kHoldTimer = 5;
constexpr UINT kBaselineTimer = 6;
constexpr UINT kFaceTimer = 100;  // the clock's own

int g_cycles = 100;
int g_hold_s = 10;
bool g_hold = false;        // keep this opening open for g_hold_s
bool g_baseline_done = false;
std::chrono::steady_clock::time_point g_t0;
double g_open_ms = 0;
std::vector<double>* g_phases = nullptr;  // where the face's tick phases go

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long rss_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// On-CPU time of another process (the X server), ms; 0 when unknown.
double process_cpu_ms(const char* pid) {
  if (pid == nullptr) return 0;
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(
           std::string("/proc/") + pid + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e6;
  }
  return total;
}

// Everything drawn so far is on the server: the layer flushes after each
// picture, and a pointer query is a round trip.
void round_trip() {
  if (win16::backend::Backend* b = win16::user::live_backend()) {
    int x = 0, y = 0;
    unsigned buttons = 0;
    b->query_pointer(&x, &y, &buttons);
  }
}

// After each tick: how far past the wall-clock second the new face is drawn.
WNDPROC g_clock_proc = nullptr;
LRESULT BenchClockProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kBaselineTimer) {
    KillTimer(hwnd, kBaselineTimer);
    g_baseline_done = true;
    return 0;
  }
  LRESULT r = g_clock_proc(hwnd, message, wParam, lParam);
  if (message == WM_TIMER && wParam == kFaceTimer && g_phases != nullptr) {
    round_trip();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    g_phases->push_back(ts.tv_nsec / 1e6);
  }
  return r;
}

BOOL BenchSetupProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: PostMessage(hDlg, kPainted, 0, 0); break;
    case kPainted:
      // DialogBox shows and paints the dialog before its loop takes this;
      // whatever is still owed is painted now and counted.
      UpdateWindow(hDlg);
      round_trip();
      g_open_ms = ms_since(g_t0);
      if (g_hold)
        SetTimer(hDlg, kHoldTimer, static_cast<UINT>(g_hold_s * 1000), nullptr);
      else
        PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_TIMER:
      if (wParam != kHoldTimer) break;
      KillTimer(hDlg, kHoldTimer);
      PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    default: break;
  }
  return TAVRINDIALOG(hDlg, message, wParam, lParam);
}

// One opening as the right-button release makes it; gives its time to painted.
double open_setup() {
  g_t0 = std::chrono::steady_clock::now();
  FARPROC proc = MakeProcInstance((FARPROC)BenchSetupProc, g_clock.hInstance);
  DialogBox(g_clock.hInstance, MAKEINTRESOURCE(IDD_SETUP), g_clock.hwndClock, proc);
  FreeProcInstance(proc);
  return g_open_ms;
}

void print_phase(const char* state, std::vector<double> p) {
  // The first tick may come from before the state began.
  if (p.size() > 1) p.erase(p.begin());
  if (p.empty()) {
    std::printf("phase\t%s\t0\tNA\tNA\n", state);
    return;
  }
  std::sort(p.begin(), p.end());
  std::printf("phase\t%s\t%zu\t%.2f\t%.2f\n", state, p.size(), p[p.size() / 2], p.back());
}

void measure_phases() {
  std::vector<double> closed, open;
  g_phases = &closed;
  SetTimer(g_clock.hwndClock, kBaselineTimer, static_cast<UINT>(g_hold_s * 1000), nullptr);
  MSG msg;
  while (!g_baseline_done && GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  g_phases = &open;
  g_hold = true;
  open_setup();
  g_hold = false;
  g_phases = nullptr;
  print_phase("closed", closed);
  print_phase("open", open);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_cycles = std::max(1, atoi(argv[1]));
  if (argc > 2) g_hold_s = std::max(2, atoi(argv[2]));
  char dir[] = "/tmp/bench-dialog-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("WINDIR", dir, 1);
  std::string error;
  if (!StartBenchDisplay(&error)) {
    std::fprintf(stderr, "bench_dialog: cannot open display: %s\n", error.c_str());
    return 1;
  }
  RegisterClockClass(1);
  g_clock.hInstance = 1;
  char cmdLine[] = "";
  InitClockInstance(cmdLine);
  win16::user::Window* clock = win16::user::find_window(g_clock.hwndClock);
  if (clock == nullptr) return 1;
  g_clock_proc = clock->proc;
  clock->proc = BenchClockProc;

  long rss_before = rss_kb();
  std::vector<double> cpu;
  const char* xserver = getenv("XSERVER_PID");
  double x0 = process_cpu_ms(xserver);
  long rss_after_1 = 0;
  for (int i = 0; i < g_cycles; ++i) {
    double c0 = cpu_ms();
    double ms = open_setup();
    cpu.push_back(cpu_ms() - c0);
    if (i == 0) rss_after_1 = rss_kb();
    std::printf("open\t%d\t%.2f\n", i + 1, ms);
  }
  double x_per_cycle = (process_cpu_ms(xserver) - x0) / g_cycles;
  long rss_after_n = rss_kb();
  std::sort(cpu.begin(), cpu.end());
  std::printf("cycle\t%.2f\t%.2f\t%.2f\n", cpu[cpu.size() / 2], cpu.back(), x_per_cycle);
  std::printf("memory\t%ld\t%ld\t%ld\n", rss_before, rss_after_1, rss_after_n);
  measure_phases();
  win16::user::stop_display();
  std::filesystem::remove_all(dir);
  return 0;
}
