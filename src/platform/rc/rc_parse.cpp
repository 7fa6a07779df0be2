// rc_parse.cpp - reads a resource script's DIALOG blocks into the model.
//
// A small tokenizer (words, numbers, quoted texts, commas, bars) feeds a
// recursive-descent reader; the first error stops it and is reported with
// its line number.
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <strings.h>

#include "rc/rc_script.h"

namespace win16::rc {

namespace {

// Turns resource script text into dialogs, or into one error message. The reader holds a single
// token of lookahead: its grammar methods check the current token, take its value and advance, so
// on return the current token is the first one not yet consumed. The tokenizer only moves forward
// through the text, and its helpers share one position and one line count. A failure in either
// class throws SyntaxError up to parse_script(), which gives back no script, even if earlier
// dialogs were read whole.
enum class TokenKind { word, number, text, comma, bar, end };

struct Token {
  TokenKind kind = TokenKind::end;
  std::string text;  // the word, or the unquoted text
  int64_t value = 0;
  int line = 1;
};

// Thrown inside the reader only; parse_script() turns it into an error text.
struct SyntaxError : std::runtime_error {
  SyntaxError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

// Holds a view, not a copy, so the script text must outlive it; the tokens own their strings.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : m_text(text) {}

  Token next() {
    skip_blanks_and_comments();
    Token t;
    t.line = m_line;
    // At the end of the text the position stays put, so further calls keep giving an end token.
    if (m_at >= m_text.size()) return t;
    const char c = m_text[m_at];
    if (c == ',') return single(t, TokenKind::comma);
    if (c == '|') return single(t, TokenKind::bar);
    if (c == '"') return quoted(t);
    if (c == '-' || isdigit(static_cast<unsigned char>(c))) return number(t);
    if (isalpha(static_cast<unsigned char>(c)) || c == '_') return word(t);
    throw SyntaxError(m_line, std::string("unexpected character '") + c + "'");
  }

 private:
  void skip_blanks_and_comments() {
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (c == '\n') {
        ++m_line;
        ++m_at;
      } else if (isspace(static_cast<unsigned char>(c))) {
        ++m_at;
      } else if (m_text.substr(m_at, 2) == "//") {
        while (m_at < m_text.size() && m_text[m_at] != '\n') ++m_at;
      } else if (m_text.substr(m_at, 2) == "/*") {
        const size_t close = m_text.find("*/", m_at + 2);
        if (close == std::string_view::npos) throw SyntaxError(m_line, "unterminated comment");
        // Newlines inside the comment must be counted here, or later errors would name too low a
        // line.
        for (size_t i = m_at; i < close; ++i) m_line += m_text[i] == '\n';
        m_at = close + 2;
      } else {
        return;
      }
    }
  }

  Token single(Token& t, TokenKind kind) {
    t.kind = kind;
    ++m_at;
    return t;
  }

  // A text cannot run over a line end, so the line count needs no update here. A doubled quote is
  // tested before the closing one is accepted: "a""b" gives a"b.
  Token quoted(Token& t) {
    t.kind = TokenKind::text;
    ++m_at;  // the opening quote
    for (;;) {
      if (m_at >= m_text.size() || m_text[m_at] == '\n')
        throw SyntaxError(t.line, "unterminated text");
      const char c = m_text[m_at++];
      if (c == '"') {
        if (m_at < m_text.size() && m_text[m_at] == '"') {
          t.text += '"';
          ++m_at;
          continue;
        }
        return t;
      }
      if (c != '\\') {
        t.text += c;
        continue;
      }
      if (m_at >= m_text.size()) throw SyntaxError(t.line, "unterminated text");
      switch (const char e = m_text[m_at++]) {
        case '"': t.text += '"'; break;
        case '\\': t.text += '\\'; break;
        case 't': t.text += '\t'; break;
        case 'n': t.text += '\n'; break;
        default: throw SyntaxError(t.line, std::string("unknown escape \\") + e);
      }
    }
  }

  Token number(Token& t) {
    t.kind = TokenKind::number;
    const bool negative = m_text[m_at] == '-';
    if (negative) ++m_at;
    const size_t start = m_at;
    const bool hex = m_text.substr(m_at, 2) == "0x" || m_text.substr(m_at, 2) == "0X";
    if (hex) m_at += 2;
    const size_t digits = m_at;
    while (m_at < m_text.size() &&
           (hex ? isxdigit(static_cast<unsigned char>(m_text[m_at]))
                : isdigit(static_cast<unsigned char>(m_text[m_at]))))
      ++m_at;
    // Ten digits at most, leading zeros included, keep the value far inside int64_t, so neither
    // the conversion nor the negation can overflow. A lone "-" or "0x" has no digits and fails
    // here too.
    if (m_at == digits || m_at - digits > 10) throw SyntaxError(m_line, "bad number");
    const std::string spelled(m_text.substr(start, m_at - start));
    t.value = static_cast<int64_t>(strtoull(spelled.c_str(), nullptr, hex ? 16 : 10));
    if (negative) t.value = -t.value;
    if (m_at < m_text.size() && (m_text[m_at] == 'L' || m_text[m_at] == 'l')) ++m_at;
    // After the one optional L no letter or digit may follow: 12L passes, while 12LL and 12ab are
    // errors rather than a number and a word.
    if (m_at < m_text.size() && isalnum(static_cast<unsigned char>(m_text[m_at])))
      throw SyntaxError(m_line, "bad number");
    return t;
  }

