// Text through messages (WM_SETTEXT, WM_GETTEXT and their pointer tokens)
// and GetKeyState, which the dialog manager and the controls build on.
#include <cstring>

#include "user_fixture.h"

namespace {

using win16::user::param_pointer;
using win16::user::PointerParam;

class DialogTextTest : public UserTest {};

// `size` is the whole buffer including the NUL, `copied` the returned count without it: 12
// characters need a size of 13.
struct CopyCase {
  int size;
  int copied;
  const char* text;
};

TEST_F(DialogTextTest, GetWindowTextCopiesWhatFitsWithItsNul) {
  HWND hwnd = make_popup(0, 0, 50, 20, "Tavrin Clock");
  ASSERT_NE(hwnd, 0);
  EXPECT_EQ(GetWindowTextLength(hwnd), 12);
  const CopyCase cases[] = {
      {13, 12, "Tavrin Clock"},  // exactly room for the text and its NUL
      {12, 11, "Tavrin Cloc"},   // one too small
      {2, 1, "T"},
      {1, 0, ""},
  };
  for (const CopyCase& c : cases) {
    char buffer[32];
    // The filler makes a missing NUL visible: the text would run on into the x's.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetWindowText(hwnd, buffer, c.size), c.copied) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
  // With a size of 0 there is no room even for the NUL, so nothing may be written.
  char untouched[4] = "abc";
  EXPECT_EQ(GetWindowText(hwnd, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST_F(DialogTextTest, SetWindowTextGoesThroughTheProcedureAndRetitlesTheWindow) {
  HWND hwnd = make_popup(0, 0, 50, 20, "Old", WS_POPUP | WS_CAPTION);
  // Creation logs messages too; dropping them leaves WM_SETTEXT as the one entry. The log is
  // checked before the text is read back, since reading sends a message of its own.
  log.clear();
  SetWindowText(hwnd, "New title");
  ASSERT_EQ(messages(hwnd), (std::vector<UINT>{WM_SETTEXT}));
  char buffer[20];
  GetWindowText(hwnd, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "New title");
  EXPECT_EQ(native("New title")->params.title, "New title") << "the display's title follows";
  SetWindowText(hwnd, nullptr);
  EXPECT_EQ(GetWindowTextLength(hwnd), 0) << "no text is the empty text";
}

TEST_F(DialogTextTest, TokensNestAndDieWithTheirSend) {
  HWND reader = make_popup(0, 0, 10, 10, "reader");
  HWND other = make_popup(0, 0, 10, 10, "other text");
  LPARAM seen = 0;
  std::string inner;
  hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (hwnd != reader || msg != WM_SETTEXT) return std::nullopt;
    seen = lParam;
    // A nested send while the outer token lives: both resolve to their own.
    char buffer[32];
    GetWindowText(other, buffer, sizeof buffer);
    inner = buffer;
    EXPECT_STREQ(static_cast<const char*>(param_pointer(lParam)), "outer");
    // Falling through to the default handling stores the text, which the check of window_text()
    // after the send relies on.
    return std::nullopt;
  };
  SetWindowText(reader, "outer");
  EXPECT_EQ(inner, "other text");
  EXPECT_EQ(win16::user::window_text(reader), "outer");
  // Zero resolves to null in any case, so without this the check that the token has died would
  // prove nothing.
  ASSERT_NE(seen, 0);
  EXPECT_EQ(param_pointer(seen), nullptr) << "the token is gone after the send";
  EXPECT_EQ(param_pointer(0), nullptr);
  EXPECT_EQ(param_pointer(12345), nullptr) << "a plain number is no pointer";
  {
    PointerParam none(nullptr);
    EXPECT_EQ(none.lparam(), 0);
  }
}

TEST_F(DialogTextTest, KeyStateFollowsModifierKeysAndButtons) {
  namespace backend = win16::backend;
  HWND hwnd = make_popup(10, 10, 50, 50, "keys");
  ShowWindow(hwnd, SW_SHOWNORMAL);
  display->set_focus(display->window_by_title("keys"));
  win16::testing::pump_messages();
  // A negative result means the key is down. The state follows the messages as they are processed,
  // hence a pump before each look.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  display->key(true, VK_SHIFT);
  win16::testing::pump_messages();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the Shift key's own press counts";
  display->key(true, VK_TAB, '\t', backend::kModShift);
  display->key(false, VK_TAB, 0, backend::kModShift);
  display->key(true, VK_CONTROL, 0, backend::kModShift);
  win16::testing::pump_messages();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // The event still lists Shift among its modifiers, as they stood before the release; the key's
  // own release has to win over them.
  display->key(false, VK_SHIFT, 0, backend::kModShift | backend::kModControl);
  win16::testing::pump_messages();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "released";
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // A button press carries modifiers too, and this one carries none, so the Control press from
  // before is cleared without a release event.
  display->mouse_button(1, true, 20, 20);
  win16::testing::pump_messages();
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "the press came without Control held";
  EXPECT_GE(GetKeyState(VK_RBUTTON), 0);
  EXPECT_EQ(GetKeyState('A'), 0) << "other keys are not tracked";
}

}  // namespace
