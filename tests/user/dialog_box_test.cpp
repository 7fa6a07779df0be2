// DialogBox and the modal loop: creation order and WM_INITDIALOG, the loop
// that keeps the owner ticking, EndDialog's value, the owner disabled and
// enabled again, the dialog's place, and the ways a dialog cannot be made.
#include <cstring>

#include "dialog_fixture.h"
#include "gdi/gdi_internal.h"

namespace {

// The test's own resources: template 1 is good, 2 is cut short, 3 names a
// class nobody registered.
std::vector<uint8_t> resource_bytes(int which) {
  // The header comes first: style, one item, place and size in dialog units, two empty names for
  // menu and class, then the caption. The order of the calls is the layout, so a field added or
  // moved here shifts everything after it.
  TemplateBytes t;
  t.d(WS_POPUP | WS_CAPTION).b(1).w(10).w(10).w(100).w(50).b(0).b(0).s("From resource");
  t.w(4).w(4).w(30).w(12).w(1).d(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  if (which == 3)
    t.s("NoSuchClass");
  else
    t.s("TestCtl");
  // The item's text, then a zero byte for no creation data.
  t.s("OK").b(0);
  // The bytes end in 'O', 'K', NUL, 0. Dropping three leaves a lone 'O', so the item's text runs
  // into the end of the data with no NUL.
  if (which == 2) t.v.resize(t.v.size() - 3);
  return t.v;
}

}  // namespace

// The lookup that DialogBox reaches in this test program. It matches the type and a numeric id; a
// name given as a string is an address here and equals none of the ids.
extern "C" const Win16Resource* win16_find_resource(uint16_t type, const char* name) {
  // Static, because kTable keeps pointers into these vectors and callers get pointers into kTable.
  // The bytes are built on the first call and must be declared before the table that takes their
  // addresses.
  static const std::vector<uint8_t> kBytes[] = {resource_bytes(1), resource_bytes(2),
                                                resource_bytes(3)};
  static const Win16Resource kTable[] = {
      {kWin16ResourceDialog, 1, nullptr, kBytes[0].data(), static_cast<uint32_t>(kBytes[0].size())},
      {kWin16ResourceDialog, 2, nullptr, kBytes[1].data(), static_cast<uint32_t>(kBytes[1].size())},
      {kWin16ResourceDialog, 3, nullptr, kBytes[2].data(), static_cast<uint32_t>(kBytes[2].size())},
  };
  // MAKEINTRESOURCE carries the number in the pointer itself, so the pointer is compared as an
  // integer and not read.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  for (const Win16Resource& r : kTable)
    if (r.type == type && id == r.id) return &r;
  return nullptr;
}

namespace {

using DialogBoxTest = DialogTest;

// Dialog units to pixels as Windows rounds them (MulDiv).
int px(int units, int base, int per) {
  // Adding half the divisor before dividing rounds to the nearest pixel, halves upward, for units
  // of zero or more. With a base of 7, 30 horizontal units are 52.5 pixels: (30 * 7 * 2 + 4) / 8 =
  // 53.
  return (units * base * 2 + per) / (2 * per);
}

POINT base_units() {
  // The width of a base unit is in the low word and the height in the high word. Horizontal units
  // are quarters of the first, vertical units eighths of the second.
  LONG b = GetDialogBaseUnits();
  return POINT{LOWORD(b), HIWORD(b)};
}

TEST_F(DialogBoxTest, ControlsComeInTemplateOrderThenInitDialogWithTheFirstTabStop) {
  DialogTemplate t = dialog({item(10, 0, 2, 3, 40, 8), item(11, WS_TABSTOP, 4, 16, 30, 12),
                             item(12, WS_TABSTOP, 50, 16, 30, 12)});
  HWND seen = 0, second = 0;
  bool visible_at_init = true, owner_enabled_at_init = true;
  std::vector<int> ids;
  // The dialog is gone by the time run returns, so whatever needs a live window is checked or
  // copied out here.
  dialog_hook = [&](HWND hdlg, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg != WM_INITDIALOG) return std::nullopt;
    seen = hdlg;
    visible_at_init = IsWindowVisible(hdlg);
    owner_enabled_at_init = IsWindowEnabled(owner);
    for (HWND c : win16::user::child_windows(hdlg)) ids.push_back(GetDlgCtrlID(c));
    second = GetDlgItem(hdlg, 11);
    // The expected edges are bare template units with no dialog position added, so the stored
    // rectangle is relative to the dialog.
    RECT r = win16::user::find_window(GetDlgItem(hdlg, 11))->rect;
    POINT b = base_units();
    EXPECT_EQ(r.left, px(4, b.x, 4));
    EXPECT_EQ(r.top, px(16, b.y, 8));
    EXPECT_EQ(r.right - r.left, px(30, b.x, 4));
    EXPECT_EQ(r.bottom - r.top, px(12, b.y, 8));
    // Ended before the loop has shown the dialog. The value 42 must still come out of run, and the
    // window must not appear on the display at all.
    EndDialog(hdlg, 42);
    return TRUE;
  };
  EXPECT_EQ(run(t, 0x1234), 42);
  ASSERT_NE(seen, 0);
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 12}));
  EXPECT_FALSE(visible_at_init) << "the dialog is shown after WM_INITDIALOG";
  EXPECT_FALSE(owner_enabled_at_init);
  auto init = dialog_messages(WM_INITDIALOG);
  ASSERT_EQ(init.size(), 1u);
  // Item 10 comes earlier in the template but has no WS_TABSTOP, so 11 is the first tab stop.
  EXPECT_EQ(init[0].wParam, second) << "wParam: the first tab stop";
  EXPECT_EQ(init[0].lParam, 0x1234);
  EXPECT_EQ(dialog_messages(WM_INITDIALOG)[0].hwnd, seen);
  EXPECT_FALSE(IsWindow(seen)) << "destroyed after the loop";
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(display->window_by_title("Test Dialog"), 0u) << "never shown, now gone";
}

