// The dialog keyboard: Tab order, groups and arrows, Enter and Escape, and
// the default push button that follows the focus. Keys are handed to
// IsDialogMessage as the modal loop would hand them.
#include "dialog_fixture.h"

namespace {

// What the test's controls answer to WM_GETDLGCODE to pass for an edit, a plain push button or the
// default one. The dialog manager judges a control by this answer, not by its class.
constexpr UINT kEdit = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
constexpr UINT kPush = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
constexpr UINT kDefPush = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;

class DialogKeysTest : public DialogTest {
 protected:
  // A key pressed where the focus is (or on the dialog when nothing has it).
  BOOL press(UINT vk, bool shift = false) {
    // Shift is not part of the key message; it is read from the shared state. It is set for this
    // one key and put back to 0, so later presses start without it.
    win16::user::state().key_mods = shift ? unsigned{win16::backend::kModShift} : 0u;
    HWND target = GetFocus() != 0 ? GetFocus() : hdlg;
    MSG m{target, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, 0, {0, 0}};
    BOOL taken = IsDialogMessage(hdlg, &m);
    win16::user::state().key_mods = 0;
    return taken;
  }

  // Gives 0 when nothing has the focus, so a lost focus shows up in the lists as a 0.
  int focused_id() const { return GetFocus() != 0 ? GetDlgCtrlID(GetFocus()) : 0; }

  // The ids the focus visits on `count` presses of a key.
  std::vector<int> walk(UINT vk, int count, bool shift = false) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
      press(vk, shift);
      out.push_back(focused_id());
    }
    return out;
  }

  // The ids of the commands the dialog got since it was made, in order. They add up over a test,
  // because log.clear() does not empty the dialog's own list.
  std::vector<WPARAM> commands() const {
    std::vector<WPARAM> out;
    for (const Logged& l : dialog_messages(WM_COMMAND)) out.push_back(l.wParam);
    return out;
  }

  void focus(int id) { win16::user::dialog_set_focus(hdlg, GetDlgItem(hdlg, id)); }

  HWND hdlg = 0;
};

TEST_F(DialogKeysTest, TabAndShiftTabVisitTheTabStopsThatCanTakeInput) {
  codes[4] = DLGC_STATIC;  // a group box with a tab stop
  // Four controls have to be passed over: 2 is no tab stop, 3 is disabled, 4 answers as a static
  // and 5 is hidden below. That leaves 1, 6 and 7.
  hdlg = make(dialog({item(1, WS_TABSTOP), item(2, 0), item(3, WS_TABSTOP | WS_DISABLED),
                      item(4, WS_TABSTOP), item(5, WS_TABSTOP), item(6, WS_TABSTOP),
                      item(7, WS_TABSTOP)}));
  ASSERT_NE(hdlg, 0);
  ShowWindow(GetDlgItem(hdlg, 5), SW_HIDE);
  EXPECT_EQ(focused_id(), 0) << "WM_INITDIALOG gave 0: no focus";
  // With no focus to start from, the first Tab goes to the first stop, and after 7 it wraps to 1.
  // The backward walk then starts at 1 and wraps to 7 at once.
  EXPECT_EQ(walk(VK_TAB, 4), (std::vector<int>{1, 6, 7, 1}));
  EXPECT_EQ(walk(VK_TAB, 4, true), (std::vector<int>{7, 6, 1, 7}));
  EXPECT_EQ(GetNextDlgTabItem(hdlg, 0, TRUE), GetDlgItem(hdlg, 7));
  EXPECT_TRUE(dialog_messages(WM_COMMAND).empty());
}

TEST_F(DialogKeysTest, ArrowsGoRoundTheFocusedControlsGroup) {
  // A group runs from a control with WS_GROUP up to the next one that has it: 10 to 13, then 14
  // and 15. Arrows need no WS_TABSTOP on the controls they visit.
  hdlg = make(dialog({item(10, WS_GROUP | WS_TABSTOP), item(11, 0), item(12, WS_DISABLED),
                      item(13, 0), item(14, WS_GROUP), item(15, 0)}));
  focus(10);
  EXPECT_EQ(walk(VK_DOWN, 3), (std::vector<int>{11, 13, 10})) << "the disabled one passed over";
  EXPECT_EQ(walk(VK_UP, 2), (std::vector<int>{13, 11}));
  EXPECT_EQ(walk(VK_RIGHT, 1), (std::vector<int>{13}));
  focus(15);
  // The last group wraps to its own first control, 14, and not to the top of the dialog.
  EXPECT_EQ(walk(VK_LEFT, 2), (std::vector<int>{14, 15})) << "the second group";
}

