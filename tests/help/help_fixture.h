// help_fixture.h - the help viewer on the headless display: a temporary
// Windows directory holding help files, a window that asks for help, and
// the viewer's windows found, clicked and typed at.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/help_viewer.h"
#include "user/user_fixture.h"

class HelpTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    char tmpl[] = "/tmp/helptestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char* old = getenv("WINDIR");
    had_windir = old != nullptr;
    if (had_windir) old_windir = old;
    setenv("WINDIR", dir.c_str(), 1);
    write("TEST.HLP", test_help());
    make_asker();
  }

  void make_asker() {
    asker = make_popup(20, 30, 100, 20, "Asker");
    ShowWindow(asker, SW_SHOWNORMAL);
    win16::testing::pump_messages();
  }

  // A fresh display of this size, with the asker on it again.
  void use_screen(int width, int height) {
    display = &win16::testing::use_headless(width, height);
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestWindow";
    ASSERT_TRUE(RegisterClass(&wc));
    make_asker();
  }

  void TearDown() override {
    if (had_windir)
      setenv("WINDIR", old_windir.c_str(), 1);
    else
      unsetenv("WINDIR");
    std::filesystem::remove_all(dir);
    UserTest::TearDown();
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  // The viewers open now, bottom to top.
  static std::vector<HWND> viewers() {
    std::vector<HWND> out;
    for (HWND t : win16::user::state().top_levels)
      if (win16::help::is_viewer(t)) out.push_back(t);
    return out;
  }

  static win16::help::ViewerState state_of(HWND viewer) {
    std::optional<win16::help::ViewerState> s = win16::help::viewer_state(viewer);
    EXPECT_TRUE(s.has_value());
    return s.value_or(win16::help::ViewerState{});
  }

  // A left click at a screen point.
  void click(POINT p) {
    display->mouse_button(1, true, p.x, p.y);
    display->mouse_button(1, false, p.x, p.y);
    win16::testing::pump_messages();
  }

  // A click inside a link's first box, where it is scrolled to now.
  void click_link(HWND viewer, int link) {
    win16::help::ViewerState s = state_of(viewer);
    ASSERT_LT(link, static_cast<int>(s.layout->links.size()));
    const win16::help::Box b = s.layout->links[static_cast<size_t>(link)].boxes.at(0);
    POINT p{b.left + 2, b.top - s.scroll + 2};
    ClientToScreen(s.text, &p);
    click(p);
  }

  void click_window(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  void press(unsigned vk, unsigned mods = 0) {
    display->key(true, vk, 0, mods);
    display->key(false, vk, 0, mods);
    win16::testing::pump_messages();
  }

  BOOL help(HWND hwnd, const char* file, UINT command, uintptr_t data = 0) {
    BOOL ok = WinHelp(hwnd, file, command, data);
    win16::testing::pump_messages();
    return ok;
  }

  // Contents (0) with links to Dragging (1) and The settings file (2), and
  // enough lines to scroll a few pages; each topic has keywords, Dragging a
  // context number.
  static std::string test_help() {
    std::string text =
        "# Test Help\n<!-- keywords: contents -->\n\n"
        "Read about [Dragging](#dragging) and [the settings](<#The settings file>).\n\n"
        "## Lines\n\n";
    for (int i = 1; i <= 80; ++i) text += "- line " + std::to_string(i) + "\n";
    text +=
        "\nThe end: [Dragging again](#dragging).\n\n"
        "# Dragging\n<!-- keywords: drag; move\ncontext: 20 -->\n\n"
        "Press and move. Back to [the contents](#test-help).\n\n"
        "# The settings file\n<!-- keywords: settings; TAVRIN.INI -->\n\nKeys and values.\n";
    return text;
  }

  std::string dir;
  std::string old_windir;
  bool had_windir = false;
  HWND asker = 0;
};