// The timers drive this test as a chain: each handler moves the clock on so that the next timer
// falls due. WM_INITDIALOG leads to the dialog's timer 7, that to the owner's first tick, and the
// third tick ends the dialog.
TEST_F(DialogBoxTest, TheLoopKeepsTheOwnerTickingAndPaintingUntilEndDialog) {
  SetTimer(owner, 100, 1000, nullptr);
  HWND hdlg = 0;
  int owner_ticks = 0;
  std::vector<WPARAM> dialog_timer_ids;
  dialog_hook = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) {
      hdlg = h;
      SetTimer(h, 7, 100, nullptr);  // a dialog's timer goes to the dialog
      clock.advance(100 * kMilli);
    } else if (msg == WM_TIMER) {
      dialog_timer_ids.push_back(wParam);
      // Killed before the clock moves a whole second. A 100 ms timer left running would be due
      // again and add a second 7 to the recorded ids.
      KillTimer(h, 7);
      clock.advance(kSecond);
      return TRUE;
    }
    return std::nullopt;
  };
  hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (hwnd != owner || msg != WM_TIMER) return std::nullopt;
    EXPECT_TRUE(IsWindowVisible(hdlg));
    EXPECT_FALSE(IsWindowEnabled(owner));
    // The first two ticks invalidate the owner and the third ends the dialog instead, which is why
    // two WM_PAINT messages are expected below and not three.
    if (++owner_ticks == 3) {
      EndDialog(hdlg, 7);
    } else {
      InvalidateRect(owner, nullptr, FALSE);  // the owner paints too
      clock.advance(kSecond);
    }
    return 0;
  };
  // Drops what the fixture's setup logged, so that the owner's paints counted below belong to the
  // loop.
  log.clear();
  EXPECT_EQ(run(dialog({item(1, WS_TABSTOP)})), 7);
  EXPECT_EQ(owner_ticks, 3);
  EXPECT_EQ(dialog_timer_ids, (std::vector<WPARAM>{7}));
  for (const Logged& l : logged(owner, WM_TIMER)) EXPECT_EQ(l.wParam, 100) << "never the dialog's";
  EXPECT_EQ(logged(owner, WM_PAINT).size(), 2u);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(hdlg));
}

