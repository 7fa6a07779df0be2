// resource.h - the program's resources as the layer finds them.
//
// The program links its resources in (res/), the way a Windows program carries
// them in its executable: it defines win16_find_icon(). The layer has a weak
// default that finds nothing, so tests without the program still link.
// Other resources (dialog templates) are compiled from the program's resource
// script (res/tavrin.rc) into binary form and found with win16_find_resource().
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

// Resource types, numbered as Windows numbers them.
enum : uint16_t { kWin16ResourceDialog = 5 };

struct Win16Resource {
  uint16_t type;
  uint16_t id;       // when the resource is named by number; 0 otherwise
  const char* name;  // when it is named by text; nullptr otherwise
  const uint8_t* data;
  uint32_t size;
};

// Gives the resource of this type named by `name`: MAKEINTRESOURCE(id) (a
// value <= 0xFFFF) or a text (case-insensitive, "#12" means id 12); nullptr
// when there is none.
extern "C" const Win16Resource* win16_find_resource(uint16_t type, const char* name);

// A dialog template in the resource's data has the 16-bit Windows layout,
// little-endian, packed, no padding:
//   header:  DWORD style; BYTE item count; WORD x, y, cx, cy (signed, dialog units);
//            menu field; class field; caption (NUL-terminated text);
//            when style has DS_SETFONT (0x40): WORD point size, face name (NUL-terminated).
//   items, each:  WORD x, y, cx, cy (signed); WORD id; DWORD style;
//            class: one byte >= 0x80 for a predefined class (0x80 BUTTON, 0x81 EDIT,
//                   0x82 STATIC, 0x83 LISTBOX, 0x84 SCROLLBAR, 0x85 COMBOBOX),
//                   else the class name as NUL-terminated text;
//            text field; BYTE count of extra bytes, then those bytes.
//   A "field" is one 0 byte for none, 0xFF followed by a WORD ordinal, or
//   NUL-terminated text.

// What the program says of itself when asked on the command line (--help,
// --version), before any display is opened. The program defines
// win16_program_info(); the layer's weak default gives nullptr, and then
// only the layer's part of the text is printed.
struct Win16ProgramInfo {
  const char* name;     // "Tavrin Clock"
  const char* version;  // "1.0"
  const char* summary;  // what it is, in one sentence
  const char* usage;    // how to use it: its mouse, its dialogs, how to quit, its files
};
extern "C" const Win16ProgramInfo* win16_program_info(void);
