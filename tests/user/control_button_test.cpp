// The BUTTON class: clicks by mouse and Space, what each kind notifies and
// checks, the dialog codes, group boxes, disabled buttons and the look.
#include "control_fixture.h"
#include "user/ctlpaint.h"

namespace {

// Creates real button windows, feeds them mouse, key and window messages, and checks three
// results: the notifications the parent receives, the state the button reports, and the pixels it
// draws. Input queued on the display takes effect only once pump has run, so checks come after it.
// Colours are compared with the system colours rather than fixed values. These sizes are those of
// the button helper, and the pixel positions in the tests are worked out from them.
constexpr int kW = 100, kH = 30;

class ButtonTest : public ControlTest {
 protected:
  HWND button(DWORD style, const char* text = "OK", int id = 7) {
    return make("BUTTON", text, style, 10, 10, kW, kH, id);
  }
  // Reads the pressed bit of the button's state, which follows the pointer while the button is
  // held.
  bool highlighted(HWND b) { return (SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004) != 0; }
};

// An x of 150 lies outside the button, which is 100 wide; 50, 15 is its middle.
struct ClickCase {
  const char* name;
  POINT release;  // client coordinates
  bool back_inside_first;
  int clicks;
};

TEST_F(ButtonTest, AClickIsAPressAndAReleaseInside) {
  const ClickCase cases[] = {
      {"inside", {50, 15}, false, 1},
      {"outside", {150, 15}, false, 0},
      {"out and back", {50, 15}, true, 1},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so commands logged by the case before would otherwise be
    // counted again.
    log.clear();
    HWND b = button(BS_PUSHBUTTON);
    press(b, 50, 15);
    EXPECT_TRUE(highlighted(b));
    EXPECT_TRUE(commands().empty());  // nothing before the release
    move_to(b, 150, 15);
    EXPECT_FALSE(highlighted(b));  // the pointer left: drawn up again
    if (c.back_inside_first) {
      move_to(b, 50, 15);
      EXPECT_TRUE(highlighted(b));
    }
    // The place of the release decides, not the last move: the "inside" case releases at 50, 15
    // straight after the move to 150, 15 and must still click.
    release(b, c.release.x, c.release.y);
    EXPECT_FALSE(highlighted(b));
    EXPECT_EQ(GetCapture(), 0);
    std::vector<Command> got = commands();
    // Stops the test on a wrong count, so that got[0] is read only when it exists.
    ASSERT_EQ(static_cast<int>(got.size()), c.clicks);
    if (c.clicks == 1) {
      EXPECT_EQ(got[0].id, 7);
      EXPECT_EQ(got[0].from, b);
      EXPECT_EQ(got[0].code, BN_CLICKED);
    }
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SpacePressesOnKeyDownAndClicksOnKeyUp) {
  HWND b = button(BS_PUSHBUTTON);
  SetFocus(b);
  pump();
  display->key(true, VK_SPACE, ' ');
  // A second key down without a key up must not add a click; the check further down expects
  // exactly one.
  display->key(true, VK_SPACE, ' ');  // the key repeats while held
  pump();
  EXPECT_TRUE(highlighted(b));
  EXPECT_TRUE(commands().empty());
  display->key(false, VK_SPACE);
  pump();
  EXPECT_FALSE(highlighted(b));
  EXPECT_EQ(codes_from(b), std::vector<int>{BN_CLICKED});
  // Another key clicks nothing.
  key(VK_RETURN, '\r');
  EXPECT_EQ(commands().size(), 1u);
}

// The list gives the check state expected after each click in turn, and its length is the number
// of clicks made.
struct CheckCase {
  const char* name;
  DWORD style;
  std::vector<UINT> after_each_click;
};

TEST_F(ButtonTest, PlainCheckBoxesAndRadioButtonsOnlyNotifyTheAutomaticOnesCheckThemselves) {
  // An automatic radio button stays checked on its second click, while the automatic check box
  // goes back to 0 and the three-state one runs through 1, 2 and 0.
  const CheckCase cases[] = {
      {"check box", BS_CHECKBOX, {0, 0}},
      {"radio button", BS_RADIOBUTTON, {0, 0}},
      {"automatic check box", BS_AUTOCHECKBOX, {1, 0}},
      {"automatic radio button", BS_AUTORADIOBUTTON, {1, 1}},
      {"automatic three states", BS_AUTO3STATE, {1, 2, 0}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    HWND b = button(c.style, "Memory");
    for (UINT expected : c.after_each_click) {
      click(b, 5, 15);
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected));
    }
    EXPECT_EQ(codes_from(b), std::vector<int>(c.after_each_click.size(), BN_CLICKED));
    DestroyWindow(b);
  }
}

// A group starts at a control with WS_GROUP and ends before the next one that has it, so A, B and
// P form one group and C begins another.
TEST_F(ButtonTest, AutomaticRadioButtonClearsTheOthersOfItsGroupOnly) {
  HWND a = make("BUTTON", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 1);
  HWND b = make("BUTTON", "B", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 2);
  HWND plain = make("BUTTON", "P", BS_RADIOBUTTON, 10, 70, 80, 20, 3);
  HWND other = make("BUTTON", "C", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 4);
  // Checks everything but B beforehand, so that the click on B shows which marks it clears.
  for (HWND h : {a, plain, other}) SendMessage(h, BM_SETCHECK, 1, 0);
  click(b, 5, 10);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);  // not an automatic one
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);  // another group
}