TEST_F(DialogBoxTest, TheDialogTakesTheFocusAndGivesItBack) {
  auto owner_native = display->window_by_title("Owner");
  display->set_focus(owner_native);
  // The display's focus change arrives as a message. Until it is pumped, GetFocus need not agree
  // with the display.
  win16::testing::pump_messages();
  ASSERT_EQ(GetFocus(), owner);
  win16::backend::NativeWindow focused_while_open = 0, dialog_native = 0;
  int focus_while_open = 0;
  dialog_hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) {
      // At WM_INITDIALOG the dialog is not yet shown and the focus not yet set, so the look at
      // both is put off to a timer that fires inside the loop.
      SetTimer(h, 1, 100, nullptr);
      clock.advance(100 * kMilli);
      // TRUE asks the dialog manager to place the first focus, here on item 6, as item 5 is no tab
      // stop.
      return TRUE;
    }
    if (msg == WM_TIMER) {
      focused_while_open = display->focused();
      dialog_native = display->window_by_title("Test Dialog");
      focus_while_open = GetDlgCtrlID(GetFocus());
      EndDialog(h, 1);
    }
    return std::nullopt;
  };
  EXPECT_EQ(run(dialog({item(5, 0), item(6, WS_TABSTOP)})), 1);
  ASSERT_NE(dialog_native, 0u);
  EXPECT_EQ(focused_while_open, dialog_native);
  EXPECT_EQ(focus_while_open, 6) << "the first tab stop, kept on activation";
  win16::testing::pump_messages();
  EXPECT_EQ(display->focused(), owner_native);
  EXPECT_EQ(GetFocus(), owner);
}

// Two timers split the work. Timer 1 fires once the dialog is on the screen and queues the drag;
// timer 2 fires after the loop has handled those mouse events and measures the result.
TEST_F(DialogBoxTest, DraggingTheCaptionMovesTheDialog) {
  RECT before{}, after{};
  dialog_hook = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) {
      SetTimer(h, 1, 100, nullptr);
      clock.advance(100 * kMilli);
    } else if (msg == WM_TIMER && wParam == 1) {
      KillTimer(h, 1);
      GetWindowRect(h, &before);
      // Pressed on the caption's middle, dragged by (-30, +40), released.
      int x = (before.left + before.right) / 2, y = before.top + 8;
      display->mouse_button(1, true, x, y);
      display->mouse_move(x - 10, y + 15);
      // Both moves are counted from the point of the press, not from each other. The dialog must
      // end 30 to the left, not 10 + 30 = 40.
      display->mouse_move(x - 30, y + 40);
      display->mouse_button(1, false, x - 30, y + 40);
      SetTimer(h, 2, 100, nullptr);
      clock.advance(100 * kMilli);
      return TRUE;
    } else if (msg == WM_TIMER) {
      GetWindowRect(h, &after);
      EndDialog(h, 3);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(run(dialog({item(1, WS_TABSTOP)})), 3);
  EXPECT_EQ(after.left, before.left - 30);
  EXPECT_EQ(after.top, before.top + 40);
  // An unchanged width shows that the drag moved the window and did not size it.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(DialogBoxTest, ActivatingTheDisabledOwnerActivatesItsDialog) {
  auto owner_native = display->window_by_title("Owner");
  win16::backend::NativeWindow focused_after = 0, dialog_native = 0;
  int focus_after = 0;
  dialog_hook = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) {
      SetTimer(h, 1, 100, nullptr);
      clock.advance(100 * kMilli);
      return TRUE;
    }
    if (msg == WM_TIMER && wParam == 1) {
      KillTimer(h, 1);
      // The owner is disabled while the dialog runs, so giving it the display's focus must send
      // the focus on to the dialog. Timer 2 looks at the outcome after the loop has handled the
      // change.
      display->set_focus(owner_native);  // a click on the owner, say
      SetTimer(h, 2, 100, nullptr);
      clock.advance(100 * kMilli);
      return TRUE;
    }
    if (msg == WM_TIMER) {
      focused_after = display->focused();
      dialog_native = display->window_by_title("Test Dialog");
      focus_after = GetDlgCtrlID(GetFocus());
      EndDialog(h, 1);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(run(dialog({item(4, WS_TABSTOP)})), 1);
  EXPECT_EQ(focused_after, dialog_native);
  EXPECT_EQ(focus_after, 4) << "the keys go to the dialog's control again";
}

