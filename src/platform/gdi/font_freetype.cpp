// font_freetype.cpp - the system font: fontconfig (font_match.h) finds a
// bold sans-serif file, FreeType (freetype_calls.h, loaded when first
// needed) sizes and renders it.
//
// Start at FontEngine::open(): the file comes from the font cache when its
// key still holds (font_cache.h), else from fontconfig, which then refills
// the cache. FontEngine::realise() picks the pixel size for the display's
// resolution and measures the face (every byte's advance, the printable
// glyphs), or takes all that from the cache when it measured this file at
// this resolution: such a start opens no font with FreeType at all, unless a
// byte beyond the printable ones is drawn. Other glyphs are rendered once,
// on first use, into 8-bit coverage images; advances are whole pixels so
// that extents are exact and the same on every call.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "font.h"
#include "font_cache.h"
#include "font_match.h"
#include "freetype_calls.h"
#include "gdi/gdi_internal.h"

namespace win16::gdi {

namespace {

constexpr char kPattern[] = "sans-serif:bold";
constexpr int kBaseHeight = 16;  // cell height at 96 dpi
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

int round_div(long long num, long long den) {
  // den > 0; rounds half away from zero
  return static_cast<int>(num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den)));
}

// FreeType's calls: only reached once init_library() has loaded them.
const FreeTypeCalls& ft() {
  return *freetype_calls(nullptr);
}

class FontEngine {
 public:
  static FontEngine& get() {
    static FontEngine engine;
    return engine;
  }
  ~FontEngine() {
    g_font_metrics_ready = nullptr;
    close_face();
    if (m_lib != nullptr) ft().done_freetype(m_lib);
  }

  bool available() {
    open();
    return m_found;
  }
  void set_dpi(int dpi) {
    if (dpi <= 0) dpi = 96;
    if (dpi == m_dpi) return;
    m_dpi = dpi;
    forget_realised();
  }
  // Forgets the font file; the next text finds one for the pattern.
  void set_pattern(const std::string& pattern) {
    close_face();
    m_found = false;
    m_file.clear();
    m_pattern = pattern.empty() ? kPattern : pattern;
    m_tried = false;
    forget_realised();
  }
  void set_cache_path(const std::string& path) {
    m_cache_path = path;
    set_pattern(m_pattern);
  }
  FontSource source() {
    open();
    return m_source;
  }
  const FontMetrics& metrics() {
    realise();
    return m_metrics;
  }
  int advance(uint8_t byte) {
    realise();
    if (m_advance[byte] < 0) load(byte, false);
    return m_advance[byte];
  }
  const GlyphImage& glyph(uint8_t byte) {
    realise();
    if (m_glyph_slot[byte] == 0) load(byte, true);
    return m_glyphs[m_glyph_slot[byte] - 1];
  }
  const std::string& file() {
    open();
    return m_file;
  }
  const std::string& pattern() const { return m_pattern; }
  const std::string& match_error() const { return m_match_error; }

 private:
  FontEngine() = default;

  void open();
  bool ask_fontconfig();
  std::string identity() const;
  std::string cache_path() const {
    return m_cache_path.empty() ? default_font_cache_path() : m_cache_path;
  }
  bool try_file(const char* path, int index);
  bool init_library();
  bool ensure_face();
  void close_face();
  bool kept_measure_usable() const;
  bool take_kept_measure();
  void measure(int limit);
  void keep_measure();
  void realise();
  void realise_now();
  // The metrics are sized no more: the next text realises the font again.
  void forget_realised() {
    m_realised = false;
    g_font_metrics_ready = nullptr;
  }
  void realise_box_font(int limit);
  void load(uint8_t byte, bool render);
  void keep_glyph(uint8_t byte, GlyphImage&& g) {
    m_glyphs.push_back(std::move(g));
    m_glyph_slot[byte] = static_cast<uint16_t>(m_glyphs.size());
  }
  static GlyphImage copy_bitmap(const FT_Bitmap& bm, int left, int top);

