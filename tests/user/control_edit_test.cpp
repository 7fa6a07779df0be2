// The EDIT class: typing and editing keys, the selection by Shift and by
// mouse, EN_CHANGE (also from WM_SETTEXT, before it returns, re-entered),
// refusing what does not fit, the clipboard, the caret's blinking and the look.
#include "control_fixture.h"
#include "user/ctlcommon.h"

namespace {

// Drives EDIT controls with keys, mouse, messages and a clock, then checks their text, selection,
// notifications and pixels. edit() makes a field and gives it the focus, which stroke() relies on
// because keys go to the focused window. Both pump messages before they return, so results can be
// read straight away. Notifications gather in the parent's log, so the tests that count them there
// clear it once the field is made.
constexpr int kMargin = 2;  // the field's text starts this far in from its client edge

struct Stroke {
  unsigned vk;
  unsigned ch;
  unsigned mods;
};

Stroke chr(char c) {
  // The cast through unsigned char keeps a character above 0x7F from turning into a huge value by
  // sign extension.
  return Stroke{static_cast<unsigned char>(c), static_cast<unsigned char>(c), 0};
}
Stroke vk(unsigned code, unsigned mods = 0) {
  // A character of 0 marks a key that types nothing, such as an arrow.
  return Stroke{code, 0, mods};
}
constexpr unsigned kShift = win16::backend::kModShift;
constexpr unsigned kCtrl = win16::backend::kModControl;
const Stroke kBackspace{VK_BACK, 0x08, 0};

class EditTest : public ControlTest {
 protected:
  HWND edit(DWORD style = WS_BORDER, int width = 200, const char* text = "", int id = 10) {
    HWND e = make("EDIT", text, style, 10, 10, width, 26, id);
    SetFocus(e);
    pump();
    return e;
  }
  void stroke(const Stroke& s) {
    // The character goes with the press only; the release passes 0, so one stroke types at most
    // once.
    display->key(true, s.vk, s.ch, s.mods);
    display->key(false, s.vk, 0, s.mods);
    pump();
  }
  static std::string text(HWND e) {
    // Text beyond 255 characters would be cut here, as the last byte holds the terminator.
    char buf[256];
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
  static std::pair<int, int> selection(HWND e) {
    // The start is in the low word and the end in the high word; when they are equal there is only
    // a caret.
    LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
  }
  int changes(HWND e) const {
    int n = 0;
    for (int code : codes_from(e)) n += code == EN_CHANGE;
    return n;
  }
  // The client x of the boundary before character i.
  static int boundary_x(HWND e, size_t i) {
    // An index equal to the text's length is valid and gives the end of the text.
    return kMargin + win16::user::text_positions(text(e))[i];
  }
};

struct KeyCase {
  const char* name;
  const char* start;
  int caret;  // where the caret stands before the strokes
  std::vector<Stroke> strokes;
  const char* text;
  std::pair<int, int> selection;
  int changes;
};

TEST_F(EditTest, EditingKeys) {
  // The last number counts EN_CHANGE, not strokes. In "typing replaces the selection", two
  // Shift+Left strokes select 4 to 6 and 'Z' replaces "ef", giving "abcdZ" with the caret at 5 and
  // a single change, not one for the deletion and another for the insertion. Keys that find
  // nothing to delete report none.
  const KeyCase cases[] = {
      {"typing at the end", "abcdef", 6, {chr('x'), chr('y')}, "abcdefxy", {8, 8}, 2},
      {"typing in the middle", "abcdef", 2, {chr('Z')}, "abZcdef", {3, 3}, 1},
      {"backspace", "abcdef", 6, {kBackspace}, "abcde", {5, 5}, 1},
      {"backspace at the start", "abc", 0, {kBackspace}, "abc", {0, 0}, 0},
      {"home then delete", "abcdef", 6, {vk(VK_HOME), vk(VK_DELETE)}, "bcdef", {0, 0}, 1},
      {"delete at the end", "abc", 3, {vk(VK_DELETE)}, "abc", {3, 3}, 0},
      {"left twice then backspace", "abcdef", 6, {vk(VK_LEFT), vk(VK_LEFT), kBackspace}, "abcef",
       {3, 3}, 1},
      {"right stops at the end", "ab", 1, {vk(VK_RIGHT), vk(VK_RIGHT)}, "ab", {2, 2}, 0},
      {"shift left selects", "abcdef", 6, {vk(VK_LEFT, kShift), vk(VK_LEFT, kShift)}, "abcdef",
       {4, 6}, 0},
      {"typing replaces the selection", "abcdef", 6,
       {vk(VK_LEFT, kShift), vk(VK_LEFT, kShift), chr('Z')}, "abcdZ", {5, 5}, 1},
      {"shift end from home, then backspace", "abcdef", 6,
       {vk(VK_HOME), vk(VK_END, kShift), kBackspace}, "", {0, 0}, 1},
      {"a plain arrow ends the selection", "abcdef", 6, {vk(VK_HOME, kShift), vk(VK_RIGHT)},
       "abcdef", {1, 1}, 0},
      {"control left goes a word back", "one two", 7, {vk(VK_LEFT, kCtrl)}, "one two", {4, 4}, 0},
      {"control characters type nothing", "ab", 2,
       {chr('\t'), chr('\r'), chr('\x1b'), chr('\x7f'), chr('\x01')}, "ab", {2, 2}, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = edit(WS_BORDER | ES_AUTOHSCROLL, 200, c.start);
    // Equal ends place the caret without selecting anything.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.caret, c.caret));
    log.clear();
    for (const Stroke& s : c.strokes) stroke(s);
    EXPECT_EQ(text(e), c.text);
    EXPECT_EQ(selection(e), c.selection);
    EXPECT_EQ(changes(e), c.changes);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, SetTextReportsTheChangeBeforeItReturnsAndMayBeReentered) {
  HWND e = edit();
  std::vector<std::string> seen;
  hook = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (msg != WM_COMMAND || HIWORD(lParam) != EN_CHANGE) return std::nullopt;
    // Recorded before the correction below, whose nested EN_CHANGE runs this hook again. That
    // inner call sees "255", so it corrects nothing and the recursion ends.
    seen.push_back(text(e));
    // The parent corrects the entry from inside the notification.
    if (seen.back() == "300") SetWindowText(e, "255");
    return 0;
  };
  SetWindowText(e, "300");
  EXPECT_EQ(seen, (std::vector<std::string>{"300", "255"}));
  // The outer call must not put "300" back once the nested one has returned.
  EXPECT_EQ(text(e), "255");
  // The same text again still counts as a change.
  SetWindowText(e, "255");
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(selection(e), std::make_pair(0, 0));
  // Setting the text left the caret at 0, so without End the digit would land in front.
  stroke(vk(VK_END));
  stroke(chr('7'));
  EXPECT_EQ(text(e), "2557");
}

TEST_F(EditTest, WithoutAutoScrollWhatWouldNotFitIsRefused) {
  struct Case {
    const char* name;
    DWORD style;
    bool all_taken;
  };
  const Case cases[] = {{"fixed field", WS_BORDER, false},
                        {"scrolling field", WS_BORDER | ES_AUTOHSCROLL, true}};
  const std::string typed = "12345678901234567890";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = edit(c.style, 60);
    log.clear();
    for (char ch : typed) stroke(chr(ch));
    const std::string got = text(e);
    if (c.all_taken) {
      EXPECT_EQ(got, typed);
    } else {
      ASSERT_GT(got.size(), 2u);
      EXPECT_LT(got.size(), typed.size());
      EXPECT_EQ(got, typed.substr(0, got.size()));
      RECT r = client(e);
      EXPECT_LE(win16::user::text_width(got), r.right - 2 * kMargin);
      // Together with the line above, this pins the cut to the exact character: what was taken
      // fits between the two margins, and one more digit would not.
      EXPECT_GT(win16::user::text_width(typed.substr(0, got.size() + 1)), r.right - 2 * kMargin);
      int maxed = 0;
      for (int code : codes_from(e)) maxed += code == EN_MAXTEXT;
      // Every refused stroke reports once. If 7 of the 20 digits fitted, there would be 13
      // EN_MAXTEXT and 7 EN_CHANGE.
      EXPECT_EQ(maxed, static_cast<int>(typed.size() - got.size()));
      EXPECT_EQ(changes(e), static_cast<int>(got.size()));
      // The program's own text is set whatever its width.
      SetWindowText(e, typed.c_str());
      EXPECT_EQ(text(e), typed);
    }
    DestroyWindow(e);
  }
}

TEST_F(EditTest, LimitTextCutsTypingAndPasting) {
  HWND e = edit(WS_BORDER | ES_AUTOHSCROLL);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  for (char ch : std::string("12345")) stroke(chr(ch));
  EXPECT_EQ(text(e), "123");
  SetWindowText(e, "1");
  // SetWindowText moves the caret to the start, so it is put behind the "1" for the paste to
  // append.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 1));
  display->set_clipboard_text("abc");
  SendMessage(e, WM_PASTE, 0, 0);
  // With a limit of 3 and one character present, the paste is cut to the two that fit rather than
  // refused whole.
  EXPECT_EQ(text(e), "1ab");
}

TEST_F(EditTest, SelectAllShowsTheSelectionHighlightedWhileFocused) {
  HWND e = edit(WS_BORDER, 200, "1234");
  const RECT field = client(e);
  const uint32_t highlight = sys_pixel(COLOR_HIGHLIGHT);
  EXPECT_EQ(count(e, field, highlight), 0);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
  // The end given as -1 reads back as the text's real length.
  EXPECT_EQ(selection(e), std::make_pair(0, 4));
  const int shown = count(e, field, highlight);
  EXPECT_GT(shown, 0);
  EXPECT_GT(count(e, field, sys_pixel(COLOR_HIGHLIGHTTEXT)), 0);
  SetFocus(0);
  pump();
  EXPECT_EQ(count(e, field, highlight), 0);
  SetFocus(e);
  pump();
  // The same count as before shows that losing the focus only hid the selection and did not drop
  // it.
  EXPECT_EQ(count(e, field, highlight), shown);
  stroke(chr('9'));
  EXPECT_EQ(text(e), "9");
}

TEST_F(EditTest, ClipboardKeysAndMessages) {
  HWND e = edit(WS_BORDER | ES_AUTOHSCROLL, 200, "hello world");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  // Control with a letter carries the letter's low five bits as its character: 'C' is 0x43, which
  // gives 0x03.
  stroke(Stroke{'C', 0x03, kCtrl});
  EXPECT_EQ(display->clipboard_text(), "hello");
  EXPECT_EQ(text(e), "hello world");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(5, 11));
  stroke(Stroke{'X', 0x18, kCtrl});
  EXPECT_EQ(display->clipboard_text(), " world");
  EXPECT_EQ(text(e), "hello");
  display->set_clipboard_text("12\r\nsecond line");
  stroke(Stroke{'V', 0x16, kCtrl});
  EXPECT_EQ(text(e), "hello12");  // a single line takes the first line only
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 2));
  // Copying leaves the selection in place, so the Shift+Delete that follows cuts the same "he".
  stroke(vk(VK_INSERT, kCtrl));
  EXPECT_EQ(display->clipboard_text(), "he");
  stroke(vk(VK_DELETE, kShift));
  EXPECT_EQ(text(e), "llo12");
  stroke(vk(VK_INSERT, kShift));
  EXPECT_EQ(text(e), "hello12");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(text(e), "12");
  SendMessage(e, WM_COPY, 0, 0);  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(display->clipboard_text(), "hello");
}

