// freetype_calls.cpp - opening FreeType by its soname and binding the calls
// freetype_calls.h lists. The library stays loaded once opened.
#include "freetype_calls.h"

#include "shared_library.h"

namespace win16::gdi {

namespace {

#if !defined(WIN16_FREETYPE_SONAME) || !defined(WIN16_FREETYPE_PACKAGE)
#error "the build names FreeType's soname and package in WIN16_FREETYPE_SONAME, _PACKAGE"
#endif

void bind(SharedLibrary& lib, FreeTypeCalls* c) {
  lib.bind("FT_Init_FreeType", &c->init_freetype);
  lib.bind("FT_Done_FreeType", &c->done_freetype);
  lib.bind("FT_New_Face", &c->new_face);
  lib.bind("FT_Done_Face", &c->done_face);
  lib.bind("FT_Select_Charmap", &c->select_charmap);
  lib.bind("FT_Set_Pixel_Sizes", &c->set_pixel_sizes);
  lib.bind("FT_Get_Char_Index", &c->get_char_index);
  lib.bind("FT_Load_Glyph", &c->load_glyph);
  lib.bind("FT_Render_Glyph", &c->render_glyph);
  c->file = lib.file();
}

}  // namespace

const FreeTypeCalls* freetype_calls(std::string* why) {
  return bound_calls(WIN16_FREETYPE_SONAME, WIN16_FREETYPE_PACKAGE, bind, why);
}

}  // namespace win16::gdi
