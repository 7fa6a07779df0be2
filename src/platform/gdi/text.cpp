// text.cpp - text output: TextOut, DrawText, GetTextExtent, GetTextMetrics.
//
// Both drawing calls end in draw_run(): a run of characters (with advances
// already laid out) placed by the top-left corner of its cell. In opaque
// mode the cell, [x, x + extent) x [y, y + tmHeight), is filled with the
// background colour and the glyphs are blended into it, their ink kept
// inside the cell, so that an opaque text changes exactly its cell and a
// later one drawn in the same place covers it. In transparent mode the
// glyphs are blended over what is there.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <vector>

#include "font.h"
#include "objects.h"
#include "raster.h"
#include "text_run.h"
#include "trace/trace.h"

namespace win16::gdi {

namespace {

inline uint32_t blend(uint32_t dst, uint32_t src, unsigned a) {
  unsigned inv = 255 - a;
  unsigned r = (((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * inv + 127) / 255;
  unsigned g = (((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * inv + 127) / 255;
  unsigned b = ((src & 0xFF) * a + (dst & 0xFF) * inv + 127) / 255;
  return (r << 16) | (g << 8) | b;
}

struct BlendRamp {
  uint32_t text = 0, bk = 0;
  bool valid = false;
  uint32_t pixel[256];
};

}  // namespace

const uint32_t* ramp_for(uint32_t text, uint32_t bk) {
  static BlendRamp ramp;
  if (!ramp.valid || ramp.text != text || ramp.bk != bk) {
    for (unsigned a = 0; a < 256; ++a) ramp.pixel[a] = blend(bk, text, a);
    ramp.text = text;
    ramp.bk = bk;
    ramp.valid = true;
  }
  return ramp.pixel;
}

int run_extent(const Items& items) {
  long w = 0;
  for (const Item& it : items) w += it.advance;
  return static_cast<int>(std::min<long>(w, kMaxExtent));
}

const GlyphImage& GlyphTable::look_up(uint8_t byte) {
  const GlyphImage*& g = m_glyphs[byte];
  g = &system_glyph(byte);
  return *g;
}

GlyphTable& run_glyphs() {
  static GlyphTable table;
  const unsigned now = system_font_metrics().generation;
  if (table.m_generation != now) {
    std::fill(std::begin(table.m_glyphs), std::end(table.m_glyphs), nullptr);
    table.m_generation = now;
  }
  return table;
}

RECT blend_glyphs(Surface& s, int pen_x, int baseline, const Items& items, const RECT& clip,
                  const uint32_t* ramp, uint32_t text) {
  return blend_glyphs(s, pen_x, baseline, items.data(), items.size(), clip, ramp, text);
}

RECT blend_glyphs(Surface& s, int pen_x, int baseline, const Item* items, size_t count,
                  const RECT& clip, const uint32_t* ramp, uint32_t text) {
  const FontMetrics& m = system_font_metrics();
  RECT touched{0, 0, 0, 0};
  if (rect_empty(clip)) return touched;
  GlyphTable& glyphs = run_glyphs();
  int pen = pen_x;
  for (const Item& it : std::span(items, count)) {
    const GlyphImage* g = it.tab ? nullptr : &glyphs[it.ch];
    const int gx = g != nullptr ? pen + g->left : 0;
    if (g != nullptr && gx < clip.right && gx + g->width > clip.left) {
      const int gy = baseline - g->top;
      RECT r = rect_intersect(RECT{gx, gy, gx + g->width, gy + g->height}, clip);
      if (!rect_empty(r)) {
        uint32_t* p = s.row(r.top);  // the rows follow at s.width
        for (int row = r.top; row < r.bottom; ++row, p += s.width) {
          const uint8_t* a = g->alpha.data() + static_cast<size_t>(row - gy) * g->width;
          for (int col = r.left; col < r.right; ++col) {
            const unsigned cover = a[col - gx];
            if (cover == 0) continue;
            p[col] = ramp != nullptr ? ramp[cover] : blend(p[col], text, cover);
          }
        }
      }
      touched = rect_union(touched, r);
    }
    if (it.underline) {
      const int top = baseline + m.underline_offset;
      RECT r = rect_intersect(RECT{pen, top, pen + it.advance, top + m.underline_thickness}, clip);
      for (int row = r.top; row < r.bottom; ++row)
        std::fill(s.row(row) + r.left, s.row(row) + r.right, text);
      touched = rect_union(touched, r);
    }
    pen += it.advance;
  }
  return touched;
}

namespace {

// Copies a block of `rows` rows of n pixels between pictures whose rows are
// the given strides apart; the width is looked at once, not for each row, and
// a glyph's few columns are copied without a call to the library.
[[gnu::always_inline]] inline void copy_block(uint32_t* to, size_t to_stride, const uint32_t* from,
                                              size_t from_stride, int n, int rows) {
#ifdef __SSE2__
  const auto load = [](const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const auto store = [](uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  };
  if (n > 8 && n <= 12) {  // three moves, the last from the end (a digit's columns)
    const auto row = [&](uint32_t* t, const uint32_t* f) {
      const __m128i a = load(f), b = load(f + 4), c = load(f + n - 4);
      store(t, a);
      store(t + 4, b);
      store(t + n - 4, c);
    };
    int r = 0;
    for (; r + 2 <= rows; r += 2, to += 2 * to_stride, from += 2 * from_stride) {
      row(to, from);
      row(to + to_stride, from + from_stride);
    }
    if (r < rows) row(to, from);
    return;
  }
  if (n > 12 && n <= 16) {  // four moves, the last two from the end
    for (int r = 0; r < rows; ++r, to += to_stride, from += from_stride) {
      const __m128i a = load(from), b = load(from + 4), c = load(from + n - 8),
                    d = load(from + n - 4);
      store(to, a);
      store(to + 4, b);
      store(to + n - 8, c);
      store(to + n - 4, d);
    }
    return;
  }
  if (n >= 4 && n <= 8) {  // two moves, overlapping when n < 8
    for (int r = 0; r < rows; ++r, to += to_stride, from += from_stride) {
      const __m128i a = load(from), b = load(from + n - 4);
      store(to, a);
      store(to + n - 4, b);
    }
    return;
  }
#endif
  if (n < 4) {
    for (int r = 0; r < rows; ++r, to += to_stride, from += from_stride)
      for (int i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  const size_t bytes = static_cast<size_t>(n) * sizeof(uint32_t);
  for (int r = 0; r < rows; ++r, to += to_stride, from += from_stride) std::memcpy(to, from, bytes);
}

// Fills a block of `rows` rows of n pixels, rows `stride` apart, with v.
inline void fill_block(uint32_t* to, size_t stride, int n, int rows, uint32_t v) {
#ifdef __SSE2__
  if (n >= 4 && n <= 8) {  // two stores, overlapping when n < 8
    const __m128i x = _mm_set1_epi32(static_cast<int>(v));
    for (int r = 0; r < rows; ++r, to += stride) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4), x);
    }
    return;
  }
  if (n > 8) {  // four pixels a store, the last store from the end
    const __m128i x = _mm_set1_epi32(static_cast<int>(v));
    for (int r = 0; r < rows; ++r, to += stride) {
      for (int i = 0; i < n - 4; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4), x);
    }
    return;
  }
#endif
  if (n < 4) {  // a column or three
    for (int r = 0; r < rows; ++r, to += stride) {
      to[0] = v;
      if (n > 1) to[1] = v;
      if (n > 2) to[2] = v;
    }
    return;
  }
  for (int r = 0; r < rows; ++r, to += stride) std::fill_n(to, n, v);
}

// Copies n pixels (one row of a block).
inline void copy_pixels(uint32_t* to, const uint32_t* from, int n) {
  copy_block(to, 0, from, 0, n, 1);
}

// Rectangle r of an opaque run's cell, drawn as the whole cell is: the
// background, then every glyph of the run clipped to r. Gives where in r
// the glyphs inked.
// `count` items from `items` on: all whose glyphs may reach r.
RECT draw_opaque_part(Surface& s, int pen_x, int baseline, const Item* items, size_t count,
                      const RECT& r, const uint32_t* ramp, uint32_t text, uint32_t bk) {
  if (rect_empty(r)) return RECT{0, 0, 0, 0};
  fill_block(s.row(r.top) + r.left, static_cast<size_t>(s.width), r.right - r.left,
             r.bottom - r.top, bk);
  return blend_glyphs(s, pen_x, baseline, items, count, r, ramp, text);
}

RECT draw_opaque_part(Surface& s, int pen_x, int baseline, const Items& items, const RECT& r,
                      const uint32_t* ramp, uint32_t text, uint32_t bk) {
  return draw_opaque_part(s, pen_x, baseline, items.data(), items.size(), r, ramp, text, bk);
}

// Opaque pictures of single glyphs in one colour pair, each as wide as its
// advance and a cell high. An item whose glyph inks within its own advance,
// not underlined, and into whose column no other glyph's ink reaches, looks
// in every run as its picture alone: copying the picture is drawing it. The
// other columns are drawn as ever. Made on demand (a figure's digits).
class GlyphTiles {
 public:
  // Draws the parts of the cell of `items` whose top-left corner stands at
  // (x, top) of surface s, opaque in colours text on bk.
  void draw(Surface& s, int x, int top, const Items& items, const Changes& parts, uint32_t text,
            uint32_t bk) {
    const FontMetrics& m = system_font_metrics();
    if (!m_valid || m_generation != m.generation || m_text != text || m_bk != bk ||
        m_height != m.height)
      reset(m, text, bk);
    const uint32_t* ramp = ramp_for(text, bk);
    if (items.size() > kMaxKeyItems) {
      for (int p = 0; p < parts.count; ++p)
        draw_opaque_part(s, x, top + m.ascent, items, parts.part[p], ramp, text, bk);
      return;
    }
    // Only the items whose columns meet a part are drawn, from their
    // pictures where they can be; a glyph inked beyond its advance spoils
    // the pictures of the columns it reaches.
    int pens[kMaxKeyItems + 1];
    pens[0] = x;
    for (size_t i = 0; i < items.size(); ++i) pens[i + 1] = pens[i] + items[i].advance;
    const RECT reach = parts.bounds();
    GlyphTable& glyphs = run_glyphs();
    const size_t n = items.size();
    // Only items [within, beyond) lie in the parts' bounds (and only their
    // marks below are read).
    const size_t within =
        static_cast<size_t>(std::upper_bound(pens + 1, pens + n + 1, reach.left) - (pens + 1));
    size_t beyond = within;
    while (beyond < n && pens[beyond] < reach.right) ++beyond;
    // A glyph inked into the columns of an item drawn before it (a figure's
    // last digit before its unit) is blended over that item's picture, as it
    // is drawn over the item in the whole cell; one inked into an item drawn
    // after it lies under that item's ink, and those columns are drawn as ever.
    struct Spill {
      size_t item;
      int lo, hi;  // the columns its ink covers
    } spilled[kMaxKeyItems];
    size_t spills_count = 0;
    bool overlaid[kMaxKeyItems], under[kMaxKeyItems];
    std::fill_n(overlaid + within, beyond - within, false);
    std::fill_n(under + within, beyond - within, false);
    for (size_t j = 0; j < n; ++j) {
      if (items[j].tab || !spills(items[j])) continue;
      const GlyphImage& g = glyphs[items[j].ch];
      const int lo = pens[j] + g.left, hi = lo + g.width;
      spilled[spills_count++] = Spill{j, lo, hi};
      for (size_t i = j; i > 0 && pens[i] > lo; --i) overlaid[i - 1] = true;
      for (size_t i = j + 1; i < n && pens[i] < hi; ++i) under[i] = true;
    }
    // Columns drawn as ever, gathered, and the items [from, to) they lie in:
    // only those and the glyphs inked beyond their advance into them are
    // blended there.
    RECT plain{0, 0, 0, 0};
    size_t from = 0, to = 0;
    const auto draw_plain = [&] {
      if (plain.left >= plain.right) return;
      for (size_t k = 0; k < spills_count; ++k) {
        if (spilled[k].lo < plain.right && spilled[k].hi > plain.left) {
          from = std::min(from, spilled[k].item);
          to = std::max(to, spilled[k].item + 1);
        }
      }
      draw_opaque_part(s, pens[from], top + m.ascent, items.data() + from, to - from, plain, ramp,
                       text, bk);
      plain.left = plain.right = 0;
    };
    for (int p = 0; p < parts.count; ++p) {
      const RECT& r = parts.part[p];
      plain = RECT{0, r.top, 0, r.bottom};
      // From the first item that ends right of the part's left edge.
      size_t first =
          static_cast<size_t>(std::upper_bound(pens + 1, pens + n + 1, r.left) - (pens + 1));
      for (size_t i = first; i < n && pens[i] < r.right; ++i) {
        const int left = std::max(pens[i], r.left), right = std::min(pens[i + 1], r.right);
        if (left >= right) continue;
        // (An offset into the pictures' storage, which grows as they are made.)
        const int32_t at = under[i] ? kNone : tile(items[i], m);
        if (at == kNone) {
          if (plain.left >= plain.right) {
            plain.left = left;
            from = i;
          }
          plain.right = right;
          to = i + 1;
          continue;
        }
        draw_plain();
        const uint32_t* picture = m_pixels.data() + at + (left - pens[i]);
        const int width = items[i].advance;
        copy_block(s.row(r.top) + left, static_cast<size_t>(s.width),
                   picture + static_cast<size_t>(r.top - top) * width, static_cast<size_t>(width),
                   right - left, r.bottom - r.top);
        if (!overlaid[i]) continue;
        const RECT columns{left, r.top, right, r.bottom};
        for (size_t k = 0; k < spills_count; ++k)
          if (spilled[k].item > i && spilled[k].lo < right && spilled[k].hi > left)
            blend_glyphs(s, pens[spilled[k].item], top + m.ascent, items.data() + spilled[k].item,
                         1, columns, ramp, text);
      }
      draw_plain();
    }
  }

  // Frees the pictures; they are made again when next drawn.
  void release() {
    m_valid = false;
    std::vector<uint32_t>().swap(m_pixels);
  }

 private:
  static constexpr int32_t kNotMade = -1, kNone = -2;

  // Where the item's picture starts in m_pixels, or kNone when its glyph
  // inks outside its advance, it is underlined or it is a tab (whose width
  // depends on where it stands).
  int32_t tile(const Item& it, const FontMetrics& m) {
    if (it.underline || it.tab || it.advance <= 0) return kNone;
    int32_t& at = m_at[it.ch];
    if (at == kNotMade) {
      if (spills(it)) return kNone;
      const GlyphImage& g = run_glyphs()[it.ch];
      const bool inked = g.width > 0 && g.height > 0;
      Surface picture;
      picture.resize(it.advance, m.height, m_bk);
      if (inked)
        blend_glyphs(picture, 0, m.ascent, Items{it}, RECT{0, 0, it.advance, m.height},
                     ramp_for(m_text, m_bk), m_text);
      at = static_cast<int32_t>(m_pixels.size());
      m_widths[it.ch] = it.advance;
      m_pixels.insert(m_pixels.end(), picture.pixels().begin(), picture.pixels().end());
    }
    return m_widths[it.ch] == it.advance ? at : kNone;
  }

  // Whether the item's glyph inks outside its advance (into its
  // neighbours' columns); asked once per byte and font.
  bool spills(const Item& it) {
    if (m_spill_advance[it.ch] != it.advance) {
      const GlyphImage& g = run_glyphs()[it.ch];
      m_spill[it.ch] = g.width > 0 && g.height > 0 && (g.left < 0 || g.left + g.width > it.advance);
      m_spill_advance[it.ch] = it.advance;
    }
    return m_spill[it.ch];
  }

  void reset(const FontMetrics& m, uint32_t text, uint32_t bk) {
    std::fill(std::begin(m_at), std::end(m_at), kNotMade);
    std::fill(std::begin(m_spill_advance), std::end(m_spill_advance), -1);
    m_pixels.clear();
    m_generation = m.generation;
    m_text = text;
    m_bk = bk;
    m_height = m.height;
    m_valid = true;
  }

  bool m_valid = false;
  unsigned m_generation = 0;
  uint32_t m_text = 0, m_bk = 0;
  int m_height = 0;
  int32_t m_at[256] = {};
  int m_widths[256] = {};
  bool m_spill[256] = {};
  int m_spill_advance[256] = {};  // the advance m_spill was found for; -1: not yet
  std::vector<uint32_t> m_pixels;
};

GlyphTiles& tiles() {
  static GlyphTiles t;
  return t;
}

// Opaque runs drawn lately, as finished cell pictures. A clock draws the
// same few texts again and again (the colon is there or not): those are
// copied, not rendered again.

// What makes a cell: its laid-out items, colours and the font's generation.
// Fixed in size, so that looking one up allocates nothing.
struct RunKey {
  uint32_t text = 0, bk = 0, generation = 0;
  int extent = 0;
  uint32_t count = 0;
  Item items[kMaxKeyItems];

  bool operator==(const RunKey& o) const {
    return text == o.text && bk == o.bk && generation == o.generation && extent == o.extent &&
           count == o.count && std::memcmp(items, o.items, count * sizeof(Item)) == 0;
  }
};

// A cell kept whole, or only the columns where the run is seen to change
// when drawn over the one before it (a clock's colon and what moves with it):
// `cell` holds columns [from, from + cell.width) of the run's cell.
struct CachedRun {
  RunKey key;
  Surface cell;
  int from = 0;
  uint64_t used = 0;
  // Where in its cell the run may ink: elsewhere the cell is the background.
  InkBox inked;

  bool whole() const { return from == 0 && cell.width == key.extent; }
  // Whether the columns kept hold all of parts, for a cell whose left edge
  // stands at x.
  bool holds(const Changes& parts, int x) const {
    for (int i = 0; i < parts.count; ++i)
      if (parts.part[i].left < x + from || parts.part[i].right > x + from + cell.width)
        return false;
    return true;
  }
};
constexpr size_t kCachedRuns = 8;

// What either of two ink boxes covers (an empty one adds nothing).
InkBox box_union(const InkBox& a, const InkBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return InkBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// A rectangle drawn on a cell whose top-left corner stands at `at`, as a box
// of the cell.
InkBox box_of(const RECT& r, POINT at) {
  return rect_empty(r) ? InkBox{}
                       : InkBox{r.left - at.x, r.top - at.y, r.right - at.x, r.bottom - at.y};
}

// A copy of the width x height pixels of s whose top-left corner is (x, y).
Surface columns_of(const Surface& s, int x, int y, int width, int height) {
  Surface part;
  if (width > 0 && height > 0)
    part.copy_rows(s.row(y) + x, static_cast<size_t>(s.width), width, height);
  return part;
}
constexpr long kMaxCachedCell = 256 * 64;  // pixels; larger runs are drawn directly
constexpr int kWholeCellColumns = 32;      // runs as narrow as this keep whole cells

void make_run_key(const Items& items, int extent, uint32_t text, uint32_t bk, const FontMetrics& m,
                  RunKey* key) {
  key->text = text;
  key->bk = bk;
  key->generation = m.generation;
  key->extent = extent;
  key->count = static_cast<uint32_t>(items.size());
  std::memcpy(key->items, items.data(), items.size() * sizeof(Item));
}

// Whether two keys are of the same shape (colours, font, extent and count);
// *changed (when asked) then holds where their cells differ.
bool same_shape(const RunKey& a, const RunKey& b, const Items& b_items, int height,
                Changes* changed) {
  if (a.text != b.text || a.bk != b.bk || a.generation != b.generation || a.extent != b.extent ||
      a.count != b.count)
    return false;
  if (changed != nullptr)
    run_changes(a.items, a.count, a.extent, b_items, b.extent, 0, 0, RECT{0, 0, a.extent, height},
                changed);
  return true;
}

// The finished cells of opaque runs (at most kMaxKeyItems items). A run not
// seen lately has none and is only noted, and the caller draws it directly;
// seen again, it is kept: taken from the surface just drawn on when the
// whole cell is visible there, else rendered. So a text drawn once (a
// dialog's label) neither costs a cell nor pushes out the clock's. A run of
// the same shape as one seen or kept (the same colours, font, length and
// width: a figure that changes each time it is drawn, the free memory every
// few seconds) counts as seen again, and its cell is made from the kept one
// that differs least, by redrawing the columns that differ.
class CellCache {
 public:
  // The run's cell (perhaps only some columns of it), or nullptr; *wanted
  // then says whether to keep() it.
  CachedRun* find(const Items& items, uint32_t text, uint32_t bk, int width, bool* wanted) {
    const FontMetrics& m = system_font_metrics();
    make_run_key(items, width, text, bk, m, &m_key);
    *wanted = false;
    for (CachedRun& r : m_runs) {
      if (r.used != 0 && r.key == m_key) {
        r.used = ++m_clock;
        return &r;
      }
    }
    // A cell of the same shape is made this run's when the columns it keeps
    // hold where the two differ; one that does not counts as seen.
    CachedRun* nearest = nullptr;
    Changes changed, least;
    for (CachedRun& r : m_runs) {
      if (r.used == 0 || !same_shape(r.key, m_key, items, m.height, &changed)) continue;
      if (!r.holds(changed, 0)) {
        *wanted = true;
        continue;
      }
      if (nearest == nullptr || changed.area() < least.area()) {
        nearest = &r;
        least = changed;
      }
    }
    if (nearest != nullptr) {
      // The nearest cell becomes this run's.
      nearest->key = m_key;
      nearest->used = ++m_clock;
      // What it inks now lies in what it inked and in what was redrawn.
      nearest->inked = box_union(nearest->inked, box_of(least.bounds(), POINT{0, 0}));
      for (int i = 0; i < least.count; ++i)
        least.part[i] = rect_offset(least.part[i], -nearest->from, 0);
      tiles().draw(nearest->cell, -nearest->from, 0, items, least, m_key.text, m_key.bk);
      *wanted = false;
      return nearest;
    }
    if (*wanted) return nullptr;
    const Shape shape = Shape::of(m_key);
    for (const Shape& k : m_seen) {
      if (k == shape) {
        *wanted = true;
        return nullptr;
      }
    }
    m_seen[m_next_seen] = shape;
    m_next_seen = (m_next_seen + 1) % kCachedRuns;
    return nullptr;
  }

  // Frees the kept cells (the keys noted stay).
  void release() {
    for (CachedRun& r : m_runs) {
      r.used = 0;
      r.cell = Surface();
      r.from = 0;
    }
  }

  // Keeps the cell of the run find() last looked up: rendered whole when
  // `drawn` is nullptr, else columns [from, to) of it taken from `drawn`
  // (the cell's rectangle on surface s, which shows the run just drawn).
  // The run's slot when it has one (a cell kept in part, widened), else the
  // one used longest ago. Gives the cell.
  // `inked`, when known, is where in its cell the run drawn there inks.
  CachedRun* keep(const Items& items, const Surface& s, const RECT* drawn, int from = 0,
                  int to = -1, const InkBox* inked = nullptr) {
    const FontMetrics& m = system_font_metrics();
    CachedRun* slot = &m_runs[0];
    for (CachedRun& r : m_runs)
      if (r.used < slot->used) slot = &r;
    for (CachedRun& r : m_runs)
      if (r.used != 0 && r.key == m_key) slot = &r;
    slot->key = m_key;
    slot->used = ++m_clock;
    const int width = m_key.extent;
    if (drawn != nullptr) {
      if (to < 0) to = width;
      slot->from = from;
      slot->cell = columns_of(s, drawn->left + from, drawn->top, to - from, m.height);
      // Worked out from its glyphs when not known: once for the cell.
      slot->inked = inked != nullptr ? *inked : run_ink_box(items);
      return slot;
    }
    slot->from = 0;
    slot->cell.resize(width, m.height, m_key.bk);
    slot->inked = box_of(blend_glyphs(slot->cell, 0, m.ascent, items, RECT{0, 0, width, m.height},
                                      ramp_for(m_key.text, m_key.bk), m_key.text),
                         POINT{0, 0});
    return slot;
  }

  // Keeps only columns [from, to) of a whole cell.
  void narrow(CachedRun* r, int from, int to) {
    r->cell = columns_of(r->cell, from, 0, to - from, r->cell.height);
    r->from = from;
  }

 private:
  CachedRun m_runs[kCachedRuns];
  // What a run seen counts by: a run of the same shape is seen again.
  struct Shape {
    uint32_t text = 0, bk = 0, generation = 0;
    int extent = 0;
    uint32_t count = 0;

    static Shape of(const RunKey& k) {
      return Shape{k.text, k.bk, k.generation, k.extent, k.count};
    }
    bool operator==(const Shape&) const = default;
  };
  Shape m_seen[kCachedRuns];  // runs noted without a cell, oldest replaced first
  size_t m_next_seen = 0;
  RunKey m_key;
  uint64_t m_clock = 0;
};

CellCache& cells() {
  static CellCache cache;
  return cache;
}

// The first index below n where a and b differ, n when none does.
inline int first_difference(const uint32_t* a, const uint32_t* b, int n) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) != 0xFFFF) break;
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last index below n where a and b differ, 0 when none does.
inline int last_difference_end(const uint32_t* a, const uint32_t* b, int n) {
  int end = n;
#ifdef __SSE2__
  for (; end >= 4; end -= 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + end - 4));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + end - 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) != 0xFFFF) break;
  }
#endif
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

// Copies the clipped part of a finished cell whose top-left corner goes to
// (x, y) of the surface; gives the rectangle of the pixels that differed.
// The changed columns of all rows together form one span, [first, end): each
// row only looks for differences outside the span found so far, and copies
// the span whole (pixels already equal are written again, which changes
// nothing). A row's differences all lie in the span as it stands then.
RECT copy_cell(Surface& s, const Surface& cell, int x, int y, const RECT& clip) {
  const int n = clip.right - clip.left;
  const size_t px = sizeof(uint32_t);
  int first = n, end = 0, top = clip.bottom, bottom = clip.top;
  if (n <= 32) {
    // A narrow cell (a letter or two): each row compared in place, its
    // differing span copied; the library's calls would cost more than that.
    const uint32_t* src = cell.row(clip.top - y) + (clip.left - x);
    const uint32_t* seen = static_cast<const Surface&>(s).row(clip.top) + clip.left;
    uint32_t* dst = nullptr;  // writable, taken at the first row that differs
    for (int row = clip.top; row < clip.bottom; ++row, src += cell.width, seen += s.width) {
      const int f = first_difference(src, seen, n);
      if (f == n) continue;
      const int e = last_difference_end(src, seen, n);
      if (dst == nullptr) dst = s.row(clip.top) + clip.left;
      copy_pixels(dst + static_cast<size_t>(row - clip.top) * s.width + f, src + f, e - f);
      first = std::min(first, f);
      end = std::max(end, e);
      top = std::min(top, row);
      bottom = row + 1;
    }
    if (first >= end) return RECT{0, 0, 0, 0};
    return RECT{clip.left + first, top, clip.left + end, bottom};
  }
  for (int row = clip.top; row < clip.bottom; ++row) {
    const uint32_t* src = cell.row(row - y) + (clip.left - x);
    uint32_t* dst = s.row(row) + clip.left;
    if (first >= end) {
      // No span yet: the library's compare tells fastest that a row is as it was.
      if (std::memcmp(src, dst, static_cast<size_t>(n) * px) == 0) continue;
      first = first_difference(src, dst, n);
      end = last_difference_end(src, dst, n);
    } else {
      const bool before = std::memcmp(src, dst, static_cast<size_t>(first) * px) != 0;
      const bool after = std::memcmp(src + end, dst + end, static_cast<size_t>(n - end) * px) != 0;
      if (before) first = first_difference(src, dst, first);
      if (after) end += last_difference_end(src + end, dst + end, n - end);
      if (!before && !after &&
          std::memcmp(src + first, dst + first, static_cast<size_t>(end - first) * px) == 0)
        continue;  // the row is as it was
    }
    top = std::min(top, row);
    bottom = row + 1;
    std::memcpy(dst + first, src + first, static_cast<size_t>(end - first) * px);
  }
  if (first >= end) return RECT{0, 0, 0, 0};
  return RECT{clip.left + first, top, clip.left + end, bottom};
}

bool g_text_memory = true;  // off: every run drawn whole, nothing kept (tests' reference)

// Copies rectangle r of the surface from a finished cell whose top-left
// corner stands at origin; gives r.
RECT copy_rect(Surface& s, const Surface& cell, POINT origin, const RECT& r) {
  if (rect_empty(r)) return RECT{0, 0, 0, 0};
  copy_block(s.row(r.top) + r.left, static_cast<size_t>(s.width),
             cell.row(r.top - origin.y) + (r.left - origin.x), static_cast<size_t>(cell.width),
             r.right - r.left, r.bottom - r.top);
  return r;
}

// Copies the clipped part of a finished cell whose top-left corner goes to
// origin as one band of whole rows, leaving out only the rows at the top and
// the bottom that are as they were; gives the band. For a run that moved,
// where every column with ink changes, this spares looking for differences
// within the rows.
RECT copy_band(Surface& s, const Surface& cell, POINT origin, const RECT& clip) {
  const Surface& seen = s;
  const size_t bytes = static_cast<size_t>(clip.right - clip.left) * sizeof(uint32_t);
  const auto same = [&](int row) {
    return std::memcmp(cell.row(row - origin.y) + (clip.left - origin.x), seen.row(row) + clip.left,
                       bytes) == 0;
  };
  int top = clip.top, bottom = clip.bottom;
  while (top < bottom && same(top)) ++top;
  while (bottom > top && same(bottom - 1)) --bottom;
  return copy_rect(s, cell, origin, RECT{clip.left, top, clip.right, bottom});
}

// Moves the columns of rectangle `to` in from dx pixels to their left (right
// for a negative dx), row by row; gives what changed (nothing for dx 0).
RECT shift_columns(Surface& s, const RECT& to, int dx) {
  if (dx == 0 || rect_empty(to)) return RECT{0, 0, 0, 0};
  const int n = to.right - to.left;
  uint32_t* row = s.row(to.top) + to.left;
  if (n <= 4) {  // an edge a pixel or two wide: no call to the library
    for (int y = to.top; y < to.bottom; ++y, row += s.width) {
      if (dx < 0)
        for (int i = 0; i < n; ++i) row[i] = row[i - dx];
      else
        for (int i = n - 1; i >= 0; --i) row[i] = row[i - dx];
    }
    return to;
  }
  const size_t bytes = static_cast<size_t>(n) * sizeof(uint32_t);
  for (int y = to.top; y < to.bottom; ++y, row += s.width) std::memmove(row, row - dx, bytes);
  return to;
}

// Draws a laid-out run, `extent` wide (run_extent), with its cell's top-left
// corner at logical (x, y), clipped to `clip` (surface pixels, already
// within the context).
void draw_run(Dc& dc, int x, int y, const Items& items, int extent, const RECT& clip) {
  if (items.empty() || rect_empty(clip)) return;
  const FontMetrics& m = system_font_metrics();
  const POINT origin = to_surface(dc, x, y);
  const RECT cell{origin.x, origin.y, origin.x + extent, origin.y + m.height};
  const bool opaque = dc.bk_mode == OPAQUE;
  const uint32_t text = to_pixel(dc.text_color);
  const uint32_t bk = to_pixel(dc.bk_color);
  const RECT ink_clip = opaque ? rect_intersect(cell, clip) : clip;
  Surface& s = *dc.target.surface;

  if (!opaque) {
    note_damage(dc, blend_glyphs(s, origin.x, origin.y + m.ascent, items, ink_clip, nullptr, text));
    return;
  }
  if (rect_empty(ink_clip)) return;
  Changes changed;
  const bool placed = g_text_memory && placed_changes(s, origin.x, origin.y, items, extent, clip,
                                                      ink_clip, text, bk, &changed);
  if (placed && changed.empty()) return;  // already there
  Shift shift;
  if (g_text_memory && (!placed || 2 * changed.area() > rect_area(ink_clip)) &&
      placed_shift(s, origin.x, origin.y, items, extent, clip, ink_clip, text, bk, &shift)) {
    // Most of it is another run's cell moved aside: those columns are moved,
    // the rest is drawn, and no cell of it is needed.
    const uint64_t stamp = s.stamp;
    RECT damage = shift_columns(s, shift.head_edge, shift.head_dx);
    damage = rect_union(damage, shift_columns(s, shift.head, shift.head_dx));
    damage = rect_union(damage, shift_columns(s, shift.tail_edge, shift.tail_dx));
    damage = rect_union(damage, shift_columns(s, shift.tail, shift.tail_dx));
    draw_opaque_part(s, origin.x + shift.first_pen, origin.y + m.ascent, items.data() + shift.first,
                     shift.last - shift.first, shift.middle, ramp_for(text, bk), text, bk);
    damage = rect_union(damage, shift.middle);
    remember_placed(s, stamp, origin.x, origin.y, items, extent, clip, ink_clip, text, bk);
    note_damage(dc, damage);
    return;
  }
  const bool moved =
      !placed && g_text_memory && placed_moved(s, origin.x, origin.y, clip, ink_clip, text, bk);

  const uint64_t before = s.stamp;
  RECT damage{0, 0, 0, 0};
  const bool cacheable = g_text_memory && static_cast<long>(extent) * m.height <= kMaxCachedCell &&
                         items.size() <= kMaxKeyItems;
  bool wanted = false;
  CachedRun* finished = cacheable ? cells().find(items, text, bk, extent, &wanted) : nullptr;
  InkBox drawn_ink;
  const InkBox* inked = nullptr;  // where in its cell the run inks, when known
  // Where a placed run changes, in its cell's columns: a narrow span is all
  // that a cell of it needs to hold. A short run's cell is kept whole: it
  // costs little, and it can be copied where the run is not placed.
  int from = 0, to = extent;
  if (placed && extent > kWholeCellColumns) {
    const RECT reach = changed.bounds();
    if (2 * (reach.right - reach.left) <= extent) {
      from = reach.left - origin.x;
      to = reach.right - origin.x;
    }
  }
  if (finished != nullptr && !finished->whole() &&
      !(placed && finished->holds(changed, origin.x))) {
    // The columns kept do not hold what changes here: drawn directly, and
    // kept wider when the cell is placed again.
    if (placed) {
      from = std::min(from, finished->from);
      to = std::max(to, finished->from + finished->cell.width);
      wanted = true;
    }
    finished = nullptr;
  }
  if (wanted && !rect_equal(ink_clip, cell)) {
    if (ink_clip.top == cell.top && ink_clip.bottom == cell.bottom) {
      // Cut off at the sides only (a line padded past the window's edge):
      // the columns that show are all a cell of it needs to hold here.
      from = std::max(from, ink_clip.left - origin.x);
      to = std::min(to, ink_clip.right - origin.x);
    } else {
      finished = cells().keep(items, s, nullptr);  // rows missing here: rendered
      wanted = false;
    }
  }
  if (finished != nullptr && placed) {
    if (finished->whole() && to - from < extent) cells().narrow(finished, from, to);
    // The parts' bounds, one copy per row: between the parts the surface
    // already shows what the cell holds (the run placed there draws the same).
    const POINT at{origin.x + finished->from, origin.y};
    if (changed.whole && changed.old_known) {
      // One text where another stood: within the old one's cell only what
      // either inks differs (elsewhere both show the background); past its
      // end the surface may show anything, and the new cell is copied whole.
      const InkBox either = box_union(changed.old, finished->inked);
      const RECT all = changed.part[0];
      const RECT inked_part =
          rect_intersect(all, RECT{origin.x + either.left, origin.y + either.top,
                                   origin.x + either.right, origin.y + either.bottom});
      const RECT past =
          rect_intersect(all, RECT{origin.x + changed.old_extent, all.top, all.right, all.bottom});
      damage = rect_union(copy_rect(s, finished->cell, at, inked_part),
                          copy_rect(s, finished->cell, at, past));
      for (int i = 1; i < changed.count; ++i)  // what was drawn over the old one
        damage = rect_union(damage, copy_rect(s, finished->cell, at, changed.part[i]));
    } else {
      damage = copy_rect(s, finished->cell, at, changed.bounds());
    }
  } else if (finished != nullptr) {
    damage = moved ? copy_band(s, finished->cell, origin, ink_clip)
                   : copy_cell(s, finished->cell, origin.x, origin.y, ink_clip);
  } else {
    if (placed) {
      // The changed columns, from the glyphs' pictures where they can be.
      tiles().draw(s, origin.x, origin.y, items, changed, text, bk);
      for (int i = 0; i < changed.count; ++i) damage = rect_union(damage, changed.part[i]);
    } else {
      drawn_ink = box_of(draw_opaque_part(s, origin.x, origin.y + m.ascent, items, ink_clip,
                                          ramp_for(text, bk), text, bk),
                         origin);
      inked = &drawn_ink;
      damage = ink_clip;
    }
    // The surface now shows the whole cell.
    if (wanted) cells().keep(items, s, &cell, from, to, inked);
  }
  if (finished != nullptr) inked = &finished->inked;
  if (g_text_memory)
    remember_placed(s, before, origin.x, origin.y, items, extent, clip, ink_clip, text, bk, inked);
  note_damage(dc, damage);
}

// The font's advances by byte, asked once per byte and font: a text laid
// out every second costs a table look-up per character.
int* advance_table(const FontMetrics& m) {
  static int advances[256];
  static unsigned generation = 0;
  if (generation != m.generation) {
    std::fill(std::begin(advances), std::end(advances), -1);
    generation = m.generation;
  }
  return advances;
}

inline int advance_of(int* table, uint8_t ch) {
  int& advance = table[ch];
  if (advance < 0) advance = system_advance(ch);
  return advance;
}

// How many characters of a text come before its trailing blanks.
int laid_length(const char* text, int count) {
  while (count > 0 && text[count - 1] == ' ') --count;
  return count;
}

// Gives the run's extent (run_extent) as well.
int plain_items(const char* text, int count, Items* out) {
  int* advances = advance_table(system_font_metrics());
  out->resize(static_cast<size_t>(count));  // storage kept from call to call
  Item* items = out->data();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  long extent = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t ch = bytes[i];
    const int advance = advance_of(advances, ch);
    items[i] = Item{ch, false, false, 0, advance};
    extent += advance;
  }
  return static_cast<int>(std::min<long>(extent, kMaxExtent));
}

