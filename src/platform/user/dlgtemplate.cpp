// dlgtemplate.cpp - reading the binary dialog template of resource.h.
//
// A Reader walks the bytes with bounds checks; every read that would pass
// the end, or a text that has no NUL before it, makes the whole template bad.
#include "dlgtemplate.h"

namespace win16::user {

namespace {

// Decodes a packed little-endian dialog template into a DialogTemplate. parse_dialog_template()
// takes the header and then calls read_item() once per counted item, all on one Reader whose
// position only moves forward, so the order of the reads is the format itself. A failed read
// yields zero or empty and the failure sticks, which lets callers read a whole group of fields and
// test ok() once after it.
constexpr uint8_t kFieldOrdinal = 0xFF;
constexpr uint8_t kFirstPredefined = 0x80;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(data != nullptr ? size : 0) {}

  bool ok() const { return m_ok; }

  uint8_t byte() {
    if (!need(1)) return 0;
    return m_data[m_pos++];
  }
  uint8_t peek() {
    if (!need(1)) return 0;
    return m_data[m_pos];
  }
  uint16_t word() {
    // The low byte is read in its own statement because C++ leaves the operand order of | open.
    // Bytes 34 12 give 0x1234.
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | (byte() << 8));
  }
  int16_t signed_word() { return static_cast<int16_t>(word()); }
  DWORD dword() {
    DWORD lo = word();
    return lo | (static_cast<DWORD>(word()) << 16);
  }
  std::string text() {
    std::string out;
    for (;;) {
      uint8_t c = byte();
      if (!m_ok || c == 0) return out;
      out.push_back(static_cast<char>(c));
    }
  }
  TemplateField field() {
    TemplateField f;
    // Only a peek, since any other byte is already the text's first character. FF 05 00 gives
    // ordinal 5; a lone 00 gives an empty field.
    if (peek() == kFieldOrdinal) {
      byte();
      f.ordinal = word();
    } else {
      f.text = text();
    }
    return f;
  }
  std::vector<uint8_t> bytes(size_t n) {
    if (!need(n)) return {};
    std::vector<uint8_t> out(m_data + m_pos, m_data + m_pos + n);
    m_pos += n;
    return out;
  }

 private:
  bool need(size_t n) {
    // m_pos never passes m_size, so the subtraction cannot wrap, as m_pos + n could.
    if (m_ok && m_size - m_pos >= n) return true;
    m_ok = false;
    return false;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

std::optional<DialogItemTemplate> read_item(Reader& in) {
  DialogItemTemplate item;
  item.x = in.signed_word();
  item.y = in.signed_word();
  item.cx = in.signed_word();
  item.cy = in.signed_word();
  item.id = in.word();
  item.style = in.dword();
  // 0x81 becomes "EDIT", while 0x86 has no name and rejects the item. Past the end, peek() gives 0
  // and the ok() test below catches it.
  if (in.peek() >= kFirstPredefined) {
    const char* name = predefined_class_name(in.byte());
    if (name == nullptr) return std::nullopt;
    item.class_name = name;
  } else {
    item.class_name = in.text();
  }
  item.text = in.field();
  item.extra = in.bytes(in.byte());
  if (!in.ok()) return std::nullopt;
  return item;
}

}  // namespace

const char* predefined_class_name(uint8_t code) {
  static const char* const kNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                                       "COMBOBOX"};
  if (code < kFirstPredefined || code - kFirstPredefined >= 6) return nullptr;
  return kNames[code - kFirstPredefined];
}

std::optional<DialogTemplate> parse_dialog_template(const uint8_t* data, size_t size) {
  Reader in(data, size);
  DialogTemplate t;
  t.style = in.dword();
  int count = in.byte();
  t.x = in.signed_word();
  t.y = in.signed_word();
  t.cx = in.signed_word();
  t.cy = in.signed_word();
  t.menu = in.field();
  t.class_name = in.field();
  t.caption = in.text();
  if (t.style & DS_SETFONT) {
    t.point_size = in.word();
    t.face_name = in.text();
  }
  // With a count of 0 the loop never runs, so this is the only test that catches a truncated
  // header.
  if (!in.ok()) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    std::optional<DialogItemTemplate> item = read_item(in);
    if (!item) return std::nullopt;
    t.items.push_back(std::move(*item));
  }
  return t;
}

}  // namespace win16::user
