// profile_parse.h - the text of a settings (INI) file: how it is read and how
// one key or section is changed in it. Pure functions over bytes; the files
// themselves are profile_file.h's business.
//
// As Windows reads them: "[name]" opens a section (the name runs to the last
// ']' of the line; a line without one is no header), "key=value" is a key, a
// line whose first non-blank is ';' is a comment, any other line is kept but
// means nothing. Names match without regard to letter case, blanks around
// names and values are dropped, a NUL ends the name or value it stands in, a
// value wholly inside one pair of matching quotes loses them, the first of
// duplicate keys wins and only the first of duplicate sections is searched.
// A section whose name is empty (or only blanks) ends the one before it but
// cannot be named: reads, writes and lists all pass it by. Lines end in LF,
// CRLF or a CR alone; the last one may have no ending. A UTF-8 byte-order
// mark at the start of the file is no part of its first line and stays there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::kernel::profile {

// One line of the file: its text without the line ending, and the ending
// ("\n", "\r\n", "\r", or "" on a last line without one).
struct Line {
  std::string_view text;
  std::string_view ending;
};

// Splits content (after its byte-order mark) into lines; the mark and, for
// every line, text + ending joined give content back.
std::vector<Line> split_lines(std::string_view content);
// The UTF-8 byte-order mark content starts with, or "".
std::string_view byte_order_mark(std::string_view content);

enum class LineKind { blank, comment, section, key, other };

// What one line is. For a section, name is the header's name; for a key, name
// is the key, value the value as read, and value_pos where the replaceable
// part of the text starts (after the '=' and the blanks that follow it).
struct LineInfo {
  LineKind kind = LineKind::other;
  std::string_view name;
  std::string_view value;
  size_t value_pos = 0;
};
LineInfo classify(std::string_view text);

bool is_blank(char c);
std::string_view trim(std::string_view s);
std::string_view trim_end(std::string_view s);
// A value wholly inside one pair of matching quotes comes back without them.
std::string_view unquote(std::string_view s);

// The value of key in section, as read; nullopt when the section or key is absent.
std::optional<std::string_view> find_value(std::string_view content, std::string_view section,
                                           std::string_view key);

// Section names in file order, each once (the first spelling); and the key
// names of the first section named section, each once, or nullopt when there
// is no such section.
std::vector<std::string_view> section_names(std::string_view content);
std::optional<std::vector<std::string_view>> key_names(std::string_view content,
                                                       std::string_view section);

// The line ending a write uses: the file's own (its first line's), LF for a
// file without any.
std::string_view line_ending_of(std::string_view content);

// Whether section, key and value can be written as given: no line breaks
// anywhere, a section name that is not empty or only blanks, a key that reads
// back as a key (not empty, no '=', not starting with ';' or '[').
bool writable_section(std::string_view section);
bool writable_key(std::string_view key);
bool writable_value(std::string_view value);

// The content after one change, or nullopt when it would not change: sets key
// to value (nullptr value deletes the key; nullptr key deletes the section).
// Only the lines concerned are touched; every other byte stays as it was.
// Names and value must have passed the writable_* checks.
std::optional<std::string> apply_write(std::string_view content, std::string_view section,
                                       const char* key, const char* value);

}  // namespace win16::kernel::profile