// ---------------------------------------------------------------- DrawText's layout

struct Line {
  Items items;
  int width = 0;
};

// The lines of one text. Kept from call to call (one text is laid out at a
// time), so that the lines' storage is reused and a warm call allocates nothing.
struct Layout {
  std::vector<Line> lines;
  size_t count = 0;

  // The next line; its items are left for the caller to set (keeping them
  // spares the vector filling its storage anew on each call).
  Line& add() {
    if (count == lines.size()) lines.emplace_back();
    Line& line = lines[count++];
    line.width = 0;
    return line;
  }
};

bool is_blank(const Item& it) {
  return it.tab || it.ch == ' ';
}

// The advance of a tab at x from the line start: tabs stop every eight
// average characters.
inline int tab_advance(const FontMetrics& m, int x) {
  const int stop = 8 * std::max(1, m.ave_char_width);
  return (x / stop + 1) * stop - x;
}

// One source line as items: '&' prefixes resolved, tabs marked; with
// `lay_out_too` also laid out from the line start in the same pass, giving
// the width (else 0, the advances left at 0).
int parse_line(std::string_view text, UINT format, Items* out, bool lay_out_too) {
  Items& items = *out;
  items.resize(text.size());  // at most one item per byte; storage kept from call to call
  const FontMetrics& m = system_font_metrics();
  int* advances = advance_table(m);
  const bool prefix = (format & DT_NOPREFIX) == 0;
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  Item* item = items.data();
  size_t n = 0;
  int x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    Item it;
    it.ch = bytes[i];
    if (prefix && it.ch == '&') {
      if (i + 1 >= text.size()) break;  // a lone '&' at the end shows nothing
      it.ch = bytes[++i];
      it.underline = it.ch != '&';
    }
    it.tab = tabs && it.ch == '\t';
    if (lay_out_too) {
      it.advance = it.tab ? tab_advance(m, x) : advance_of(advances, it.ch);
      x += it.advance;
    }
    item[n++] = it;
  }
  items.resize(n);
  return x;
}

