// fuzz_help.cpp - the help-file reader and the layout on arbitrary bytes.
//
// Each input is a whole help file. When it reads, every topic is laid out at
// a width the input's first byte chooses, and the results must hold: links
// go to topics that exist, pieces come in reading order, every link has a
// box and every box lies inside the layout. Anything else aborts, so
// libFuzzer reports it; a file that does not read must say why.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "help/help_file.h"
#include "help/help_layout.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_layout(const win16::help::HelpFile& file, const win16::help::Layout& l) {
  for (size_t i = 1; i < l.pieces.size(); ++i) check(l.pieces[i].y >= l.pieces[i - 1].y);
  for (const win16::help::LinkPlace& link : l.links) {
    check(link.target >= 0 && link.target < static_cast<int>(file.topics.size()));
    check(!link.boxes.empty());
    for (const win16::help::Box& b : link.boxes)
      check(b.left <= b.right && b.top < b.bottom && b.top >= 0 && b.bottom <= l.height);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  win16::help::LoadResult r = win16::help::parse_help_text(text, "fuzz.hlp");
  if (!r.file) {
    check(!r.error.empty());
    return 0;
  }
  check(!r.file->topics.empty());
  win16::help::LayoutMetrics m;
  m.measure = [](std::string_view s) { return static_cast<int>(s.size()) * 7; };
  const int width = size > 0 ? 16 + data[0] * 2 : 200;
  for (const win16::help::Topic& t : r.file->topics) check_layout(*r.file, layout_topic(t, width, m));
  return 0;
}
