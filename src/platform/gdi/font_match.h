// font_match.h - asking fontconfig which font files answer a pattern.
//
// fontconfig is loaded (dlopen) on the first question only: a start whose
// font the cache knows (font_cache.h) maps neither it nor expat. font_match.cpp
// is the only file that includes fontconfig's header.
#pragma once

#include <string>
#include <vector>

namespace win16::gdi {

struct FontCandidate {
  std::string file;
  int index = 0;  // the face within the file
};

struct FontMatch {
  std::vector<FontCandidate> candidates;  // best first
  // What the answer depended on: configuration files and folders, font
  // folders, the places user configuration may appear, and fontconfig's own
  // library file.
  std::vector<std::string> watched;
  std::string error;  // why there is no answer at all ("" when there is one)
};

FontMatch match_font(const std::string& pattern);

}  // namespace win16::gdi