// Sets the advances of items[begin, end) as laid out from a line start;
// gives the width.
int lay_out(Items& items, size_t begin, size_t end) {
  const FontMetrics& m = system_font_metrics();
  int* advances = advance_table(m);
  int x = 0;
  for (size_t i = begin; i < end; ++i) {
    Item& it = items[i];
    it.advance = it.tab ? tab_advance(m, x) : advance_of(advances, it.ch);
    x += it.advance;
  }
  return x;
}

// Splits one source line where it would pass max_width, at blanks; a word
// wider than the whole width stays on a line of its own. The blanks at a
// break are dropped.
void break_words(Items& items, int max_width, Layout* out) {
  size_t start = 0;
  const size_t n = items.size();
  do {
    lay_out(items, start, n);
    int x = 0;
    size_t brk = n, end = n, next = n;
    for (size_t i = start; i < n; ++i) {
      if (is_blank(items[i])) {
        if (i > start && !is_blank(items[i - 1])) brk = i;
      } else if (x + items[i].advance > max_width && brk != n) {
        end = brk;
        for (next = brk; next < n && is_blank(items[next]); ++next) {
        }
        break;
      }
      x += items[i].advance;
    }
    Line& line = out->add();
    line.items.assign(items.begin() + static_cast<ptrdiff_t>(start),
                      items.begin() + static_cast<ptrdiff_t>(end));
    line.width = lay_out(line.items, 0, line.items.size());
    start = next;
  } while (start < n);
}