TEST_F(DialogKeysTest, ControlsThatWantAKeyGetIt) {
  codes[1] = kEdit;
  // This control asks for Tab and all other keys, so neither Tab nor Enter may be used by the
  // dialog.
  codes[2] = DLGC_WANTTAB | DLGC_WANTALLKEYS;
  hdlg = make(dialog({item(1, WS_TABSTOP | WS_GROUP), item(2, WS_TABSTOP), item(3, WS_TABSTOP)}));
  focus(1);
  log.clear();
  // TRUE means that the message has been dealt with, not that the dialog used the key; the log
  // below shows that the control received it.
  EXPECT_TRUE(press(VK_RIGHT)) << "the dialog takes every message of its own";
  EXPECT_EQ(focused_id(), 1) << "an edit moves its caret instead";
  ASSERT_EQ(messages(GetDlgItem(hdlg, 1), {WM_KEYDOWN}).size(), 1u);
  focus(2);
  log.clear();
  press(VK_TAB);
  press(VK_RETURN);
  EXPECT_EQ(focused_id(), 2);
  EXPECT_EQ(messages(GetDlgItem(hdlg, 2), {WM_KEYDOWN}).size(), 2u);
  EXPECT_TRUE(commands().empty());
}

struct EnterCase {
  const char* what;
  int focus;        // id of the focused control, 0 for none
  bool default_ok;  // control 1 is a default push button
  bool disable;     // the button Enter would press is disabled
  WPARAM expected;  // 0: no command
};

class DialogEnterTest : public DialogKeysTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(DialogEnterTest, EnterGivesTheDefaultCommand) {
  const EnterCase& c = GetParam();
  codes[1] = c.default_ok ? kDefPush : DLGC_BUTTON;
  codes[2] = kPush;
  codes[9] = kEdit;
  hdlg = make(dialog({item(9, WS_TABSTOP), item(1, WS_TABSTOP), item(2, WS_TABSTOP)}));
  if (c.focus != 0) focus(c.focus);
  // Done after the focus is placed, since the focus is meant to be on another control while its
  // default button is disabled.
  if (c.disable) EnableWindow(GetDlgItem(hdlg, static_cast<int>(c.expected)), FALSE);
  EXPECT_TRUE(press(VK_RETURN));
  std::vector<WPARAM> expected;
  if (!c.disable) expected.push_back(c.expected);
  EXPECT_EQ(commands(), expected) << c.what;
  if (!c.disable && !commands().empty()) {
    // The command looks like a real click: the button's handle in the low word and BN_CLICKED in
    // the high word. This holds for the IDOK row too, since control 1 has that id.
    LPARAM l = dialog_messages(WM_COMMAND)[0].lParam;
    EXPECT_EQ(LOWORD(l), GetDlgItem(hdlg, static_cast<int>(c.expected)));
    EXPECT_EQ(HIWORD(l), BN_CLICKED);
  }
}

// A focused push button wins over the default one. In the row without a default, control 1 answers
// as a button of no push kind, yet Enter still gives IDOK. The last row shows that a disabled
// default is not replaced by another command.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogEnterTest,
    ::testing::Values(EnterCase{"from an edit: the default button", 9, true, false, 1},
                      EnterCase{"from a push button: that button", 2, true, false, 2},
                      EnterCase{"nothing focused: the default button", 0, true, false, 1},
                      EnterCase{"no default button: IDOK all the same", 9, false, false, IDOK},
                      EnterCase{"a disabled default gives nothing", 9, true, true, 1}));

TEST_F(DialogKeysTest, EscapeIsCancelAndSetDefIdMovesEnter) {
  codes[5] = kPush;
  codes[9] = kEdit;
  hdlg = make(dialog({item(9, WS_TABSTOP), item(5, WS_TABSTOP), item(IDCANCEL, WS_TABSTOP)}));
  focus(9);
  // Escape gives IDCANCEL although the focus is on the edit and no button is the default.
  press(VK_ESCAPE);
  EXPECT_EQ(SendMessage(hdlg, DM_GETDEFID, 0, 0), 0) << "no default push button";
  SendMessage(hdlg, DM_SETDEFID, 5, 0);
  // The answer packs the id with DC_HASDEFID in the high word, which tells a default id from the
  // plain 0 given when there is none.
  EXPECT_EQ(SendMessage(hdlg, DM_GETDEFID, 0, 0), MAKELONG(5, DC_HASDEFID));
  press(VK_RETURN);
  EXPECT_EQ(commands(), (std::vector<WPARAM>{IDCANCEL, 5}));
  EXPECT_EQ(LOWORD(dialog_messages(WM_COMMAND)[0].lParam), GetDlgItem(hdlg, IDCANCEL));
}

