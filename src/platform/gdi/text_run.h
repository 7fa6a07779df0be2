// text_run.h - a laid-out run of text, as text.cpp draws it and
// text_place.cpp redraws it in part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/surface.h"
#include "win16.h"

namespace win16::gdi {

struct Item {
  uint8_t ch = 0;
  bool underline = false;  // marked by a '&' prefix
  bool tab = false;        // an expanded tab: space only
  uint8_t unused = 0;      // no padding: items compare byte by byte
  int32_t advance = 0;
};
static_assert(sizeof(Item) == 8, "items compare as bytes");

inline bool same_item(const Item& a, const Item& b) {
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

using Items = std::vector<Item>;

// Longer runs are neither cached as pictures nor remembered where drawn (a
// clock's lines are shorter; the records are each copy's memory).
constexpr size_t kMaxKeyItems = 48;

// The sum of the run's advances, at most kMaxExtent.
constexpr int kMaxExtent = 1 << 24;
int run_extent(const Items& items);

// The system font's glyphs by byte, looked up once per byte and font.
struct GlyphImage;
class GlyphTable {
 public:
  const GlyphImage& operator[](uint8_t byte) {
    const GlyphImage* g = m_glyphs[byte];
    return g != nullptr ? *g : look_up(byte);
  }

 private:
  const GlyphImage& look_up(uint8_t byte);

  friend GlyphTable& run_glyphs();
  const GlyphImage* m_glyphs[256] = {};
  unsigned m_generation = 0;
};
// The table for the font in use; good until the font changes.
GlyphTable& run_glyphs();

// The last colour pair's ramp from background to text, one entry per coverage.
const uint32_t* ramp_for(uint32_t text, uint32_t bk);

// Blends a run's glyphs (and underlines) with the pen starting at (pen_x,
// baseline) of surface s, within clip: over the background ramp when given,
// else over what is there. Gives the rectangle it changed.
RECT blend_glyphs(Surface& s, int pen_x, int baseline, const Items& items, const RECT& clip,
                  const uint32_t* ramp, uint32_t text);
// The same for `count` items from `items` on.
RECT blend_glyphs(Surface& s, int pen_x, int baseline, const Item* items, size_t count,
                  const RECT& clip, const uint32_t* ramp, uint32_t text);

// Where a run's glyphs and underlines ink in its cell, from the cell's
// top-left corner: empty when nothing inks.
struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return left >= right || top >= bottom; }
};

// Where redrawing a run over another changes its cell: a few rectangles
// of whole columns (they may overlap; drawing a column twice changes nothing).
struct Changes {
  static constexpr int kMax = 4;
  RECT part[kMax];
  int count = 0;
  // Set when most of a run changed and part[0] is all of its cell; then,
  // when `old_known`, the old run, `old_extent` wide, inked only `old` of
  // its cell.
  bool whole = false, old_known = false;
  InkBox old;
  int old_extent = 0;

  bool empty() const { return count == 0; }
  long area() const;
  RECT bounds() const;      // the parts' union; empty when there are none
  void add(const RECT& r);  // an empty r is left out
};

// Where, within `ink`, an opaque run drawn with its cell's top-left corner
// at (x, y) differs from the run `old` (old_n items, old_extent wide) drawn
// there: the columns of the items that differ, old and new, and the part of
// the cell the old run did not cover. Empty for the very same run.
void run_changes(const Item* old, size_t old_n, int old_extent, const Items& items, int extent,
                 int x, int y, const RECT& ink, Changes* changed);

// Opaque runs as they stand on their surfaces (text_place.cpp). A run drawn
// again at the same spot, in the same colours and clip, with nothing else
// drawn over it meanwhile, only needs the characters that differ redrawn.
// (x, y) is the cell's top-left corner in surface pixels, extent the run's
// width, clip the clip it is drawn with, ink the cell within the clip.
//
// placed_changes() tells, when the surface still shows the run last drawn
// there, where drawing this run changes the cell: true with nothing changed
// for the very same run, false when the spot is not known. Whoever draws an
// opaque run calls remember_placed() after, with the surface's stamp from
// before.
bool placed_changes(const Surface& s, int x, int y, const Items& items, int extent,
                    const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk,
                    Changes* changed);