  FT_Library m_lib = nullptr;
  FT_Face m_face = nullptr;    // opened when first needed: a start the cache
  bool m_face_failed = false;  // measured in full may never need it
  bool m_found = false;        // a font file is chosen: m_file
  std::string m_pattern = kPattern;
  std::string m_file;
  std::string m_cache_path;        // "" for the default place
  FontCacheEntry m_entry;          // what the cache holds, or will, for this font
  bool m_watched_dropped = false;  // m_entry's recorded states given back
  FontSource m_source = FontSource::box;
  std::string m_match_error;  // why fontconfig gave no answer, if it could not
  bool m_tried = false;
  int m_dpi = 96;
  bool m_realised = false;
  unsigned m_generation = 0;
  FontMetrics m_metrics;
  std::array<int, 256> m_advance{};
  // The glyphs rendered so far, in the order asked (a deque: references
  // stay good as it grows); a byte's slot is its place + 1, or 0.
  std::deque<GlyphImage> m_glyphs;
  std::array<uint16_t, 256> m_glyph_slot{};
};

bool FontEngine::try_file(const char* path, int index) {
  FT_Face face = nullptr;
  if (ft().new_face(m_lib, path, index, &face) != 0) return false;
  if (!FT_IS_SCALABLE(face) || ft().select_charmap(face, FT_ENCODING_UNICODE) != 0 ||
      face->units_per_EM == 0) {
    ft().done_face(face);
    return false;
  }
  m_face = face;
  m_file = path;
  return true;
}

// The pattern and how glyphs are asked for. (The FreeType and fontconfig
// library files are among the watched paths instead: neither is asked for
// its version when the cache answers.)
std::string FontEngine::identity() const {
  return "pattern " + m_pattern + " freetype " + std::to_string(FREETYPE_MAJOR) + "." +
         std::to_string(FREETYPE_MINOR) + "." + std::to_string(FREETYPE_PATCH) + " load " +
         std::to_string(kLoadFlags);
}

bool FontEngine::init_library() {
  if (m_lib != nullptr) return true;
  std::string why;
  if (freetype_calls(&why) == nullptr) {
    m_match_error = "cannot load FreeType: " + why;
    return false;
  }
  if (ft().init_freetype(&m_lib) != 0) m_lib = nullptr;
  return m_lib != nullptr;
}

bool FontEngine::ensure_face() {
  if (m_face != nullptr) return true;
  if (!m_found || m_face_failed) return false;
  if (!init_library() || !try_file(m_file.c_str(), m_entry.index)) {
    m_face_failed = true;
    return false;
  }
  if (m_realised && m_metrics.pixel_size > 0)
    ft().set_pixel_sizes(m_face, 0, static_cast<FT_UInt>(m_metrics.pixel_size));
  return true;
}

void FontEngine::close_face() {
  if (m_face != nullptr) ft().done_face(m_face);
  m_face = nullptr;
  m_face_failed = false;
}

void FontEngine::open() {
  if (m_tried) return;
  m_tried = true;
  m_source = FontSource::box;
  std::string path = cache_path();
  if (std::optional<FontCacheEntry> kept = read_font_cache(path, identity())) {
    m_entry = std::move(*kept);
    m_watched_dropped = false;
    m_file = m_entry.file;
    m_found = true;
    // Measured at this resolution, the file opened then and is unchanged
    // since; else it must open now.
    if (kept_measure_usable() || ensure_face()) {
      m_source = FontSource::cache;
      return;
    }
    m_found = false;
    m_file.clear();
  }
  if (!init_library()) return;
  if (ask_fontconfig()) {
    m_found = true;
    m_face_failed = false;
    m_source = FontSource::fontconfig;
    write_font_cache(path, identity(), m_entry);
  }
}

bool FontEngine::ask_fontconfig() {
  m_entry = FontCacheEntry{};
  m_watched_dropped = false;
  FontMatch match = match_font(m_pattern);
  m_match_error = match.error;
  // The best match first; the rest of the sorted list if its file fails.
  for (const FontCandidate& c : match.candidates) {
    if (!try_file(c.file.c_str(), c.index)) continue;
    m_entry.file = m_file;
    m_entry.index = c.index;
    m_entry.watched = std::move(match.watched);
    if (!ft().file.empty()) m_entry.watched.push_back(ft().file);
    return true;
  }
  return false;
}

// The cache measured this file at this resolution: metrics, every byte's
// advance and the printable glyphs.
bool FontEngine::kept_measure_usable() const {
  if (m_entry.dpi != m_dpi || m_entry.metrics.pixel_size <= 0) return false;
  return std::all_of(m_entry.advances.begin(), m_entry.advances.end(),
                     [](int16_t a) { return a >= 0; });
}

