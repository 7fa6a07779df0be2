// freetype_calls.cpp - opening FreeType by its soname and binding the calls
// freetype_calls.h lists. The library stays loaded once opened.
#include "freetype_calls.h"

#include <dlfcn.h>

namespace win16::gdi {

namespace {

#ifndef WIN16_FREETYPE_SONAME
#error "the build names FreeType's soname in WIN16_FREETYPE_SONAME"
#endif

template <typename F>
bool bind(void* lib, const char* name, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, name));
  return *fn != nullptr;
}

struct Loaded {
  FreeTypeCalls calls;
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded l;
  void* lib = dlopen(WIN16_FREETYPE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* e = dlerror();
    l.why = e != nullptr ? e : "cannot load " WIN16_FREETYPE_SONAME;
    return l;
  }
  FreeTypeCalls& c = l.calls;
  l.ok = bind(lib, "FT_Init_FreeType", &c.init_freetype) &&
         bind(lib, "FT_Done_FreeType", &c.done_freetype) && bind(lib, "FT_New_Face", &c.new_face) &&
         bind(lib, "FT_Done_Face", &c.done_face) &&
         bind(lib, "FT_Select_Charmap", &c.select_charmap) &&
         bind(lib, "FT_Set_Pixel_Sizes", &c.set_pixel_sizes) &&
         bind(lib, "FT_Get_Char_Index", &c.get_char_index) &&
         bind(lib, "FT_Load_Glyph", &c.load_glyph) && bind(lib, "FT_Render_Glyph", &c.render_glyph);
  if (!l.ok) {
    l.why = WIN16_FREETYPE_SONAME " lacks a call the font needs";
    return l;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(c.init_freetype), &info) != 0 && info.dli_fname != nullptr)
    c.file = info.dli_fname;
  return l;
}

}  // namespace

const FreeTypeCalls* freetype_calls(std::string* why) {
  static const Loaded loaded = load();
  if (!loaded.ok && why != nullptr) *why = loaded.why;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace win16::gdi