struct FailCase {
  const char* what;
  int resource;  // 0: no display at all
};

// Runs the same checks on each way of failing: -1 as the result, no call of the dialog procedure,
// and an owner that can still be used.
class DialogFailTest : public DialogTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DialogFailTest, GivesMinusOneAndLeavesTheOwnerEnabled) {
  const FailCase& c = GetParam();
  // Takes the display away from the user module. The owner's handle is of no use after that, so
  // this case passes no parent and returns before the checks that need one.
  if (c.resource == 0) win16::user::reset(nullptr);
  HWND parent = c.resource == 0 ? 0 : owner;
  // The case without a display asks for template 1, the good one, so that the missing display is
  // the one thing that can make it fail.
  EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(c.resource == 0 ? 1 : c.resource), parent, DialogProc),
            -1);
  EXPECT_TRUE(dialog_messages(WM_INITDIALOG).empty()) << "the procedure never ran";
  if (parent == 0) return;  // the display is gone
  EXPECT_TRUE(IsWindowEnabled(parent));
  // An unknown control class shows up while the controls are being made. A dialog window made
  // before that must not be left behind.
  EXPECT_EQ(display->window_by_title("From resource"), 0u);
}

// The rows fail at different steps: reading a template that stops inside a text, making a control
// of class NoSuchClass, finding id 99, which is not in the table, and having no display to make a
// window on.
INSTANTIATE_TEST_SUITE_P(Table, DialogFailTest,
                         ::testing::Values(FailCase{"cut short", 2},
                                           FailCase{"unknown control class", 3},
                                           FailCase{"no such template", 99},
                                           FailCase{"no display", 0}));

// The whole way from bytes to window: win16_find_resource gives template 1, its item becomes
// control 1 with the text "OK", and EndDialog's value comes back through DialogBox.
TEST_F(DialogBoxTest, ATemplateResourceMakesTheDialog) {
  dialog_hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg != WM_INITDIALOG) return std::nullopt;
    EXPECT_NE(GetDlgItem(h, 1), 0);
    char text[8];
    GetDlgItemText(h, 1, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    EndDialog(h, 12);
    return TRUE;
  };
  EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(1), owner, DialogProc), 12);
  EXPECT_EQ(DialogBoxParam(1, "#1", owner, DialogProc, 0), -1)
      << "the test's resources answer numbers only";
}

TEST_F(DialogBoxTest, WithNothingLeftToWaitForTheDialogGivesUp) {
  // No timer and no display descriptor: no message can ever end it.
  HWND made = 0;
  dialog_hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) made = h;
    return std::nullopt;
  };
  // The result is the same -1 as for a dialog that could not be made, although WM_INITDIALOG ran.
  // A dialog made before giving up must still be destroyed and its owner enabled again.
  EXPECT_EQ(run(dialog({item(1, WS_TABSTOP)})), -1);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogBoxTest, AQuitMessageEndsTheLoopAndIsPostedAgain) {
  dialog_hook = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) PostQuitMessage(3);
    return std::nullopt;
  };
  // The modal loop takes the quit message out of the queue. If it did not post it again, the
  // program's own loop would run on, so the pump below must still find exit code 3.
  EXPECT_EQ(run(dialog({item(1, WS_TABSTOP)})), 0) << "no EndDialog: the dialog's value is 0";
  int code = -1;
  win16::testing::pump_messages(&code);
  EXPECT_EQ(code, 3);
}