TEST_F(ButtonTest, CheckMarkAppearsOnlyWithBmSetCheck) {
  HWND b = button(BS_CHECKBOX, "Disk");
  const RECT box{0, 0, 20, kH};
  const uint32_t ink = sys_pixel(COLOR_WINDOWTEXT);
  // The count is taken as a baseline because the empty box may already hold pixels of the ink
  // colour.
  const int before = count(b, box, ink);
  click(b, 5, 15);
  EXPECT_EQ(count(b, box, ink), before);  // a plain check box does not mark itself
  SendMessage(b, BM_SETCHECK, 1, 0);
  const int checked = count(b, box, ink);
  EXPECT_GT(checked, before + 10);
  SendMessage(b, BM_SETCHECK, 0, 0);
  EXPECT_EQ(count(b, box, ink), before);
}

TEST_F(ButtonTest, RadioButtonIsRoundAndShowsADotWhenChecked) {
  HWND b = button(BS_RADIOBUTTON, "12 hr");
  const int side = win16::user::ctlpaint::mark_box_size(font_height());
  const int top = (kH - side) / 2;
  // Its box's corners keep the background: the circle leaves them out.
  EXPECT_EQ(pixel(b, 0, top), sys_pixel(COLOR_BTNFACE));
  EXPECT_EQ(pixel(b, side - 1, top + side - 1), sys_pixel(COLOR_BTNFACE));
  // The right and bottom edges of a RECT are exclusive, so from side / 2 - 1 to side / 2 + 2 is
  // three pixels each way, nine in all.
  const RECT centre{side / 2 - 1, top + side / 2 - 1, side / 2 + 2, top + side / 2 + 2};
  EXPECT_EQ(count(b, centre, sys_pixel(COLOR_WINDOW)), 9);
  SendMessage(b, BM_SETCHECK, 1, 0);
  EXPECT_EQ(count(b, centre, sys_pixel(COLOR_WINDOWTEXT)), 9);
}

TEST_F(ButtonTest, DialogCodesByKind) {
  struct Case {
    DWORD style;
    LRESULT code;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_CHECKBOX, DLGC_BUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case& c : cases) {
    HWND b = button(c.style);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetStyleSwapsTheDefaultFrame) {
  HWND b = button(BS_PUSHBUTTON);
  // A plain button's outer edge is the white highlight; the default one's is black.
  EXPECT_EQ(pixel(b, 0, 0), sys_pixel(COLOR_BTNHIGHLIGHT));
  // The low word of lParam asks for a redraw. Nothing is pumped before the pixel is read, so the
  // new frame must be drawn within the call.
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, MAKELPARAM(TRUE, 0));
  EXPECT_EQ(pixel(b, 0, 0), sys_pixel(COLOR_WINDOWFRAME));
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, MAKELPARAM(TRUE, 0));
  EXPECT_EQ(pixel(b, 0, 0), sys_pixel(COLOR_BTNHIGHLIGHT));
  // Only the button's kind may change; losing WS_CHILD would mean that the message had overwritten
  // the whole window style.
  EXPECT_EQ(win16::user::find_window(b)->style & WS_CHILD, static_cast<DWORD>(WS_CHILD));
}

TEST_F(ButtonTest, PressedLookAndFocusRectangle) {
  HWND b = button(BS_PUSHBUTTON, "");
  EXPECT_EQ(pixel(b, 1, 1), sys_pixel(COLOR_BTNFACE));  // raised: light inner edge
  SendMessage(b, BM_SETSTATE, 1, 0);
  EXPECT_EQ(pixel(b, 0, 0), sys_pixel(COLOR_WINDOWFRAME));
  EXPECT_EQ(pixel(b, 1, 1), sys_pixel(COLOR_BTNSHADOW));  // held: a shadow inside the black
  SendMessage(b, BM_SETSTATE, 0, 0);
  // One row of pixels, from x = 3 to 96, which is 94 wide. The button has no text, so nothing but
  // the focus rectangle changes the row.
  const RECT focus_row{3, 3, kW - 3, 4};
  const int dots_before = count(b, focus_row, sys_pixel(COLOR_BTNFACE));
  SetFocus(b);
  pump();
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0008, 0x0008);
  // The dotted rectangle inverts every other pixel of its top row.
  EXPECT_EQ(count(b, focus_row, sys_pixel(COLOR_BTNFACE)), dots_before - (kW - 6 + 1) / 2);
  SetFocus(0);
  pump();
  // Losing the focus must bring back the exact count, with no dots left behind.
  EXPECT_EQ(count(b, focus_row, sys_pixel(COLOR_BTNFACE)), dots_before);
}

