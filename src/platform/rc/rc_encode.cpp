// rc_encode.cpp - dialogs into the 16-bit template layout, and the layout
// into C++ source that defines win16_find_resource().
//
// The layout is resource.h's: little-endian, packed; predefined control
// classes as one byte from 0x80, any other class by its name.
#include <strings.h>

#include <cstdio>

#include "rc/rc_script.h"

namespace win16::rc {

namespace {

constexpr uint16_t kDialogType = 5;  // as Windows numbers dialog resources

class Bytes {
 public:
  void byte(uint8_t b) { m_out.push_back(b); }
  void word(uint16_t w) {
    byte(static_cast<uint8_t>(w & 0xFF));
    byte(static_cast<uint8_t>(w >> 8));
  }
  void dword(uint32_t d) {
    word(static_cast<uint16_t>(d & 0xFFFF));
    word(static_cast<uint16_t>(d >> 16));
  }
  void text(const std::string& t) {
    for (char c : t) byte(static_cast<uint8_t>(c));
    byte(0);
  }
  std::vector<uint8_t> take() { return std::move(m_out); }

 private:
  std::vector<uint8_t> m_out;
};

// 0x80 BUTTON ... 0x85 COMBOBOX, or 0 for a class given by name.
uint8_t predefined_class(const std::string& name) {
  static const char* const kClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  for (uint8_t i = 0; i < 6; ++i)
    if (strcasecmp(name.c_str(), kClasses[i]) == 0) return static_cast<uint8_t>(0x80 + i);
  return 0;
}

void item(Bytes& out, const DialogItem& it) {
  out.word(static_cast<uint16_t>(it.x));
  out.word(static_cast<uint16_t>(it.y));
  out.word(static_cast<uint16_t>(it.cx));
  out.word(static_cast<uint16_t>(it.cy));
  out.word(it.id);
  out.dword(it.style);
  if (uint8_t code = predefined_class(it.class_name))
    out.byte(code);
  else
    out.text(it.class_name);
  out.text(it.text);  // an empty text is the one 0 byte of "none"
  out.byte(0);        // no extra bytes
}

std::string c_identifier(size_t index) { return "kResource" + std::to_string(index); }

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void write_bytes(std::string& out, size_t index, const std::vector<uint8_t>& bytes) {
  out += "const uint8_t " + c_identifier(index) + "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char hex[8];
    snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    out += (i % 12 == 0) ? "\n    " : " ";
    out += hex;
  }
  out += "\n};\n\n";
}

// The lookup, as resource.h describes it: a number, "#number", or a name
// compared without regard to case.
constexpr const char* kLookup = R"(}  // namespace

extern "C" const Win16Resource* win16_find_resource(uint16_t type, const char* name) {
  const uintptr_t as_number = reinterpret_cast<uintptr_t>(name);
  uint16_t id = 0;
  if (as_number <= 0xFFFF) {
    if (as_number == 0) return nullptr;
    id = static_cast<uint16_t>(as_number);
  } else if (name[0] == '#') {
    char* end = nullptr;
    const unsigned long n = strtoul(name + 1, &end, 10);
    if (end == name + 1 || *end != '\0' || n == 0 || n > 0xFFFF) return nullptr;
    id = static_cast<uint16_t>(n);
  }
  for (const Win16Resource& r : kResources) {
    if (r.type != type) continue;
    if (id != 0 ? r.id == id : (r.name != nullptr && strcasecmp(r.name, name) == 0)) return &r;
  }
  return nullptr;
}
)";

}  // namespace

std::vector<uint8_t> encode_dialog(const Dialog& d) {
  Bytes out;
  out.dword(d.style);
  out.byte(static_cast<uint8_t>(d.items.size()));
  out.word(static_cast<uint16_t>(d.x));
  out.word(static_cast<uint16_t>(d.y));
  out.word(static_cast<uint16_t>(d.cx));
  out.word(static_cast<uint16_t>(d.cy));
  out.byte(0);  // no menu
  out.byte(0);  // the default dialog class
  out.text(d.caption);
  for (const DialogItem& it : d.items) item(out, it);
  return out.take();
}

std::string write_source(const Script& script, std::string_view origin) {
  std::string out = "// Made by tavrin_rc from " + std::string(origin) + "; do not edit.\n";
  out += "#include <strings.h>\n\n#include <cstdint>\n#include <cstdlib>\n\n";
  out += "#include \"resource.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < script.dialogs.size(); ++i)
    write_bytes(out, i, encode_dialog(script.dialogs[i]));
  out += "const Win16Resource kResources[] = {\n";
  for (size_t i = 0; i < script.dialogs.size(); ++i) {
    const ResourceName& n = script.dialogs[i].name;
    out += "    {" + std::to_string(kDialogType) + ", " + std::to_string(n.id.value_or(0)) + ", ";
    out += n.id ? "nullptr" : c_string(n.text);
    out += ", " + c_identifier(i) + ", sizeof " + c_identifier(i) + "},\n";
  }
  if (script.dialogs.empty()) out += "    {0, 0, nullptr, nullptr, 0},\n";
  out += "};\n\n";
  out += kLookup;
  return out;
}

}  // namespace win16::rc
