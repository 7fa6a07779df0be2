// MessageBox: its layout (wrapped text, centred on the screen), the stop
// icon, the caption, the keys that end it, and a box shown while another
// dialog is open. The owner's timer looks at the open box, as a user would.
#include <cstring>

#include "dialog_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNavy = 0x000080;

const char kLongText[] =
    "The clone could not be started: the program was not found in its folder or on the "
    "search path, or there was not enough memory to run it. Close other programs and "
    "try once more.";

// MessageBox() does not return while the box is open, so a test cannot look at the box from
// outside. Instead show() arms a timer on the owner, and the hook inspects the box and sends the
// key from within the box's own message loop.
class MessageBoxTest : public DialogTest {
 protected:
  // Calls `look` with the box's native window once it is open, then presses `vk`.
  int show(const char* text, const char* caption, UINT type, UINT vk,
           std::function<void(const win16::backend::HeadlessBackend::Window&)> look = {}) {
    // The 1000 ms timer is already due when the box opens, because the test's clock moves on
    // before MessageBox() is called. The box's loop then hands out the WM_TIMER.
    SetTimer(owner, 1, 1000, nullptr);
    clock.advance(kSecond);
    hook = [this, caption, vk, look](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (hwnd != owner || msg != WM_TIMER) return std::nullopt;
      // One look is enough: a timer left running could come due again and repeat both the look and
      // the key press.
      KillTimer(owner, 1);
      const auto* box = display->window(display->window_by_title(caption));
      EXPECT_NE(box, nullptr);
      if (box != nullptr && look) look(*box);
      opened = box != nullptr;
      display->key(true, vk, vk == VK_RETURN ? '\r' : vk == VK_ESCAPE ? 0x1B : 0);
      return 0;
    };
    return MessageBox(owner, text, caption, type);
  }


  // Stays false when the timer never fired or no window bore the caption, so tests check it beside
  // the result.
  bool opened = false;
};

TEST_F(MessageBoxTest, TheTextWrapsTheBoxIsCentredAndTheStopIconIsDrawn) {
  int one_line = 0;
  {
    HDC hdc = GetDC(0);
    one_line = LOWORD(GetTextExtent(hdc, kLongText, static_cast<int>(strlen(kLongText))));
    ReleaseDC(0, hdc);
  }
  auto look = [&](const win16::backend::HeadlessBackend::Window& box) {
    const auto& p = box.params;
    EXPECT_TRUE(p.dialog);
    EXPECT_TRUE(p.modal);
    EXPECT_EQ(p.transient_for, display->window_by_title("Owner"));
    // The screen is 800 by 600. The tolerance of 1 covers the halving of an odd remainder: a width
    // of 301 leaves 499, and 499 / 2 gives 249.
    EXPECT_NEAR(p.x, (800 - p.width) / 2, 1) << "centred across";
    EXPECT_NEAR(p.y, (600 - p.height) / 2, 1) << "and down";
    EXPECT_LT(p.width, one_line) << "the text is wrapped";
    EXPECT_LE(p.width, 800 * 5 / 8) << "at a sensible width";
    TEXTMETRIC tm{};
    HDC hdc = GetDC(0);
    GetTextMetrics(hdc, &tm);
    ReleaseDC(0, hdc);
    EXPECT_GT(p.height, 3 * tm.tmHeight + win16::user::kCaptionHeight) << "over several lines";

    // The icon: a red disc with a white cross in its middle.
    const auto& s = box.shown;
    const int sw = box.params.width, sh = box.params.height;
    auto at = [&](int x, int y) { return s[static_cast<size_t>(y) * sw + x]; };
    // The bounds start inside out, so the first red pixel sets all four. Without one, `right`
    // stays -1 and the assertion after the loop stops the test before the centre is worked out.
    int left = sw, right = -1, top = sh, bottom = -1;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        if (at(x, y) == kRed) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "no red at all";
    // Both edges are inclusive, so a disc of 32 pixels gives a difference of 31; the tolerance
    // lets 28 to 32 pass.
    EXPECT_NEAR(right - left, 30, 2) << "about 32 pixels across";
    EXPECT_NEAR(bottom - top, 30, 2);
    EXPECT_EQ(at((left + right) / 2, (top + bottom) / 2), kWhite) << "the cross";
    EXPECT_LT(right, sw / 3) << "at the left, before the text";

    // The caption: active, with the title centred.
    EXPECT_EQ(at(3, 3), kNavy);
    int first = sw, last = -1;
    for (int y = 1; y < win16::user::kCaptionHeight - 1; ++y)
      for (int x = 0; x < sw; ++x)
        if (at(x, y) == kWhite) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    // The left margin is `first` and the right one sw - 1 - last, so they are equal when first +
    // last is sw - 1. In a box 300 wide with ink from 100 to 199, both margins are 100 and the sum
    // is 299.
    ASSERT_GE(last, 0);
    // As much room left of the title as right of it, give or take the ink's bearings.
    EXPECT_NEAR(first + last, sw - 1, 6);
  };
  EXPECT_EQ(show(kLongText, "Tavrin Error", MB_OK | MB_ICONHAND, VK_RETURN, look), IDOK);
  EXPECT_TRUE(opened);
  EXPECT_EQ(display->window_by_title("Tavrin Error"), 0u) << "gone";
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxTest, WithoutAnIconThereIsNoRedAndTheCaptionFits) {
  const char caption[] = "A rather long caption for so short a text";
  int caption_w = 0;
  {
    HDC hdc = GetDC(0);
    caption_w = LOWORD(GetTextExtent(hdc, caption, static_cast<int>(strlen(caption))));
    ReleaseDC(0, hdc);
  }
  // The text is far narrower than the caption, so only a width that takes the title into account
  // passes.
  auto look = [&](const win16::backend::HeadlessBackend::Window& box) {
    int red = 0;
    for (uint32_t p : box.shown) red += p == kRed;
    EXPECT_EQ(red, 0);
    EXPECT_GT(box.params.width, caption_w) << "the whole title shows";
  };
  EXPECT_EQ(show("OK?", caption, MB_OK, VK_ESCAPE, look), IDOK);
}

