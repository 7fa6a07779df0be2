// text_place.cpp - where opaque runs stand, so that a run drawn again at
// the same spot only redraws the characters that differ.
//
// A clock draws the same line every second with a character or two changed.
// Each record says which run was drawn where on which surface, and the
// surface's stamp right after. While the stamp is unchanged nothing else has
// drawn there, so the surface still shows that run exactly: a new run at the
// same cell, clip and colours is the old one with the columns of the changed
// characters drawn afresh (background first, then every glyph of the run
// clipped to those columns, as the whole cell would be drawn). A run drawn a
// pixel or two aside from such a record (a centred line whose width changed)
// is mostly the old one moved: placed_shift() says which columns.
#include <algorithm>
#include <climits>
#include <cstring>

#include "font.h"
#include "gdi/rect.h"
#include "text_run.h"

namespace win16::gdi {

LineRecord g_lines[kLineRecords];

namespace {

struct Placement {
  const Surface* surface = nullptr;  // nullptr: a free record
  uint64_t stamp = 0;                // the surface's stamp when last brought up to date
  uint64_t used = 0;
  int x = 0, y = 0, extent = 0;
  RECT clip{0, 0, 0, 0};  // the clip the run was drawn with
  RECT ink{0, 0, 0, 0};   // what it covers: its cell within the clip
  // What other drawing has since written over part of it (a line drawn
  // through it): there the surface no longer shows the run.
  RECT spoiled{0, 0, 0, 0};
  InkBox inked;  // where in its cell its run inks, when inked_known
  bool inked_known = false;
  uint32_t text = 0, bk = 0;
  unsigned generation = 0;
  uint32_t count = 0;
  Item items[kMaxKeyItems];

  void store(const Items& run) {
    count = static_cast<uint32_t>(run.size());
    std::memcpy(items, run.data(), run.size() * sizeof(Item));
  }
};

constexpr size_t kPlacements = 8;
Placement g_placed[kPlacements];
uint64_t g_use = 0;

uint64_t g_line_serial = 0;

// Whether two rectangles share no pixel, told by their edges alone: a quick
// test before working out where they meet (which an empty one also needs).
inline bool apart(const RECT& a, const RECT& b) {
  return a.left >= b.right || b.left >= a.right || a.top >= b.bottom || b.top >= a.bottom;
}

// After the surface was written from stamp `before` on within `written`:
// records of it that were up to date stay so; a run's record keeps what was
// written over part of it as spoiled, and a line's record (or a run's that
// was written over whole) goes. Records not up to date are forgotten.
// A run drawn at `spot` makes the record of one drawn there before its own.
void account_write(const Surface& s, uint64_t before, const RECT& written,
                   const POINT* spot = nullptr) {
  for (Placement& p : g_placed) {
    if (p.surface != &s) continue;
    if (p.stamp != before || (spot != nullptr && p.x == spot->x && p.y == spot->y)) {
      p.surface = nullptr;
      continue;
    }
    p.stamp = s.stamp;
    if (apart(p.ink, written)) continue;
    const RECT over = rect_intersect(p.ink, written);
    if (rect_empty(over)) continue;
    if (rect_equal(over, p.ink))
      p.surface = nullptr;
    else
      p.spoiled = rect_union(p.spoiled, over);
  }
  for (LineRecord& p : g_lines) {
    if (p.surface != &s) continue;
    if (p.stamp == before &&
        (apart(p.span, written) || rect_empty(rect_intersect(p.span, written))))
      p.stamp = s.stamp;
    else
      p.surface = nullptr;
  }
}

// A free record, else the one used longest ago.
template <typename Record, size_t N>
Record* free_or_oldest(Record (&records)[N]) {
  Record* slot = &records[0];
  for (Record& r : records) {
    if (r.surface == nullptr) return &r;
    if (r.used < slot->used) slot = &r;
  }
  return slot;
}

// Where an item's drawing changes its cell: its glyph's ink box, and its
// underline. Elsewhere in the cell the item leaves the background. A Box
// gathers such rectangles (in the cell's coordinates on the surface).
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

