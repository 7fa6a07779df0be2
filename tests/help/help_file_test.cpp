// help_file_test.cpp - reading help files: topics, links, keywords and
// context numbers, and the files that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "help/help_file.h"
#include "help/help_text.h"

using namespace win16::help;

namespace {

// ASSERT_TRUE can't be used in a function that returns a value, so a failed parse is only recorded
// here and comes back as null. Callers must therefore check the pointer before using it.
std::shared_ptr<const HelpFile> parse_ok(const std::string& text) {
  LoadResult r = parse_help_text(text, "test.hlp");
  EXPECT_TRUE(r.file) << r.error;
  return r.file;
}

// A block is split into spans where the style or link changes; joining them gives its text without
// the list marker, which is a separate field.
std::string all_text(const Block& b) {
  std::string s;
  for (const Span& sp : b.spans) s += sp.text;
  return s;
}

// Matches a span's whole text, not a part of it, and returns the first hit or null. The pointer
// leads into the topic, so it is good only while the HelpFile lives.
const Span* span_with(const Topic& t, const std::string& text) {
  for (const Block& b : t.blocks)
    for (const Span& s : b.spans)
      if (s.text == text) return &s;
  return nullptr;
}

}  // namespace

TEST(HelpFile, TopicsStartAtLevelOneHeadings) {
  auto f = parse_ok(
      "# Contents\n\nSee below.\n\n## Not a topic\n\nStill contents.\n\n"
      "Setext Topic\n============\n\nIts text.\n\n# Third *one*\n");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->topics.size(), 3u);
  EXPECT_EQ(f->topics[0].title, "Contents");
  EXPECT_EQ(f->topics[1].title, "Setext Topic");
  EXPECT_EQ(f->topics[2].title, "Third one");
  EXPECT_EQ(f->topics[1].line, 9);
  const Topic& c = f->topics[0];
  // The level-one heading becomes the title and is no block; the paragraph, the level-two heading
  // and the second paragraph make three.
  ASSERT_EQ(c.blocks.size(), 3u);
  EXPECT_EQ(c.blocks[1].kind, BlockKind::heading);
  EXPECT_EQ(c.blocks[1].level, 2);
  EXPECT_EQ(all_text(c.blocks[1]), "Not a topic");
  EXPECT_TRUE(f->problems.empty());
}

TEST(HelpFile, LinksFindTopicsByTitleWhateverTheirCaseAndPunctuation) {
  // The first four links differ in case, in %20 for a blank and in a trailing "!", yet all must
  // reach topic 1. They also point forward, to a topic that comes after them in the text.
  auto f = parse_ok(
      "# Start\n\n[one](<#The Setup dialog>), [two](#the-setup-dialog), "
      "[three](#THE%20SETUP%20DIALOG), [four](<#The Setup dialog!>), [back](#start)\n\n"
      "# The Setup dialog\n\ntext\n");
  ASSERT_TRUE(f);
  for (const char* text : {"one", "two", "three", "four"}) {
    const Span* s = span_with(f->topics[0], text);
    ASSERT_NE(s, nullptr) << text;
    EXPECT_EQ(s->target, 1) << text;
    EXPECT_TRUE(s->style & kStyleLink) << text;
  }
  EXPECT_EQ(span_with(f->topics[0], "back")->target, 0);
  EXPECT_TRUE(f->problems.empty());
}

TEST(HelpFile, KeywordsAndContextComeFromAComment) {
  // One comment holds two fields on separate lines. Keywords are split at semicolons and trimmed,
  // the blank one between "; ;" is dropped, and the UTF-8 é is stored as the single code page byte
  // 0xE9.
  auto f = parse_ok(
      "# A\n\n<!-- keywords: Settings file; TAVRIN.INI ;  ; caf\xC3\xA9\n"
      "     context: 20 -->\n\ntext\n\n# B\n<!-- just a remark -->\n\n# C\n<!--context: 7-->\n");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->topics[0].keywords,
            (std::vector<std::string>{"Settings file", "TAVRIN.INI", "caf\xE9"}));
  EXPECT_EQ(f->topics[0].context, 20u);
  EXPECT_TRUE(f->topics[1].keywords.empty());
  EXPECT_FALSE(f->topics[1].context.has_value());
  EXPECT_EQ(f->find_by_keyword("settings FILE"), 0);
  // A keyword has to match as a whole: "settings" doesn't find "Settings file", though case is
  // ignored.
  EXPECT_EQ(f->find_by_keyword("settings"), kNoTopic);
  EXPECT_EQ(f->find_by_context(7), 2);
  EXPECT_EQ(f->find_by_context(8), kNoTopic);
  EXPECT_EQ(f->topics[0].blocks.size(), 1u) << "the comment is not shown";
  EXPECT_TRUE(f->problems.empty());
}