// `inked`, when given, is where in its cell the run inks.
void remember_placed(Surface& s, uint64_t stamp_before, int x, int y, const Items& items,
                     int extent, const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk,
                     const InkBox* inked = nullptr);
// Where in its cell a run's glyphs and underlines ink.
InkBox run_ink_box(const Items& items);
// Whether, where that is not known, the surface still shows a run drawn on
// the same line with the same clip and colours a few pixels aside, over ink
// (a centred line whose width changed by a pixel moves by one): then nearly
// every column of the cell changes.
bool placed_moved(const Surface& s, int x, int y, const RECT& clip, const RECT& ink, uint32_t text,
                  uint32_t bk);
// A run drawn near a record of another run on the same line, with the same
// clip and colours (a centred line whose width changed by a pixel, moved by
// one), both whole within the clip and the other as it was drawn: the
// columns where both show only the glyphs they begin with are the other's
// moved by head_dx, those where both show only the glyphs they end with
// are moved by tail_dx, and the middle is drawn anew. placed_shift() gives
// that plan when most of the cell moves, else false.
struct Shift {
  // Where the head's columns go (surface pixels): those that lay outside the
  // other's cell, whole, and the rest, only as high as inks reach. The edge
  // is moved first: the rest is moved over where it is read from.
  RECT head_edge{0, 0, 0, 0}, head{0, 0, 0, 0};
  int head_dx = 0;
  RECT tail_edge{0, 0, 0, 0}, tail{0, 0, 0, 0};
  int tail_dx = 0;
  RECT middle{0, 0, 0, 0};
  // Items [first, last), the first at first_pen from the run's start: all
  // that may ink the middle.
  size_t first = 0, last = 0;
  int first_pen = 0;
};
bool placed_shift(const Surface& s, int x, int y, const Items& items, int extent, const RECT& clip,
                  const RECT& ink, uint32_t text, uint32_t bk, Shift* shift);
// Any other drawing that knows what it changed says so, with the stamp from
// before: the runs it did not touch stay known (a divider drawn beside a
// text, a fill elsewhere). Drawing that does not say so forgets them all.
void surface_written(const Surface& s, uint64_t stamp_before, const RECT& written);

// Straight one-pixel lines as they stand, kept the same way: whether all
// pixels of span are known to be of the colour (the line was drawn there
// and nothing has drawn over it since), and, right after drawing one (and
// saying what it wrote), that they are.
// Both give the record's mark: its place and serial (record -1: none), by
// which line_still_stands() then tells at once whether the line stands.
struct LineMark {
  int record = -1;
  uint64_t serial = 0;
};
LineMark line_stands(const Surface& s, const RECT& span, uint32_t pixel);
LineMark remember_line(const Surface& s, const RECT& span, uint32_t pixel);

// The records (text_place.cpp's): the check below is made for every line
// drawn again, so it is inline.
struct LineRecord {
  const Surface* surface = nullptr;  // nullptr: a free record
  uint64_t stamp = 0;
  uint64_t used = 0;
  uint64_t serial = 0;  // new for each line remembered
  RECT span{0, 0, 0, 0};
  uint32_t pixel = 0;
};
constexpr size_t kLineRecords = 4;
extern LineRecord g_lines[kLineRecords];

inline bool line_still_stands(const Surface& s, int record, uint64_t serial) {
  if (record < 0) return false;
  const LineRecord& p = g_lines[record];
  return p.surface == &s && p.serial == serial && p.stamp == s.stamp && s.stamp != 0;
}

}  // namespace win16::gdi
