// templates_test.cpp - the compiled dialog templates, read back byte by byte
// with a decoder of the 16-bit layout written here, against the two dialogs'
// tables; and the lookup by number, "#number" and unknown names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resource.h"
#include "win16.h"

namespace {

// One control, for both sides of the comparison: Decoder::item() fills it from the bytes, and the
// tests write the expected ones as brace lists for expect_items(). Those lists are positional, so
// moving a field here means reordering each row of both tables.
struct Item {
  int x, y, cx, cy;
  uint16_t id;
  uint32_t style;
  std::string cls;
  std::string text;
};

// The control count is not kept, since items.size() gives it. The zero defaults let decoded()
// return an empty template when the lookup fails, so the comparisons then fail instead of reading
// garbage.
struct Template {
  uint32_t style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::vector<Item> items;
};

// Reads the layout of resource.h; any overrun or unexpected field fails the test.
class Decoder {
 public:
  // Only the pointer and the size are taken, so the resource's bytes must outlive the decoder.
  explicit Decoder(const Win16Resource& r) : m_data(r.data), m_size(r.size) {}

  // Each call moves m_at on, so the order of the statements is the layout itself and can't be
  // changed freely. Nothing rewinds m_at, so a Decoder is good for one read().
  Template read() {
    Template t;
    t.style = dword();
    const int count = byte();
    t.x = sword();
    t.y = sword();
    t.cx = sword();
    t.cy = sword();
    // A zero byte is an empty name. Anything else would start a menu or class name, which is not
    // decoded here, and the fields after it would be read from the wrong offsets.
    EXPECT_EQ(byte(), 0) << "a menu";
    EXPECT_EQ(byte(), 0) << "a class";
    t.caption = text();
    // With DS_SETFONT a point size and a face name would stand between the caption and the first
    // control, and no step here reads them.
    EXPECT_EQ(t.style & DS_SETFONT, 0u);
    for (int i = 0; i < count; ++i) t.items.push_back(item());
    // Equality catches both faults: leftover bytes leave m_at below the size, an overrun leaves it
    // above.
    EXPECT_EQ(m_at, m_size) << "bytes after the last control";
    return t;
  }

 private:
  Item item() {
    Item it;
    it.x = sword();
    it.y = sword();
    it.cx = sword();
    it.cy = sword();
    it.id = word();
    it.style = dword();
    // Peeked and not taken, because below 0x80 this byte is already the first letter of a class
    // name that text() must read. From 0x80 on it is the whole class: 0x82 gives kNames[2],
    // "STATIC", with no zero after it.
    const uint8_t first = peek();
    if (first >= 0x80) {
      static const char* const kNames[] = {"BUTTON",  "EDIT",      "STATIC",
                                           "LISTBOX", "SCROLLBAR", "COMBOBOX"};
      byte();
      // A code above 0x85 has no name in the table; "?" matches no expected row, so the comparison
      // fails.
      it.cls = first <= 0x85 ? kNames[first - 0x80] : "?";
    } else {
      it.cls = text();
    }
    // 0xFF announces a number in place of the text. text() would take it for letters and run on to
    // the next zero byte.
    EXPECT_NE(peek(), 0xFF) << "an ordinal as the text";
    it.text = text();
    // This byte counts the extra data that follows the control. The data is skipped unseen; a
    // count reaching past the end shows in the next peek() or in read()'s final check.
    const int extra = byte();
    m_at += extra;
    return it;
  }

  // Past the end it records a failure and gives 0, which also ends the loop in text(), so a
  // truncated template can't make the decoder run on through memory.
  uint8_t peek() {
    if (m_at >= m_size) {
      ADD_FAILURE() << "template ends early";
      return 0;
    }
    return m_data[m_at];
  }
  uint8_t byte() {
    const uint8_t b = peek();
    ++m_at;
    return b;
  }
  // Low byte first. It is read in a statement of its own because C++ does not fix the order in
  // which the two sides of | are evaluated.
  uint16_t word() {
    const uint16_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }
  // The cast carries the sign: 0xFFFE becomes -2. Ids are read with word() instead, so 0xFFFF
  // stays equal to kNone.
  int sword() { return static_cast<int16_t>(word()); }
  // Low word first: the bytes 00 00 C0 80 give 0x80C00000. The cast comes before the shift, since
  // 0x80C0 promoted to a signed int would not fit after it.
  uint32_t dword() {
    const uint32_t lo = word();
    return lo | static_cast<uint32_t>(word()) << 16;
  }
  // The closing zero is consumed too, so an empty string still takes one byte.
  std::string text() {
    std::string s;
    while (char c = static_cast<char>(byte())) s += c;
    return s;
  }

