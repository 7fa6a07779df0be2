// gdi_internal.h - what the rest of the layer (user, tests) may ask of gdi
// beyond the Windows calls in win16.h. The program never includes this.
#pragma once

#include <string>

#include "gdi/surface.h"
#include "win16.h"

namespace win16::gdi {

// Where a device context draws: a surface, the origin of its logical (0,0)
// in surface pixels, and a clip rectangle in surface pixels.
struct DcTarget {
  Surface* surface = nullptr;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};
};

// A new device context with Windows' defaults: black text on a white
// background, opaque, the system font, the black pen, the white brush,
// current position (0, 0). Gives 0 when no handle is left.
HDC create_dc(const DcTarget& target);

// Frees the context and gives the rectangle it changed, in surface pixels
// (empty when nothing was drawn). The window manager sends that to the screen.
RECT destroy_dc(HDC hdc);

// The rectangle changed so far, cleared by the call (for long-lived contexts).
RECT take_damage(HDC hdc);

// A window's context let go but kept, since one is asked for every second:
// park_dc() gives its damage, puts its state back to create_dc()'s defaults
// and makes every call on it fail, as on a freed one; reuse_dc() gives it
// out again on a new target (0 when it is no parked context). destroy_dc()
// frees it either way. Memory contexts are not parked.
RECT park_dc(HDC hdc);

// Whether text drawing remembers what it drew (where each run stands, the
// finished cells of runs that come back). On by default; tests turn it off
// to draw a reference that owes nothing to it.
void set_text_memory(bool on);
// Frees the finished cells and glyph pictures text drawing keeps; they are
// made again as texts come back (after a dialog, whose labels are gone).
void release_text_memory();
HDC reuse_dc(HDC parked, const DcTarget& target);

// Memory contexts for tests and off-screen drawing: the context owns its surface.
HDC create_memory_dc(int width, int height, COLORREF fill = 0x00FFFFFF);
Surface* dc_surface(HDC hdc);

// The colour of a solid brush; false for a handle that is no solid brush.
bool brush_color(HBRUSH brush, COLORREF* color);

// Fills a logical rectangle with two colours in a checker pattern (even at
// the pixels whose x + y is even in the context's coordinates).
void fill_checker(HDC hdc, const RECT& rect, COLORREF even, COLORREF odd);

// A solid brush that DeleteObject leaves alone, as it does stock objects
// (the system colours' brushes).
HBRUSH create_stock_brush(COLORREF color);

// The display's resolution, for the size of the system font. Call before the
// first text is measured; 96 when never called.
void set_dpi(int dpi);

// The system font as fontconfig matches this pattern ("DejaVu Sans
// Mono:bold"), or the bold sans-serif again for "". For tests, like set_dpi.
void set_font_pattern(const std::string& pattern);

// Where the font cache file is kept ("" for the default place); forgets the
// font file as set_font_pattern does. For tests.
void set_font_cache_path(const std::string& path);

// Fatal start-up check: false when no usable font exists, with the reason
// (one line) in *reason when given.
bool font_available(std::string* reason = nullptr);

}  // namespace win16::gdi
