// dlgtemplate.h - a dialog template as the dialog manager reads it.
//
// parse_dialog_template() reads the 16-bit Windows binary layout that
// resource.h describes (the program's compiled resource script); the message
// box fills a DialogTemplate itself. dialog.cpp builds dialogs from either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win16.h"

namespace win16::user {

// A field that names something by text or by number (0xFF and a WORD).
struct TemplateField {
  std::string text;
  std::optional<uint16_t> ordinal;
  bool empty() const { return !ordinal && text.empty(); }
};

struct DialogItemTemplate {
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint16_t id = 0;
  DWORD style = 0;
  std::string class_name;  // a predefined class by its name ("BUTTON"...)
  TemplateField text;
  std::vector<uint8_t> extra;  // creation data for the control
};

struct DialogTemplate {
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  TemplateField menu;
  TemplateField class_name;  // empty: the default dialog class
  std::string caption;
  uint16_t point_size = 0;  // with DS_SETFONT
  std::string face_name;
  std::vector<DialogItemTemplate> items;
};

// The predefined control class of a class byte (0x80 BUTTON ... 0x85
// COMBOBOX), or nullptr for any other byte.
const char* predefined_class_name(uint8_t code);

// The template in data, or nullopt when it is truncated or malformed (a text
// without its NUL, an unknown class byte, fewer items than it counts).
std::optional<DialogTemplate> parse_dialog_template(const uint8_t* data, size_t size);

}  // namespace win16::user
