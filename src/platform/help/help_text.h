// help_text.h - the text of help files: checking that bytes are text, turning
// UTF-8 into the Windows-1252 the system font draws, and the names by which
// links find topics.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kernel/ascii.h"

namespace win16::help {

// Why the bytes are not text a person wrote: a NUL or a control character
// other than tab, line feed, form feed and carriage return, or a byte
// sequence that is not UTF-8. Gives nullopt for text, else the reason with
// its line number ("line 3: byte 0x00 is not text").
std::optional<std::string> check_text(std::string_view bytes);

// UTF-8 (already checked) as Windows-1252: characters the code page has keep
// their meaning, a few common others become look-alikes ("->" for an arrow),
// any other becomes '?'.
std::string to_cp1252(std::string_view utf8);

// The name a link uses for a topic, made from its title as web pages make
// anchors: lower-case letters and digits kept, blanks, hyphens and
// underscores become one hyphen, everything else is dropped. So
// "The Setup dialog" and "the-setup-dialog" name the same topic.
std::string topic_slug(std::string_view title);

// ASCII letters compared without regard to case, for keywords and file
// names (the settings files' comparison).
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return kernel::iequals(a, b);
}
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

}  // namespace win16::help
