// Classes, the window tree, geometry, enabling, focus and finding windows.
#include "user_fixture.h"

namespace {

using WindowTest = UserTest;

// SetUp has already registered "TestWindow", so the upper-case name is a duplicate from the start.
// The rule covers both directions: RegisterClass refuses a name differing in case alone, and
// CreateWindow finds a class by such a name.
TEST_F(WindowTest, ClassNamesAreUniqueWithoutCase) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "TESTWINDOW";
  EXPECT_FALSE(RegisterClass(&wc)) << "same name, other case";
  wc.lpszClassName = "Other";
  EXPECT_TRUE(RegisterClass(&wc));
  EXPECT_FALSE(RegisterClass(&wc));
  // This name is still free, so the null procedure is what has to make the registration fail.
  wc.lpszClassName = "NoProcedure";
  wc.lpfnWndProc = nullptr;
  EXPECT_FALSE(RegisterClass(&wc));
  // CreateWindow reports failure with a zero handle. The second call succeeds through the
  // lower-case spelling of the fixture's class.
  EXPECT_EQ(CreateWindow("nosuchclass", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
  EXPECT_NE(CreateWindow("testwindow", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
}

TEST_F(WindowTest, CreateSendsCreationMessagesAndMakesAHiddenNativeWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Iconic";
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  ASSERT_NE(wc.hIcon, 0);
  ASSERT_TRUE(RegisterClass(&wc));
  HWND owner = make_popup(0, 0, 20, 20, "Owner");
  // The lower-case "iconic" must find the class, while the native window must carry the spelling
  // given at registration. The title differs from the owner's because native() looks windows up by
  // title.
  HWND hwnd =
      CreateWindow("iconic", "Clock", WS_POPUP | WS_BORDER, 4, 5, 95, 32, owner, 0, 1, nullptr);
  // Window handles stay within 0x0100 to 0x3FFF. SystemMetricsAndStockResources expects the stock
  // cursor and icon at 0x8000 or above, so these ranges do not meet.
  ASSERT_GE(hwnd, 0x0100);
  ASSERT_LE(hwnd, 0x3FFF);
  // The whole log for this window is compared, so WM_SIZE, WM_MOVE or WM_SHOWWINDOW at creation
  // would fail here; they belong to the first ShowWindow.
  EXPECT_EQ(messages(hwnd), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  const auto* n = native("Clock");
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->visible);
  EXPECT_EQ(n->params.class_name, "Iconic") << "WM_CLASS is the class as registered";
  EXPECT_EQ(n->params.x, 4);
  EXPECT_EQ(n->params.y, 5);
  // The native window has the outer size, border included: 95 by 32 here, for a client area of 93
  // by 30.
  EXPECT_EQ(n->params.width, 95);
  EXPECT_EQ(n->params.height, 32);
  EXPECT_EQ(n->params.icon_width, 32);
  ASSERT_NE(n->params.icon_argb, nullptr);
  EXPECT_EQ(n->params.transient_for, display->window_by_title("Owner"));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetParent(hwnd), owner) << "a pop-up's parent is its owner";
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
  // RecordingProc logs the message first and then takes the hook's value in place of
  // DefWindowProc's. The -1 for WM_CREATE refuses the window; nullopt lets the other messages,
  // WM_NCCREATE among them, run their normal course.
  hook = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CREATE) return -1;
    return std::nullopt;
  };
  // The refusal has to show in three places: the returned handle, the native display and the
  // lookup by title.
  EXPECT_EQ(make_popup(0, 0, 10, 10, "Refused"), 0);
  EXPECT_EQ(display->window_by_title("Refused"), 0u);
  EXPECT_EQ(FindWindow("TestWindow", "Refused"), 0);
}

TEST_F(WindowTest, FirstShowTellsSizeAndClientOriginThenMoveTellsChanges) {
  HWND hwnd = make_popup(4, 4, 95, 32);
  // Drops the creation messages, so that the exact comparison below sees what showing alone sends.
  log.clear();
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));
  EXPECT_TRUE(native("T")->visible);
  EXPECT_EQ(messages(hwnd), (std::vector<UINT>{WM_SHOWWINDOW, WM_SIZE, WM_MOVE}));
  // The one-pixel border is taken off both sides: 95 - 2 = 93 and 32 - 2 = 30.
  EXPECT_EQ(logged(hwnd, WM_SIZE)[0].lParam, MAKELPARAM(93, 30)) << "client size";
  LPARAM origin = logged(hwnd, WM_MOVE)[0].lParam;
  EXPECT_EQ(lo(origin), 5) << "client origin = outer + border";
  EXPECT_EQ(hi(origin), 5);

  log.clear();
  // The outer origin stays at 4,4 and the size changes, so WM_SIZE comes without WM_MOVE. The next
  // call is the reverse case: same size, new place.
  EXPECT_TRUE(MoveWindow(hwnd, 4, 4, 137, 19, FALSE));
  EXPECT_EQ(messages(hwnd, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_SIZE}))
      << "the place did not change";

  log.clear();
  EXPECT_TRUE(MoveWindow(hwnd, -20, 300, 137, 19, FALSE));
  ASSERT_EQ(messages(hwnd, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  // The client x is -20 + 1 = -19, which travels in the low word as 0xFFED. lo() casts it to
  // int16_t; LOWORD alone would give 65517.
  EXPECT_EQ(lo(logged(hwnd, WM_MOVE)[0].lParam), -19) << "signed 16-bit x";
  EXPECT_EQ(hi(logged(hwnd, WM_MOVE)[0].lParam), 301);

  const auto* n = native("T");
  EXPECT_EQ(n->params.x, -20);
  EXPECT_EQ(n->params.y, 300);
  EXPECT_EQ(n->params.width, 137);
  EXPECT_EQ(n->params.height, 19);
  RECT r;
  // GetWindowRect gives outer edges on the screen, bottom being 300 + 19 = 319. GetClientRect
  // leaves out the border, so its right and bottom are 137 - 2 = 135 and 19 - 2 = 17.
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, -20);
  EXPECT_EQ(r.bottom, 319);
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 135);
  EXPECT_EQ(r.bottom, 17);

  // The configure events our own moves raise tell nothing new.
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd, {WM_MOVE, WM_SIZE}), std::vector<UINT>{});
}

