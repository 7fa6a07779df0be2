// ctlpaint.h - the classic look, in one place: raised and pressed bevels,
// the default button's frame, check boxes with their mark, round radio
// buttons, etched group frames with a title, arrow glyphs, and labels that
// grey out when disabled. The controls say what to draw and where; the
// colours all come from the system colours (syscolor.cpp).
//
// Every function draws into the given context in its logical coordinates
// and leaves the context's colours and background mode as they were.
#pragma once

#include <string_view>

#include "win16.h"

namespace win16::user::ctlpaint {

enum class Arrow { left, right, up, down };

RECT deflate(const RECT& r, int by);

// Fills with a system colour (COLOR_*).
void fill(HDC hdc, const RECT& r, int color);
// A one-pixel frame: top and left in one system colour, bottom and right
// (and the corners they end in) in the other.
void frame(HDC hdc, const RECT& r, int top_left, int bottom_right);

// The raised face of a push button, a thumb or an arrow button; gives the
// face inside the bevel.
RECT raised(HDC hdc, const RECT& r);
// A push button, held down or not, with the default button's extra black
// frame; gives the rectangle its label goes in (moved down and right while
// held, as the face seems to sink).
RECT push_button(HDC hdc, const RECT& r, bool held, bool is_default);
// An arrow button of a scroll bar.
void arrow_button(HDC hdc, const RECT& r, Arrow arrow, bool held, bool enabled);
// A solid triangle centred in r, in a system colour.
void arrow_glyph(HDC hdc, const RECT& r, Arrow arrow, int color);

// The side of a check box's square and a radio button's circle for a font
// of this height.
int mark_box_size(int font_height);
// check: 0 clear, 1 checked, 2 the third state (greyed mark).
void check_box(HDC hdc, const RECT& box, UINT check, bool held, bool enabled);
void radio_button(HDC hdc, const RECT& box, bool checked, bool held, bool enabled);

// A group box: the etched frame, its top running through the title's
// middle, and the title on the brush at the top left.
void group_frame(HDC hdc, const RECT& client, std::string_view title, HBRUSH brush,
                 bool enabled);
// Where a group box's title goes.
RECT group_title_rect(HDC hdc, const RECT& client, std::string_view title);

// Text drawn transparently with DrawText's format: in the context's text
// colour, or embossed grey when disabled.
void label(HDC hdc, std::string_view text, RECT r, UINT format, bool enabled);
// The rectangle DrawText would fill with this text in r (for focus rectangles).
RECT label_extent(HDC hdc, std::string_view text, const RECT& r, UINT format);

}  // namespace win16::user::ctlpaint
