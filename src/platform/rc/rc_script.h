// rc_script.h - the resource compiler's model: a resource script's dialogs,
// read from text, turned into the binary template layout of resource.h and
// into the C++ source that carries them into the program.
//
// Start reading at parse_script() (rc_parse.cpp); encode_dialog() and
// write_source() are in rc_encode.cpp; rc_main.cpp is the command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::rc {

// A resource is named by a number (1) or by a word (SETUP).
struct ResourceName {
  std::optional<uint16_t> id;
  std::string text;  // used when id is empty
};

struct DialogItem {
  std::string text;
  uint16_t id = 0;  // -1 in the script is 0xFFFF
  std::string class_name;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
  ResourceName name;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::vector<DialogItem> items;
};

struct Script {
  std::vector<Dialog> dialogs;
};

struct ParseResult {
  std::optional<Script> script;
  std::string error;  // "line N: what is wrong" when script is empty
};

// Reads a script of DIALOG blocks:
//   name DIALOG x, y, cx, cy
//   STYLE number [| number ...]
//   CAPTION "text"
//   BEGIN
//     CONTROL "text", id, "class", style, x, y, cx, cy
//   END
// Numbers are decimal or 0x hex, optionally negative, with an optional L
// suffix. Texts are quoted; "" and \" stand for a quote, \\ for a backslash,
// \t and \n for tab and newline. // and /* */ comments are skipped.
ParseResult parse_script(std::string_view text);

// The dialog in the 16-bit template layout (resource.h).
std::vector<uint8_t> encode_dialog(const Dialog& dialog);

// C++ source holding every dialog's template bytes and the table behind
// win16_find_resource(). `origin` names the script in the file's header.
std::string write_source(const Script& script, std::string_view origin);

}  // namespace win16::rc
