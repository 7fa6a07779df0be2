// icon_default.cpp - the layer's stand-in for a program without icons.
//
// The program links its own win16_find_icon() from its resources; this weak
// one finds nothing, so that tests and tools without resources still link.
#include "resource.h"

extern "C" __attribute__((weak)) const Win16Icon* win16_find_icon(const char* /*name*/) {
  return nullptr;
}