// What is wrong but still lets the file be shown: one problem each, naming the line.
TEST(HelpFile, ProblemsNameTheirLineAndTheFileStillLoads) {
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"# A\n\nsee [nowhere](<#Missing topic>)\n", "line 3: the link to \"Missing topic\" names no topic"},
      {"Preface\n\n# A\n", "line 1: text before the first topic heading is not shown"},
      {"# A\n\n# a\n", "line 3: a second topic titled \"a\""},
      {"# A\n<!-- context: 5 -->\n# B\n<!-- context: 5 -->\n", "line 4: context 5 is given to two topics"},
      {"# A\n<!-- context: five -->\n", "line 2: context \"five\" is not a number"},
      {"# A\n<!-- context: 99999999999 -->\n", "is not a number from 0 to 4294967295"},
      {"# A\n<!-- keywords: a\ncolour: red -->\n", "line 2: unknown field \"colour\""},
      {"# A\n\n<div>raw</div>\n", "line 3: HTML is not shown in help"},
      {"#\n\ntext\n", "line 1: a topic without a title"},
  };
  for (const Case& c : cases) {
    LoadResult r = parse_help_text(c.text, "p.hlp");
    ASSERT_TRUE(r.file) << c.text << ": " << r.error;
    // Exactly one problem is wanted, so a single mistake must not set off further messages.
    ASSERT_EQ(r.file->problems.size(), 1u) << c.text;
    EXPECT_NE(r.file->problems[0].find(c.problem), std::string::npos)
        << c.text << "\n got: " << r.file->problems[0];
  }
}

TEST(HelpFile, ABrokenLinkStaysAsPlainText) {
  auto f = parse_ok("# A\n\nsee [nowhere](#Missing) and [here](#a)\n");
  ASSERT_TRUE(f);
  // Without its link style, the broken link's words join the plain text on both sides into one
  // span, hence the search for the whole run.
  const Span* broken = span_with(f->topics[0], "see nowhere and ");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->target, kNoTopic);
  EXPECT_FALSE(broken->style & kStyleLink);
  EXPECT_EQ(span_with(f->topics[0], "here")->target, 0);
}

// Files that cannot be shown at all: a clear reason that names the file.
TEST(HelpFile, TextThatCannotBeShownIsRefusedWithItsReason) {
  // `text` is a std::string because one case holds a NUL: its explicit length carries it past the
  // zero byte, where a plain C string would end. For malformed UTF-8 (overlong, surrogate, cut
  // short) the error names the first byte of the bad sequence. C2 85 is well formed but decodes to
  // the control character 0x85, so it is refused as a control character instead.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"no heading here\n", "bad.hlp has no topics: each topic begins with a heading line"},
      {"", "bad.hlp has no topics"},
      {std::string("# A\n\nnul \0 inside\n", 16), "bad.hlp, line 3: control character 0x00 is not text"},
      {"# A\n\xFF\xFE binary\n", "bad.hlp, line 2: byte 0xFF is not text (the file must be UTF-8)"},
      {"# A\nLatin-1 caf\xE9\n", "line 2: byte 0xE9 is not text"},
      {"# A\n\xC0\xAF overlong\n", "line 2: byte 0xC0"},
      {"# A\n\xED\xA0\x80 surrogate\n", "line 2: byte 0xED"},
      {"# A\ncut \xE2\x82", "line 2: byte 0xE2"},
      {"# A\n\x1B[0m escape\n", "line 2: control character 0x1B"},
      {"# A\n\xC2\x85 next line\n", "line 2: control character 0x85"},
      {std::string(kMaxHelpFileBytes + 1, 'x'), "bad.hlp is 4194305 bytes long; help files may have up to 4194304"},
  };
  for (const Case& c : cases) {
    LoadResult r = parse_help_text(c.text, "bad.hlp");
    EXPECT_FALSE(r.file) << c.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << "want: " << c.error << "\n got: " << r.error;
  }
}

