// bench_colors - how long the Colors dialog takes from a change to its
// preview drawn: a scroll-bar step (WM_HSCROLL, which also rewrites the
// row's edit) and a keystroke in an edit (WM_CHAR, which reports EN_CHANGE).
//
//   bench_colors [STEPS]
// Opens the dialog on the display the layer finds (WIN16_BACKEND=headless,
// or the X server of DISPLAY), waits for its scroll bars to be set up, then
// times STEPS of each kind; each is one SendMessage that returns only once
// the preview is drawn. Prints TSV: kind, steps, median ns, worst ns.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shared/clock_state.h"
#include "app/clock_window.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"
#include "bench_display.h"

namespace {

int g_steps = 2000;
bool g_measured = false;

struct Figures {
  double median_ns, worst_ns;
};

Figures time_each(int steps, const std::function<void(int)>& step) {
  std::vector<double> ns;
  ns.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    step(i);
    auto t1 = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  std::sort(ns.begin(), ns.end());
  return {ns[ns.size() / 2], ns.back()};
}

void report(const char* kind, const Figures& f) {
  std::printf("%s\t%d\t%.0f\t%.0f\n", kind, g_steps, f.median_ns, f.worst_ns);
}

void measure(HWND hDlg) {
  const HWND bar = GetDlgItem(hDlg, IDC_GREEN_BAR);
  const HWND edit = GetDlgItem(hDlg, IDC_BLUE_EDIT);
  // Up and down in turn, so the position stays inside the range.
  report("scroll_step", time_each(g_steps, [&](int i) {
           SendMessage(hDlg, WM_HSCROLL, i % 2 ? SB_LINEUP : SB_LINEDOWN, MAKELPARAM(0, bar));
         }));
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
  SendMessage(edit, WM_CHAR, '1', 0);
  // A digit and a Backspace in turn, so the text stays short.
  report("keystroke", time_each(g_steps, [&](int i) {
           SendMessage(edit, WM_CHAR, i % 2 ? VK_BACK : '2', 0);
         }));
}

// COLORDIALOG itself, and the measurement once the bars are set up.
BOOL BenchProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL result = COLORDIALOG(hDlg, message, wParam, lParam);
  if (message == WM_TIMER && g_clock.scrollInitCount >= 3 && !g_measured) {
    g_measured = true;
    measure(hDlg);
    EndDialog(hDlg, 0);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_steps = std::max(1, atoi(argv[1]));
  char dir[] = "/tmp/bench-colors-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("WINDIR", dir, 1);
  std::string error;
  if (!StartBenchDisplay(&error)) {
    std::fprintf(stderr, "bench_colors: cannot open display: %s\n", error.c_str());
    return 1;
  }
  RegisterClockClass(1);
  g_clock.hInstance = 1;
  char cmdLine[] = "";
  InitClockInstance(cmdLine);
  std::printf("kind\tsteps\tmedian_ns\tworst_ns\n");
  DialogBox(1, MAKEINTRESOURCE(IDD_COLORS), g_clock.hwndClock, BenchProc);
  win16::user::stop_display();
  std::filesystem::remove_all(dir);
  return g_measured ? 0 : 1;
}
