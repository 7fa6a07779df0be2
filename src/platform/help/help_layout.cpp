// help_layout.cpp - word wrapping of a topic's blocks into placed pieces.
//
// A block's spans are cut into words (runs without blanks, which may mix
// styles, as in "**YES**,"); words fill lines greedily; neighbouring words of
// one style and link share a piece, so a link's underline runs under its
// blanks too. Start at layout_topic().
#include "help_layout.h"

#include <algorithm>

namespace win16::help {

namespace {

struct Fragment {
  std::string text;
  uint8_t style = 0;
  int link = -1;
  int target = kNoTopic;
};

// A word, or a hard line break when parts is empty.
struct Word {
  std::vector<Fragment> parts;
};

class LineFiller {
 public:
  LineFiller(Layout* out, const LayoutMetrics& m, int left, int right, int y, uint8_t heading)
      : m_out(out), m_m(m), m_left(left), m_right(right), m_y(y), m_heading(heading),
        m_space(m.measure(" ")) {}

  void place(const Word& word);
  void hard_break() { new_line(); }
  // The y below the last line.
  int finish() { return m_x == m_left && m_pieces_on_line == 0 ? m_y : m_y + m_m.line_height; }

 private:
  int width_of(const Word& w) const {
    int total = 0;
    for (const Fragment& f : w.parts) total += m_m.measure(f.text);
    return total;
  }
  void new_line() {
    m_y += m_m.line_height;
    m_x = m_left;
    m_pieces_on_line = 0;
  }
  void put(const Fragment& f, bool space_before);
  void place_broken(const Word& word);

