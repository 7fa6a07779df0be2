// dialog_fixture.h - runs the clock's dialogs through the real DialogBox on
// the headless display, with a script of steps.
//
// The clock is started as the program starts it (a real clock window as the
// dialog's owner). run() opens a dialog with a wrapper procedure that
// forwards every message to the procedure under test and records it;
// right_click() lets the clock's own procedure open it. Meanwhile a 5 ms
// callback timer of the clock window plays the script: each step waits for
// its condition, then acts on the open dialog (sends commands, reads
// controls). Steps may open nested modal loops (a message box): the polls go
// on inside them, so a later step can answer the box. If the script stalls,
// the poll budget ends the dialog with kStalled and the test fails.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/clock_window.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"

namespace tavrin_test {

constexpr HINSTANCE kInstance = 1;
constexpr int kStalled = -77;  // the dialog's result when the script stalled

struct Step {
  std::function<bool()> ready;  // empty: at once
  std::function<void(HWND hDlg)> act;
};

// One message the procedure under test got, with how deeply it was nested
// in other calls of the procedure (0: straight from the dialog manager).
struct Seen {
  int depth;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class DialogTest : public AppTest {
 protected:
  static constexpr UINT kPollTimer = 0x7E57;
  static constexpr UINT kPollMs = 5;
  static constexpr int kPollBudget = 2000;  // 10 s of polls at most

  void SetUp() override {
    AppTest::SetUp();
    win16::testing::set_fixed_time({1990, 6, 4, 14, 7, 0});
    s_current = this;
  }

  void TearDown() override {
    s_current = nullptr;
    AppTest::TearDown();
  }

  // A fresh display, Windows directory and state, for the next case of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  // Opens template `id` with `proc` (through a recording wrapper) and plays
  // the steps; gives DialogBox's result.
  int run(int id, DLGPROC proc, std::vector<Step> steps) {
    m_proc = proc;
    begin(id == IDD_SETUP ? kSetupCaption : kColorsCaption, std::move(steps));
    const int result = DialogBox(kInstance, MAKEINTRESOURCE(id), g_clock.hwndClock, Wrapper);
    finish();
    return result;
  }

  // Releases the right button over the clock (wParam MK_* flags) and plays
  // the steps in the dialog that the clock's own procedure opens.
  void right_click(WPARAM keys, const char* caption, std::vector<Step> steps) {
    begin(caption, std::move(steps));
    SendMessage(g_clock.hwndClock, WM_RBUTTONUP, keys, MAKELPARAM(5, 5));
    finish();
  }

  // Steps that act at once, in order.
  static Step now(std::function<void(HWND)> act) { return Step{{}, std::move(act)}; }

  // A step that sends a command to the dialog, as its button would.
  static Step command(int id, WORD notification = BN_CLICKED) {
    return now([id, notification](HWND hDlg) {
      SendMessage(hDlg, WM_COMMAND, (WPARAM)id, MAKELPARAM(GetDlgItem(hDlg, id), notification));
    });
  }

  static std::string item_text(HWND hDlg, int id) {
    char text[64] = "";
    GetDlgItemText(hDlg, id, text, sizeof text);
    return text;
  }

  // Whether the layer drew a text holding this one since the calls were cleared.
  bool drawn(const std::string& part) const {
    for (const Call& c : m_calls)
      if (c.channel == "gdi" && c.text().find(part) != std::string::npos) return true;
    return false;
  }

  // The messages the procedure got from the dialog manager or nested in itself.
  std::vector<Seen> seen(UINT msg) const {
    std::vector<Seen> out;
    for (const Seen& s : m_seen)
      if (s.msg == msg) out.push_back(s);
    return out;
  }

  // A folder on PATH whose TAVRIN is /bin/true, so that a launched clone
  // starts nothing of ours; or, when `present` is false, an empty folder.
  void clone_program(bool present) {
    const std::string bin = path("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    if (present) {
      ASSERT_EQ(symlink("/bin/true", path("bin/TAVRIN").c_str()), 0);
    }
    setenv("PATH", bin.c_str(), 1);
  }

  static constexpr const char* kSetupCaption = "Tavrin Clock Setup";
  static constexpr const char* kColorsCaption = "Tavrin Clock Colors";

  std::vector<Seen> m_seen;
  // Runs right after the procedure has handled WM_INITDIALOG, before the
  // dialog is shown or painted.
  std::function<void(HWND)> m_afterInit;

 private:
  void begin(const char* caption, std::vector<Step> steps) {
    m_caption = caption;
    m_steps = std::move(steps);
    m_next = 0;
    m_polls = 0;
    m_seen.clear();
    // A timer of the clock window with a callback: it goes on firing in
    // every modal loop, and never reaches a procedure under test.
    SetTimer(g_clock.hwndClock, kPollTimer, kPollMs, PollProc);
  }

  void finish() {
    if (IsWindow(g_clock.hwndClock)) KillTimer(g_clock.hwndClock, kPollTimer);
    EXPECT_EQ(m_next, m_steps.size()) << "steps left unplayed";
  }

  static void PollProc(HWND, UINT, UINT, DWORD) { s_current->poll(); }

  void poll() {
    const HWND hDlg = FindWindow(nullptr, m_caption);
    if (++m_polls > kPollBudget) {
      if (m_polls == kPollBudget + 1) ADD_FAILURE() << "script stalled at step " << m_next;
      if (hDlg != 0) EndDialog(hDlg, kStalled);
      return;
    }
    if (hDlg == 0 || m_next >= m_steps.size()) return;
    if (m_steps[m_next].ready && !m_steps[m_next].ready()) return;
    // Advanced first: the step may run a nested loop whose polls play the next one.
    const size_t index = m_next++;
    m_steps[index].act(hDlg);
  }

  static BOOL Wrapper(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogTest* t = s_current;
    t->m_seen.push_back(Seen{t->m_depth, msg, wParam, lParam});
    ++t->m_depth;
    const BOOL result = t->m_proc(hDlg, msg, wParam, lParam);
    --t->m_depth;
    if (msg == WM_INITDIALOG && t->m_afterInit) t->m_afterInit(hDlg);
    return result;
  }

  static inline DialogTest* s_current = nullptr;
  DLGPROC m_proc = nullptr;
  const char* m_caption = "";
  std::vector<Step> m_steps;
  size_t m_next = 0;
  int m_polls = 0;
  int m_depth = 0;
};

}  // namespace tavrin_test
