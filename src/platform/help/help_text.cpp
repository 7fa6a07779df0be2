// help_text.cpp - bytes as text: the check, the code-page conversion and the
// topic names that links use. Start at check_text().
#include "help_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "font.h"

namespace win16::help {

namespace {

// Lies above U+10FFFF, so it cannot be mistaken for a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Plain ASCII whatever the locale, so the bytes of a multi-byte character pass through unchanged.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence at s[i]; gives the character and sets *length,
// or kInvalid (overlong forms, surrogates and values past U+10FFFF included).
char32_t decode(std::string_view s, size_t i, size_t* length) {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  // *length is written on success alone. Callers start it at 1, so after kInvalid they step over a
  // single byte.
  size_t n = 0;
  char32_t c = 0, min = 0;
  if (b0 < 0x80) {
    *length = 1;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest value that needs this many bytes; the final test uses it to reject
    // longer spellings. C0 80 yields 0, below 0x80, and is refused, while E2 82 AC goes 0x2, 0x82,
    // 0x20AC and passes.
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return kInvalid;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + n > s.size()) return kInvalid;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t b = static_cast<uint8_t>(s[i + k]);
    if (!is_continuation(b)) return kInvalid;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
  *length = n;
  return c;
}

bool allowed_control(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string at_line(int line, const char* what, unsigned value) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "line %d: %s 0x%02X is not text", line, what, value);
  return buf;
}

// The code page's characters 0x80..0x9F by their Unicode values.
struct Cp1252High {
  std::array<char32_t, 32> unicode{};
  Cp1252High() {
    for (unsigned b = 0; b < 32; ++b) unicode[b] = gdi::cp1252_to_unicode(static_cast<uint8_t>(0x80 + b));
  }
};

const char* look_alike(char32_t c) {
  switch (c) {
    case 0x2190: return "<-";
    case 0x2192: return "->";
    case 0x2191: return "^";
    case 0x2193: return "v";
    case 0x21D2: return "=>";
    case 0x2264: return "<=";
    case 0x2265: return ">=";
    case 0x2212: return "-";
    case 0x2009:
    case 0x2002:
    case 0x2003:
    case 0x202F: return " ";
    case 0x2010:
    case 0x2011: return "-";
    default: return nullptr;
  }
}

void append_cp1252(std::string* out, char32_t c) {
  // Built at the first call and kept, so the conversion table is queried once and not for each
  // character.
  static const Cp1252High high;
  // In these two ranges Windows-1252 and Unicode have equal values, so the byte is the character.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    out->push_back(static_cast<char>(c));
    return;
  }
  for (unsigned b = 0; b < 32; ++b) {
    // The second condition keeps the control characters U+0080..U+009F from matching an entry with
    // the same value; they become "?". The euro sign, U+20AC, matches entry 0 and gives byte 0x80.
    if (high.unicode[b] == c && c >= 0x100) {
      out->push_back(static_cast<char>(0x80 + b));
      return;
    }
  }
  const char* alike = look_alike(c);
  out->append(alike != nullptr ? alike : "?");
}

}  // namespace

std::optional<std::string> check_text(std::string_view bytes) {
  int line = 1;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = 1;
    const char32_t c = decode(bytes, i, &n);
    if (c == kInvalid)
      return at_line(line, "byte", static_cast<uint8_t>(bytes[i])) + " (the file must be UTF-8)";
    // DEL and the controls U+0080..U+009F are refused as well, even when they are correctly
    // encoded.
    if ((c < 0x20 && !allowed_control(c)) || (c >= 0x7F && c < 0xA0))
      return at_line(line, "control character", static_cast<unsigned>(c));
    // Counted after the character is checked, and by line feeds alone, so a CR LF pair is one
    // line.
    if (c == '\n') ++line;
    i += n;
  }
  return std::nullopt;
}

std::string to_cp1252(std::string_view utf8) {
  std::string out;
  // Enough for the whole result: the longest look-alike has two characters and replaces three
  // bytes of UTF-8.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    const char32_t c = decode(utf8, i, &n);
    append_cp1252(&out, c == kInvalid ? U'?' : c);
    i += n;
  }
  return out;
}

std::string topic_slug(std::string_view title) {
  std::string slug;
  // The hyphen is held back until another kept character follows, so runs of blanks give one and
  // the ends give none. Dropped punctuation does not cancel it: "Save & Load..." becomes
  // "save-load".
  bool pending_hyphen = false;
  for (char ch : title) {
    const uint8_t b = static_cast<uint8_t>(ch);
    const bool keep = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
                      (ch >= 'A' && ch <= 'Z') || b >= 0x80;
    if (ch == ' ' || ch == '-' || ch == '_' || ch == '\t') {
      pending_hyphen = !slug.empty();
    } else if (keep) {
      if (pending_hyphen) slug.push_back('-');
      pending_hyphen = false;
      slug.push_back(lower(ch));
    }
  }
  return slug;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // The length is tested first, so a text shorter than the prefix is simply no match.
  return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace win16::help