// The text last laid out, when its layout is one line with an item per byte
// and no tab: a text of the same length, format and font then differs from
// it only in characters that keep their places, and is laid out by patching
// those (a clock's line changes a character or two a second).
struct LastText {
  bool patchable = false;
  UINT format = 0;
  unsigned generation = 0;
  std::string bytes;
};

bool patch_layout(LastText& last, std::string_view text, UINT format, Line* line) {
  const FontMetrics& m = system_font_metrics();
  if (!last.patchable || last.format != format || last.generation != m.generation ||
      last.bytes.size() != text.size())
    return false;
  const bool prefix = (format & DT_NOPREFIX) == 0;
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  const bool breaks = (format & DT_SINGLELINE) == 0;
  // Only [first, end) differs. Every changed byte must stand for itself,
  // else the whole text is laid out.
  const size_t n = text.size();
  size_t first = 0, end = n;
  for (uint64_t a, b; first + 8 <= n; first += 8) {
    std::memcpy(&a, text.data() + first, 8);
    std::memcpy(&b, last.bytes.data() + first, 8);
    if (a != b) break;
  }
  while (first < n && text[first] == last.bytes[first]) ++first;
  while (end > first && text[end - 1] == last.bytes[end - 1]) --end;
  for (size_t i = first; i < end; ++i) {
    const char c = text[i];
    if (c == last.bytes[i]) continue;
    if ((prefix && c == '&') || (tabs && c == '\t') || (breaks && (c == '\r' || c == '\n')))
      return false;
  }
  int* advances = advance_table(m);
  for (size_t i = first; i < end; ++i) {
    if (text[i] == last.bytes[i]) continue;
    Item& it = line->items[i];
    it.ch = static_cast<uint8_t>(text[i]);
    const int advance = advance_of(advances, it.ch);
    line->width += advance - it.advance;
    it.advance = advance;
    last.bytes[i] = text[i];
  }
  return true;
}