TEST(HelpFile, AByteOrderMarkAndWindowsLineEndsAreText) {
  // The mark must be dropped before parsing, or the first line would not begin with "#" and would
  // be no heading. The line break inside the paragraph becomes one blank, with no carriage return
  // left over.
  auto f = parse_ok("\xEF\xBB\xBF# A\r\n\r\nline one\r\nline two\r\n");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->topics[0].title, "A");
  EXPECT_EQ(all_text(f->topics[0].blocks[0]), "line one line two");
}

TEST(HelpFile, ListsCarryTheirMarkersIndentsAndGaps) {
  // Byte 0x95 is the bullet in the code page, and numbering starts from the number written in the
  // text, here 3. `indent` is the nesting depth. `gap` is set on the first item of each outer list
  // and on both items of the last one, because the blank line between them makes that list loose.
  auto f = parse_ok(
      "# A\n\nBefore.\n\n- one\n- two\n  - inner\n\n3. three\n4. four\n\n"
      "- loose\n\n- list\n");
  ASSERT_TRUE(f);
  const auto& b = f->topics[0].blocks;
  // The loop below indexes `want` by block, so a differing count has to stop the test here.
  ASSERT_EQ(b.size(), 8u);
  struct Want {
    const char* text;
    const char* marker;
    int indent;
    bool gap;
  } want[] = {{"Before.", "", 0, true},   {"one", "\x95", 1, true},  {"two", "\x95", 1, false},
              {"inner", "\x95", 2, false}, {"three", "3.", 1, true}, {"four", "4.", 1, false},
              {"loose", "\x95", 1, true},  {"list", "\x95", 1, true}};
  for (size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(all_text(b[i]), want[i].text) << i;
    EXPECT_EQ(b[i].marker, want[i].marker) << i;
    EXPECT_EQ(b[i].indent, want[i].indent) << i;
    EXPECT_EQ(b[i].gap, want[i].gap) << i;
  }
}

TEST(HelpFile, InlineStylesCodeAndOtherLinksAreKept) {
  // Two blanks at a line's end force a break, which is kept as a span of its own holding "\n". A
  // web link shows its address in parentheses after its text, a bare address is shown once, and a
  // picture is replaced by its description in brackets.
  auto f = parse_ok(
      "# A\n\nplain *emph* **strong** `code` line  \nbreak [site](https://example.org) "
      "<https://example.org> ![a picture](x.png)\n\n```\n  X=100\n\n  Y=120\n```\n\n---\n");
  ASSERT_TRUE(f);
  const auto& blocks = f->topics[0].blocks;
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(span_with(f->topics[0], "emph")->style, kStyleEmphasis);
  EXPECT_EQ(span_with(f->topics[0], "strong")->style, kStyleStrong);
  EXPECT_EQ(span_with(f->topics[0], "code")->style, kStyleCode);
  EXPECT_NE(span_with(f->topics[0], "\n"), nullptr) << "the hard line break";
  EXPECT_NE(all_text(blocks[0]).find("break site (https://example.org) https://example.org [a picture]"),
            std::string::npos)
      << all_text(blocks[0]);
  EXPECT_EQ(blocks[1].kind, BlockKind::code);
  // Code keeps its leading blanks and its empty line; only the final newline is dropped.
  EXPECT_EQ(all_text(blocks[1]), "  X=100\n\n  Y=120");
  EXPECT_EQ(blocks[2].kind, BlockKind::rule);
}

TEST(HelpFile, TextBecomesTheCodePageTheFontDraws) {
  EXPECT_EQ(to_cp1252("caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC \xE2\x80\xA2"),
            "caf\xE9 \x93q\x94 \x96 \x80 \x95");
  // Characters the code page lacks are replaced: the arrow has a spelled-out form, "->", while the
  // snowman falls back to "?".
  EXPECT_EQ(to_cp1252("Setup \xE2\x86\x92 CLOSE \xE2\x98\x83"), "Setup -> CLOSE ?");
  // Smart punctuation from the parser lands in the code page too.
  auto f = parse_ok("# A\n\n\"quoted\" -- it's...\n");
  ASSERT_TRUE(f);
  // The parser turns straight quotes, "--", the apostrophe and "..." into typographic characters,
  // which then become the bytes 0x93, 0x94, 0x96, 0x92 and 0x85.
  EXPECT_EQ(all_text(f->topics[0].blocks[0]), "\x93quoted\x94 \x96 it\x92s\x85");
}

