// help_layout_test.cpp - topics laid out with a fixed advance of 8 pixels a
// character: wrapping, links over lines, markers, code and headings.
#include <gtest/gtest.h>

#include "help/help_layout.h"

using namespace win16::help;

namespace {

constexpr int kAdvance = 8;

LayoutMetrics metrics() {
  LayoutMetrics m;
  m.measure = [](std::string_view s) { return static_cast<int>(s.size()) * kAdvance; };
  m.line_height = 18;
  m.margin = 8;
  m.indent = 24;
  m.gap = 10;
  return m;
}

// The first topic of a file.
Topic topic(const std::string& text) {
  LoadResult r = parse_help_text(text, "t.hlp");
  EXPECT_TRUE(r.file) << r.error;
  return r.file ? r.file->topics[0] : Topic{};
}

struct Placed {
  int x, y;
  std::string text;
  bool operator==(const Placed&) const = default;
};

std::vector<Placed> placed(const Layout& l, bool with_title = false) {
  std::vector<Placed> out;
  for (const Piece& p : l.pieces)
    if (with_title || p.heading != 1) out.push_back(Placed{p.x, p.y, p.text});
  return out;
}

std::ostream& operator<<(std::ostream& o, const Placed& p) {
  return o << "{" << p.x << "," << p.y << ",\"" << p.text << "\"}";
}

// The title takes the first line (y 8); the rule and gaps put the first
// block at 8 + 18 + 5 + 10 = 41.
constexpr int kFirstY = 41;

}  // namespace

TEST(HelpLayout, WordsWrapAtTheWidthAndLongWordsBreak) {
  // 116 pixels less two margins of 8: 100 pixels, twelve characters a line.
  Layout l = layout_topic(topic("# T\n\naaaa bbbb cccc dddddddddddddddddd ee\n"), 116, metrics());
  // A word too long for any line starts a line of its own and breaks there;
  // what follows it joins its last part.
  std::vector<Placed> want = {
      {8, kFirstY, "aaaa bbbb"},
      {8, kFirstY + 18, "cccc"},
      {8, kFirstY + 36, "dddddddddddd"},
      {8, kFirstY + 54, "dddddd ee"},
  };
  EXPECT_EQ(placed(l), want);
  EXPECT_EQ(l.height, kFirstY + 72 + 8);
  ASSERT_FALSE(l.pieces.empty());
  EXPECT_EQ(l.pieces[0].heading, 1) << "the title comes first";
  EXPECT_EQ(l.pieces[0].text, "T");
}

TEST(HelpLayout, ALinkOverTwoLinesHasABoxOnEachAndIsFoundByPoint) {
  Topic t = topic("# T\n\nsee [the other topic](#t) or [this](#t) now\n");
  Layout l = layout_topic(t, 116, metrics());
  ASSERT_EQ(l.links.size(), 2u);
  // "see the" fits the first line (7 characters), "other topic" the second.
  ASSERT_EQ(l.links[0].boxes.size(), 2u);
  const Box& a = l.links[0].boxes[0];
  const Box& b = l.links[0].boxes[1];
  EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}),
            (std::vector<int>{8 + 4 * 8, kFirstY, 8 + 7 * 8, kFirstY + 18}));
  EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
            (std::vector<int>{8, kFirstY + 18, 8 + 11 * 8, kFirstY + 36}));
  EXPECT_EQ(l.links[0].target, 0);
  EXPECT_EQ(link_at(l, 8 + 4 * 8, kFirstY), 0);
  EXPECT_EQ(link_at(l, 8 + 4 * 8 - 1, kFirstY), -1) << "the blank before the link";
  EXPECT_EQ(link_at(l, 8 + 5 * 8, kFirstY + 18), 0) << "the blank inside the link";
  EXPECT_EQ(link_at(l, 8 + 11 * 8, kFirstY + 18), -1);
  // "or this now" on the third line: the second link after "or ".
  EXPECT_EQ(link_at(l, 8 + 3 * 8 + 1, kFirstY + 36 + 1), 1);
  EXPECT_EQ(l.links[1].boxes.size(), 1u);
  // A link's words share one piece, blanks included, so its underline is whole.
  bool whole = false;
  for (const Piece& p : l.pieces) whole = whole || (p.text == "other topic" && p.link == 0);
  EXPECT_TRUE(whole);
}

TEST(HelpLayout, StylesSplitPiecesButNotWords) {
  Layout l = layout_topic(topic("# T\n\nset **YES**, then *go*\n"), 400, metrics());
  std::vector<Placed> want = {
      {8, kFirstY, "set"}, {8 + 4 * 8, kFirstY, "YES"}, {8 + 7 * 8, kFirstY, ", then"},
      {8 + 14 * 8, kFirstY, "go"}};
  EXPECT_EQ(placed(l), want);
  EXPECT_EQ(l.pieces[2].style, kStyleStrong);
  EXPECT_EQ(l.pieces[4].style, kStyleEmphasis);
}

TEST(HelpLayout, ListMarkersHangLeftOfTheirIndentedText) {
  Layout l = layout_topic(topic("# T\n\n- one\n  - two\n\n10. ten\n"), 400, metrics());
  std::vector<Placed> want = {
      {8 + 24 - 8 - 8, kFirstY, "\x95"},      {8 + 24, kFirstY, "one"},
      {8 + 48 - 8 - 8, kFirstY + 18, "\x95"}, {8 + 48, kFirstY + 18, "two"},
      {8 + 24 - 8 - 24, kFirstY + 36 + 10, "10."}, {8 + 24, kFirstY + 36 + 10, "ten"},
  };
  EXPECT_EQ(placed(l), want);
}

TEST(HelpLayout, CodeKeepsItsBlanksAndHeadingsGetRules) {
  Layout l = layout_topic(topic("# T\n\n    X=1   Y=2\n\n      Z\n\n## Sub\n\ntext\n"), 60, metrics());
  std::vector<Placed> want = {
      {8, kFirstY, "X=1   Y=2"}, {8, kFirstY + 18, ""}, {8, kFirstY + 36, "  Z"}};
  // The empty code line is no piece at all; the others are never wrapped.
  want.erase(want.begin() + 1);
  std::vector<Placed> got = placed(l);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(std::vector<Placed>(got.begin(), got.begin() + 2), want);
  const Piece* sub = nullptr;
  for (const Piece& p : l.pieces)
    if (p.text == "Sub") sub = &p;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->heading, 2);
  // The title's rule and the level-2 heading's rule, below their text.
  ASSERT_EQ(l.rules.size(), 2u);
  EXPECT_EQ(l.rules[0].y, 8 + 18 + 1);
  EXPECT_EQ(l.rules[0].thickness, 2);
  EXPECT_EQ(l.rules[1].y, sub->y + 18);
}

TEST(HelpLayout, AnEmptyListItemStillTakesItsLine) {
  Layout l = layout_topic(topic("# T\n\n-\n- b\n"), 400, metrics());
  std::vector<Placed> want = {{16, kFirstY, "\x95"}, {16, kFirstY + 18, "\x95"},
                              {8 + 24, kFirstY + 18, "b"}};
  EXPECT_EQ(placed(l), want);
}
