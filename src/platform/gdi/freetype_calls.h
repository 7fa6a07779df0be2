// freetype_calls.h - the FreeType calls the system font makes, looked up in
// the library when a face is first needed.
//
// The library is opened at run time (dlopen): a start whose face the font
// cache measured draws without it, and then maps neither it nor the
// libraries it brings (PNG, zlib, Brotli). Only font_freetype.cpp uses this.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace win16::gdi {

struct FreeTypeCalls {
  decltype(&::FT_Init_FreeType) init_freetype = nullptr;
  decltype(&::FT_Done_FreeType) done_freetype = nullptr;
  decltype(&::FT_New_Face) new_face = nullptr;
  decltype(&::FT_Done_Face) done_face = nullptr;
  decltype(&::FT_Select_Charmap) select_charmap = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) set_pixel_sizes = nullptr;
  decltype(&::FT_Get_Char_Index) get_char_index = nullptr;
  decltype(&::FT_Load_Glyph) load_glyph = nullptr;
  decltype(&::FT_Render_Glyph) render_glyph = nullptr;
  std::string file;  // the library's path ("" if unknown)
};

// The calls, loading the library on first use; nullptr when it cannot be
// loaded, with the reason in *why.
const FreeTypeCalls* freetype_calls(std::string* why);

}  // namespace win16::gdi
