// help_viewer_test.cpp - WinHelp and its viewer on the headless display:
// opening at the contents, links by mouse and keyboard, Back, scrolling,
// keywords and context numbers, who closes what, and the reused window.
#include <algorithm>
#include "help/help_fixture.h"

namespace {

using win16::help::ViewerState;

constexpr uint32_t kLinkPixel = 0x008000;     // green
constexpr uint32_t kHeadingPixel = 0x000080;  // navy

int count_pixels(const std::vector<uint32_t>& shown, uint32_t pixel) {
  return static_cast<int>(std::count(shown.begin(), shown.end(), pixel));
}

}  // namespace

TEST_F(HelpTest, HelpIndexOpensTheContentsInACaptionedWindowBesideTheAsker) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  std::vector<HWND> open = viewers();
  ASSERT_EQ(open.size(), 1u);
  HWND v = open[0];
  ViewerState s = state_of(v);
  EXPECT_EQ(s.topic, 0);
  EXPECT_EQ(s.title, "Test Help");
  EXPECT_EQ(s.history, 0);
  EXPECT_FALSE(IsWindowEnabled(s.back)) << "nothing to go back to";
  char caption[64];
  GetWindowText(v, caption, sizeof caption);
  EXPECT_STREQ(caption, "Test Help");
  EXPECT_TRUE(IsWindowVisible(v));

  // Its own top-level window with a caption, to the right of the asker.
  const auto* nw = native("Test Help");
  ASSERT_NE(nw, nullptr);
  EXPECT_TRUE(nw->visible);
  EXPECT_EQ(nw->params.x, 20 + 100 + 4);
  EXPECT_EQ(nw->params.y, 30);
  EXPECT_EQ(nw->params.transient_for, 0u) << "no dialog of the asker may disable it";
  RECT client;
  GetClientRect(v, &client);
  RECT outer;
  GetWindowRect(v, &outer);
  EXPECT_GE((outer.bottom - outer.top) - client.bottom, win16::user::kCaptionHeight);

  // Drawn on the screen: the green links and the navy headings and rules.
  EXPECT_GT(count_pixels(nw->shown, kLinkPixel), 20);
  EXPECT_GT(count_pixels(nw->shown, kHeadingPixel), 20);
  EXPECT_EQ(s.layout->links.size(), 3u);
  EXPECT_GT(s.max_scroll, 0) << "the contents is longer than the window";
}

TEST_F(HelpTest, ALinkClickedGoesToItsTopicAndBackReturnsWhereItWas) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  press(VK_END);  // scrolled, so that Back has a place to return to
  const int scrolled = state_of(v).scroll;
  ASSERT_GT(scrolled, 0);
  // The link at the end ("Dragging again") is on the screen now.
  click_link(v, 2);
  ViewerState s = state_of(v);
  EXPECT_EQ(s.title, "Dragging");
  EXPECT_EQ(s.topic, 1);
  EXPECT_EQ(s.scroll, 0);
  EXPECT_EQ(s.history, 1);
  EXPECT_TRUE(IsWindowEnabled(s.back));

  // A click beside the link follows nothing, but takes the keyboard back
  // from the window that had it.
  display->set_focus(display->window_by_title("Asker"));
  win16::testing::pump_messages();
  const win16::help::Box b = s.layout->links.at(0).boxes.at(0);
  POINT beside{b.right + 3, b.bottom + 3};
  ClientToScreen(s.text, &beside);
  click(beside);
  EXPECT_EQ(state_of(v).topic, 1);
  EXPECT_EQ(display->focused(), display->window_by_title("Test Help"));
  EXPECT_EQ(GetFocus(), s.text);

  click_window(s.back);
  s = state_of(v);
  EXPECT_EQ(s.topic, 0);
  EXPECT_EQ(s.scroll, scrolled);
  EXPECT_EQ(s.history, 0);
  EXPECT_FALSE(IsWindowEnabled(s.back));

  // Contents from anywhere goes to the first topic, remembering the way.
  click_link(v, 2);
  click_window(state_of(v).contents);
  s = state_of(v);
  EXPECT_EQ(s.topic, 0);
  EXPECT_EQ(s.scroll, 0);
  EXPECT_EQ(s.history, 2);
}