  const uint8_t* m_data;
  uint32_t m_size;
  uint32_t m_at = 0;
};

Template decoded(int id) {
  const Win16Resource* r = win16_find_resource(kWin16ResourceDialog, MAKEINTRESOURCE(id));
  // The ASSERT macros return from a void function only, and this one returns a value; hence the
  // EXPECT with a separate null check.
  EXPECT_NE(r, nullptr);
  if (r == nullptr) return {};
  EXPECT_EQ(r->type, kWin16ResourceDialog);
  EXPECT_EQ(r->id, id);
  return Decoder(*r).read();
}

// The second centred line of the Setup dialog is ours to word.
const std::string kAnyText = "(any text)";

void expect_items(const Template& t, const std::vector<Item>& expected) {
  // Fatal, because the loop indexes t.items by the expected count. It leaves this function only,
  // not the test that called it.
  ASSERT_EQ(t.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Item& got = t.items[i];
    const Item& want = expected[i];
    SCOPED_TRACE("control " + std::to_string(i + 1) + " \"" + want.text + "\"");
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.cls, want.cls);
    if (want.text == kAnyText)
      EXPECT_FALSE(got.text.empty());
    else
      EXPECT_EQ(got.text, want.text);
  }
}

// The 16-bit form of -1, the customary id of controls that no code addresses.
constexpr uint16_t kNone = 0xFFFF;

TEST(DialogTemplates, SetupDialogIsTemplateOne) {
  const Template t = decoded(1);
  EXPECT_EQ(t.style, 0x80C00000u);
  EXPECT_EQ(t.x, 14);
  EXPECT_EQ(t.y, 47);
  EXPECT_EQ(t.cx, 188);
  EXPECT_EQ(t.cy, 122);
  EXPECT_EQ(t.caption, "Tavrin Clock Setup");
  expect_items(t, {
                      {66, 60, 64, 8, kNone, 0x50020001, "STATIC", "Version 1.00"},
                      {30, 68, 133, 8, kNone, 0x50020001, "STATIC", kAnyText},
                      {141, 26, 6, 8, kNone, 0x50000000, "STATIC", "X"},
                      {141, 48, 7, 9, kNone, 0x50000000, "STATIC", "Y"},
                      {58, 6, 43, 53, kNone, 0x50010007, "BUTTON", "Display"},
                      {4, 6, 52, 60, kNone, 0x50010007, "BUTTON", "Format"},
                      {103, 6, 32, 32, kNone, 0x50010007, "BUTTON", "Drive"},
                      {137, 6, 43, 60, kNone, 0x50010007, "BUTTON", "Location"},
                      {26, 100, 35, 14, 1, 0x50030001, "BUTTON", "OK"},
                      {72, 100, 35, 14, 2, 0x50010000, "BUTTON", "CANCEL"},
                      {49, 82, 35, 14, 3, 0x50010000, "BUTTON", "CLOSE"},
                      {4, 82, 35, 14, 12, 0x50010000, "BUTTON", "SAVE"},
                      {60, 36, 29, 10, 7, 0x50010002, "BUTTON", "Disk"},
                      {60, 26, 38, 10, 8, 0x50010002, "BUTTON", "Memory"},
                      {6, 41, 48, 13, 5, 0x50010004, "BUTTON", "12 hr Clock"},
                      {6, 53, 49, 12, 6, 0x50010004, "BUTTON", "24 hr Clock"},
                      {6, 16, 44, 12, 13, 0x50010004, "BUTTON", "Num Date"},
                      {6, 28, 46, 12, 14, 0x50010004, "BUTTON", "Alpha Date"},
                      {150, 24, 26, 12, 10, 0x50810000, "EDIT", "0"},
                      {150, 46, 27, 12, 11, 0x50810000, "EDIT", "0"},
                      {103, 28, 32, 10, 9, 0x50000000, "SCROLLBAR", ""},
                      {114, 17, 8, 8, 4, 0x50000001, "STATIC", "C"},
                      {60, 15, 28, 12, 15, 0x50010002, "BUTTON", "Date"},
                      {96, 82, 36, 14, 16, 0x50010000, "BUTTON", "CLONE"},
                      {119, 100, 35, 14, 17, 0x50010000, "BUTTON", "HELP"},
                      {143, 82, 38, 14, 19, 0x50010000, "BUTTON", "UNCLONE"},
                      {60, 45, 33, 12, 18, 0x50010002, "BUTTON", "Clock"},
                  });
}