const Layout& lay_out_text(std::string_view text, const RECT& rect, UINT format) {
  static Layout layout;
  static Items words;  // a source line before it is broken
  static LastText last;
  const bool wraps = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
  if (!wraps && layout.count == 1 && patch_layout(last, text, format, &layout.lines[0]))
    return layout;

  layout.count = 0;
  auto add = [&](std::string_view source) {
    if (wraps) {
      parse_line(source, format, &words, false);
      if (!words.empty()) {
        break_words(words, rect.right - rect.left, &layout);
        return;
      }
    }
    Line& line = layout.add();
    line.width = parse_line(source, format, &line.items, true);
  };
  if ((format & DT_SINGLELINE) != 0) {
    add(text);
  } else {
    // Lines end at CR, LF or CR LF; a break at the very end starts no new line.
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') continue;
      add(text.substr(begin, i - begin));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      begin = i + 1;
    }
    if (begin < text.size()) add(text.substr(begin));
  }

  last.patchable = !wraps && layout.count == 1 && layout.lines[0].items.size() == text.size() &&
                   std::none_of(layout.lines[0].items.begin(), layout.lines[0].items.end(),
                                [](const Item& it) { return it.tab; });
  last.format = format;
  last.generation = system_font_metrics().generation;
  last.bytes.assign(text);
  return layout;
}