TEST(HelpFile, SlugsIgnoreCaseBlanksAndPunctuation) {
  // A run of blanks and punctuation gives one hyphen, and none is left at either end: "a -- b__c"
  // becomes "a-b-c". Letters outside ASCII stay as UTF-8 here; they are not converted to the code
  // page.
  struct Case {
    const char* title;
    const char* slug;
  } cases[] = {{"The Setup dialog", "the-setup-dialog"},
               {"  CLONE, UNCLONE and CLOSE ", "clone-unclone-and-close"},
               {"What `CLONES` means", "what-clones-means"},
               {"a -- b__c", "a-b-c"},
               {"caf\xC3\xA9", "caf\xC3\xA9"}};
  for (const Case& c : cases) EXPECT_EQ(topic_slug(c.title), c.slug) << c.title;
}

// Gives each test its own new directory under /tmp and removes it with all its contents
// afterwards, so tests can't see each other's files.
class HelpFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/helpfileXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // Binary mode keeps the bytes as given. The unnamed stream is closed at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir;
};

TEST_F(HelpFileOnDisk, MissingUnreadableAndFolderPathsGiveTheirReason) {
  LoadResult missing = load_help_file(dir + "/NONE.HLP");
  EXPECT_FALSE(missing.file);
  EXPECT_EQ(missing.error, "cannot open " + dir + "/NONE.HLP: No such file or directory");

  LoadResult folder = load_help_file(dir);
  EXPECT_FALSE(folder.file);
  EXPECT_EQ(folder.error, dir + " is not a file");

  std::string locked = write("LOCKED.HLP", "# A\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  if (access(locked.c_str(), R_OK) != 0) {  // root reads it anyway
    LoadResult r = load_help_file(locked);
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.error, "cannot open " + locked + ": Permission denied");
  }
}

TEST_F(HelpFileOnDisk, AHugeFileIsRefusedBeforeItIsRead) {
  std::string path = dir + "/HUGE.HLP";
  {
    std::ofstream out(path, std::ios::binary);
    out << "# A\n";
  }
  // 64 << 20 is 67108864 bytes, sixteen times the limit; the file grows without that much text
  // being built in memory.
  std::filesystem::resize_file(path, 64u << 20);
  LoadResult r = load_help_file(path);
  EXPECT_FALSE(r.file);
  EXPECT_EQ(r.error, path + " is 67108864 bytes long; help files may have up to 4194304");
}

TEST_F(HelpFileOnDisk, ALargeFileOfManyLinkedTopicsLoads) {
  // Topic i links to topic i + 1 and the last one wraps round to 0, so nearly every link points at
  // a topic further on. Keyword and context number both carry i, so each lookup must return the
  // number it was asked for.
  std::string text;
  const int n = 3000;
  for (int i = 0; i < n; ++i)
    text += "# Topic " + std::to_string(i) + "\n<!-- keywords: k" + std::to_string(i) +
            "\ncontext: " + std::to_string(i) + " -->\n\nGo to [the next](#topic-" +
            std::to_string((i + 1) % n) + ") or *stay*.\n\n- a\n- b\n\n";
  // Keeps the text under the size limit, so that a failed load can't be due to its length.
  ASSERT_LT(text.size(), kMaxHelpFileBytes);
  LoadResult r = load_help_file(write("BIG.HLP", text));
  ASSERT_TRUE(r.file) << r.error;
  EXPECT_EQ(r.file->topics.size(), static_cast<size_t>(n));
  EXPECT_TRUE(r.file->problems.empty());
  // Topic 2999 links to (2999 + 1) % 3000 = 0.
  EXPECT_EQ(span_with(r.file->topics[n - 1], "the next")->target, 0);
  EXPECT_EQ(r.file->find_by_context(1234), 1234);
  EXPECT_EQ(r.file->find_by_keyword("K2999"), 2999);
}
