// winhelp_test.cpp - what WinHelp does around the viewer: the message box
// for a file it cannot show, and a viewer that keeps working while a modal
// box disables the window that asked for it.
#include "help/help_fixture.h"
#include "help/help_locate.h"

namespace {

constexpr UINT kStep = WM_USER + 0x42;  // posted to the asker, handled inside a modal loop

// The open message box titled `title`, or 0.
HWND find_box(const char* title) {
  for (HWND t : win16::user::state().top_levels) {
    char text[64] = "";
    GetWindowText(t, text, sizeof text);
    if (!win16::help::is_viewer(t) && std::string(text) == title && IsWindowVisible(t)) return t;
  }
  return 0;
}

}  // namespace

class WinHelpTest : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    win16::trace::set_sink(
        [this](win16::trace::Channel, std::string_view line) { traced.emplace_back(line); },
        static_cast<unsigned>(win16::trace::Channel::help));
  }

  // Calls WinHelp while a posted step waits to answer the box it may open:
  // the step notes the box and presses its OK.
  BOOL help_answering_box(const char* file, UINT command) {
    box_seen = 0;
    box_owner_enabled = true;
    hook = [this](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (hwnd != asker || msg != kStep) return std::nullopt;
      box_seen = find_box("Help");
      box_owner_enabled = IsWindowEnabled(asker) != FALSE;
      if (box_seen != 0) PostMessage(box_seen, WM_COMMAND, IDOK, 0);
      return 0;
    };
    PostMessage(asker, kStep, 0, 0);
    BOOL ok = help(asker, file, command);
    hook = nullptr;
    return ok;
  }

  std::string errors() const {
    std::string all;
    for (const std::string& l : traced)
      if (l.find("error ") == 0) all += l + "\n";
    return all;
  }

  std::vector<std::string> traced;
  HWND box_seen = 0;
  bool box_owner_enabled = true;
};

TEST_F(WinHelpTest, AMissingFileIsReportedWithItsNameAndTheFoldersLookedIn) {
  EXPECT_FALSE(help_answering_box("NOPE.HLP", HELP_INDEX));
  EXPECT_NE(box_seen, 0) << "a message box was shown";
  EXPECT_FALSE(box_owner_enabled) << "owned by the window that asked";
  EXPECT_TRUE(IsWindowEnabled(asker)) << "and given back after";
  EXPECT_TRUE(viewers().empty());
  const std::string e = errors();
  EXPECT_NE(e.find("The help file NOPE.HLP cannot be found. It was looked for in:"), std::string::npos) << e;
  for (const std::string& folder : win16::help::help_search_folders())
    EXPECT_NE(e.find(folder), std::string::npos) << folder << " in " << e;
  EXPECT_NE(e.find(dir), std::string::npos) << "the Windows directory";
  // The asker goes on as before: a good file opens afterwards.
  EXPECT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  EXPECT_EQ(viewers().size(), 1u);
}

TEST(HelpFolders, AreWrittenWithoutDotsOrDoubledSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/../share/tavrin", "/usr/share/tavrin"},
      {"//usr//bin/./x/", "/usr/bin/x"},
      {"/a/b/../../..", "/"},
      {"/../a", "/a"},
      {"../a/b/..", "../a"},
      {"a/../..", ".."},
      {"a/..", "."},
      {"bin/../share/t", "share/t"},
      {"", ""},
  };
  for (const auto& [path, normal] : cases)
    EXPECT_EQ(win16::help::normal_path(path), normal) << path;
}

TEST_F(WinHelpTest, AFileThatCannotBeShownIsReportedWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"BINARY.HLP", "# A\n\x01\x02\x03", ", line 2: control character 0x01 is not text"},
      {"EMPTY.HLP", "", " has no topics"},
      {"LATIN.HLP", "# Caf\xE9\n", ", line 1: byte 0xE9 is not text (the file must be UTF-8)"},
  };
  for (const Case& c : cases) {
    traced.clear();
    write(c.name, c.bytes);
    EXPECT_FALSE(help_answering_box(c.name, HELP_INDEX)) << c.name;
    EXPECT_NE(box_seen, 0) << c.name;
    EXPECT_NE(errors().find("The help file cannot be shown: " + dir + "/" + c.name + c.reason),
              std::string::npos)
        << errors();
    EXPECT_TRUE(viewers().empty());
  }
  // A folder named like the file is no file: it is not found.
  std::filesystem::create_directory(dir + "/FOLDER.HLP");
  EXPECT_FALSE(help_answering_box("FOLDER.HLP", HELP_INDEX));
  EXPECT_NE(errors().find("FOLDER.HLP cannot be found"), std::string::npos) << errors();
}

TEST_F(WinHelpTest, CommandsThatShowNothingOpenNoBox) {
  EXPECT_FALSE(help_answering_box(nullptr, HELP_INDEX));
  EXPECT_FALSE(help_answering_box("", HELP_INDEX));
  EXPECT_FALSE(help_answering_box("TEST.HLP", 0x0009));  // a command this engine does not know
  EXPECT_EQ(box_seen, 0);
  EXPECT_TRUE(viewers().empty());
  EXPECT_TRUE(help(asker, "NOPE.HLP", HELP_QUIT)) << "closing what is not open is fine";
}

TEST_F(WinHelpTest, TheViewerWorksWhileAModalBoxDisablesTheAsker) {
  ASSERT_TRUE(help(asker, "TEST.HLP", HELP_INDEX));
  HWND v = viewers().at(0);
  win16::help::ViewerState s = state_of(v);
  const win16::help::Box b = s.layout->links.at(0).boxes.at(0);
  POINT link{b.left + 2, b.top + 2};
  ClientToScreen(s.text, &link);

  // Inside the box's modal loop: click the viewer's link and let the input
  // be handled as the loop would, then answer the box.
  bool followed = false, enabled_meanwhile = false;
  hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (hwnd != asker || msg != kStep) return std::nullopt;
    enabled_meanwhile = IsWindowEnabled(v) != FALSE && IsWindowEnabled(asker) == FALSE;
    click(link);
    followed = state_of(v).topic == 1;
    PostMessage(find_box("Busy"), WM_COMMAND, IDOK, 0);
    return 0;
  };
  PostMessage(asker, kStep, 0, 0);
  EXPECT_EQ(MessageBox(asker, "Something else is open.", "Busy", MB_OK), IDOK);
  hook = nullptr;
  EXPECT_TRUE(followed) << "the click reached the viewer during the modal loop";
  EXPECT_TRUE(enabled_meanwhile) << "only the box's owner is disabled";
  EXPECT_EQ(state_of(v).title, "Dragging");
}