// The owner's place and the template's place go in. The clamp flags name the screen edges at which
// the dialog is expected to be stopped, instead of at its computed position.
struct PlaceCase {
  const char* what;
  int owner_x, owner_y;
  int x, y;  // template, dialog units
  bool absolute;
  bool clamp_right, clamp_bottom, clamp_left, clamp_top;
};

class DialogPlaceTest : public DialogTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(DialogPlaceTest, ClientAreaAtTheTemplatesPlaceKeptOnTheScreen) {
  const PlaceCase& c = GetParam();
  MoveWindow(owner, c.owner_x, c.owner_y, 95, 32, FALSE);
  // No items are needed, as the frame alone is measured. The size is the fixture's default of 188
  // by 122 units.
  DialogTemplate t = dialog({}, c.x, c.y);
  if (c.absolute) t.style |= DS_ABSALIGN;
  HWND hdlg = make(t);
  ASSERT_NE(hdlg, 0);
  POINT b = base_units();
  RECT r;
  GetWindowRect(hdlg, &r);
  // The template gives the client size. The frame adds one pixel of border left and right, and the
  // caption above with one pixel of border below.
  int width = px(188, b.x, 4) + 2, height = px(122, b.y, 8) + win16::user::kCaptionHeight + 1;
  EXPECT_EQ(r.right - r.left, width) << "client size plus border";
  EXPECT_EQ(r.bottom - r.top, height) << "client size plus caption and border";
  // Without DS_ABSALIGN the template's place counts from the owner's client area, which begins one
  // pixel inside its border. With it, the place counts from the screen's corner.
  int origin_x = c.absolute ? 0 : c.owner_x + 1, origin_y = c.absolute ? 0 : c.owner_y + 1;
  // The client area stands at the template's place, so the frame begins one pixel further left and
  // 20 higher. With base units of 8 by 16 and the owner at (100, 80): left = 101 + 28 - 1 = 128,
  // top = 81 + 94 - 20 = 155.
  int left = origin_x + px(c.x, b.x, 4) - 1, top = origin_y + px(c.y, b.y, 8) - 20;
  // The screen is 800 by 600, and a dialog that would cross an edge is pushed back to touch it.
  // With a base width of 8 the frame is 378 wide, so left becomes 422.
  if (c.clamp_right) left = 800 - width;
  if (c.clamp_bottom) top = 600 - height;
  if (c.clamp_left) left = 0;
  if (c.clamp_top) top = 0;
  EXPECT_EQ(r.left, left) << c.what;
  EXPECT_EQ(r.top, top) << c.what;
  POINT client{0, 0};
  ClientToScreen(hdlg, &client);
  EXPECT_EQ(client.x, r.left + 1);
  EXPECT_EQ(client.y, r.top + win16::user::kCaptionHeight);
  // Mapping the point back must give (0, 0), so both conversions use the same client origin.
  POINT back = client;
  ScreenToClient(hdlg, &back);
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.y, 0);
  DestroyWindow(hdlg);
}

// The second row pushes the dialog off to the right and bottom, the last one to the left and top.
// In the absolute rows the owner's place must have no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogPlaceTest,
    ::testing::Values(
        PlaceCase{"beside the owner", 100, 80, 14, 47, false, false, false, false, false},
        PlaceCase{"owner in the bottom-right corner", 700, 560, 14, 47, false, true, true, false,
                  false},
        PlaceCase{"from the screen's origin", 400, 300, 30, 40, true, false, false, false, false},
        PlaceCase{"above and left of the screen", 100, 80, -40, -40, true, false, false, true,
                  true}));