int resolved_count(LPCSTR text, int count) {
  if (text == nullptr) return 0;
  if (count < 0) return static_cast<int>(std::min<size_t>(std::strlen(text), 1u << 20));
  return count;
}

}  // namespace

void set_text_memory(bool on) {
  g_text_memory = on;
}

void release_text_memory() {
  cells().release();
  tiles().release();
}

}  // namespace win16::gdi

using win16::gdi::Dc;
using win16::gdi::registry;

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* lptm) {
  if (registry().dc(hdc) == nullptr || lptm == nullptr) return FALSE;
  const win16::gdi::FontMetrics& m = win16::gdi::system_font_metrics();
  *lptm = TEXTMETRIC{};
  lptm->tmHeight = m.height;
  lptm->tmAscent = m.ascent;
  lptm->tmDescent = m.descent;
  lptm->tmInternalLeading = m.height - m.pixel_size;
  lptm->tmExternalLeading = 0;
  lptm->tmAveCharWidth = m.ave_char_width;
  lptm->tmMaxCharWidth = m.max_char_width;
  lptm->tmWeight = 700;
  lptm->tmFirstChar = 0x20;
  lptm->tmLastChar = 0xFF;
  lptm->tmDefaultChar = 0x80;
  lptm->tmBreakChar = 0x20;
  lptm->tmPitchAndFamily = 0x21;  // a Swiss face of variable pitch
  lptm->tmCharSet = 0;            // ANSI
  lptm->tmDigitizedAspectX = m.dpi;
  lptm->tmDigitizedAspectY = m.dpi;
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int nCount) {
  if (registry().dc(hdc) == nullptr) return 0;
  const win16::gdi::FontMetrics& m = win16::gdi::system_font_metrics();
  int* advances = win16::gdi::advance_table(m);
  long width = 0;
  if (lpString != nullptr && nCount > 0) {
    // A padded text's trailing blanks are counted, not added one by one.
    const int laid = win16::gdi::laid_length(lpString, nCount);
    if (laid < nCount)
      width = static_cast<long>(nCount - laid) * win16::gdi::advance_of(advances, ' ');
    for (int i = 0; i < laid; ++i)
      width += win16::gdi::advance_of(advances, static_cast<uint8_t>(lpString[i]));
  }
  return static_cast<DWORD>(MAKELONG(std::min(width, 0xFFFFL), m.height));
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int nCount) {
  WIN16_TRACE(gdi, "TextOut hdc=0x%04X x=%d y=%d n=%d %s", hdc, x, y, nCount,
              win16::trace::quote(lpString, nCount < 0 ? 0 : nCount).c_str());
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr || nCount < 0 || (lpString == nullptr && nCount > 0)) return FALSE;
  namespace g = win16::gdi;
  static g::Items items;  // reused: one text at a time, no allocation per call
  const RECT clip = g::drawable_rect(*dc);
  // Blanks that begin right of where the context may draw change no pixel:
  // a line padded past the window's edge is drawn, kept and compared
  // without them. The text is laid out up to its trailing blanks, and only
  // those of them that begin left of that edge are added.
  const int laid = g::laid_length(lpString, nCount);
  int extent = g::plain_items(lpString, laid, &items);
  int blanks = nCount - laid;
  if (blanks > 0) {
    const int blank = g::advance_of(g::advance_table(g::system_font_metrics()), ' ');
    if (blank > 0 && extent < g::kMaxExtent && g::system_glyph(' ').width <= 0) {
      const long room =
          static_cast<long>(clip.right) - (g::to_surface(*dc, g::clamp_coord(x), 0).x + extent);
      blanks = room <= 0 ? 0 : static_cast<int>(std::min<long>(blanks, (room + blank - 1) / blank));
    }
    items.resize(static_cast<size_t>(laid + blanks), g::Item{' ', false, false, 0, blank});
    extent = static_cast<int>(std::min<long>(
        static_cast<long>(extent) + static_cast<long>(blanks) * blank, g::kMaxExtent));
  }
  g::draw_run(*dc, g::clamp_coord(x), g::clamp_coord(y), items, extent, clip);
  return TRUE;
}