TEST(DialogTemplates, ColorsDialogIsTemplateTwo) {
  const Template t = decoded(2);
  EXPECT_EQ(t.style, 0x80C00000u);
  EXPECT_EQ(t.x, 22);
  EXPECT_EQ(t.y, 42);
  EXPECT_EQ(t.cx, 170);
  EXPECT_EQ(t.cy, 81);
  EXPECT_EQ(t.caption, "Tavrin Clock Colors");
  expect_items(t, {
                      {53, 13, 78, 8, 20, 0x50000000, "SCROLLBAR", "Text"},
                      {53, 31, 78, 8, 21, 0x50000000, "SCROLLBAR", "Text"},
                      {53, 49, 78, 8, 22, 0x50000000, "SCROLLBAR", "Text"},
                      {137, 13, 25, 12, 23, 0x50810000, "EDIT", ""},
                      {137, 31, 25, 12, 24, 0x50810000, "EDIT", ""},
                      {137, 49, 25, 12, 25, 0x50810000, "EDIT", ""},
                      {7, 36, 29, 10, 26, 0x50010004, "BUTTON", "Frgrd"},
                      {6, 47, 32, 10, 27, 0x50010004, "BUTTON", "Bkgrd"},
                      {50, 4, 16, 8, kNone, 0x50000000, "STATIC", "Red"},
                      {48, 22, 21, 8, kNone, 0x50000000, "STATIC", "Green"},
                      {48, 41, 16, 8, kNone, 0x50000000, "STATIC", "Blue"},
                      {3, 26, 39, 33, kNone, 0x50010007, "BUTTON", "Text"},
                      {70, 65, 31, 14, 1, 0x50010001, "BUTTON", "OK"},
                      {111, 65, 32, 14, 2, 0x50010000, "BUTTON", "Cancel"},
                      {27, 65, 32, 14, 12, 0x50010000, "BUTTON", "SAVE"},
                  });
}

TEST(DialogTemplates, LookupByNumberTextAndType) {
  const Win16Resource* one = win16_find_resource(kWin16ResourceDialog, MAKEINTRESOURCE(1));
  const Win16Resource* two = win16_find_resource(kWin16ResourceDialog, MAKEINTRESOURCE(2));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  // Pointers are compared: "#1" must lead to the very same record as the number 1, not to an equal
  // copy.
  EXPECT_EQ(win16_find_resource(kWin16ResourceDialog, "#1"), one);
  EXPECT_EQ(win16_find_resource(kWin16ResourceDialog, "#2"), two);
  struct Miss {
    uint16_t type;
    const char* name;
  };
  // "#" has no digits and "#1x" has something after them, so neither may pass as a number; "SETUP"
  // is a plain name that no dialog has.
  const Miss misses[] = {
      {kWin16ResourceDialog, MAKEINTRESOURCE(3)},
      {kWin16ResourceDialog, MAKEINTRESOURCE(0)},
      {kWin16ResourceDialog, "#3"},
      {kWin16ResourceDialog, "#"},
      {kWin16ResourceDialog, "#1x"},
      {kWin16ResourceDialog, "SETUP"},
      {3, MAKEINTRESOURCE(1)},  // an icon of that number
  };
  // A pointer value up to 0xFFFF is a number made by MAKEINTRESOURCE, not an address. Building a
  // string from it would read memory at address 3, say, so the message prints it as a number.
  for (const Miss& m : misses)
    EXPECT_EQ(win16_find_resource(m.type, m.name), nullptr)
        << "type " << m.type << " name "
        << (reinterpret_cast<uintptr_t>(m.name) <= 0xFFFF
                ? std::to_string(reinterpret_cast<uintptr_t>(m.name))
                : std::string(m.name));
}

}  // namespace
