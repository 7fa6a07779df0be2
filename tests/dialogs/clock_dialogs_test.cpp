// clock_dialogs_test.cpp - the clock window's right button: which dialog it
// opens, what it does with the result, and the face ticking meanwhile.
#include "dialog_fixture.h"

namespace {

using tavrin_test::DialogTest;
using tavrin_test::Step;

class ClockDialogs : public DialogTest {
 protected:
  // The procedure instance is made only for the dialog's run.
  Step expect_thunk() {
    return now([](HWND) { EXPECT_NE(g_clock.dialogThunk, nullptr); });
  }

  // How often the face's first line was drawn since the calls were cleared.
  int face_draws() const {
    int n = 0;
    for (const tavrin_test::Call& c : calls("DrawText")) n += c.text().find("June 4,1990") != std::string::npos;
    return n;
  }

  void expect_after_dialog() {
    EXPECT_EQ(g_clock.dialogThunk, nullptr);
    EXPECT_EQ(g_clock.forceInfo, 1);
    EXPECT_TRUE(IsWindowEnabled(g_clock.hwndClock) || !IsWindow(g_clock.hwndClock));
  }
};

TEST_F(ClockDialogs, ButtonsChooseTheDialogByShiftAlone) {
  struct Case {
    WPARAM keys;
    const char* caption;
  };
  const Case cases[] = {
      {0, kSetupCaption},
      {MK_CONTROL, kSetupCaption},
      {MK_LBUTTON | MK_MBUTTON, kSetupCaption},
      {MK_SHIFT, kColorsCaption},
      {MK_SHIFT | MK_CONTROL, kColorsCaption},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::string(" for keys ") + std::to_string(c.keys));
    right_click(c.keys, c.caption, {expect_thunk(), command(IDCANCEL)});
    expect_after_dialog();
    EXPECT_TRUE(IsWindow(g_clock.hwndClock));
  }
}

TEST_F(ClockDialogs, SetupResultZeroMovesAndResizesTheClock) {
  start();
  right_click(0, kSetupCaption,
              {now([](HWND hDlg) {
                 CheckDlgButton(hDlg, IDC_MEMORY, 1);
                 SetDlgItemText(hDlg, IDC_POS_X, "100");
                 SetDlgItemText(hDlg, IDC_POS_Y, "60");
               }),
               command(IDOK)});
  expect_after_dialog();
  RECT r;
  GetWindowRect(g_clock.hwndClock, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, g_clock.faceWidth);
  EXPECT_GE(g_clock.faceWidth, 15 * g_clock.charWidth);
  EXPECT_EQ(r.bottom - r.top, 2 * g_clock.lineHeight + 5);
  // Repainted, with the resource line at once.
  clear_calls();
  win16::testing::pump_messages();
  EXPECT_GE(face_draws(), 1);
  EXPECT_EQ(calls("TextOut").size(), 2u);
}

TEST_F(ClockDialogs, SetupResultOneEndsTheInstance) {
  start();
  const HWND clock = g_clock.hwndClock;
  right_click(0, kSetupCaption, {command(IDC_CLOSE)});
  expect_after_dialog();
  EXPECT_FALSE(IsWindow(clock));
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, 0);
}

TEST_F(ClockDialogs, ColorsResultIsTheEraseFlag) {
  struct Case {
    int command;
    bool erased;
  };
  const Case cases[] = {{IDOK, true}, {IDC_SAVE, true}, {IDCANCEL, false}};
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    win16::testing::pump_messages();
    right_click(MK_SHIFT, kColorsCaption, {expect_thunk(), command(c.command)});
    expect_after_dialog();
    clear_calls();
    win16::testing::pump_messages();
    EXPECT_EQ(calls("PatBlt").size(), c.erased ? 1u : 0u);
    EXPECT_GE(face_draws(), 1);  // the whole face again
  }
}

TEST_F(ClockDialogs, FaceKeepsTickingWhileADialogIsOpen) {
  start();
  for (WPARAM keys : {WPARAM(0), WPARAM(MK_SHIFT)}) {
    SCOPED_TRACE(keys);
    int ticks = 0;
    right_click(keys, keys ? kColorsCaption : kSetupCaption,
                {now([&](HWND) {
                   clear_calls();
                   EXPECT_FALSE(IsWindowEnabled(g_clock.hwndClock));
                 }),
                 // The clock's own one-second timer paints the face again.
                 Step{[&] { return (ticks = face_draws()) > 0; },
                      [](HWND) {}},
                 command(IDCANCEL)});
    EXPECT_GE(ticks, 1);
    EXPECT_TRUE(IsWindowEnabled(g_clock.hwndClock));
  }
}

// Every opening makes the dialog's windows, contexts, brushes and timers;
// its closing must free them all, whichever way it closes, or a clock whose
// dialogs are used for days grows without end.
TEST_F(ClockDialogs, OpeningsAndClosingsLeaveTheLayersObjectsAsTheyWere) {
  struct Case {
    WPARAM keys;
    const char* caption;
    int scroll_bar;
    int edit;
    int close;
  };
  const Case cases[] = {
      {0, kSetupCaption, IDC_DRIVE_BAR, IDC_POS_X, IDCANCEL},
      {0, kSetupCaption, IDC_DRIVE_BAR, IDC_POS_X, IDOK},
      {MK_SHIFT, kColorsCaption, IDC_RED_BAR, IDC_GREEN_EDIT, IDCANCEL},
      {MK_SHIFT, kColorsCaption, IDC_RED_BAR, IDC_GREEN_EDIT, IDOK},
  };
  start();
  auto work = [this](const Case& c) {
    auto* screen = m_screen;
    right_click(c.keys, c.caption,
                {now([c, screen](HWND hDlg) {
                   SendMessage(hDlg, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(hDlg, c.scroll_bar)));
                   SetFocus(GetDlgItem(hDlg, c.edit));
                   screen->key(true, VK_END);
                   screen->key(false, VK_END);
                   screen->key(true, '1', '1');
                   screen->key(false, '1');
                   screen->key(true, VK_TAB);
                   screen->key(false, VK_TAB);
                 }),
                 command(c.close)});
    win16::testing::pump_messages();
  };
  // The first openings register the control classes and make what lasts.
  for (const Case& c : cases) work(c);
  const win16::testing::ObjectCounts before = win16::testing::object_counts();
  for (int round = 0; round < 10; ++round)
    for (const Case& c : cases) work(c);
  EXPECT_EQ(win16::testing::object_counts(), before);
  EXPECT_GE(before.windows, 1u);  // the clock's
}

}  // namespace