TEST_F(ButtonTest, DisabledButtonIgnoresInputAndGreysItsText) {
  HWND b = button(BS_PUSHBUTTON, "CLONE");
  const RECT label{10, 5, kW - 10, kH - 5};
  EXPECT_GT(count(b, label, sys_pixel(COLOR_BTNTEXT)), 0);
  EnableWindow(b, FALSE);
  pump();
  EXPECT_EQ(count(b, label, sys_pixel(COLOR_BTNTEXT)), 0);
  EXPECT_GT(count(b, label, sys_pixel(COLOR_GRAYTEXT)), 0);
  click(b, 50, 15);
  // A disabled window can't take the focus, so the keys that follow must not reach the button
  // either.
  SetFocus(b);
  display->key(true, VK_SPACE, ' ');
  display->key(false, VK_SPACE);
  pump();
  EXPECT_TRUE(codes_from(b).empty());
  EXPECT_NE(GetFocus(), b);
  EnableWindow(b, TRUE);
  pump();
  EXPECT_GT(count(b, label, sys_pixel(COLOR_BTNTEXT)), 0);
}

TEST_F(ButtonTest, GroupBoxFramesItsTitleAndLetsClicksThroughToTheButtonsBelowIt) {
  // Made after the radio button, as a template may: it lies above it.
  HWND radio = make("BUTTON", "Frgrd", BS_RADIOBUTTON, 20, 40, 80, 20, 26);
  HWND group = make("BUTTON", "Text", BS_GROUPBOX, 10, 10, 120, 80, 12);
  // The radio button is still drawn: the group box paints its frame and title only.
  EXPECT_GT(count(radio, RECT{0, 0, 13, 20}, sys_pixel(COLOR_WINDOW)), 20);
  click(radio, 5, 10);
  EXPECT_EQ(codes_from(radio), std::vector<int>{BN_CLICKED});
  // In the parent this point is 110, 80: within the group box, but below the radio button, which
  // ends at y = 60.
  click(group, 100, 70);  // inside the frame, on no button
  EXPECT_TRUE(codes_from(group).empty());
  EXPECT_NE(GetFocus(), group);
  // The frame: a shadow line at half the title's height, cut by the title.
  const int line = font_height() / 2;
  // At x = 110 the line is past the end of the short title, so the gap left for the text can't be
  // hit.
  EXPECT_EQ(pixel(group, 110, line), sys_pixel(COLOR_BTNSHADOW));
  EXPECT_EQ(pixel(group, 110, line + 1), sys_pixel(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pixel(group, 0, 50), sys_pixel(COLOR_BTNSHADOW));
  EXPECT_GT(count(group, RECT{5, 0, 60, 2 * line}, sys_pixel(COLOR_BTNTEXT)), 0);
}

TEST_F(ButtonTest, AsksItsParentForColoursAndPaintsWithTheAnswer) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Set before the button is made, so that its first painting already asks the hook. An empty
  // result leaves a message to the usual handling.
  hook = [red](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CTLCOLOR) return red;
    return std::nullopt;
  };
  HWND b = button(BS_CHECKBOX, "Date");
  EXPECT_EQ(color_queries(b).front(), CTLCOLOR_BTN);
  const Logged query = logged(parent, WM_CTLCOLOR).front();
  EXPECT_NE(query.wParam, 0);  // the painting context
  // RGB puts red in the lowest byte, while the pixel read back has it in the highest, hence
  // 0xFF0000.
  EXPECT_EQ(pixel(b, kW - 2, 2), 0xFF0000u);
  // The hook has to go before the brush is deleted, or a later repaint would be handed a deleted
  // brush. The repaint then shows the usual background.
  hook = nullptr;
  InvalidateRect(b, nullptr, TRUE);
  pump();
  EXPECT_EQ(pixel(b, kW - 2, 2), sys_pixel(COLOR_BTNFACE));
  DeleteObject(red);
}

TEST_F(ButtonTest, NewTextIsPaintedAtOnce) {
  HWND b = button(BS_PUSHBUTTON, "");
  const RECT label{3, 3, kW - 3, kH - 3};
  EXPECT_EQ(count(b, label, sys_pixel(COLOR_BTNTEXT)), 0);
  // No pump follows, so the text must be painted by the time the call returns.
  SetWindowText(b, "HELP");
  EXPECT_GT(count(b, label, sys_pixel(COLOR_BTNTEXT)), 0);
}

}  // namespace