TEST_F(EditTest, MouseSelects) {
  HWND e = edit(WS_BORDER, 200, "abcdef");
  // The focus is taken away first, so that only the click can bring it back.
  SetFocus(0);
  pump();
  press(e, boundary_x(e, 2), 10);
  EXPECT_EQ(GetFocus(), e);  // a click gives the field the focus
  EXPECT_EQ(selection(e), std::make_pair(2, 2));
  // One pixel beyond the boundary still counts as boundary 4, since the nearest one is taken.
  move_to(e, boundary_x(e, 4) + 1, 10);
  EXPECT_EQ(selection(e), std::make_pair(2, 4));
  move_to(e, 190, 10);  // past the text: to its end
  release(e, 190, 10);
  EXPECT_EQ(selection(e), std::make_pair(2, 6));
  EXPECT_EQ(GetCapture(), 0);
  press(e, 0, 10, kShift);  // Shift extends from the anchor
  release(e, 0, 10);
  // The anchor is still 2 from the first press, so the old stretch from 2 to 6 gives way to 0 to
  // 2, reported lower end first.
  EXPECT_EQ(selection(e), std::make_pair(0, 2));
}

TEST_F(EditTest, CaretBlinksByATimerOfTheEditItself) {
  HWND e = edit(WS_BORDER, 200, "");
  const int x = kMargin, y = client(e).bottom / 2;
  EXPECT_EQ(pixel(e, x, y), 0x000000u);  // shown at once: the white field inverted
  EXPECT_NE(win16::user::state().timers->find(e, 1), nullptr);
  // The test moves the clock itself, and the pump then delivers the timer that fell due. Each 530
  // ms step flips the caret once.
  clock.advance(530 * kMilli);
  pump();
  EXPECT_EQ(pixel(e, x, y), 0xFFFFFFu);
  clock.advance(530 * kMilli);
  pump();
  EXPECT_EQ(pixel(e, x, y), 0x000000u);
  EXPECT_TRUE(logged(parent, WM_TIMER).empty());  // never the parent's
  // A keystroke shows the caret again at once and starts the period afresh.
  clock.advance(530 * kMilli);
  // The caret was showing, so this step hides it. The black pixel after the keystroke therefore
  // comes from the keystroke and not from the blink.
  pump();
  stroke(chr('1'));
  const int after = boundary_x(e, 1);
  EXPECT_EQ(pixel(e, after, y), 0x000000u);
  SetFocus(0);
  pump();
  // Losing the focus must both stop the timer and wipe a caret that was showing.
  EXPECT_EQ(win16::user::state().timers->find(e, 1), nullptr);
  EXPECT_EQ(pixel(e, after, y), 0xFFFFFFu);
}

TEST_F(EditTest, LooksAndAnswers) {
  HWND e = edit(WS_BORDER, 100, "42");
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  // The log has not been cleared since the field was made, so this is its very first colour query.
  EXPECT_EQ(color_queries(e).front(), CTLCOLOR_EDIT);
  // WS_BORDER: a black frame round a white field.
  RECT outer;
  GetWindowRect(e, &outer);
  // The frame lies outside the client area, so it is read in screen coordinates from the window's
  // outer rectangle.
  EXPECT_EQ(display->screen_pixel(outer.left, outer.top + 5), 0x000000u);
  // This point lies well to the right of the short text, so it shows the bare field.
  EXPECT_EQ(pixel(e, 90, 3), 0xFFFFFFu);
  const RECT field = client(e);
  EXPECT_GT(count(e, field, sys_pixel(COLOR_WINDOWTEXT)), 0);
  // Dropping the focus takes the caret off the field before pixels are counted.
  SetFocus(0);
  EnableWindow(e, FALSE);
  EXPECT_EQ(count(e, field, sys_pixel(COLOR_WINDOWTEXT)), 0);
  EXPECT_GT(count(e, field, sys_pixel(COLOR_GRAYTEXT)), 0);
}

}  // namespace
