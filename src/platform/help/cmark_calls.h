// cmark_calls.h - the calls of libcmark that reading a help file makes,
// looked up in the library when the first help file is read.
//
// The library is opened at run time (dlopen) so that a clock that never
// shows help maps neither libcmark nor its relocated tables. Only
// help_file.cpp uses this.
#pragma once

#include <cmark.h>

#include <string>

namespace win16::help {

struct CmarkCalls {
  decltype(&::cmark_parse_document) parse_document = nullptr;
  decltype(&::cmark_node_free) node_free = nullptr;
  decltype(&::cmark_node_first_child) node_first_child = nullptr;
  decltype(&::cmark_node_next) node_next = nullptr;
  decltype(&::cmark_node_get_type) node_get_type = nullptr;
  decltype(&::cmark_node_get_literal) node_get_literal = nullptr;
  decltype(&::cmark_node_get_url) node_get_url = nullptr;
  decltype(&::cmark_node_get_start_line) node_get_start_line = nullptr;
  decltype(&::cmark_node_get_heading_level) node_get_heading_level = nullptr;
  decltype(&::cmark_node_get_list_type) node_get_list_type = nullptr;
  decltype(&::cmark_node_get_list_tight) node_get_list_tight = nullptr;
  decltype(&::cmark_node_get_list_start) node_get_list_start = nullptr;
  decltype(&::cmark_node_get_list_delim) node_get_list_delim = nullptr;
};

// The calls, loading the library on first use; nullptr when it cannot be
// loaded, with the reason in *why.
const CmarkCalls* cmark_calls(std::string* why);

}  // namespace win16::help
