// help_file.h - a help file: topics made of headings, paragraphs, lists and
// links, read from CommonMark text.
//
// The format is plain CommonMark (UTF-8), parsed by libcmark, with a small
// convention for what help needs beyond it:
//   - Every level-1 heading ("# Title") starts a topic; the heading's text is
//     the topic's title. The first topic is the contents, which HELP_INDEX,
//     HELP_CONTENTS and the viewer's "Contents" button show.
//   - An HTML comment inside a topic may give its keywords and its context
//     number, one per line:
//         <!-- keywords: settings file; TAVRIN.INI; INI
//              context: 20 -->
//     Keywords are separated by semicolons (HELP_KEY, HELP_PARTIALKEY); the
//     context number is a decimal number (HELP_CONTEXT). Other comments are
//     comments.
//   - A link to another topic names its title after a '#':
//     [the Setup dialog](<#The Setup dialog>) or [Setup](#the-setup-dialog);
//     titles are matched by topic_slug(), so case, blanks and punctuation do
//     not matter. Links that start with a scheme (https:, mailto:) are shown
//     as text followed by their address.
//   - Headings of level 2 and below are headings within a topic.
// Headings, paragraphs, lists (nested, bulleted or numbered), block quotes,
// code, rules, emphasis, strong emphasis and links are kept; images show
// their description; raw HTML is left out.
// Start reading at load_help_file() and parse_help_text().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::help {

// Styles of a run of text, as bits.
enum : uint8_t {
  kStyleEmphasis = 1,
  kStyleStrong = 2,
  kStyleCode = 4,
  kStyleLink = 8,
};

inline constexpr int kNoTopic = -1;

// A run of text in one style. Text is Windows-1252, ready to draw; "\n" alone
// is a hard line break.
struct Span {
  std::string text;
  uint8_t style = 0;
  int target = kNoTopic;  // the topic a link goes to
};

enum class BlockKind : uint8_t {
  paragraph,
  heading,  // level 2..6 within a topic
  code,     // preformatted lines, blanks kept
  rule,     // a thematic break
};

struct Block {
  BlockKind kind = BlockKind::paragraph;
  int level = 0;       // heading level
  int indent = 0;      // nesting depth of lists and block quotes
  bool gap = true;     // a blank gap before it (not between items of a tight list)
  std::string marker;  // the list item's bullet or number, on its first block
  std::vector<Span> spans;
};

struct Topic {
  std::string title;  // Windows-1252, as shown
  std::string slug;   // topic_slug() of the title
  std::vector<std::string> keywords;
  std::optional<uint32_t> context;
  std::vector<Block> blocks;
  int line = 0;  // of its heading in the file
};

struct HelpFile {
  std::string path;
  std::vector<Topic> topics;  // never empty: topics[0] is the contents
  // What is wrong but does not stop the file from being shown, each naming
  // its line: links to no topic, duplicate titles or context numbers,
  // malformed keyword comments, text before the first topic.
  std::vector<std::string> problems;

  int find_by_slug(std::string_view slug) const;  // kNoTopic when none
  int find_by_context(uint32_t context) const;
  // The topic whose keyword equals the text, ignoring case.
  int find_by_keyword(std::string_view keyword) const;
};

// Files larger than this are refused rather than read.
inline constexpr size_t kMaxHelpFileBytes = 4u << 20;

struct LoadResult {
  std::shared_ptr<const HelpFile> file;  // null on failure
  std::string error;                     // why, for the user: names the file
};

// Parses help text. Fails when it is not text (check_text()), too large, or
// has no topic.
LoadResult parse_help_text(std::string_view text, const std::string& path);

// Reads and parses the file at this path.
LoadResult load_help_file(const std::string& path);

}  // namespace win16::help