int DrawText(HDC hdc, LPCSTR lpString, int nCount, RECT* lpRect, UINT uFormat) {
  namespace g = win16::gdi;
  const int count = g::resolved_count(lpString, nCount);
  if (lpRect != nullptr)
    WIN16_TRACE(gdi, "DrawText hdc=0x%04X n=%d rect=%d,%d,%d,%d flags=0x%X %s", hdc, count,
                lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, uFormat,
                win16::trace::quote(lpString, count).c_str());
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr || lpRect == nullptr) return 0;
  const RECT rect{g::clamp_coord(lpRect->left), g::clamp_coord(lpRect->top),
                  g::clamp_coord(lpRect->right), g::clamp_coord(lpRect->bottom)};
  const int line_height = g::system_font_metrics().height;
  const g::Layout& layout =
      g::lay_out_text(std::string_view(lpString != nullptr ? lpString : "", count), rect, uFormat);
  const size_t line_count = layout.count;
  const int total = static_cast<int>(line_count) * line_height;

  if ((uFormat & DT_CALCRECT) != 0) {
    int widest = 0;
    for (size_t i = 0; i < line_count; ++i) widest = std::max(widest, layout.lines[i].width);
    lpRect->right = lpRect->left + widest;
    lpRect->bottom = lpRect->top + total;
    return total;
  }

  // Only a single line moves vertically; otherwise the text starts at the top.
  int y = rect.top;
  if ((uFormat & DT_SINGLELINE) != 0) {
    if ((uFormat & DT_VCENTER) != 0) {
      y = (rect.top + rect.bottom - line_height) / 2;
    } else if ((uFormat & DT_BOTTOM) != 0) {
      y = rect.bottom - line_height;
    }
  }
  RECT clip = g::drawable_rect(*dc);
  if ((uFormat & DT_NOCLIP) == 0) clip = g::rect_intersect(clip, g::to_surface(*dc, rect));
  for (size_t i = 0; i < line_count; ++i) {
    const g::Line& line = layout.lines[i];
    int x = rect.left;
    if ((uFormat & DT_CENTER) != 0) {
      x = (rect.left + rect.right - line.width) / 2;
    } else if ((uFormat & DT_RIGHT) != 0) {
      x = rect.right - line.width;
    }
    // The line's width is the sum of its advances.
    g::draw_run(*dc, x, y + static_cast<int>(i) * line_height, line.items,
                std::min(line.width, g::kMaxExtent), clip);
  }
  return line_count == 0 ? 0 : y - rect.top + total;
}