TEST_F(DialogBoxTest, BaseUnitsAreTheFontsAverageLetterWidthAndHeightAndFollowTheDpi) {
  // Works out the expected units independently, from the font in a screen DC. Adding 26, half of
  // the 52 letters, rounds the average: a width of 395 gives 421 / 52 = 8, where plain division
  // gives 7.
  auto measure = [] {
    HDC hdc = GetDC(0);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = LOWORD(GetTextExtent(hdc, letters, 52));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    ReleaseDC(0, hdc);
    return POINT{(width + 26) / 52, tm.tmHeight};
  };
  POINT at96 = base_units();
  EXPECT_EQ(at96.x, measure().x);
  EXPECT_EQ(at96.y, measure().y);
  // Four horizontal and eight vertical units make one base unit each, so the left and top edges
  // must come out as the base units themselves.
  RECT r{4, 8, 188, 122};
  MapDialogRect(0, &r);
  EXPECT_EQ(r.left, at96.x);
  EXPECT_EQ(r.top, at96.y);
  EXPECT_EQ(r.right, px(188, at96.x, 4));
  EXPECT_EQ(r.bottom, px(122, at96.y, 8));

  win16::gdi::set_dpi(192);
  POINT at192 = base_units();
  // The resolution is shared by the whole program, so it goes back to 96 before the checks and
  // later tests measure as before.
  win16::gdi::set_dpi(96);
  // Each average is rounded by itself, so doubling need not be exact: 7.4 rounds to 7, while 14.8
  // rounds to 15 and not 14.
  EXPECT_NEAR(at192.x, 2 * at96.x, 2) << "twice the resolution, twice the units";
  EXPECT_NEAR(at192.y, 2 * at96.y, 2);
}

struct FocusCase {
  const char* what;
  BOOL init_result;
  UINT first_code;  // WM_GETDLGCODE of the first tab stop
  bool focused, selected;
};

class DialogInitFocusTest : public DialogTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(DialogInitFocusTest, InitDialogsAnswerDecidesTheFirstFocus) {
  const FocusCase& c = GetParam();
  // Set before the dialog is made, because the first focus is decided during creation and the
  // control must already have its answer.
  codes[21] = c.first_code;
  dialog_hook = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) return c.init_result;
    return std::nullopt;
  };
  HWND hdlg = make(dialog({item(20, 0), item(21, WS_TABSTOP), item(22, WS_TABSTOP)}));
  ASSERT_NE(hdlg, 0);
  HWND first = GetDlgItem(hdlg, 21);
  EXPECT_EQ(GetFocus() == first, c.focused) << c.what;
  bool selected = false;
  // Selecting a whole text is EM_SETSEL with start 0 in the low word of lParam and end 0xFFFF in
  // the high word. Other selections do not count here.
  for (const Logged& l : logged(first, EM_SETSEL))
    selected = selected || (l.wParam == 0 && LOWORD(l.lParam) == 0 && HIWORD(l.lParam) == 0xFFFF);
  EXPECT_EQ(selected, c.selected) << c.what;
  DestroyWindow(hdlg);
}

// The last row has an edit-like control but answers FALSE, so its selection stays untouched too:
// the text is selected together with the focus, not without it.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogInitFocusTest,
    ::testing::Values(FocusCase{"nonzero: focus, an edit's text selected", TRUE,
                                DLGC_HASSETSEL | DLGC_WANTCHARS, true, true},
                      FocusCase{"nonzero: a button is only focused", TRUE, DLGC_BUTTON, true,
                                false},
                      FocusCase{"zero: no focus at all", FALSE, DLGC_HASSETSEL, false, false}));

}  // namespace
