// shipped_help_test.cpp - the help file the program ships, res/TAVRIN.HLP:
// it reads without a problem, every topic is reachable from the contents,
// and it explains what a user meets: every control of both dialogs, the
// face's figures, clones, the settings keys and their rules, the drives and
// the environment switches.
#include <gtest/gtest.h>

#include <set>

#include "help/help_file.h"

using namespace win16::help;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed load is
// therefore recorded here and comes back as null, and each caller must assert on the pointer
// before using it.
std::shared_ptr<const HelpFile> shipped() {
  LoadResult r = load_help_file(TAVRIN_SOURCE_DIR "/res/TAVRIN.HLP");
  EXPECT_TRUE(r.file) << r.error;
  return r.file;
}

// Spans are joined with nothing between them, so a phrase whose words differ in style or link can
// still be found whole. Each block ends in a newline, so a phrase running from one block into the
// next does not match.
std::string text_of(const Topic& t) {
  std::string s;
  for (const Block& b : t.blocks) {
    for (const Span& sp : b.spans) s += sp.text;
    s += "\n";
  }
  return s;
}

// The title must match exactly, case included. The result points into f.topics, so the caller has
// to keep the file alive while using it.
const Topic* topic(const HelpFile& f, const std::string& title) {
  for (const Topic& t : f.topics)
    if (t.title == title) return &t;
  return nullptr;
}

}  // namespace

TEST(ShippedHelp, ReadsCleanlyAndEveryTopicIsReachableFromTheContents) {
  auto f = shipped();
  ASSERT_TRUE(f);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(f->problems.empty()) << f->problems.front();
  EXPECT_EQ(f->topics[0].title, "Tavrin Clock Help");
  // Holds direct links only: a topic linked from another topic but not from the contents fails
  // below.
  std::set<int> from_contents;
  for (const Block& b : f->topics[0].blocks)
    for (const Span& s : b.spans)
      if (s.target != kNoTopic) from_contents.insert(s.target);
  // Starts at 1 because topic 0 is the contents itself.
  for (size_t i = 1; i < f->topics.size(); ++i) {
    EXPECT_TRUE(from_contents.count(static_cast<int>(i))) << f->topics[i].title;
    EXPECT_FALSE(f->topics[i].keywords.empty()) << f->topics[i].title;
    EXPECT_TRUE(f->topics[i].context.has_value()) << f->topics[i].title;
  }
}

TEST(ShippedHelp, ExplainsWhatTheUserMeets) {
  auto f = shipped();
  ASSERT_TRUE(f);
  // Words are matched as case-sensitive substrings: "k (kilobytes" and "K (kilobytes" are separate
  // demands, while "Date" is already met by "Num Date".
  struct Case {
    const char* title;
    std::vector<const char*> words;
  } cases[] = {
      {"Reading the face", {"mode letter", "enhanced", "standard", "real", "k (kilobytes",
                            "largest block", "free swap", "drive letter", "K (kilobytes", "none"}},
      {"Moving the clock", {"left mouse button", "nothing is written", "SAVE"}},
      {"The Setup dialog",
       {"12 hr Clock", "24 hr Clock", "Num Date", "Alpha Date", "Date", "Clock", "Memory", "Disk",
        "Drive", "X", "Y", "OK", "SAVE", "CANCEL", "CLONE", "UNCLONE", "HELP", "CLOSE", "Tab",
        "Enter", "Escape"}},
      {"The Colors dialog", {"Shift", "Frgrd", "Bkgrd", "Red", "Green", "Blue", "255", "TEST 123",
                             "OK", "SAVE", "Cancel"}},
      {"Clones", {"CLONE", "UNCLONE", "CLOSE", "CLONES", "[TAVRIN1]", "Tavrin Error"}},
      {"The settings file",
       {"TAVRIN.INI", "WINDIR", "XDG_CONFIG_HOME", "~/.config/tavrin", "X", "Y", "TIME", "DATE",
        "NUMBERIC", "CLOCK", "MEMORY", "DISK", "DRIVE", "BACKGROUND", "FOREGROUND", "CLONES",
        "length", "NO is two letters"}},
      {"Drives and the dosdevices folder", {"dosdevices", "ln -s", "C:", "none"}},
      {"Environment switches",
       {"WINDIR", "DISPLAY", "WIN16_MODE", "WIN16_EMS", "WIN16_TRACE", "WIN16_TRACE_FILE"}},
      {"Quitting", {"CLOSE", "window manager", "clones"}},
      {"Using this help", {"Contents", "Back", "Tab", "Enter", "Backspace", "Escape", "Page Up",
                           "Home", "End"}},
  };
  for (const Case& c : cases) {
    const Topic* t = topic(*f, c.title);
    // A missing topic ends the test, since t is dereferenced next; missing words are all reported.
    ASSERT_NE(t, nullptr) << c.title;
    const std::string text = text_of(*t);
    for (const char* w : c.words)
      EXPECT_NE(text.find(w), std::string::npos) << c.title << " does not mention " << w;
  }
}
