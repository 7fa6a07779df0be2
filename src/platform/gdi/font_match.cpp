// font_match.cpp - fontconfig, loaded when first needed, sorting the fonts
// for a pattern (font_match.h).
//
// Start at match_font(). The library is opened by its soname and kept; its
// tables are freed (FcFini) once the answer is read, since the file chosen
// is all the program needs of it.
#include "font_match.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "shared_library.h"

namespace win16::gdi {

namespace {

#if !defined(WIN16_FONTCONFIG_SONAME) || !defined(WIN16_FONTCONFIG_PACKAGE)
#error "the build names fontconfig's soname and package in WIN16_FONTCONFIG_SONAME, _PACKAGE"
#endif

// The calls used, looked up in the loaded library.
struct Fontconfig {
  decltype(&::FcInit) init = nullptr;
  decltype(&::FcFini) fini = nullptr;
  decltype(&::FcNameParse) name_parse = nullptr;
  decltype(&::FcConfigSubstitute) config_substitute = nullptr;
  decltype(&::FcDefaultSubstitute) default_substitute = nullptr;
  decltype(&::FcFontSort) font_sort = nullptr;
  decltype(&::FcPatternGetString) get_string = nullptr;
  decltype(&::FcPatternGetInteger) get_integer = nullptr;
  decltype(&::FcFontSetDestroy) font_set_destroy = nullptr;
  decltype(&::FcPatternDestroy) pattern_destroy = nullptr;
  decltype(&::FcConfigGetConfigFiles) config_files = nullptr;
  decltype(&::FcConfigGetConfigDirs) config_dirs = nullptr;
  decltype(&::FcConfigGetFontDirs) font_dirs = nullptr;
  decltype(&::FcStrListNext) list_next = nullptr;
  decltype(&::FcStrListDone) list_done = nullptr;
  std::string file;  // the library's path
};

void bind(SharedLibrary& lib, Fontconfig* fc) {
  lib.bind("FcInit", &fc->init);
  lib.bind("FcFini", &fc->fini);
  lib.bind("FcNameParse", &fc->name_parse);
  lib.bind("FcConfigSubstitute", &fc->config_substitute);
  lib.bind("FcDefaultSubstitute", &fc->default_substitute);
  lib.bind("FcFontSort", &fc->font_sort);
  lib.bind("FcPatternGetString", &fc->get_string);
  lib.bind("FcPatternGetInteger", &fc->get_integer);
  lib.bind("FcFontSetDestroy", &fc->font_set_destroy);
  lib.bind("FcPatternDestroy", &fc->pattern_destroy);
  lib.bind("FcConfigGetConfigFiles", &fc->config_files);
  lib.bind("FcConfigGetConfigDirs", &fc->config_dirs);
  lib.bind("FcConfigGetFontDirs", &fc->font_dirs);
  lib.bind("FcStrListNext", &fc->list_next);
  lib.bind("FcStrListDone", &fc->list_done);
  fc->file = lib.file();
}

// Every path in the list, into out.
void add_paths(const Fontconfig& fc, FcStrList* list, std::vector<std::string>* out) {
  if (list == nullptr) return;
  while (FcChar8* path = fc.list_next(list)) out->push_back(reinterpret_cast<const char*>(path));
  fc.list_done(list);
}

// What decides fontconfig's answer on disk: the configuration files and
// folders it read and the font folders it scanned (what it checks itself
// to know whether it is up to date), the folders holding those files, the
// user's configuration places, which may appear later, and the library.
std::vector<std::string> inputs(const Fontconfig& fc) {
  std::vector<std::string> paths;
  add_paths(fc, fc.config_files(nullptr), &paths);
  add_paths(fc, fc.config_dirs(nullptr), &paths);
  size_t config_count = paths.size();
  add_paths(fc, fc.font_dirs(nullptr), &paths);
  for (size_t i = 0; i < config_count; ++i) {
    size_t slash = paths[i].rfind('/');
    if (slash != std::string::npos && slash > 0) paths.push_back(paths[i].substr(0, slash));
  }
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string config = xdg != nullptr && xdg[0] != '\0' ? std::string(xdg)
                       : home != nullptr                ? std::string(home) + "/.config"
                                                        : std::string();
  if (!config.empty()) {
    paths.push_back(config + "/fontconfig/fonts.conf");
    paths.push_back(config + "/fontconfig/conf.d");
  }
  if (home != nullptr) {
    paths.push_back(std::string(home) + "/.fonts.conf");
    paths.push_back(std::string(home) + "/.fonts.conf.d");
  }
  if (!fc.file.empty()) paths.push_back(fc.file);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace

FontMatch match_font(const std::string& pattern) {
  FontMatch match;
  const Fontconfig* loaded =
      bound_calls(WIN16_FONTCONFIG_SONAME, WIN16_FONTCONFIG_PACKAGE, bind, &match.error);
  if (loaded == nullptr) return match;
  const Fontconfig& fc = *loaded;
  if (!fc.init()) {
    match.error = "fontconfig could not read its configuration";
    return match;
  }
  FcPattern* pat = fc.name_parse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (pat != nullptr) {
    fc.config_substitute(nullptr, pat, FcMatchPattern);
    fc.default_substitute(pat);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = fc.font_sort(nullptr, pat, FcFalse, nullptr, &result);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (fc.get_string(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      if (fc.get_integer(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      match.candidates.push_back({reinterpret_cast<const char*>(file), index});
    }
    if (set != nullptr) fc.font_set_destroy(set);
    fc.pattern_destroy(pat);
  }
  match.watched = inputs(fc);
  fc.fini();  // the answer is read; fontconfig's tables are not needed again
  return match;
}

}  // namespace win16::gdi
