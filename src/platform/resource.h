// resource.h - the program's resources as the layer finds them.
//
// The program links its resources in (res/), the way a Windows program carries
// them in its executable: it defines win16_find_icon(). The layer has a weak
// default that finds nothing, so tests without the program still link.
#pragma once

#include <cstdint>

struct Win16Icon {
  const char* name;
  int width;
  int height;
  const uint32_t* argb;  // width * height pixels, 0xAARRGGBB, row-major
};

// Gives the icon with this name (case-insensitive), or nullptr.
extern "C" const Win16Icon* win16_find_icon(const char* name);
