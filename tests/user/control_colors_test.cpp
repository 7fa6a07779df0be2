// The system colours' brushes and the colours a control paints with when
// it asks (control_colors): the defaults by kind, who is asked, and what a
// parent's answer changes.
#include "control_fixture.h"
#include "gdi/gdi_internal.h"
#include "user/controls.h"

namespace {

using win16::user::control_colors;

// Checks which brush control_colors returns and which colours it leaves in a device context. SetUp
// puts a STATIC child on the parent, takes a context for it and then empties the log, so that
// nothing logged while the child was made is counted. The tests call control_colors directly, read
// the context back and look up the WM_CTLCOLOR the parent received. The last test leaves
// control_colors aside and checks the system colours and brushes behind the defaults.
class ControlColorsTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    child = make("STATIC", "", SS_LEFT, 0, 0, 10, 10, 5);
    hdc = GetDC(child);
    log.clear();
  }
  void TearDown() override {
    ReleaseDC(child, hdc);
    ControlTest::TearDown();
  }
  // The context's text and background colours, read back through their setters.
  std::pair<uint32_t, uint32_t> text_and_background() {
    // Each setter returns the colour it replaces, so writing 0 reads the old value; the last two
    // calls put both back.
    COLORREF text = SetTextColor(hdc, 0);
    COLORREF bk = SetBkColor(hdc, 0);
    SetTextColor(hdc, text);
    SetBkColor(hdc, bk);
    return {text, bk};
  }
  static COLORREF color_of(HBRUSH b) {
    // RGB() never sets the top byte, so this start value cannot pass for a real colour if
    // brush_color writes nothing.
    COLORREF c = 0xFFFFFFFF;
    win16::gdi::brush_color(b, &c);
    return c;
  }

  HWND child = 0;
  HDC hdc = 0;
};

TEST_F(ControlColorsTest, DefaultsByKindWhenTheParentAnswersNothing) {
  struct Case {
    int kind;
    int text, background, brush;
  };
  // The scroll bar is the one kind whose brush differs from its background colour.
  const Case cases[] = {
      {CTLCOLOR_EDIT, COLOR_WINDOWTEXT, COLOR_WINDOW, COLOR_WINDOW},
      {CTLCOLOR_STATIC, COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_BTNFACE},
      {CTLCOLOR_BTN, COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_BTNFACE},
      {CTLCOLOR_SCROLLBAR, COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_SCROLLBAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    log.clear();
    HBRUSH b = control_colors(child, hdc, c.kind);
    EXPECT_EQ(b, GetSysColorBrush(c.brush));
    EXPECT_EQ(text_and_background(), std::make_pair(GetSysColor(c.text), GetSysColor(c.background)));
    std::vector<Logged> asked = logged(parent, WM_CTLCOLOR);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, hdc);
    EXPECT_EQ(asked[0].lParam, MAKELPARAM(child, c.kind));
  }
}

TEST_F(ControlColorsTest, AParentsBrushAndColoursAreUsedItsZeroLeavesTheDefaults) {
  HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
  // The hook holds this by reference, so a later assignment changes the reply without installing
  // the hook again.
  LRESULT answer = 0;
  hook = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_CTLCOLOR) return std::nullopt;
    SetTextColor(static_cast<HDC>(wParam), RGB(9, 9, 9));
    return answer;
  };
  answer = mine;
  EXPECT_EQ(control_colors(child, hdc, CTLCOLOR_STATIC), mine);
  EXPECT_EQ(text_and_background().first, RGB(9, 9, 9));
  // A 0 answer means the defaults, whatever the parent set meanwhile.
  answer = 0;
  EXPECT_EQ(control_colors(child, hdc, CTLCOLOR_STATIC), GetSysColorBrush(COLOR_BTNFACE));
  // The hook has just set RGB(9, 9, 9) again, so the default text colour must be put in after the
  // parent replies.
  EXPECT_EQ(text_and_background().first, GetSysColor(COLOR_BTNTEXT));
  // Something that is no brush (a procedure's TRUE) paints with the default brush.
  answer = 1;
  EXPECT_EQ(control_colors(child, hdc, CTLCOLOR_STATIC), GetSysColorBrush(COLOR_BTNFACE));
  // The hook refers to a local variable, so it has to go before the test returns and TearDown
  // runs.
  hook = nullptr;
  DeleteObject(mine);
}

TEST_F(ControlColorsTest, ADialogIsAskedAboutItself) {
  control_colors(parent, hdc, CTLCOLOR_DLG);
  std::vector<Logged> asked = logged(parent, WM_CTLCOLOR);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].lParam, MAKELPARAM(parent, CTLCOLOR_DLG));
}

TEST_F(ControlColorsTest, SystemBrushesAreTheSystemColoursAndOutliveDeleteObject) {
  for (int i = COLOR_SCROLLBAR; i <= COLOR_BTNHIGHLIGHT; ++i) {
    HBRUSH b = GetSysColorBrush(i);
    EXPECT_EQ(color_of(b), GetSysColor(i)) << i;
    DeleteObject(b);
    // The same handle must come back and still hold its colour.
    EXPECT_EQ(GetSysColorBrush(i), b);
    EXPECT_EQ(color_of(b), GetSysColor(i));
  }
  // One past the last index has no brush; a bad colour index gives 0, the same value as black.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNHIGHLIGHT + 1), 0);
  EXPECT_EQ(GetSysColor(-1), 0u);
  // The classic grey scheme.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
}

}  // namespace