  Layout* m_out;
  const LayoutMetrics& m_m;
  int m_left, m_right, m_y;
  uint8_t m_heading;
  int m_space;
  int m_x = m_left;
  int m_pieces_on_line = 0;
};

void LineFiller::put(const Fragment& f, bool space_before) {
  const int w = m_m.measure(f.text);
  const int sp = space_before ? m_space : 0;
  Piece* last = (m_pieces_on_line > 0) ? &m_out->pieces.back() : nullptr;
  // The blank before a word belongs to the link when the word before was of it too.
  const bool same_link = last != nullptr && last->link == f.link;
  if (same_link && last->style == f.style) {
    if (space_before) last->text += ' ';
    last->text += f.text;
    last->width += sp + w;
  } else {
    m_out->pieces.push_back(Piece{m_x + sp, m_y, w, f.text, f.style, m_heading, f.link});
    ++m_pieces_on_line;
  }
  if (f.link >= 0) {
    LinkPlace& place = m_out->links[static_cast<size_t>(f.link)];
    place.target = f.target;
    const int from = space_before && same_link ? m_x : m_x + sp;
    Box b{from, m_y, m_x + sp + w, m_y + m_m.line_height};
    if (!place.boxes.empty() && place.boxes.back().top == b.top)
      place.boxes.back().right = b.right;
    else
      place.boxes.push_back(b);
  }
  m_x += sp + w;
}

// A word wider than a whole line: as many characters as fit, line by line.
void LineFiller::place_broken(const Word& word) {
  for (const Fragment& f : word.parts) {
    Fragment part = f;
    part.text.clear();
    for (char c : f.text) {
      const int cw = m_m.measure(std::string_view(&c, 1));
      if (m_x + m_m.measure(part.text) + cw > m_right && (m_x > m_left || !part.text.empty())) {
        if (!part.text.empty()) put(part, false);
        part.text.clear();
        new_line();
      }
      part.text.push_back(c);
    }
    if (!part.text.empty()) put(part, false);
  }
}

void LineFiller::place(const Word& word) {
  const int w = width_of(word);
  bool space = m_x > m_left || m_pieces_on_line > 0;
  if (space && m_x + m_space + w > m_right) {
    new_line();
    space = false;
  }
  if (w > m_right - m_left) {
    if (space) m_x += m_space;
    place_broken(word);
    return;
  }
  for (size_t i = 0; i < word.parts.size(); ++i) put(word.parts[i], space && i == 0);
}

// Cuts spans into words; links get their indexes in reading order.
std::vector<Word> words_of(const std::vector<Span>& spans, Layout* out) {
  std::vector<Word> words;
  Word current;
  int previous_target = kNoTopic;
  int link = -1;
  auto finish = [&] {
    if (!current.parts.empty()) words.push_back(std::move(current));
    current = Word{};
  };
  for (const Span& s : spans) {
    if (s.target == kNoTopic) {
      link = -1;
    } else if (s.target != previous_target || link < 0) {
      link = static_cast<int>(out->links.size());
      out->links.push_back(LinkPlace{s.target, {}});
    }
    previous_target = s.target;
    for (char c : s.text) {
      if (c == ' ') {
        finish();
      } else if (c == '\n') {
        finish();
        words.push_back(Word{});
      } else {
        if (current.parts.empty() || current.parts.back().style != s.style ||
            current.parts.back().link != link)
          current.parts.push_back(Fragment{"", s.style, link, s.target});
        current.parts.back().text.push_back(c);
      }
    }
  }
  finish();
  return words;
}

int fill(const std::vector<Span>& spans, Layout* out, const LayoutMetrics& m, int left, int right,
         int y, uint8_t heading) {
  LineFiller filler(out, m, left, right, y, heading);
  for (const Word& w : words_of(spans, out)) {
    if (w.parts.empty())
      filler.hard_break();
    else
      filler.place(w);
  }
  return filler.finish();
}

// Code keeps its blanks: each line is one piece, never wrapped.
int fill_code(const Block& b, Layout* out, const LayoutMetrics& m, int left, int y) {
  std::string line;
  auto flush = [&] {
    if (!line.empty())
      out->pieces.push_back(Piece{left, y, m.measure(line), line, kStyleCode, 0, -1});
    line.clear();
    y += m.line_height;
  };
  for (const Span& s : b.spans) {
    if (s.text == "\n")
      flush();
    else
      line += s.text;
  }
  flush();
  return y;
}

}  // namespace

Layout layout_topic(const Topic& topic, int width, const LayoutMetrics& m) {
  Layout out;
  out.width = width;
  const int right = std::max(width - m.margin, m.margin + 1);
  int y = m.margin;
  y = fill({Span{topic.title, 0, kNoTopic}}, &out, m, m.margin, right, y, 1);
  out.rules.push_back(Rule{m.margin, right, y + 1, 2});
  y += m.gap / 2;
  for (const Block& b : topic.blocks) {
    const int left = m.margin + b.indent * m.indent;
    if (b.gap) y += m.gap;
    if (b.kind == BlockKind::heading) y += m.gap / 2;
    const int top = y;
    if (!b.marker.empty()) {
      const int mw = m.measure(b.marker);
      out.pieces.push_back(Piece{left - m.measure(" ") - mw, y, mw, b.marker, 0, 0, -1});
    }
    switch (b.kind) {
      case BlockKind::paragraph: y = fill(b.spans, &out, m, left, right, y, 0); break;
      case BlockKind::heading:
        y = fill(b.spans, &out, m, left, right, y, static_cast<uint8_t>(std::clamp(b.level, 2, 6)));
        if (b.level == 2) out.rules.push_back(Rule{left, right, y, 1});
        break;
      case BlockKind::code: y = fill_code(b, &out, m, left, y); break;
      case BlockKind::rule:
        out.rules.push_back(Rule{left, right, y + m.line_height / 2, 1});
        y += m.line_height;
        break;
    }
    if (!b.marker.empty()) y = std::max(y, top + m.line_height);  // an empty item keeps its line
  }
  out.height = y + m.margin;
  return out;
}

int link_at(const Layout& layout, int x, int y) {
  for (size_t i = 0; i < layout.links.size(); ++i)
    for (const Box& b : layout.links[i].boxes)
      if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return static_cast<int>(i);
  return -1;
}

}  // namespace win16::help
