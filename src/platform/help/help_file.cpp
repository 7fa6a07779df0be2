// help_file.cpp - reading a help file: libcmark (cmark_calls.h) parses the
// CommonMark, this file walks its tree into topics (help_file.h gives the
// convention).
//
// Two passes over the document's top-level nodes: the first collects the
// topic titles, so that the second can resolve every link as it meets it.
// Start at parse_help_text().
#include "help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "cmark_calls.h"
#include "help_text.h"

namespace win16::help {

namespace {

// Turns help text into a HelpFile of topics, blocks and spans, or into an error message for the
// user. load_help_file() fetches the bytes; parse_help_text() checks them, loads libcmark and runs
// one Builder twice over the parsed tree. Between nodes the Builder remembers the topic being
// filled, a list marker waiting for its block, and the tightness of the enclosing lists.
// add_block() recurses through quotes and lists, add_inlines() through styled text, and finished
// blocks pass through emit(). Text stays UTF-8 while slugs are made from it and becomes
// Windows-1252 when stored for display.
constexpr char kBullet[] = "\x95";  // Windows-1252's bullet

// The library's calls; parse_help_text() has made sure they are loaded.
const CmarkCalls& cm() {
  // The pointer is dereferenced unchecked, so nothing may come here before parse_help_text() has
  // seen a non-null result.
  return *cmark_calls(nullptr);
}

// Freeing the root frees the whole tree, so the node pointers the Builder walks are good only
// while the Document lives. What is kept from them is copied into strings.
struct NodeDeleter {
  void operator()(cmark_node* n) const { cm().node_free(n); }
};
using Document = std::unique_ptr<cmark_node, NodeDeleter>;

std::string literal(cmark_node* n) {
  // A node without a literal gives a null pointer, which std::string cannot be built from; it
  // becomes an empty string here.
  const char* s = cm().node_get_literal(n);
  return s != nullptr ? s : "";
}

// Both passes ask this of top-level nodes only. They must use the same test, because a topic's
// index is its position among the headings accepted here.
bool is_topic_heading(cmark_node* n) {
  return cm().node_get_type(n) == CMARK_NODE_HEADING && cm().node_get_heading_level(n) == 1;
}

// The text of a node's inlines without their markup (UTF-8).
std::string plain_text(cmark_node* n) {
  std::string out;
  for (cmark_node* c = cm().node_first_child(n); c != nullptr; c = cm().node_next(c)) {
    switch (cm().node_get_type(c)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE: out += literal(c); break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK: out += ' '; break;
      // Emphasis, links and other containers add the text of their children. Raw inline HTML has
      // no children, so it adds nothing.
      default: out += plain_text(c); break;
    }
  }
  return out;
}

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Text that is all blanks, or empty, has no first character to keep. Otherwise both ends are
  // found: "  a b " gives b = 2 and e = 4, so three characters are kept.
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist and be hexadecimal, or the percent sign is kept as it stands. "%20"
    // gives 2 * 16 + 0 = 32, a blank. The output is bytes, so a UTF-8 character written as several
    // escapes comes together again.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::optional<uint32_t> parse_number(std::string_view s) {
  // Ten digits are enough for 4294967295 and keep the sum far from overflowing 64 bits, so the
  // range can be tested once after the loop. 4294967296 also has ten digits and is turned away
  // there. Signs and blanks are refused as well.
  if (s.empty() || s.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(v);
}

class Builder {
 public:
  explicit Builder(HelpFile* file) : m_file(file) {}

  void collect_titles(cmark_node* doc);
  void build(cmark_node* doc);

 private:
  void problem(cmark_node* n, const std::string& what);
  void add_block(cmark_node* n, int indent);
  void add_list(cmark_node* list, int indent);
  void add_code(cmark_node* n, int indent);
  void add_comment(cmark_node* n);
  void emit(Block block);
  void add_inlines(cmark_node* n, uint8_t style, int target, std::vector<Span>* out);
  void add_link(cmark_node* n, uint8_t style, std::vector<Span>* out);
  void start_topic(cmark_node* heading);

