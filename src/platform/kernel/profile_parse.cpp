// profile_parse.cpp - reading and changing the text of a settings file.
// Start at classify(): every other function walks lines and asks it what
// each one is.
#include "profile_parse.h"

#include <unordered_set>

#include "ascii.h"

namespace win16::kernel::profile {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != npos;
}

// The part of s before its first NUL: as Windows reads a name or value, a NUL
// ends it.
std::string_view before_nul(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

// The line that starts at pos; pos moves to the start of the next one. LF,
// CRLF and a CR alone each end a line.
Line next_line(std::string_view content, size_t& pos) {
  const size_t start = pos;
  const size_t end = content.find_first_of("\r\n", start);
  if (end == npos) {
    pos = content.size();
    return Line{content.substr(start), std::string_view()};
  }
  pos = end + 1;
  if (content[end] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
  return Line{content.substr(start, end - start), content.substr(end, pos - end)};
}

// Calls fn(line, info) for each line until fn gives false.
template <typename Fn>
void for_each_line(std::string_view content, Fn fn) {
  size_t pos = byte_order_mark(content).size();
  while (pos < content.size()) {
    Line line = next_line(content, pos);
    if (!fn(line, classify(line.text))) return;
  }
}

// Whether a header names section (already trimmed); a section without a
// name is never named.
bool names_section(const LineInfo& info, std::string_view section) {
  return info.kind == LineKind::section && !section.empty() && iequals(info.name, section);
}

// Calls fn(info) for each key line of the first section named section;
// false when there is no such section.
template <typename Fn>
bool for_each_key(std::string_view content, std::string_view section, Fn fn) {
  section = trim(section);
  enum class State { before, inside } state = State::before;
  for_each_line(content, [&](const Line&, const LineInfo& info) {
    if (info.kind == LineKind::section) {
      if (state == State::inside) return false;
      if (names_section(info, section)) state = State::inside;
      return true;
    }
    if (state == State::inside && info.kind == LineKind::key) return fn(info);
    return true;
  });
  return state == State::inside;
}

// A line ending that really ends the line: a last line's missing ending
// becomes the file's own.
std::string_view terminated(std::string_view ending, std::string_view eol) {
  return ending.empty() ? eol : ending;
}

}  // namespace

std::vector<Line> split_lines(std::string_view content) {
  std::vector<Line> lines;
  size_t pos = byte_order_mark(content).size();
  while (pos < content.size()) lines.push_back(next_line(content, pos));
  return lines;
}

std::string_view byte_order_mark(std::string_view content) {
  return content.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark
                                                                     : std::string_view();
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return trim_end(s);
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

LineInfo classify(std::string_view text) {
  LineInfo info;
  std::string_view t = trim(text);
  if (t.empty()) {
    info.kind = LineKind::blank;
  } else if (t.front() == ';') {
    info.kind = LineKind::comment;
  } else if (size_t close = t.rfind(']'); t.front() == '[' && close != npos) {
    info.kind = LineKind::section;
    info.name = trim(before_nul(t.substr(1, close - 1)));
  } else if (size_t eq = text.find('=');
             eq != npos && !trim(before_nul(text.substr(0, eq))).empty()) {
    info.kind = LineKind::key;
    info.name = trim(before_nul(text.substr(0, eq)));
    size_t pos = eq + 1;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    info.value_pos = pos;
    info.value = unquote(trim(before_nul(text.substr(pos))));
  }
  return info;
}

std::optional<std::string_view> find_value(std::string_view content, std::string_view section,
                                           std::string_view key) {
  key = trim(key);
  std::optional<std::string_view> found;
  for_each_key(content, section, [&](const LineInfo& info) {
    if (!iequals(info.name, key)) return true;
    found = info.value;
    return false;
  });
  return found;
}

std::vector<std::string_view> section_names(std::string_view content) {
  std::vector<std::string_view> names;
  std::unordered_set<std::string> seen;
  for_each_line(content, [&](const Line&, const LineInfo& info) {
    if (info.kind == LineKind::section && !info.name.empty() &&
        seen.insert(ascii_lowered(info.name)).second)
      names.push_back(info.name);
    return true;
  });
  return names;
}

std::optional<std::vector<std::string_view>> key_names(std::string_view content,
                                                       std::string_view section) {
  std::vector<std::string_view> names;
  std::unordered_set<std::string> seen;
  const bool found = for_each_key(content, section, [&](const LineInfo& info) {
    if (seen.insert(ascii_lowered(info.name)).second) names.push_back(info.name);
    return true;
  });
  if (!found) return std::nullopt;
  return names;
}

std::string_view line_ending_of(std::string_view content) {
  const size_t end = content.find_first_of("\r\n");
  if (end == npos || content[end] == '\n') return "\n";
  return content.substr(end, 2) == "\r\n" ? "\r\n" : "\r";
}

bool writable_section(std::string_view section) {
  return !has_line_break(section) && !trim(section).empty();
}

bool writable_key(std::string_view key) {
  key = trim(key);
  return !key.empty() && !has_line_break(key) && key.find('=') == npos && key.front() != ';' &&
         key.front() != '[';
}

bool writable_value(std::string_view value) {
  return !has_line_break(value);
}

std::optional<std::string> apply_write(std::string_view content, std::string_view section,
                                       const char* key, const char* value) {
  section = trim(section);
  const std::string_view eol = line_ending_of(content);
  const std::vector<Line> lines = split_lines(content);
  const size_t n = lines.size();

  // The first section of that name: its header and the line after its body.
  size_t head = npos, end = n, match = npos, last_key = npos;
  const std::string_view want = key != nullptr ? trim(key) : std::string_view();
  for (size_t i = 0; i < n; ++i) {
    LineInfo info = classify(lines[i].text);
    if (info.kind == LineKind::section) {
      if (head != npos) {
        end = i;
        break;
      }
      if (names_section(info, section)) head = i;
    } else if (head != npos && info.kind == LineKind::key) {
      last_key = i;
      if (match == npos && key != nullptr && iequals(info.name, want)) match = i;
    }
  }

  if (head == npos) {
    if (key == nullptr || value == nullptr) return std::nullopt;  // nothing to delete
    std::string out(content);
    if (n > 0) {
      std::string_view last = lines.back().ending;
      out += terminated(last, eol).substr(last.size());
      if (!trim(lines.back().text).empty()) out += eol;  // a blank line before the new section
    }
    out.append("[").append(section).append("]").append(eol);
    out.append(want).append("=").append(value).append(eol);
    return out;
  }

  if (key == nullptr || value == nullptr) {
    // Deleting: the whole section, or the key's line.
    size_t from = key == nullptr ? head : match;
    size_t to = key == nullptr ? end : match + 1;
    if (from == npos) return std::nullopt;
    std::string out(byte_order_mark(content));
    out.reserve(content.size());
    for (size_t i = 0; i < n; ++i)
      if (i < from || i >= to) out.append(lines[i].text).append(lines[i].ending);
    return out;
  }

  std::string out(byte_order_mark(content));
  out.reserve(content.size() + want.size() + std::char_traits<char>::length(value) + 4);
  if (match != npos) {
    const Line& line = lines[match];
    LineInfo info = classify(line.text);
    if (info.value == value) return std::nullopt;  // already reads so: leave the file alone
    for (size_t i = 0; i < n; ++i) {
      if (i == match) {
        out.append(line.text.substr(0, info.value_pos)).append(value).append(line.ending);
      } else {
        out.append(lines[i].text).append(lines[i].ending);
      }
    }
    return out;
  }

  // A new key: after the section's last key line (before trailing comments
  // and blank lines), or right after the header of a section without keys.
  const size_t after = last_key != npos ? last_key : head;
  for (size_t i = 0; i < n; ++i) {
    out.append(lines[i].text);
    if (i == after) {
      out.append(terminated(lines[i].ending, eol));
      out.append(want).append("=").append(value).append(eol);
    } else {
      out.append(lines[i].ending);
    }
  }
  return out;
}

}  // namespace win16::kernel::profile