  Token word(Token& t) {
    t.kind = TokenKind::word;
    while (m_at < m_text.size() &&
           (isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
      t.text += m_text[m_at++];
    return t;
  }

  std::string_view m_text;
  size_t m_at = 0;
  int m_line = 1;
};

class Reader {
 public:
  // Loads the first token, which the other methods expect to find; a bad first token therefore
  // throws from the constructor.
  explicit Reader(std::string_view text) : m_tokens(text) { advance(); }

  Script script() {
    Script s;
    while (m_token.kind != TokenKind::end) s.dialogs.push_back(dialog());
    return s;
  }

 private:
  void advance() { m_token = m_tokens.next(); }

  // Keywords are ordinary word tokens matched without regard to case, so "dialog" works as DIALOG
  // does.
  bool at_word(const char* keyword) const {
    return m_token.kind == TokenKind::word && strcasecmp(m_token.text.c_str(), keyword) == 0;
  }

  [[noreturn]] void fail(const std::string& what) const { throw SyntaxError(m_token.line, what); }

  void expect_comma() {
    if (m_token.kind != TokenKind::comma) fail("',' expected");
    advance();
  }

  // Both bounds are inclusive. The range is checked before advancing, so that fail() reports the
  // line of the number itself and not of the token after it.
  int64_t number(int64_t low, int64_t high, const char* what) {
    if (m_token.kind != TokenKind::number) fail(std::string(what) + ": number expected");
    const int64_t v = m_token.value;
    if (v < low || v > high) fail(std::string(what) + " out of range");
    advance();
    return v;
  }

  int16_t coordinate(const char* what) {
    return static_cast<int16_t>(number(INT16_MIN, INT16_MAX, what));
  }

  // A control id: -1 and the like are stored as their 16-bit pattern.
  uint16_t id() { return static_cast<uint16_t>(number(INT16_MIN, UINT16_MAX, "id")); }

  // Negative values keep their 32-bit pattern: -1 becomes 0xFFFFFFFF. Values joined by bars are
  // OR-ed, so 0x10 | 0x3 gives 0x13.
  uint32_t style() {
    uint32_t s = static_cast<uint32_t>(number(INT32_MIN, UINT32_MAX, "style"));
    while (m_token.kind == TokenKind::bar) {
      advance();
      s |= static_cast<uint32_t>(number(INT32_MIN, UINT32_MAX, "style"));
    }
    return s;
  }

  std::string text(const char* what) {
    if (m_token.kind != TokenKind::text) fail(std::string(what) + ": quoted text expected");
    std::string t = m_token.text;
    advance();
    return t;
  }

  ResourceName name() {
    ResourceName n;
    if (m_token.kind == TokenKind::number) {
      // Zero is refused because write_source() puts 0 in the id column for a resource named by a
      // word.
      n.id = static_cast<uint16_t>(number(1, UINT16_MAX, "resource id"));
    } else if (m_token.kind == TokenKind::word) {
      n.text = m_token.text;
      advance();
    } else {
      fail("resource name expected");
    }
    return n;
  }

  void rectangle(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
    x = coordinate("x");
    expect_comma();
    y = coordinate("y");
    expect_comma();
    cx = coordinate("width");
    expect_comma();
    cy = coordinate("height");
  }

  Dialog dialog() {
    Dialog d;
    d.name = name();
    if (!at_word("DIALOG")) fail("DIALOG expected");
    advance();
    rectangle(d.x, d.y, d.cx, d.cy);
    // STYLE and CAPTION may come in either order or be left out; a repeated one replaces the
    // earlier value. Without them the style is 0 and the caption empty.
    for (;;) {
      if (at_word("STYLE")) {
        advance();
        d.style = style();
      } else if (at_word("CAPTION")) {
        advance();
        d.caption = text("CAPTION");
      } else {
        break;
      }
    }
    if (!at_word("BEGIN")) fail("BEGIN expected");
    advance();
    while (!at_word("END")) {
      // Tested here so that a script cut short is reported as a missing END, not as a missing
      // CONTROL.
      if (m_token.kind == TokenKind::end) fail("END expected");
      d.items.push_back(control());
    }
    // encode_dialog() stores the item count in one byte, so a 256th control would wrap it to 0.
    if (d.items.size() > 255) fail("more than 255 controls in one dialog");
    advance();
    return d;
  }

  DialogItem control() {
    if (!at_word("CONTROL")) fail("CONTROL expected");
    advance();
    DialogItem item;
    item.text = text("control text");
    expect_comma();
    item.id = id();
    expect_comma();
    item.class_name = text("class");
    expect_comma();
    item.style = style();
    expect_comma();
    rectangle(item.x, item.y, item.cx, item.cy);
    return item;
  }

  Tokenizer m_tokens;
  Token m_token;
};

}  // namespace

// The reader is built inside the try because it already reads a token. On a throw the assignment
// never happens, so script stays empty and error is set. Other exceptions, such as running out of
// memory, pass through to the caller.
ParseResult parse_script(std::string_view text) {
  ParseResult result;
  try {
    result.script = Reader(text).script();
  } catch (const SyntaxError& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace win16::rc