TEST_F(HelpTest, TheKeyboardTabsThroughLinksFollowsThemGoesBackScrollsAndCloses) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  ASSERT_EQ(display->focused(), display->window_by_title("Test Help")) << "the viewer has the keys";
  ViewerState s = state_of(v);
  EXPECT_EQ(GetFocus(), s.text);
  EXPECT_EQ(s.focused_link, -1);

  press(VK_TAB);
  EXPECT_EQ(state_of(v).focused_link, 0);
  press(VK_TAB);
  EXPECT_EQ(state_of(v).focused_link, 1);
  press(VK_TAB, win16::backend::kModShift);
  EXPECT_EQ(state_of(v).focused_link, 0);
  press(VK_TAB, win16::backend::kModShift);
  EXPECT_EQ(state_of(v).focused_link, 2) << "round to the last link, scrolled into view";
  s = state_of(v);
  EXPECT_EQ(s.scroll, s.max_scroll);

  press(VK_RETURN);
  EXPECT_EQ(state_of(v).title, "Dragging");
  press(VK_BACK);
  s = state_of(v);
  EXPECT_EQ(s.topic, 0);
  EXPECT_EQ(s.scroll, s.max_scroll) << "Back returns to where the page was";

  struct Case {
    unsigned vk;
    int scroll;  // wanted: -1 for the end
  } cases[] = {{VK_HOME, 0},
               {VK_NEXT, s.view_height - s.line_height},
               {VK_DOWN, s.view_height},
               {VK_UP, s.view_height - s.line_height},
               {VK_PRIOR, 0},
               {VK_PRIOR, 0},
               {VK_END, -1},
               {VK_NEXT, -1}};
  for (const Case& c : cases) {
    press(c.vk);
    EXPECT_EQ(state_of(v).scroll, c.scroll < 0 ? s.max_scroll : c.scroll) << "key " << c.vk;
  }

  press(VK_HOME);
  press(VK_RETURN);
  EXPECT_EQ(state_of(v).topic, 0) << "Enter without a focused link does nothing";

  press(VK_ESCAPE);
  EXPECT_TRUE(viewers().empty());
  EXPECT_FALSE(IsWindow(v));
  EXPECT_TRUE(IsWindow(asker));
}

TEST_F(HelpTest, TheScrollBarScrollsTheText) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  ViewerState s = state_of(v);
  ASSERT_NE(s.scroll_bar, 0);
  int lo = 0, hi = 0;
  GetScrollRange(s.scroll_bar, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, s.max_scroll);
  SendMessage(s.text, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(40, s.scroll_bar));
  EXPECT_EQ(state_of(v).scroll, 40);
  EXPECT_EQ(GetScrollPos(s.scroll_bar, SB_CTL), 40);
  SendMessage(s.text, WM_VSCROLL, SB_BOTTOM, MAKELPARAM(0, s.scroll_bar));
  EXPECT_EQ(state_of(v).scroll, s.max_scroll);
  SendMessage(s.text, WM_VSCROLL, SB_LINEDOWN, MAKELPARAM(0, s.scroll_bar));
  EXPECT_EQ(state_of(v).scroll, s.max_scroll) << "never past the end";
  SendMessage(s.text, WM_VSCROLL, SB_PAGEUP, MAKELPARAM(0, s.scroll_bar));
  EXPECT_LT(state_of(v).scroll, s.max_scroll);
  SendMessage(s.text, WM_VSCROLL, SB_TOP, MAKELPARAM(0, s.scroll_bar));
  EXPECT_EQ(state_of(v).scroll, 0);
}

TEST_F(HelpTest, KeywordsAndContextNumbersChooseTheTopic) {
  struct Case {
    UINT command;
    const char* key;  // for HELP_KEY and HELP_PARTIALKEY
    uint32_t context;
    const char* title;
  } cases[] = {
      {HELP_KEY, "drag", 0, "Dragging"},
      {HELP_KEY, "tavrin.ini", 0, "The settings file"},
      {HELP_KEY, "dr", 0, "Keywords"},  // no such keyword: the list of them
      {HELP_PARTIALKEY, "dr", 0, "Dragging"},
      {HELP_PARTIALKEY, "", 0, "Keywords"},
      {HELP_PARTIALKEY, "s", 0, "The settings file"},
      {HELP_CONTEXT, nullptr, 20, "Dragging"},
      {HELP_CONTEXT, nullptr, 21, "Topic not found"},
      {HELP_CONTENTS, nullptr, 0, "Test Help"},
  };
  for (const Case& c : cases) {
    const uintptr_t data = c.key != nullptr ? reinterpret_cast<uintptr_t>(c.key) : c.context;
    ASSERT_TRUE(help(asker, "TEST.HLP", c.command, data)) << c.title;
    ASSERT_EQ(viewers().size(), 1u);
    EXPECT_EQ(state_of(viewers()[0]).title, c.title) << c.command << " " << (c.key ? c.key : "");
  }
  // The keyword list links to every topic that has a keyword, sorted.
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_PARTIALKEY, reinterpret_cast<uintptr_t>("")));
  HWND v = viewers()[0];
  std::vector<int> targets;
  for (const auto& link : state_of(v).layout->links) targets.push_back(link.target);
  // contents, drag, move, settings, TAVRIN.INI, then the link to the contents.
  EXPECT_EQ(targets, (std::vector<int>{0, 1, 1, 2, 2, 0}));
  click_link(v, 1);
  EXPECT_EQ(state_of(v).title, "Dragging");
}