bool FontEngine::take_kept_measure() {
  if (!kept_measure_usable()) return false;
  m_metrics = m_entry.metrics;
  m_metrics.dpi = m_dpi;
  std::copy(m_entry.advances.begin(), m_entry.advances.end(), m_advance.begin());
  for (auto& [byte, g] : m_entry.glyphs) keep_glyph(byte, std::move(g));
  // The glyphs live in m_glyphs now. The recorded states are only written
  // out again, and the cache is whole: both are given back (every copy of
  // the program would keep them for nothing).
  std::vector<std::pair<uint8_t, GlyphImage>>().swap(m_entry.glyphs);
  std::vector<std::string>().swap(m_entry.watched);
  m_watched_dropped = true;
  return true;
}

// What a later start takes instead of measuring: written now, and the
// glyphs' copies dropped again.
void FontEngine::keep_measure() {
  m_entry.dpi = m_dpi;
  m_entry.metrics = m_metrics;
  std::copy(m_advance.begin(), m_advance.end(), m_entry.advances.begin());
  m_entry.glyphs.clear();
  for (int c = 0; c < 256; ++c)
    if (m_glyph_slot[c] != 0)
      m_entry.glyphs.emplace_back(static_cast<uint8_t>(c), m_glyphs[m_glyph_slot[c] - 1]);
  // Without the recorded states the cache would hold whatever changes; the
  // next start, which reads them again, writes it.
  if (!m_watched_dropped) write_font_cache(cache_path(), identity(), m_entry);
  std::vector<std::pair<uint8_t, GlyphImage>>().swap(m_entry.glyphs);
}

int cell_limit(int dpi) {
  return std::max(1, round_div(static_cast<long long>(kBaseHeight) * dpi, 96));
}

void FontEngine::realise() {
  if (m_realised) return;
  realise_now();
  g_font_metrics_ready = &m_metrics;
}

void FontEngine::realise_now() {
  open();
  m_realised = true;
  m_advance.fill(-1);
  m_glyphs.clear();
  m_glyph_slot.fill(0);
  int limit = cell_limit(m_dpi);
  if (m_found && take_kept_measure()) {
    m_metrics.generation = ++m_generation;
    return;
  }
  if (!ensure_face()) {
    realise_box_font(limit);
    m_metrics.generation = ++m_generation;
    return;
  }
  measure(limit);
  m_metrics.generation = ++m_generation;
  keep_measure();
}

// Sizes the face for the cell height limit and measures it: every byte's
// advance, and the printable characters' glyphs, which a later start takes
// from the cache without asking FreeType.
void FontEngine::measure(int limit) {
  const long upem = m_face->units_per_EM;
  long asc = m_face->ascender;
  long desc = m_face->descender;
  if (asc - desc <= 0) {  // a face without vertical metrics: assume the usual split
    asc = upem * 4 / 5;
    desc = -(upem / 5);
  }
  FontMetrics& m = m_metrics;
  m = FontMetrics{};
  m.dpi = m_dpi;
  m.pixel_size = pixel_size_for_height(limit, static_cast<int>(asc), static_cast<int>(desc),
                                       static_cast<int>(upem));
  ft().set_pixel_sizes(m_face, 0, static_cast<FT_UInt>(m.pixel_size));
  m.height = round_div((asc - desc) * m.pixel_size, upem);
  m.ascent = std::min(m.height, round_div(asc * m.pixel_size, upem));
  m.descent = m.height - m.ascent;
  m.underline_thickness = std::max(
      1, round_div(static_cast<long long>(m_face->underline_thickness) * m.pixel_size, upem));
  int offset = round_div(-static_cast<long long>(m_face->underline_position) * m.pixel_size, upem) -
               m.underline_thickness / 2;
  m.underline_offset = std::clamp(offset, 1, std::max(1, m.descent - m.underline_thickness));

  for (int c = 0; c < 256; ++c) load(static_cast<uint8_t>(c), c >= 0x20 && c <= 0x7E);
  int widest = 0;
  for (int c = 0x20; c <= 0x7E; ++c) widest = std::max(widest, m_advance[c]);
  int letters = 0;
  for (int c = 'a'; c <= 'z'; ++c) letters += m_advance[c] + m_advance[c - 'a' + 'A'];
  m.max_char_width = widest;
  m.ave_char_width = round_div(letters, 52);
}