struct KeyCase {
  const char* what;
  UINT type;
  UINT vk;
  int result;
};

class MessageBoxKeyTest : public MessageBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageBoxKeyTest, KeysEndTheBox) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(show("Cloning Error = 2", "Tavrin Error", c.type, c.vk), c.result) << c.what;
  EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxKeyTest,
                         ::testing::Values(KeyCase{"Enter", MB_OK, VK_RETURN, IDOK},
                                           KeyCase{"Escape without Cancel", MB_OK, VK_ESCAPE, IDOK},
                                           KeyCase{"Escape with Cancel", MB_OKCANCEL, VK_ESCAPE,
                                                   IDCANCEL},
                                           KeyCase{"Enter with Cancel", MB_OKCANCEL, VK_RETURN,
                                                   IDOK}));

TEST_F(MessageBoxTest, ABoxOwnedByTheClockOverAnOpenDialog) {
  int box_result = 0;
  // These values, like the focus below, start as something other than what is expected, so the
  // checks fail if the timer branch never runs.
  bool owner_enabled_after_box = true, dialog_enabled_after_box = false;
  int focus_after_box = 0;
  dialog_hook = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (msg == WM_INITDIALOG) {
      SetTimer(h, 9, 100, nullptr);
      clock.advance(100 * kMilli);
      return TRUE;
    }
    if (msg == WM_TIMER) {
      // show() moves the clock on by a second, ten times this timer's period. Left alive, the
      // timer would come due again inside the box's loop and open another box from here.
      KillTimer(h, 9);
      // show() replaces `hook`, which serves the owner, while this dialog's messages keep going to
      // `dialog_hook`. The owner's timer has to arrive although the dialog holds the owner
      // disabled.
      box_result = show("Cloning Error = 2", "Tavrin Error", MB_OK | MB_ICONHAND, VK_RETURN);
      owner_enabled_after_box = IsWindowEnabled(owner);
      dialog_enabled_after_box = IsWindowEnabled(h);
      focus_after_box = GetDlgCtrlID(GetFocus());
      EndDialog(h, 5);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(run(dialog({item(3, WS_TABSTOP), item(4, WS_TABSTOP)})), 5);
  EXPECT_EQ(box_result, IDOK);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(owner_enabled_after_box) << "the dialog still holds its owner";
  EXPECT_TRUE(dialog_enabled_after_box);
  EXPECT_EQ(focus_after_box, 3) << "the focus is back in the dialog";
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxTest, NoDisplayNoBox) {
  win16::user::reset(nullptr);
  EXPECT_EQ(MessageBox(0, "text", "title", MB_OK), 0);
}

}  // namespace