TEST_F(WindowTest, WindowManagerMovesComeAsWmMove) {
  HWND hwnd = make_popup(10, 10, 50, 20);
  ShowWindow(hwnd, SW_SHOW);
  // Takes what showing the window left in the queue, so that the log afterwards holds the effect
  // of the injected event alone.
  win16::testing::pump_messages();
  log.clear();
  // Plays a move made by the window manager. The event carries outer coordinates and the unchanged
  // size 50 by 20, so WM_MOVE must come alone, with the client origin at 200 + 1 and 150 + 1.
  win16::backend::Event ev;
  ev.kind = win16::backend::EventKind::configure;
  ev.window = display->window_by_title("T");
  ev.x = 200;
  ev.y = 150;
  ev.width = 50;
  ev.height = 20;
  display->inject(ev);
  win16::testing::pump_messages();
  ASSERT_EQ(messages(hwnd, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  EXPECT_EQ(lo(logged(hwnd, WM_MOVE)[0].lParam), 201);
  EXPECT_EQ(hi(logged(hwnd, WM_MOVE)[0].lParam), 151);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
}

TEST_F(WindowTest, BorderIsOneBlackPixelAroundTheClient) {
  HWND hwnd = make_popup(100, 50, 40, 20);
  ShowWindow(hwnd, SW_SHOW);
  // The pixels are read without pumping messages first, so the painting has to happen here.
  UpdateWindow(hwnd);
  // The window covers x 100 to 139 and y 50 to 69. The far edges are at 100 + 40 - 1 = 139 and 50
  // + 20 - 1 = 69.
  for (int x = 100; x < 140; ++x) {
    EXPECT_EQ(display->screen_pixel(x, 50), 0x000000u) << x;
    EXPECT_EQ(display->screen_pixel(x, 69), 0x000000u) << x;
  }
  for (int y = 50; y < 70; ++y) {
    EXPECT_EQ(display->screen_pixel(100, y), 0x000000u) << y;
    EXPECT_EQ(display->screen_pixel(139, y), 0x000000u) << y;
  }
  EXPECT_EQ(display->screen_pixel(101, 51), 0xFFFFFFu) << "the client starts inside";
  EXPECT_EQ(display->screen_pixel(138, 68), 0xFFFFFFu);

  // After a resize the frame follows the new edges.
  MoveWindow(hwnd, 100, 50, 60, 10, TRUE);
  UpdateWindow(hwnd);
  // After the resize the last column is 100 + 60 - 1 = 159 and the last row 50 + 10 - 1 = 59.
  EXPECT_EQ(display->screen_pixel(159, 55), 0x000000u);
  EXPECT_EQ(display->screen_pixel(130, 59), 0x000000u);
  // Row 65 lay in the white client before the resize and lies below the window now. A leftover of
  // the old picture would therefore read white, not 0.
  EXPECT_EQ(display->screen_pixel(120, 65), 0u) << "the desktop where the window was";
}

TEST_F(WindowTest, DestroyGoesParentFirstThenFreesChildrenFirst) {
  HWND parent = make_popup(0, 0, 100, 100, "P");
  // For a child the menu argument is its control id, which is why GetMenu gives 7 back below.
  HWND child =
      CreateWindow("TestWindow", "c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, parent, 7, 1, nullptr);
  ASSERT_NE(child, 0);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetMenu(child), 7);
  EXPECT_EQ(GetMenu(parent), 0);
  // Gives the child four kinds of state held outside the window itself: focus, capture, a timer
  // and a queued message. Destroying the parent has to release them all.
  SetFocus(child);
  SetCapture(child);
  SetTimer(child, 1, 1000, nullptr);
  PostMessage(child, WM_USER, 0, 0);
  log.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seq;
  for (const Logged& l : log)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seq.emplace_back(l.hwnd, l.msg);
  // WM_DESTROY goes down the tree while the windows still exist; WM_NCDESTROY comes back up, so a
  // parent outlives its children. Other messages in between are filtered out above.
  EXPECT_EQ(seq, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                     {child, WM_DESTROY},
                                                     {child, WM_NCDESTROY},
                                                     {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_EQ(display->window_by_title("P"), 0u);
  log.clear();
  // Five seconds is well past the timer's 1000 ms, so a timer that survived its window would be
  // due in this pump.
  clock.advance(5 * kSecond);
  EXPECT_EQ(win16::testing::pump_messages(), 0) << "its timer and messages went with it";
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowTest, WmCloseDestroysThroughDefWindowProc) {
  HWND hwnd = make_popup(0, 0, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  win16::testing::pump_messages();
  EXPECT_FALSE(IsWindow(hwnd));
  // messages() compares handle values in the log and does not need the window, so it still works
  // after the destruction.
  EXPECT_EQ(messages(hwnd, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, CloseButtonBecomesScCloseAndIgnoredWhileDisabled) {
  HWND hwnd = make_popup(0, 0, 30, 30);
  ShowWindow(hwnd, SW_SHOW);
  EnableWindow(hwnd, FALSE);
  // Plays the close button. The request made while the window is disabled is dropped, not kept for
  // later: the single WM_SYSCOMMAND counted below comes from the second request.
  display->close_request(display->window_by_title("T"));
  win16::testing::pump_messages();
  EXPECT_TRUE(IsWindow(hwnd)) << "a window with a modal dialog open does not close";
  EnableWindow(hwnd, TRUE);
  display->close_request(display->window_by_title("T"));
  win16::testing::pump_messages();
  EXPECT_FALSE(IsWindow(hwnd));
  auto sys = logged(hwnd, WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_CLOSE);
}

TEST_F(WindowTest, DisabledWindowGetsNoClicks) {
  HWND hwnd = make_popup(10, 10, 50, 50);
  ShowWindow(hwnd, SW_SHOW);
  win16::testing::pump_messages();
  // EnableWindow returns whether the window was disabled before the call: false here, true when it
  // is enabled again further down.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_EQ(messages(hwnd, {WM_ENABLE}), (std::vector<UINT>{WM_ENABLE}));
  log.clear();
  // The point 30,30 lies inside the window, which covers 10 to 59 both ways. Buttons 1 and 3 are
  // left and right. WM_MOUSEMOVE is in the filter too, so pointer movement must be withheld as
  // well.
  display->mouse_button(1, true, 30, 30);
  display->mouse_button(1, false, 30, 30);
  display->mouse_button(3, true, 30, 30);
  display->mouse_button(3, false, 30, 30);
  win16::testing::pump_messages();
  EXPECT_EQ(
      messages(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE}),
      std::vector<UINT>{});
  EXPECT_TRUE(EnableWindow(hwnd, TRUE)) << "gives whether it was disabled";
  display->mouse_button(3, true, 30, 30);
  display->mouse_button(3, false, 30, 30);
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd, {WM_RBUTTONDOWN, WM_RBUTTONUP}),
            (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(WindowTest, ClicksGoToTheChildUnderThePointerUnlessItIsDisabled) {
  HWND parent = make_popup(100, 100, 100, 100, "P");
  // The child's place is counted from the parent's client origin, and its own border moves its
  // client area in by one more pixel.
  HWND child = CreateWindow("TestWindow", "c", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 30, 30,
                            parent, 3, 1, nullptr);
  ShowWindow(parent, SW_SHOW);
  win16::testing::pump_messages();
  log.clear();
  // Parent client origin is 101,101; child client origin 101+10+1, 101+20+1.
  display->mouse_button(1, true, 120, 130);
  display->mouse_button(1, false, 120, 130);
  win16::testing::pump_messages();
  auto down = logged(child, WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  // Both coordinates come out as 8, counted from the child's client origin 112,122.
  EXPECT_EQ(lo(down[0].lParam), 120 - 112);
  EXPECT_EQ(hi(down[0].lParam), 130 - 122);
  EXPECT_TRUE(logged(parent, WM_LBUTTONDOWN).empty());

  EnableWindow(child, FALSE);
  log.clear();
  display->mouse_button(1, true, 120, 130);
  display->mouse_button(1, false, 120, 130);
  win16::testing::pump_messages();
  EXPECT_TRUE(logged(child, WM_LBUTTONDOWN).empty());
  down = logged(parent, WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u) << "a disabled child leaves the click to its parent";
  // The same screen point counted from the parent's client origin: 120 - 101 = 19 and 130 - 101 =
  // 29.
  EXPECT_EQ(lo(down[0].lParam), 19);
  EXPECT_EQ(hi(down[0].lParam), 29);
}

TEST_F(WindowTest, CaptureTakesMouseInputFromEverywhere) {
  HWND a = make_popup(0, 0, 50, 50, "A");
  HWND b = make_popup(100, 0, 50, 50, "B");
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(SetCapture(a), 0);
  EXPECT_EQ(GetCapture(), a);
  log.clear();
  // This point is over b, which covers x 100 to 149. The capture sends it to a, whose client
  // origin is 1,1, so x becomes 120 - 1 = 119.
  display->mouse_move(120, 10);
  win16::testing::pump_messages();
  auto moves = logged(a, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(lo(moves[0].lParam), 119) << "coordinates stay the capturing window's";
  EXPECT_TRUE(logged(b, WM_MOUSEMOVE).empty());
  ReleaseCapture();
  display->mouse_move(121, 10);
  win16::testing::pump_messages();
  EXPECT_EQ(logged(b, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocus) {
  HWND a = make_popup(0, 0, 50, 50, "A");
  HWND b = make_popup(100, 0, 50, 50, "B");
  log.clear();
  EXPECT_EQ(SetFocus(a), 0);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  std::vector<std::pair<HWND, UINT>> seq;
  // Copies the log unfiltered, so a further message to either window during the two focus changes
  // would fail the comparison. The old holder is told before the new one.
  for (const Logged& l : log) seq.emplace_back(l.hwnd, l.msg);
  EXPECT_EQ(seq, (std::vector<std::pair<HWND, UINT>>{
                     {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), 0) << "a disabled window loses the focus";
  // SetFocus returns the previous holder, which is none by now. The zero alone does not prove the
  // refusal; the GetFocus after it does.
  EXPECT_EQ(SetFocus(b), 0) << "and cannot take it";
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, WindowManagerFocusActivatesAndFocusesTheWindow) {
  HWND hwnd = make_popup(0, 0, 50, 50);
  ShowWindow(hwnd, SW_SHOW);
  display->set_focus(display->window_by_title("T"));
  win16::testing::pump_messages();
  EXPECT_EQ(GetFocus(), hwnd);
  display->key(true, 'A', 'a');
  display->key(false, 'A', 'a');
  win16::testing::pump_messages();
  // A press gives two messages, WM_KEYDOWN with the virtual key 'A' and WM_CHAR with the character
  // 'a'. The release gives WM_KEYUP alone.
  EXPECT_EQ(messages(hwnd, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(logged(hwnd, WM_CHAR)[0].wParam, 'a');
  EXPECT_EQ(logged(hwnd, WM_KEYDOWN)[0].wParam, 'A');
  display->set_focus(0);
  win16::testing::pump_messages();
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, FindWindowLooksHereThenAtOtherProcesses) {
  EXPECT_EQ(FindWindow("TAVRIN", "TAVRIN1"), 0) << "none at all";
  HWND mine = make_popup(0, 0, 10, 10, "TAVRIN");
  EXPECT_EQ(FindWindow("testWINDOW", "TAVRIN"), mine);
  // A null class name matches whatever class the window has.
  EXPECT_EQ(FindWindow(nullptr, "TAVRIN"), mine);
  EXPECT_EQ(FindWindow("TestWindow", "tavrin"), mine) << "titles are case-blind too";
  // Case is the one difference forgiven: a trailing space or an extra digit makes another title.
  EXPECT_EQ(FindWindow("TestWindow", "TAVRIN "), 0);
  EXPECT_EQ(FindWindow("TestWindow", "TAVRIN1"), 0);

  display->add_foreign_window("TAVRIN", "TAVRIN1");
  HWND clone = FindWindow("tavrin", "Tavrin1");
  ASSERT_NE(clone, 0);
  EXPECT_NE(clone, mine);
  EXPECT_EQ(FindWindow("TAVRIN", "TAVRIN1"), clone) << "the same handle each time";
  EXPECT_TRUE(IsWindow(clone));
  EXPECT_EQ(FindWindow("TAVRIN", "TAVRIN2"), 0);
}

TEST_F(WindowTest, PostingToAnotherProcessCarriesOnlyPointerFreeMessages) {
  display->add_foreign_window("TAVRIN", "TAVRIN1");
  HWND clone = FindWindow("TAVRIN", "TAVRIN1");
  ASSERT_NE(clone, 0);
  // The lParam of WM_SETTEXT is a pointer, which means nothing in another process. WM_COMMAND is
  // refused by its number, since its lParam is zero here.
  EXPECT_FALSE(PostMessage(clone, WM_SETTEXT, 0, 0x1234));
  EXPECT_FALSE(PostMessage(clone, WM_COMMAND, 1, 0));
  EXPECT_TRUE(PostMessage(clone, WM_DESTROY, 0, 0));
  // Exactly one post reached the display, so the two refused messages were not sent on the way to
  // their failure.
  ASSERT_EQ(display->foreign_posts().size(), 1u);
  EXPECT_EQ(display->foreign_posts()[0].msg, WM_DESTROY);
  EXPECT_EQ(SendMessage(clone, WM_DESTROY, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(clone)) << "another process's window is not ours to destroy";
}

TEST_F(WindowTest, AnotherProcesssWindowHandleDiesWithItsWindow) {
  win16::backend::NativeWindow first = display->add_foreign_window("TAVRIN", "TAVRIN1");
  HWND clone1 = FindWindow("TAVRIN", "TAVRIN1");
  ASSERT_NE(clone1, 0);
  EXPECT_TRUE(IsWindow(clone1));
  // Shows that the handle works while its window lives. This WM_NULL is also the one post that the
  // count at the end allows.
  EXPECT_TRUE(PostMessage(clone1, WM_NULL, 0, 0));

  // Clone 1 ends; the display gives its id to the next window made, a new
  // clone 2, then to a new clone 1.
  display->remove_foreign_window(first);
  EXPECT_FALSE(IsWindow(clone1));
  // The new window gets the native id of the old one, so a handle cannot be checked by that id
  // alone.
  display->add_foreign_window("TAVRIN", "TAVRIN2", first);
  EXPECT_FALSE(IsWindow(clone1)) << "the old handle passes for clone 2";
  EXPECT_FALSE(PostMessage(clone1, WM_DESTROY, 0, 0));
  HWND clone2 = FindWindow("TAVRIN", "TAVRIN2");
  EXPECT_NE(clone2, 0);
  EXPECT_NE(clone2, clone1);
  EXPECT_TRUE(IsWindow(clone2));

  display->remove_foreign_window(first);
  display->add_foreign_window("TAVRIN", "TAVRIN1", first);
  EXPECT_FALSE(IsWindow(clone2));
  HWND again = FindWindow("TAVRIN", "TAVRIN1");
  EXPECT_TRUE(IsWindow(again));
  EXPECT_FALSE(PostMessage(clone2, WM_DESTROY, 0, 0)) << "clone 2's handle reaches the new clone 1";
  ASSERT_EQ(display->foreign_posts().size(), 1u) << "only the first post went out";
  EXPECT_EQ(display->foreign_posts()[0].msg, WM_NULL);
}

TEST_F(WindowTest, MessagesPostedFromOtherProcessesArrive) {
  HWND hwnd = make_popup(0, 0, 10, 10, "TAVRIN1");
  win16::backend::NativeWindow n = display->window_by_title("TAVRIN1");
  EXPECT_FALSE(display->post_message(n, WM_COMMAND, 0, 0)) << "refused by the sender's side";
  // Injected straight into the display's queue, this event skips the check on the sender's side
  // and leaves the receiver to drop it.
  win16::backend::Event forged;
  forged.kind = win16::backend::EventKind::posted;
  forged.window = n;
  forged.msg = WM_SETTEXT;
  display->inject(forged);
  EXPECT_TRUE(display->post_message(n, WM_DESTROY, 0, 0));
  log.clear();
  win16::testing::pump_messages();
  EXPECT_EQ(messages(hwnd), (std::vector<UINT>{WM_DESTROY}))
      << "the receiver checks again; a posted WM_DESTROY reaches the procedure";
}

TEST_F(WindowTest, ShowWindowGivesThePreviousVisibility) {
  HWND hwnd = make_popup(0, 0, 10, 10);
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(native("T")->visible);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // WS_VISIBLE is set on the child itself, so the answer has to take the hidden parent into
  // account.
  HWND child =
      CreateWindow("TestWindow", "c", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, hwnd, 1, 1, nullptr);
  EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
}

TEST_F(WindowTest, SystemMetricsAndStockResources) {
  // The screen is the 800 by 600 display made in SetUp. The border width of 1 is what the geometry
  // tests add and subtract.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  EXPECT_GE(arrow, 0x8000);
  // Loading a stock cursor again gives the same handle, not a second object.
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
  EXPECT_GE(LoadIcon(0, IDI_APPLICATION), 0x8000);
  EXPECT_EQ(LoadIcon(1, "NOSUCHICON"), 0) << "no resources linked in";
}

}  // namespace
