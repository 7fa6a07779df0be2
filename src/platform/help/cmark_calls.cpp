// cmark_calls.cpp - opening libcmark by its soname and binding the calls
// cmark_calls.h lists. The library stays loaded once opened.
#include "cmark_calls.h"

#include <dlfcn.h>

namespace win16::help {

namespace {

#ifndef WIN16_CMARK_SONAME
#error "the build names libcmark's soname in WIN16_CMARK_SONAME"
#endif

template <typename F>
bool bind(void* lib, const char* name, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, name));
  return *fn != nullptr;
}

struct Loaded {
  CmarkCalls calls;
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded l;
  void* lib = dlopen(WIN16_CMARK_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* e = dlerror();
    l.why = e != nullptr ? e : "cannot load " WIN16_CMARK_SONAME;
    return l;
  }
  CmarkCalls& c = l.calls;
  l.ok = bind(lib, "cmark_parse_document", &c.parse_document) &&
         bind(lib, "cmark_node_free", &c.node_free) &&
         bind(lib, "cmark_node_first_child", &c.node_first_child) &&
         bind(lib, "cmark_node_next", &c.node_next) &&
         bind(lib, "cmark_node_get_type", &c.node_get_type) &&
         bind(lib, "cmark_node_get_literal", &c.node_get_literal) &&
         bind(lib, "cmark_node_get_url", &c.node_get_url) &&
         bind(lib, "cmark_node_get_start_line", &c.node_get_start_line) &&
         bind(lib, "cmark_node_get_heading_level", &c.node_get_heading_level) &&
         bind(lib, "cmark_node_get_list_type", &c.node_get_list_type) &&
         bind(lib, "cmark_node_get_list_tight", &c.node_get_list_tight) &&
         bind(lib, "cmark_node_get_list_start", &c.node_get_list_start) &&
         bind(lib, "cmark_node_get_list_delim", &c.node_get_list_delim);
  if (!l.ok) l.why = WIN16_CMARK_SONAME " lacks a call help files need";
  return l;
}

}  // namespace

const CmarkCalls* cmark_calls(std::string* why) {
  static const Loaded loaded = load();
  if (!loaded.ok && why != nullptr) *why = loaded.why;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace win16::help