TEST_F(DialogKeysTest, TheDefaultFrameFollowsTheFocusAndTabSelectsAnEditsText) {
  codes[9] = kEdit;
  codes[1] = kDefPush;
  codes[2] = kPush;
  control_hook = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg != BM_SETSTYLE) return std::nullopt;
    // A real button answers as its new kind once its style has changed. Without this update the
    // dialog manager would go on reading the old default button from `codes`.
    codes[GetDlgCtrlID(hwnd)] = wParam == BS_DEFPUSHBUTTON ? kDefPush : kPush;
    return 0;
  };
  dialog_hook = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    // Lets the dialog manager put the focus on the first tab stop, the edit, where the walk below
    // begins.
    if (msg == WM_INITDIALOG) return TRUE;
    return std::nullopt;
  };
  hdlg = make(dialog({item(9, WS_TABSTOP), item(1, WS_TABSTOP), item(2, WS_TABSTOP)}));
  ASSERT_EQ(focused_id(), 9);
  HWND ok = GetDlgItem(hdlg, 1), other = GetDlgItem(hdlg, 2), edit = GetDlgItem(hdlg, 9);
  press(VK_TAB);
  EXPECT_TRUE(logged(ok, BM_SETSTYLE).empty()) << "OK is the default already";
  log.clear();
  press(VK_TAB);
  ASSERT_EQ(focused_id(), 2);
  // Moving from one button to the next changes two styles, one message each: the old default
  // becomes plain and the new one takes the frame.
  ASSERT_EQ(logged(ok, BM_SETSTYLE).size(), 1u);
  EXPECT_EQ(logged(ok, BM_SETSTYLE)[0].wParam, BS_PUSHBUTTON);
  ASSERT_EQ(logged(other, BM_SETSTYLE).size(), 1u);
  EXPECT_EQ(logged(other, BM_SETSTYLE)[0].wParam, BS_DEFPUSHBUTTON);
  press(VK_RETURN);
  log.clear();
  press(VK_TAB);
  ASSERT_EQ(focused_id(), 9);
  // An edit cannot be the default button, so the frame goes back to OK. Enter from the edit then
  // gives 1, after the 2 that came from the focused button.
  EXPECT_EQ(codes[1], kDefPush) << "back to the template's default";
  EXPECT_EQ(codes[2], kPush);
  ASSERT_EQ(logged(edit, EM_SETSEL).size(), 1u);
  EXPECT_EQ(logged(edit, EM_SETSEL)[0].lParam, MAKELONG(0, 0xFFFF)) << "all of the text";
  press(VK_RETURN);
  EXPECT_EQ(commands(), (std::vector<WPARAM>{2, 1}));

  // A click gives the focus without the keyboard: the frame follows all the same.
  SetFocus(other);
  // Moves the default frame to match a focus that is already set, with no key message involved.
  win16::user::dialog_follow_focus(hdlg);
  EXPECT_EQ(codes[2], kDefPush);
  EXPECT_EQ(codes[1], kPush);
}

TEST_F(DialogKeysTest, OtherWindowsMessagesAreNotTheDialogs) {
  hdlg = make(dialog({item(1, WS_TABSTOP)}));
  // The message is for the owner, so even a Tab must be refused and left to the caller to
  // dispatch.
  MSG for_owner{owner, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessage(hdlg, &for_owner));
  log.clear();
  // A message that has nothing to do with the keyboard still belongs to the dialog when its window
  // is one of the controls. It is dispatched here, so the caller must not dispatch it again.
  MSG paint_ask{GetDlgItem(hdlg, 1), WM_USER + 5, 1, 2, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessage(hdlg, &paint_ask));
  EXPECT_EQ(messages(GetDlgItem(hdlg, 1), {WM_USER + 5}).size(), 1u) << "dispatched";
  EXPECT_FALSE(IsDialogMessage(hdlg, nullptr));
}

}  // namespace