TEST_F(HelpTest, HelpQuitClosesOnlyWhatThatWindowOpened) {
  write("OTHER.HLP", "# Other\n\ntext\n");
  HWND second = make_popup(400, 100, 100, 20, "Second");
  ShowWindow(second, SW_SHOWNORMAL);
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  ASSERT_TRUE(help(second, "TEST.HLP", HELP_INDEX));
  ASSERT_TRUE(help(second, "OTHER.HLP", HELP_INDEX));
  ASSERT_EQ(viewers().size(), 2u) << "one window per file";

  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_QUIT));
  EXPECT_EQ(viewers().size(), 2u) << "the second window still wants TEST.HLP";
  ASSERT_TRUE(help(asker, nullptr, HELP_QUIT));
  EXPECT_EQ(viewers().size(), 2u) << "quitting twice changes nothing";

  ASSERT_TRUE(help(asker, "OTHER.HLP", HELP_INDEX));
  ASSERT_TRUE(help(second, "OTHER.HLP", HELP_QUIT));
  std::vector<HWND> left = viewers();
  ASSERT_EQ(left.size(), 1u) << "TEST.HLP was only the second window's now";
  EXPECT_EQ(state_of(left[0]).title, "Other");

  ASSERT_TRUE(help(asker, "OTHER.HLP", HELP_QUIT));
  EXPECT_TRUE(viewers().empty());
  EXPECT_TRUE(IsWindow(asker));
  EXPECT_TRUE(IsWindow(second));
}

TEST_F(HelpTest, ASecondRequestReusesTheWindowAndBringsTheContentsBack) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  click_link(v, 0);
  ASSERT_EQ(state_of(v).topic, 1);
  // The user moves the focus away; asking again brings the viewer back.
  display->set_focus(display->window_by_title("Asker"));
  win16::testing::pump_messages();
  ASSERT_TRUE(help(asker, "test.hlp", HELP_INDEX)) << "the name's case does not matter";
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_EQ(viewers()[0], v);
  ViewerState s = state_of(v);
  EXPECT_EQ(s.topic, 0);
  EXPECT_EQ(s.history, 2) << "the contents and Dragging";
  EXPECT_EQ(display->focused(), display->window_by_title("Test Help"));
  // The contents again, when it is shown already, is no new step back.
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  EXPECT_EQ(state_of(v).history, 2);

  // A file changed on disk is read again at the next request.
  write("TEST.HLP", "# Test Help\n\nNew text.\n");
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  EXPECT_TRUE(state_of(v).layout->links.empty());
}

TEST_F(HelpTest, TheViewerGoesWhenItsWindowManagerClosesIt) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  display->close_request(display->window_by_title("Test Help"));
  win16::testing::pump_messages();
  EXPECT_FALSE(IsWindow(v));
  EXPECT_TRUE(viewers().empty());
  // Quitting afterwards is harmless, and a new request opens a new viewer.
  EXPECT_TRUE(help(asker, "TEST.HLP", HELP_QUIT));
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  EXPECT_EQ(viewers().size(), 1u);
}

TEST_F(HelpTest, TheViewerOpensBesideTheAskerAndStaysOnTheScreen) {
  use_screen(1600, 1000);
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  RECT r;
  GetWindowRect(viewers().at(0), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_QUIT));
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_LT(w + 200, sw) << "the cases need room beside the asker";
  struct Case {
    RECT asker;
    POINT viewer;
  } cases[] = {
      {{0, 0, 100, 20}, {104, 0}},                                 // to the right
      {{sw - 100, 40, sw, 60}, {sw - 100 - 4 - w, 40}},            // to the left
      {{sw - 100, sh - 20, sw, sh}, {sw - 100 - 4 - w, sh - h}},   // up from the bottom
      {{w / 2, 10, sw - w / 2, 30}, {sw - w, 10}},                 // no room: on the screen
  };
  for (const Case& c : cases) {
    MoveWindow(asker, c.asker.left, c.asker.top, c.asker.right - c.asker.left,
               c.asker.bottom - c.asker.top, TRUE);
    ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
    GetWindowRect(viewers().at(0), &r);
    EXPECT_EQ(r.left, c.viewer.x) << c.asker.left << "," << c.asker.top;
    EXPECT_EQ(r.top, c.viewer.y) << c.asker.left << "," << c.asker.top;
    ASSERT_TRUE(help(asker, "TEST.HLP", HELP_QUIT));
  }
}