void FontEngine::realise_box_font(int limit) {
  FontMetrics& m = m_metrics;
  m = FontMetrics{};
  m.dpi = m_dpi;
  m.pixel_size = limit;
  m.height = limit;
  m.ascent = round_div(limit * 13LL, 16);
  m.descent = m.height - m.ascent;
  m.ave_char_width = m.max_char_width = std::max(1, limit / 2);
  m.underline_offset = 1;
}

void FontEngine::load(uint8_t byte, bool render) {
  if (!m_found) {
    // The stand-in: a hollow box for every visible character.
    int w = m_metrics.ave_char_width;
    m_advance[byte] = w;
    if (!render) return;
    GlyphImage g;
    bool blank = byte <= 0x20 || byte == 0x7F || byte == 0xA0;
    if (!blank && w > 2 && m_metrics.ascent > 2) {
      g.left = 0;
      g.top = m_metrics.ascent - 1;
      g.width = w - 1;
      g.height = m_metrics.ascent - 1;
      g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1)
            g.alpha[static_cast<size_t>(y) * g.width + x] = 255;
    }
    keep_glyph(byte, std::move(g));
    return;
  }
  if (!ensure_face()) {  // a kept file that no longer opens: nothing to draw
    if (m_advance[byte] < 0) m_advance[byte] = 0;
    if (render) keep_glyph(byte, GlyphImage{});
    return;
  }
  FT_UInt index = ft().get_char_index(m_face, cp1252_to_unicode(byte));
  FT_GlyphSlot slot = m_face->glyph;
  if (ft().load_glyph(m_face, index, kLoadFlags) != 0) {
    m_advance[byte] = 0;
    if (render) keep_glyph(byte, GlyphImage{});
    return;
  }
  m_advance[byte] = static_cast<int>((slot->advance.x + 32) >> 6);
  if (!render) return;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      ft().render_glyph(slot, FT_RENDER_MODE_LIGHT) != 0) {
    keep_glyph(byte, GlyphImage{});
    return;
  }
  keep_glyph(byte, copy_bitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top));
}

GlyphImage FontEngine::copy_bitmap(const FT_Bitmap& bm, int left, int top) {
  GlyphImage g;
  g.left = left;
  g.top = top;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
  int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    uint8_t* dst = g.alpha.data() + static_cast<size_t>(y) * g.width;
    for (int x = 0; x < g.width; ++x) {
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        dst[x] = static_cast<uint8_t>(grays == 255 ? src[x] : src[x] * 255 / grays);
      }
    }
  }
  return g;
}

}  // namespace

char32_t cp1252_to_unicode(uint8_t byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
  };
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

int pixel_size_for_height(int limit, int ascender, int descender, int units_per_em) {
  if (units_per_em <= 0) return std::max(1, limit);
  long long span = static_cast<long long>(ascender) - descender;
  if (span <= 0) return std::max(1, limit);
  int best = 1;
  for (int size = 1; size <= 4 * limit + 4; ++size) {
    if (round_div(span * size, units_per_em) > limit) break;
    best = size;
  }
  return best;
}

const FontMetrics* g_font_metrics_ready = nullptr;

const FontMetrics& realise_system_font() {
  return FontEngine::get().metrics();
}
int system_advance(uint8_t byte) {
  return FontEngine::get().advance(byte);
}
const GlyphImage& system_glyph(uint8_t byte) {
  return FontEngine::get().glyph(byte);
}
const std::string& system_font_file() {
  return FontEngine::get().file();
}
FontSource system_font_source() {
  return FontEngine::get().source();
}

void set_dpi(int dpi) {
  FontEngine::get().set_dpi(dpi);
}
void set_font_pattern(const std::string& pattern) {
  FontEngine::get().set_pattern(pattern);
}
void set_font_cache_path(const std::string& path) {
  FontEngine::get().set_cache_path(path);
}
bool font_available(std::string* reason) {
  if (FontEngine::get().available()) return true;
  if (reason == nullptr) return false;
  const std::string& why = FontEngine::get().match_error();
  if (!why.empty())
    *reason = "no usable font: " + why;
  else
    *reason = std::string("no usable font: fontconfig found no font file for \"") +
              FontEngine::get().pattern() + "\"";
  return false;
}

}  // namespace win16::gdi
