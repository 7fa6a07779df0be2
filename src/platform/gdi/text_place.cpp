// text_place.cpp - where opaque runs stand, so that a run drawn again at
// the same spot only redraws the characters that differ.
//
// A clock draws the same line every second with a character or two changed.
// Each record says which run was drawn where on which surface, and the
// surface's stamp right after. While the stamp is unchanged nothing else has
// drawn there, so the surface still shows that run exactly: a new run at the
// same cell, clip and colours is the old one with the columns of the changed
// characters drawn afresh (background first, then every glyph of the run
// clipped to those columns, as the whole cell would be drawn).
#include <algorithm>
#include <climits>
#include <cstring>

#include "font.h"
#include "gdi/rect.h"
#include "text_run.h"

namespace win16::gdi {

namespace {

struct Placement {
  const Surface* surface = nullptr;  // nullptr: a free record
  uint64_t stamp = 0;                // the surface's stamp when last brought up to date
  uint64_t used = 0;
  int x = 0, y = 0, extent = 0;
  RECT clip{0, 0, 0, 0};  // the clip the run was drawn with
  RECT ink{0, 0, 0, 0};   // what it covers: its cell within the clip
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

struct LinePlacement {
  const Surface* surface = nullptr;  // nullptr: a free record
  uint64_t stamp = 0;
  uint64_t used = 0;
  RECT span{0, 0, 0, 0};
  uint32_t pixel = 0;
};

constexpr size_t kLinePlacements = 4;
LinePlacement g_lines[kLinePlacements];

// After the surface was written from stamp `before` on within `written`:
// records of it that were up to date stay so unless the writing touched
// them; the others are forgotten.
template <typename Record, size_t N>
void account_write(Record (&records)[N], RECT Record::*covers, const Surface& s, uint64_t before,
                   const RECT& written) {
  for (Record& p : records) {
    if (p.surface != &s) continue;
    if (p.stamp == before && rect_empty(rect_intersect(p.*covers, written)))
      p.stamp = s.stamp;
    else
      p.surface = nullptr;
  }
}

void account_write(const Surface& s, uint64_t before, const RECT& written) {
  account_write(g_placed, &Placement::ink, s, before, written);
  account_write(g_lines, &LinePlacement::span, s, before, written);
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

// Widens [*lo, *hi) to the columns an item's drawing changes within its
// cell: its glyph's ink, and its advance when underlined. Elsewhere in the
// cell the item leaves the background.
void add_columns(GlyphTable& glyphs, int pen, const Item& it, int* lo, int* hi) {
  if (it.underline) {
    *lo = std::min(*lo, pen);
    *hi = std::max(*hi, pen + it.advance);
  }
  if (it.tab) return;
  const GlyphImage& g = glyphs[it.ch];
  if (g.width <= 0 || g.height <= 0) return;
  *lo = std::min(*lo, pen + g.left);
  *hi = std::max(*hi, pen + g.left + g.width);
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
  size_t head = 0;
  while (head < n && head < old_n && same_item(old[head], items[head])) ++head;
  size_t tail = 0;
  while (extent == old_extent && tail < n - head && tail < old_n - head &&
         same_item(old[old_n - 1 - tail], items[n - 1 - tail]))
    ++tail;
  changed->count = 0;
  if (head == n && head == old_n) return;  // the very same run

  const int height = system_font_metrics().height;
  const int apart = system_font_metrics().ave_char_width;
  GlyphTable& glyphs = run_glyphs();
  int pen = x;
  for (size_t i = 0; i < head; ++i) pen += items[i].advance;
  // Between head and tail, when every item keeps its advance, each item
  // keeps its place: only those that differ count, and runs of them apart
  // make separate parts (two figures on one line, each changing at its end);
  // changes less than a character apart are one part (neighbouring digits,
  // whose inks leave a column or two between them).
  bool in_place = n == old_n;
  for (size_t i = head; in_place && i < n - tail; ++i)
    in_place = old[i].advance == items[i].advance;
  if (in_place) {
    int lo = INT_MAX, hi = INT_MIN;
    for (size_t i = head; i < n - tail; pen += items[i].advance, ++i) {
      if (same_item(old[i], items[i])) continue;
      int a = INT_MAX, b = INT_MIN;
      add_columns(glyphs, pen, old[i], &a, &b);
      add_columns(glyphs, pen, items[i], &a, &b);
      if (a >= b) continue;
      if (lo < hi && a > hi + apart) {
        changed->add(rect_intersect(RECT{lo, y, hi, y + height}, ink));
        lo = INT_MAX;
        hi = INT_MIN;
      }
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    }
    if (lo < hi) changed->add(rect_intersect(RECT{lo, y, hi, y + height}, ink));
    return;
  }
  // Most of a long run changed (one text where another stood): all of the
  // cell is redrawn, which is never wrong.
  if (n - tail - head > 16 && 2 * (n - tail - head) > n) {
    changed->add(ink);
    return;
  }
  // Where a changed item's drawing was or is, and the part of the cell the
  // old run did not cover.
  int lo = INT_MAX, hi = INT_MIN;
  int at = pen;
  for (size_t i = head; i < old_n - tail; at += old[i].advance, ++i)
    add_columns(glyphs, at, old[i], &lo, &hi);
  at = pen;
  for (size_t i = head; i < n - tail; at += items[i].advance, ++i)
    add_columns(glyphs, at, items[i], &lo, &hi);
  if (lo < hi) changed->add(rect_intersect(RECT{lo, y, hi, y + height}, ink));
  changed->add(rect_intersect(RECT{x + old_extent, y, x + extent, y + height}, ink));
}

bool placed_changes(const Surface& s, int x, int y, const Items& items, int extent,
                    const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk,
                    Changes* changed) {
  if (s.stamp == 0 || items.size() > kMaxKeyItems) return false;
  const unsigned generation = system_font_metrics().generation;
  for (const Placement& p : g_placed) {
    if (p.surface == &s && p.stamp == s.stamp && p.x == x && p.y == y && rect_equal(p.clip, clip) &&
        p.text == text && p.bk == bk && p.generation == generation) {
      run_changes(p.items, p.count, p.extent, items, extent, x, y, ink, changed);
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
    if (p.surface == &s && p.stamp == s.stamp && p.x != x && p.y == y && rect_equal(p.clip, clip) &&
        p.text == text && p.bk == bk && p.generation == generation &&
        !rect_empty(rect_intersect(p.ink, ink)))
      return true;
  }
  return false;
}

void surface_written(const Surface& s, uint64_t stamp_before, const RECT& written) {
  account_write(s, stamp_before, written);
}

void remember_placed(Surface& s, uint64_t stamp_before, int x, int y, const Items& items,
                     int extent, const RECT& clip, const RECT& ink, uint32_t text, uint32_t bk) {
  account_write(s, stamp_before, ink);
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
  slot->text = text;
  slot->bk = bk;
  slot->generation = system_font_metrics().generation;
  slot->store(items);
}

bool line_stands(const Surface& s, const RECT& span, uint32_t pixel) {
  if (s.stamp == 0 || rect_empty(span)) return false;
  for (const LinePlacement& p : g_lines)
    if (p.surface == &s && p.stamp == s.stamp && p.pixel == pixel && rect_equal(p.span, span))
      return true;
  return false;
}

void remember_line(const Surface& s, const RECT& span, uint32_t pixel) {
  if (s.stamp == 0 || rect_empty(span)) return;
  // The record of this line, else a free one, else the one used longest ago.
  LinePlacement* slot = nullptr;
  for (LinePlacement& r : g_lines)
    if (r.surface == &s && rect_equal(r.span, span)) slot = &r;
  if (slot == nullptr) slot = free_or_oldest(g_lines);
  slot->surface = &s;
  slot->stamp = s.stamp;
  slot->used = ++g_use;
  slot->span = span;
  slot->pixel = pixel;
}

}  // namespace win16::gdi
