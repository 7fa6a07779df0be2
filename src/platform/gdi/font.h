// font.h - the system font as gdi's text code sees it: metrics, advances
// and glyph coverage images, per byte of Windows-1252 text.
//
// font_freetype.cpp realises it with fontconfig and FreeType at the size the
// display's resolution asks for. Without a usable font file a plain box
// font stands in, so that nothing crashes (font_available() says so first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::gdi {

// Windows-1252: 0x80..0x9F are the code page's own characters (the five
// unassigned ones pass through), every other byte is Latin-1.
char32_t cp1252_to_unicode(uint8_t byte);

struct GlyphImage {
  int left = 0;  // ink's left edge, right of the pen position
  int top = 0;   // ink's top edge, above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;  // width * height coverage values, 0..255
};

struct FontMetrics {
  int dpi = 96;
  int pixel_size = 0;  // the em size the glyphs are rendered at
  int ascent = 0;      // baseline from the cell's top
  int descent = 0;
  int height = 0;  // ascent + descent
  int ave_char_width = 0;
  int max_char_width = 0;
  int underline_offset = 1;  // underline's top row below the baseline
  int underline_thickness = 1;
  unsigned generation = 0;  // new each time the font is sized or chosen again
};

// The system font at the current resolution. References stay good until
// set_dpi() changes the resolution. Asked many times a text: while the font
// stays realised, the answer is one load.
extern const FontMetrics* g_font_metrics_ready;  // nullptr: not realised yet
const FontMetrics& realise_system_font();
inline const FontMetrics& system_font_metrics() {
  const FontMetrics* m = g_font_metrics_ready;
  return m != nullptr ? *m : realise_system_font();
}
// Whole-pixel advance of one byte of text.
int system_advance(uint8_t byte);
// The byte's glyph, rendered on first use and kept.
const GlyphImage& system_glyph(uint8_t byte);
// The file the system font came from ("" for the stand-in box font).
const std::string& system_font_file();
// Where that file was found: the font cache (a start that skipped
// fontconfig), fontconfig, or nowhere (the stand-in box font).
enum class FontSource { box, cache, fontconfig };
FontSource system_font_source();

// The em size chosen for a cell height limit, given the face's ascender and
// descender (descender negative, as fonts store it) in units of units_per_em:
// the largest whole size whose rounded ascender + descender fits in limit.
int pixel_size_for_height(int limit, int ascender, int descender, int units_per_em);

}  // namespace win16::gdi