  bool empty() const { return left >= right || top >= bottom; }
  void add(int l, int t, int r, int b) {
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
  RECT rect() const { return RECT{left, top, right, bottom}; }
};

// How many items two runs begin with alike, and how many of the rest they
// end with alike.
size_t common_head(const Item* old, size_t old_n, const Items& items) {
  const size_t n = items.size();
  size_t head = 0;
  while (head < n && head < old_n && same_item(old[head], items[head])) ++head;
  return head;
}

size_t common_tail(const Item* old, size_t old_n, const Items& items, size_t head) {
  const size_t n = items.size();
  size_t tail = 0;
  while (tail < n - head && tail < old_n - head &&
         same_item(old[old_n - 1 - tail], items[n - 1 - tail]))
    ++tail;
  return tail;
}

[[gnu::always_inline]] inline void add_ink(GlyphTable& glyphs, const FontMetrics& m, int pen,
                                           int baseline, const Item& it, Box* box) {
  if (it.underline) {
    const int top = baseline + m.underline_offset;
    box->add(pen, top, pen + it.advance, top + m.underline_thickness);
  }
  if (it.tab) return;
  const GlyphImage& g = glyphs[it.ch];
  if (g.width <= 0 || g.height <= 0) return;
  box->add(pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.height);
}

}  // namespace

long Changes::area() const {
  long a = 0;
  for (int i = 0; i < count; ++i) a += rect_area(part[i]);
  return a;
}

RECT Changes::bounds() const {
  RECT r{0, 0, 0, 0};
  for (int i = 0; i < count; ++i) r = rect_union(r, part[i]);
  return r;
}

void Changes::add(const RECT& r) {
  if (rect_empty(r)) return;
  if (count < kMax) {
    part[count++] = r;
  } else {
    part[kMax - 1] = rect_union(part[kMax - 1], r);
  }
}

void run_changes(const Item* old, size_t old_n, int old_extent, const Items& items, int extent,
                 int x, int y, const RECT& ink, Changes* changed) {
  // The run as it was and as it is differ only between a common head and a
  // common tail; tails stand in the same place only when the extents are
  // equal, else everything after the head counts as changed.
  const size_t n = items.size();
  const size_t head = common_head(old, old_n, items);
  const size_t tail = extent == old_extent ? common_tail(old, old_n, items, head) : 0;
  changed->count = 0;
  changed->whole = false;
  if (head == n && head == old_n) return;  // the very same run

  const FontMetrics& m = system_font_metrics();
  const int baseline = y + m.ascent;
  GlyphTable& glyphs = run_glyphs();
  int pen = x;
  for (size_t i = 0; i < head; ++i) pen += items[i].advance;
  // Between head and tail, when every item keeps its advance, each item
  // keeps its place: only those that differ count, and runs of them apart
  // make separate parts (two figures on one line, each changing at its end);
  // changes less than a character apart are one part (neighbouring digits,
  // whose inks leave a column or two between them). A part reaches only as
  // high and low as the inks in it: above and below, both runs show the
  // background.
  bool in_place = n == old_n;
  for (size_t i = head; in_place && i < n - tail; ++i)
    in_place = old[i].advance == items[i].advance;
  if (in_place) {
    Box part;
    for (size_t i = head; i < n - tail; pen += items[i].advance, ++i) {
      if (same_item(old[i], items[i])) continue;
      Box item;
      add_ink(glyphs, m, pen, baseline, old[i], &item);
      add_ink(glyphs, m, pen, baseline, items[i], &item);
      if (item.empty()) continue;
      if (!part.empty() && item.left > part.right + m.ave_char_width) {
        changed->add(rect_intersect(part.rect(), ink));
        part = Box();
      }
      part.add(item.left, item.top, item.right, item.bottom);
    }
    if (!part.empty()) changed->add(rect_intersect(part.rect(), ink));
    return;
  }
  // Most of a long run changed (one text where another stood): all of the
  // cell is redrawn, which is never wrong.
  if (n - tail - head > 16 && 2 * (n - tail - head) > n) {
    changed->add(ink);
    changed->whole = true;
    changed->old_known = false;
    return;
  }
  // Where a changed item's drawing was or is, and, whole, the part of the
  // cell the old run did not cover.
  Box inks;
  int at = pen;
  for (size_t i = head; i < old_n - tail; at += old[i].advance, ++i)
    add_ink(glyphs, m, at, baseline, old[i], &inks);
  at = pen;
  for (size_t i = head; i < n - tail; at += items[i].advance, ++i)
    add_ink(glyphs, m, at, baseline, items[i], &inks);
  if (!inks.empty()) changed->add(rect_intersect(inks.rect(), ink));
  changed->add(rect_intersect(RECT{x + old_extent, y, x + extent, y + m.height}, ink));
}

namespace {

// Whether a record stands for a run on surface s as it is now, on the line
// at y, drawn with this clip and these colours in the current font.
bool drawn_alike(const Placement& p, const Surface& s, int y, const RECT& clip, uint32_t text,
                 uint32_t bk, unsigned generation) {
  return p.surface == &s && p.stamp == s.stamp && p.y == y && rect_equal(p.clip, clip) &&
         p.text == text && p.bk == bk && p.generation == generation;
}

}  // namespace

bool placed_changes(const Surface& s, int x, int y, const Items& items, int extent,
                    const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk,
                    Changes* changed) {
  if (s.stamp == 0 || items.size() > kMaxKeyItems) return false;
  const unsigned generation = system_font_metrics().generation;
  for (const Placement& p : g_placed) {
    if (p.x == x && drawn_alike(p, s, y, clip, text, bk, generation)) {
      run_changes(p.items, p.count, p.extent, items, extent, x, y, ink, changed);
      if (changed->whole && p.inked_known) {
        changed->old_known = true;
        changed->old = p.inked;
        changed->old_extent = p.extent;
      }
      changed->add(rect_intersect(p.spoiled, ink));
      return true;
    }
  }
  return false;
}

bool placed_moved(const Surface& s, int x, int y, const RECT& clip, const RECT& ink, uint32_t text,
                  uint32_t bk) {
  if (s.stamp == 0) return false;
  const unsigned generation = system_font_metrics().generation;
  for (const Placement& p : g_placed) {
    if (p.x != x && drawn_alike(p, s, y, clip, text, bk, generation) &&
        !rect_empty(rect_intersect(p.ink, ink)))
      return true;
  }
  return false;
}

namespace {

// A shift worked out, for the run it was worked out for drawn where another
// run stood (both their items and places; the line, clip and colours are
// the record's, checked before).
struct ShiftPlan {
  uint64_t used = 0;  // 0: none
  unsigned generation = 0;
  int x = 0, y = 0, old_x = 0, extent = 0, old_extent = 0;
  uint32_t count = 0, old_count = 0;
  Item items[kMaxKeyItems], old_items[kMaxKeyItems];
  Shift shift;