  HelpFile* m_file;
  std::map<std::string, int> m_by_slug;
  // Points into m_file->topics, which may move its elements when it grows. start_topic() is the
  // only place that adds a topic, and it sets this again right after.
  Topic* m_topic = nullptr;
  bool m_told_preamble = false;
  std::string m_marker;            // for the next block emitted: a list item's first
  std::vector<bool> m_tight;       // the lists we are in: tight or loose
  bool m_list_gap_pending = false; // the first block of a tight list still gets its gap
};

void Builder::problem(cmark_node* n, const std::string& what) {
  m_file->problems.push_back("line " + std::to_string(cm().node_get_start_line(n)) + ": " + what);
}

void Builder::collect_titles(cmark_node* doc) {
  int index = 0;
  for (cmark_node* n = cm().node_first_child(doc); n != nullptr; n = cm().node_next(n)) {
    if (!is_topic_heading(n)) continue;
    std::string slug = topic_slug(plain_text(n));
    // emplace() leaves an existing entry alone, so the first topic with a slug keeps it. The index
    // still advances for a duplicate, to stay in step with the topics build() adds: titles A, B, A
    // map A to 0 and B to 1, and the third topic has index 2.
    if (!m_by_slug.emplace(slug, index).second)
      problem(n, "a second topic titled \"" + to_cp1252(plain_text(n)) +
                     "\": links reach only the first");
    ++index;
  }
}

void Builder::start_topic(cmark_node* heading) {
  Topic t;
  std::string title = trim(plain_text(heading));
  if (title.empty()) {
    problem(heading, "a topic without a title");
    title = "(untitled)";
  }
  t.title = to_cp1252(title);
  t.slug = topic_slug(title);
  t.line = cm().node_get_start_line(heading);
  m_file->topics.push_back(std::move(t));
  m_topic = &m_file->topics.back();
}

void Builder::build(cmark_node* doc) {
  for (cmark_node* n = cm().node_first_child(doc); n != nullptr; n = cm().node_next(n)) {
    if (is_topic_heading(n)) {
      // From the first topic heading on m_topic is set, and add_block() and all it calls rely on
      // that.
      start_topic(n);
    } else if (m_topic == nullptr) {
      // HTML ahead of the first topic, such as a leading comment, is passed over silently. Other
      // content is reported once, at its first node, however much follows.
      if (!m_told_preamble && cm().node_get_type(n) != CMARK_NODE_HTML_BLOCK)
        problem(n, "text before the first topic heading is not shown");
      m_told_preamble = m_told_preamble || cm().node_get_type(n) != CMARK_NODE_HTML_BLOCK;
    } else {
      add_block(n, 0);
    }
  }
}

void Builder::emit(Block block) {
  // The marker goes to the first block emitted after it was set, so later paragraphs of the same
  // list item have none.
  if (!m_marker.empty()) block.marker = std::move(m_marker);
  m_marker.clear();
  // Only the innermost list counts. In a tight one the first block takes the pending gap and the
  // following ones get none; in a loose list, or outside lists, the block keeps its default gap.
  if (!m_tight.empty() && m_tight.back()) {
    block.gap = m_list_gap_pending;
    m_list_gap_pending = false;
  }
  m_topic->blocks.push_back(std::move(block));
}

void Builder::add_block(cmark_node* n, int indent) {
  switch (cm().node_get_type(n)) {
    case CMARK_NODE_PARAGRAPH:
    case CMARK_NODE_HEADING: {
      Block b;
      if (cm().node_get_type(n) == CMARK_NODE_HEADING) {
        b.kind = BlockKind::heading;
        b.level = cm().node_get_heading_level(n);
      }
      b.indent = indent;
      add_inlines(n, 0, kNoTopic, &b.spans);
      emit(std::move(b));
      break;
    }
    case CMARK_NODE_CODE_BLOCK: add_code(n, indent); break;
    case CMARK_NODE_THEMATIC_BREAK: {
      Block b;
      b.kind = BlockKind::rule;
      b.indent = indent;
      emit(std::move(b));
      break;
    }
    case CMARK_NODE_BLOCK_QUOTE:
      // A quote makes no block of its own: its children are added one level deeper, and nested
      // quotes and lists add up their indents.
      for (cmark_node* c = cm().node_first_child(n); c != nullptr; c = cm().node_next(c))
        add_block(c, indent + 1);
      break;
    case CMARK_NODE_LIST: add_list(n, indent); break;
    case CMARK_NODE_HTML_BLOCK: add_comment(n); break;
    default: break;
  }
}

void Builder::add_list(cmark_node* list, int indent) {
  const bool tight = cm().node_get_list_tight(list) != 0;
  const bool ordered = cm().node_get_list_type(list) == CMARK_ORDERED_LIST;
  const char delim = cm().node_get_list_delim(list) == CMARK_PAREN_DELIM ? ')' : '.';
  // A tight list is set off from what precedes it by one gap. A tight list directly inside another
  // tight list asks for none, so the nested items run on without a break.
  if (tight && (m_tight.empty() || !m_tight.back())) m_list_gap_pending = true;
  m_tight.push_back(tight);
  int number = cm().node_get_list_start(list);
  for (cmark_node* item = cm().node_first_child(list); item != nullptr;
       item = cm().node_next(item), ++number) {
    // The number counts up from the list's own start: a list starting at 3 with parentheses gives
    // "3)" and then "4)". Bulleted lists ignore the count.
    m_marker = ordered ? std::to_string(number) + delim : kBullet;
    // An item without children would emit nothing and its marker would be lost, so an empty block
    // carries it.
    if (cm().node_first_child(item) == nullptr) {
      Block empty;
      empty.indent = indent + 1;
      emit(std::move(empty));
    }
    for (cmark_node* c = cm().node_first_child(item); c != nullptr; c = cm().node_next(c))
      add_block(c, indent + 1);
    // An item may hold only blocks that emit nothing, such as a comment. Its marker must not pass
    // to the next block after the list.
    m_marker.clear();
  }
  m_tight.pop_back();
}

void Builder::add_code(cmark_node* n, int indent) {
  Block b;
  b.kind = BlockKind::code;
  b.indent = indent;
  std::string text = to_cp1252(literal(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  size_t start = 0;
  // The test is <= so that empty text still makes one pass; after the last line start is size + 1,
  // which ends the loop. "a\n\nb" becomes the spans "a", "\n", "\n", "b": a break goes before each
  // later line, and a blank line adds no text span.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!b.spans.empty()) b.spans.push_back(Span{"\n", kStyleCode, kNoTopic});
    if (!line.empty()) b.spans.push_back(Span{line, kStyleCode, kNoTopic});
    start = end + 1;
  }
  emit(std::move(b));
}

// A comment that gives the topic's keywords and context number; any other
// HTML is left out.
void Builder::add_comment(cmark_node* n) {
  std::string text = trim(literal(n));
  if (!text.starts_with("<!--")) {
    problem(n, "HTML is not shown in help");
    return;
  }
  text = text.substr(4);
  // A comment may reach the parser without its closing mark; then all the remaining text is taken.
  if (size_t end = text.find("-->"); end != std::string::npos) text.resize(end);
  std::vector<std::pair<std::string, std::string>> fields;
  bool any_known = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    // The first colon splits the line, so a value may contain more of them. A line without a colon
    // is a key with an empty value.
    size_t colon = line.find(':');
    if (line.empty()) continue;
    std::string key = colon == std::string::npos ? line : trim(line.substr(0, colon));
    std::string value = colon == std::string::npos ? "" : trim(line.substr(colon + 1));
    any_known = any_known || equal_ignoring_case(key, "keywords") || equal_ignoring_case(key, "context");
    fields.emplace_back(std::move(key), std::move(value));
  }
  // The fields are gathered before any is acted on, so that an ordinary comment containing a colon
  // raises no complaint. Once one known key is present, an unknown one beside it is reported as a
  // likely misspelling.
  if (!any_known) return;  // an ordinary comment
  for (const auto& [key, value] : fields) {
    if (equal_ignoring_case(key, "keywords")) {
      size_t s = 0;
      while (s <= value.size()) {
        size_t e = value.find(';', s);
        if (e == std::string::npos) e = value.size();
        std::string k = trim(std::string_view(value).substr(s, e - s));
        // Empty entries are dropped, so "INI; ; setup" gives two keywords. A further keywords line
        // in the topic adds to the list.
        if (!k.empty()) m_topic->keywords.push_back(to_cp1252(k));
        s = e + 1;
      }
    } else if (equal_ignoring_case(key, "context")) {
      std::optional<uint32_t> number = parse_number(value);
      if (!number) {
        problem(n, "context \"" + to_cp1252(value) + "\" is not a number from 0 to 4294967295");
      } else if (m_file->find_by_context(*number) != kNoTopic) {
        problem(n, "context " + value + " is given to two topics: the first keeps it");
      } else {
        m_topic->context = number;
      }
    } else {
      problem(n, "unknown field \"" + to_cp1252(key) + "\" (keywords and context are known)");
    }
  }
}

void push_span(std::vector<Span>* out, std::string text, uint8_t style, int target) {
  if (text.empty()) return;
  // Neighbouring runs with equal style and target are joined: "a", a soft break and "b" become one
  // span "a b". A hard break is never joined on either side, since the layout and Span's
  // convention expect "\n" alone.
  if (!out->empty() && out->back().style == style && out->back().target == target &&
      out->back().text != "\n" && text != "\n") {
    out->back().text += text;
    return;
  }
  out->push_back(Span{std::move(text), style, target});
}

void Builder::add_inlines(cmark_node* n, uint8_t style, int target, std::vector<Span>* out) {
  for (cmark_node* c = cm().node_first_child(n); c != nullptr; c = cm().node_next(c)) {
    switch (cm().node_get_type(c)) {
      case CMARK_NODE_TEXT: push_span(out, to_cp1252(literal(c)), style, target); break;
      case CMARK_NODE_CODE:
        push_span(out, to_cp1252(literal(c)), style | kStyleCode, target);
        break;
      case CMARK_NODE_SOFTBREAK: push_span(out, " ", style, target); break;
      case CMARK_NODE_LINEBREAK: push_span(out, "\n", style, target); break;
      // Styles are gathered as bits on the way down, so emphasis inside strong text has both. The
      // target passes down unchanged, which keeps styled words inside a link part of it.
      case CMARK_NODE_EMPH: add_inlines(c, style | kStyleEmphasis, target, out); break;
      case CMARK_NODE_STRONG: add_inlines(c, style | kStyleStrong, target, out); break;
      case CMARK_NODE_LINK: add_link(c, style, out); break;
      case CMARK_NODE_IMAGE:
        push_span(out, "[" + to_cp1252(plain_text(c)) + "]", style, target);
        break;
      default: break;  // inline HTML is left out
    }
  }
}

void Builder::add_link(cmark_node* n, uint8_t style, std::vector<Span>* out) {
  const char* raw = cm().node_get_url(n);
  std::string url = raw != nullptr ? raw : "";
  if (!url.starts_with("#")) {
    add_inlines(n, style, kNoTopic, out);
    // The address follows the text unless the text already is the address, with or without
    // "mailto:", as it is for autolinks.
    if (!url.empty() && url != plain_text(n) && "mailto:" + plain_text(n) != url)
      push_span(out, " (" + to_cp1252(url) + ")", style, kNoTopic);
    return;
  }
  std::string name = percent_decoded(std::string_view(url).substr(1));
  // The name takes the same route through topic_slug() as the titles did. The map was filled
  // before build() began, so a link may point to a topic further down the file.
  auto it = m_by_slug.find(topic_slug(name));
  if (it == m_by_slug.end()) {
    problem(n, "the link to \"" + to_cp1252(name) + "\" names no topic");
    add_inlines(n, style, kNoTopic, out);
    return;
  }
  add_inlines(n, style | kStyleLink, it->second, out);
}

bool read_whole_file(const std::string& path, std::string* data, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st{};
  bool ok = fstat(fd, &st) == 0;
  // The type is tested before the size, because st_size is a dependable length only for a regular
  // file.
  if (ok && !S_ISREG(st.st_mode)) {
    *error = path + " is not a file";
    ok = false;
  } else if (ok && static_cast<uint64_t>(st.st_size) > kMaxHelpFileBytes) {
    *error = path + " is " + std::to_string(st.st_size) + " bytes long; help files may have up to " +
             std::to_string(kMaxHelpFileBytes);
    ok = false;
  }
  if (ok) {
    data->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // read() may return fewer bytes than asked for, so it is repeated from where it stopped. A
    // signal's interruption is retried; an error or an early end of file leaves got short of the
    // size.
    while (got < data->size()) {
      ssize_t n = read(fd, data->data() + got, data->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got < data->size()) {
      *error = "cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "it got shorter");
      ok = false;
    }
  }
  close(fd);
  return ok;
}

}  // namespace

int HelpFile::find_by_slug(std::string_view slug) const {
  for (size_t i = 0; i < topics.size(); ++i)
    if (topics[i].slug == slug) return static_cast<int>(i);
  return kNoTopic;
}

int HelpFile::find_by_context(uint32_t context) const {
  // A topic without a context number holds an empty optional, which equals no number, not even 0.
  for (size_t i = 0; i < topics.size(); ++i)
    if (topics[i].context == context) return static_cast<int>(i);
  return kNoTopic;
}

int HelpFile::find_by_keyword(std::string_view keyword) const {
  for (size_t i = 0; i < topics.size(); ++i)
    for (const std::string& k : topics[i].keywords)
      if (equal_ignoring_case(k, keyword)) return static_cast<int>(i);
  return kNoTopic;
}

LoadResult parse_help_text(std::string_view text, const std::string& path) {
  LoadResult result;
  if (text.size() > kMaxHelpFileBytes) {
    result.error = path + " is " + std::to_string(text.size()) +
                   " bytes long; help files may have up to " + std::to_string(kMaxHelpFileBytes);
    return result;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  if (std::optional<std::string> why = check_text(text)) {
    result.error = path + ", " + *why;
    return result;
  }
  std::string why;
  // This has to come before the first cm() call, which includes the one that parses and the one in
  // the Document's deleter.
  if (cmark_calls(&why) == nullptr) {
    result.error = path + " cannot be read: " + why;
    return result;
  }
  // CMARK_OPT_SMART turns straight quotes into curly ones, "--" into an en dash and "..." into an
  // ellipsis; text in code is left as written.
  Document doc(cm().parse_document(text.data(), text.size(), CMARK_OPT_SMART));
  if (!doc) {
    result.error = path + " cannot be parsed";
    return result;
  }
  auto file = std::make_shared<HelpFile>();
  file->path = path;
  Builder builder(file.get());
  // The same Builder makes both passes, since build() resolves links through the slugs that
  // collect_titles() stored in it.
  builder.collect_titles(doc.get());
  builder.build(doc.get());
  if (file->topics.empty()) {
    result.error = path + " has no topics: each topic begins with a heading line \"# Title\"";
    return result;
  }
  result.file = std::move(file);
  return result;
}

LoadResult load_help_file(const std::string& path) {
  LoadResult result;
  std::string data;
  if (!read_whole_file(path, &data, &result.error)) return result;
  return parse_help_text(data, path);
}

}  // namespace win16::help
