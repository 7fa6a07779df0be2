// help_layout.h - a topic laid out for a width: the pieces of text with
// their places, the rules under headings, and where each link lies.
//
// The layout knows nothing of windows: it measures text through the function
// it is given, so tests can lay out with a fixed advance and the viewer with
// the system font. Start at layout_topic().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "help_file.h"

namespace win16::help {

struct LayoutMetrics {
  std::function<int(std::string_view)> measure;  // pixel width of text in the font
  int line_height = 18;
  int margin = 8;   // around the text
  int indent = 24;  // per level of list or quote nesting
  int gap = 9;      // between blocks
};

struct Piece {
  int x = 0, y = 0, width = 0;  // the text's top-left corner and its width
  std::string text;
  uint8_t style = 0;    // kStyle* bits
  uint8_t heading = 0;  // 1 the topic's title, 2..6 a heading, 0 body text
  int link = -1;        // index into Layout::links
};

struct Rule {
  int left = 0, right = 0, y = 0, thickness = 1;
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct LinkPlace {
  int target = kNoTopic;
  std::vector<Box> boxes;  // one per line the link runs over
};

struct Layout {
  std::vector<Piece> pieces;  // in reading order, so by y
  std::vector<Rule> rules;
  std::vector<LinkPlace> links;  // in reading order: the order Tab goes through them
  int width = 0;
  int height = 0;  // from the top margin to the bottom margin
};

// Lays the topic out with its title first, wrapping words at `width` pixels
// (a word longer than the line is broken where it must be).
Layout layout_topic(const Topic& topic, int width, const LayoutMetrics& metrics);

// The link whose box holds the point, or -1.
int link_at(const Layout& layout, int x, int y);

}  // namespace win16::help