  bool fits(const Placement& p, int at, const Items& run, int width, unsigned font) const {
    return used != 0 && generation == font && x == at && y == p.y && old_x == p.x &&
           extent == width && old_extent == p.extent && old_count == p.count &&
           count == run.size() && std::memcmp(items, run.data(), count * sizeof(Item)) == 0 &&
           std::memcmp(old_items, p.items, old_count * sizeof(Item)) == 0;
  }
  void keep(const Placement& p, int at, const Items& run, int width, unsigned font,
            const Shift& s) {
    generation = font;
    x = at;
    extent = width;
    y = p.y;
    old_x = p.x;
    old_extent = p.extent;
    old_count = p.count;
    count = static_cast<uint32_t>(run.size());
    std::memcpy(items, run.data(), count * sizeof(Item));
    std::memcpy(old_items, p.items, old_count * sizeof(Item));
    shift = s;
  }
};
ShiftPlan g_plans[2];

// Where items[from, to) ink, laid out from pen `pen`, in rows from the
// cell's top (left >= right: nowhere), and the pen after them.
struct InkSpan {
  Box box;
  int pen = 0;
};

InkSpan ink_span(GlyphTable& glyphs, const FontMetrics& m, const Item* items, size_t from,
                 size_t to, int pen) {
  InkSpan r;
  for (size_t i = from; i < to; pen += items[i].advance, ++i)
    add_ink(glyphs, m, pen, m.ascent, items[i], &r.box);
  r.pen = pen;
  return r;
}

}  // namespace

InkBox run_ink_box(const Items& items) {
  const Box box =
      ink_span(run_glyphs(), system_font_metrics(), items.data(), 0, items.size(), 0).box;
  return box.empty() ? InkBox{} : InkBox{box.left, box.top, box.right, box.bottom};
}

bool placed_shift(const Surface& s, int x, int y, const Items& items, int extent, const RECT& clip,
                  const RECT& ink, uint32_t text, uint32_t bk, Shift* shift) {
  const FontMetrics& m = system_font_metrics();
  if (s.stamp == 0 || items.size() > kMaxKeyItems ||
      !rect_equal(ink, RECT{x, y, x + extent, y + m.height}))
    return false;
  for (const Placement& p : g_placed) {
    if (p.x == x || !drawn_alike(p, s, y, clip, text, bk, m.generation) || !rect_empty(p.spoiled) ||
        !rect_equal(p.ink, RECT{p.x, y, p.x + p.extent, y + m.height}))
      continue;
    // What moves lies in both cells and is at least half the new one.
    if (2 * (std::min(x + extent, p.x + p.extent) - std::max(x, p.x)) < extent) continue;
    // A line moving to and fro asks the same two plans by turns.
    const size_t n = items.size(), old_n = p.count;
    ShiftPlan* plan = nullptr;
    for (ShiftPlan& k : g_plans)
      if (k.fits(p, x, items, extent, m.generation)) plan = &k;
    if (plan != nullptr) {
      plan->used = ++g_use;
      *shift = plan->shift;
      return true;
    }
    // The items both runs begin and end with; what lies between differs.
    const size_t head = common_head(p.items, old_n, items);
    const size_t tail = common_tail(p.items, old_n, items, head);
    if (head == 0 && tail == 0) continue;  // nothing in common to move
    // Before the first ink of any item past the head both cells show the
    // head's glyphs alone, at the same place in each; after the last ink of
    // any item before the tail, the tail's. The head and the tail are the
    // same items in both, each looked at once; the tail stands at the end.
    GlyphTable& glyphs = run_glyphs();
    const InkSpan head_ink = ink_span(glyphs, m, items.data(), 0, head, 0);
    const InkSpan now_ink = ink_span(glyphs, m, items.data(), head, n - tail, head_ink.pen);
    const InkSpan was_ink = ink_span(glyphs, m, p.items, head, old_n - tail, head_ink.pen);
    const InkSpan tail_ink = ink_span(glyphs, m, items.data(), n - tail, n, 0);
    const Box &hs = head_ink.box, &now = now_ink.box, &was = was_ink.box, &ts = tail_ink.box;
    const int tail_now = extent - tail_ink.pen, tail_was = p.extent - tail_ink.pen;
    const int limit = std::min(extent, p.extent);
    int before = std::min(now.left, was.left);
    if (ts.left < ts.right) before = std::min(before, ts.left + std::min(tail_now, tail_was));
    before = std::clamp(before, 0, limit);
    // (Wide, for a run without ink before its tail: right is INT_MIN then.)
    const long long right_now = std::max(hs.right, now.right);
    const long long right_was = std::max(hs.right, was.right);
    const int after =
        static_cast<int>(std::clamp(std::min(extent - right_now, p.extent - right_was), 0LL,
                                    static_cast<long long>(limit - before)));
    if (2 * (before + after) < extent) return false;  // too little of it moves
    // The head's columns (read and written) must lie left of the tail's.
    if (std::max(x, p.x) + before > std::min(x + extent, p.x + p.extent) - after) return false;
    // Within the old cell, rows no glyph of the old run inks show the
    // background, as the new run's head and tail do there: only the rows
    // between are moved. Columns outside it (the edge the run moved over)
    // are moved whole.
    const int top = std::min({hs.top, was.top, ts.top});
    const int bottom = std::max({hs.bottom, was.bottom, ts.bottom});
    const int old_left = p.x, old_right = p.x + p.extent;
    const auto part = [&](int left, int right, RECT* inside, RECT* edge) {
      *edge = RECT{};
      if (left < old_left) {
        *edge = RECT{left, y, std::min(right, old_left), y + m.height};
        left = edge->right;
      } else if (right > old_right) {
        *edge = RECT{std::max(left, old_right), y, right, y + m.height};
        right = edge->left;
      }
      *inside = top < bottom && left < right ? RECT{left, y + top, right, y + bottom} : RECT{};
    };
    part(x, x + before, &shift->head, &shift->head_edge);
    shift->head_dx = x - p.x;
    part(x + extent - after, x + extent, &shift->tail, &shift->tail_edge);
    shift->tail_dx = x + extent - old_right;
    shift->middle = RECT{x + before, y, x + extent - after, y + m.height};
    // Only the items that may ink the middle are drawn there: the head's
    // and the tail's are left out when their inks stop short of it.
    shift->first = hs.right > before ? 0 : head;
    shift->first_pen = shift->first == 0 ? 0 : head_ink.pen;
    shift->last = ts.left < ts.right && tail_now + ts.left < extent - after ? n : n - tail;
    // Kept in surface terms for the same two runs at the same two places.
    plan = g_plans[0].used <= g_plans[1].used ? &g_plans[0] : &g_plans[1];
    plan->keep(p, x, items, extent, m.generation, *shift);
    plan->used = ++g_use;
    return true;
  }
  return false;
}

void surface_written(const Surface& s, uint64_t stamp_before, const RECT& written) {
  account_write(s, stamp_before, written);
}

void remember_placed(Surface& s, uint64_t stamp_before, int x, int y, const Items& items,
                     int extent, const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk,
                     const InkBox* inked) {
  const POINT spot{x, y};
  account_write(s, stamp_before, ink, &spot);
  if (items.size() > kMaxKeyItems || s.stamp == 0) return;
  Placement* slot = free_or_oldest(g_placed);
  slot->surface = &s;
  slot->stamp = s.stamp;
  slot->used = ++g_use;
  slot->x = x;
  slot->y = y;
  slot->extent = extent;
  slot->clip = clip;
  slot->ink = ink;
  slot->spoiled = RECT{0, 0, 0, 0};
  slot->inked_known = inked != nullptr;
  if (inked != nullptr) slot->inked = *inked;
  slot->text = text;
  slot->bk = bk;
  slot->generation = system_font_metrics().generation;
  slot->store(items);
}

LineMark line_stands(const Surface& s, const RECT& span, uint32_t pixel) {
  if (s.stamp == 0 || rect_empty(span)) return {};
  for (const LineRecord& p : g_lines)
    if (p.surface == &s && p.stamp == s.stamp && p.pixel == pixel && rect_equal(p.span, span))
      return LineMark{static_cast<int>(&p - g_lines), p.serial};
  return {};
}

LineMark remember_line(const Surface& s, const RECT& span, uint32_t pixel) {
  if (s.stamp == 0 || rect_empty(span)) return {};
  // The record of this line, else a free one, else the one used longest ago.
  LineRecord* slot = nullptr;
  for (LineRecord& r : g_lines)
    if (r.surface == &s && rect_equal(r.span, span)) slot = &r;
  if (slot == nullptr) slot = free_or_oldest(g_lines);
  slot->surface = &s;
  slot->stamp = s.stamp;
  slot->used = ++g_use;
  slot->span = span;
  slot->pixel = pixel;
  slot->serial = ++g_line_serial;
  return LineMark{static_cast<int>(slot - g_lines), slot->serial};
}

}  // namespace win16::gdi
