// cmark_calls.cpp - opening libcmark by its soname and binding the calls
// cmark_calls.h lists. The library stays loaded once opened.
#include "cmark_calls.h"

#include "shared_library.h"

namespace win16::help {

namespace {

#if !defined(WIN16_CMARK_SONAME) || !defined(WIN16_CMARK_PACKAGE)
#error "the build names libcmark's soname and package in WIN16_CMARK_SONAME, _PACKAGE"
#endif

// Fills a CmarkCalls table with libcmark's functions, looked up by their exported C names. bind()
// pairs each name with a member whose type comes from that same function's declaration in cmark.h,
// so a name and its member have to change together: the string itself is not checked by the
// compiler. cmark_calls() hands bind() to gdi::bound_calls() with the build's soname and package,
// and returns its pointer unchanged.
void bind(gdi::SharedLibrary& lib, CmarkCalls* c) {
  lib.bind("cmark_parse_document", &c->parse_document);
  lib.bind("cmark_node_free", &c->node_free);
  lib.bind("cmark_node_first_child", &c->node_first_child);
  lib.bind("cmark_node_next", &c->node_next);
  lib.bind("cmark_node_get_type", &c->node_get_type);
  lib.bind("cmark_node_get_literal", &c->node_get_literal);
  lib.bind("cmark_node_get_url", &c->node_get_url);
  lib.bind("cmark_node_get_start_line", &c->node_get_start_line);
  lib.bind("cmark_node_get_heading_level", &c->node_get_heading_level);
  lib.bind("cmark_node_get_list_type", &c->node_get_list_type);
  lib.bind("cmark_node_get_list_tight", &c->node_get_list_tight);
  lib.bind("cmark_node_get_list_start", &c->node_get_list_start);
  lib.bind("cmark_node_get_list_delim", &c->node_get_list_delim);
}

}  // namespace

const CmarkCalls* cmark_calls(std::string* why) {
  return gdi::bound_calls(WIN16_CMARK_SONAME, WIN16_CMARK_PACKAGE, bind, why);
}

}  // namespace win16::help
