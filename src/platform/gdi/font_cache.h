// font_cache.h - the font file fontconfig chose, kept between runs so that
// later starts (and every clone) open it with FreeType directly.
//
// One small text file holds the answer, the face as measured at one
// resolution (metrics, every byte's advance, the printable glyphs), and
// everything that could change them:
// the pattern and library versions the caller gives, the environment
// fontconfig reads, and the state (inode, size, times) of each configuration
// file and font folder fontconfig looked at, and of the font file itself.
// Any difference, and any damaged or foreign file, is a miss: fontconfig is
// asked again. font_freetype.cpp is the only user.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font.h"

namespace win16::gdi {

struct FontCacheEntry {
  std::string file;  // the font file and the face within it
  int index = 0;
  // Configuration files and font folders whose state was recorded; a path
  // that did not exist is recorded as missing and must stay so.
  std::vector<std::string> watched;
  // The face measured at dpi (0: not measured): its metrics, each byte's
  // advance (-1 for a byte never measured) and the glyphs rendered.
  int dpi = 0;
  FontMetrics metrics;
  std::array<int16_t, 256> advances;
  std::vector<std::pair<uint8_t, GlyphImage>> glyphs;

  FontCacheEntry() { advances.fill(-1); }
};

// "$XDG_CACHE_HOME/tavrin/font", else "$HOME/.cache/tavrin/font"; "" when neither is set.
// The cache file's name for a program: "font" for the clock, else
// "font-NAME" (characters other than letters, digits, '-', '_', '.' as '_').
std::string font_cache_name(std::string_view program);
std::string default_font_cache_path();

// The entry kept for this identity (the pattern asked and the versions of
// the libraries that answer it), when the file is whole and every recorded
// state still holds; nullopt otherwise.
std::optional<FontCacheEntry> read_font_cache(const std::string& path, const std::string& identity);

// Replaces the file at once (a reader sees the old or the new one, whole),
// making its folder if need be. False when it cannot; nothing else changes.
bool write_font_cache(const std::string& path, const std::string& identity,
                      const FontCacheEntry& entry);

}  // namespace win16::gdi
