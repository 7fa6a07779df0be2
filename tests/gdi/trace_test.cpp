// The lines the drawing calls write on the "gdi" channel: the painter's
// tests read them, so their format must hold.
#include "trace/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "win16.h"

namespace {

// Each test draws on a fresh 60 by 40 memory DC while a sink copies what the "gdi" channel writes
// into `lines`, one element per write, so whole lines can be compared in call order. The sink goes
// in after the DC exists, so making the DC can't add a line.
class GdiTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hdc = win16::gdi::create_memory_dc(60, 40);
    win16::trace::set_sink(
        [this](win16::trace::Channel c, std::string_view text) {
          // `text` is only a view, so the line is copied into a string of its own.
          if (c == win16::trace::Channel::gdi) lines.emplace_back(text);
        },
        static_cast<unsigned>(win16::trace::Channel::gdi));
  }
  void TearDown() override {
    // The sink holds `this`, so it must be gone before the fixture is; a later write would reach a
    // destroyed vector.
    win16::trace::set_sink(nullptr);
    win16::gdi::destroy_dc(hdc);
  }
  std::string h(HANDLE handle) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", handle);
    return buf;
  }

  HDC hdc = 0;
  std::vector<std::string> lines;
};

TEST_F(GdiTraceTest, DrawingCallsWriteOneLineEach) {
  // RGB puts red in the low byte, so 0x11, 0x22, 0x33 reads as 0x332211 in the line.
  SetTextColor(hdc, RGB(0x11, 0x22, 0x33));
  SetBkColor(hdc, RGB(255, 255, 255));
  // The nine characters end in a quote and a backslash, and the line must escape both.
  TextOut(hdc, 3, 4, " 2:07pm\"\\", 9);
  RECT r{0, 0, 95, 18};
  // A length of -1 means the text ends at its NUL; the line gives the counted length, n=5.
  DrawText(hdc, " Mon ", -1, &r, DT_CENTER | DT_VCENTER);
  MoveTo(hdc, 0, 15);
  LineTo(hdc, 95, -1);
  PatBlt(hdc, 0, 0, 95, 32, PATCOPY);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(hdc, brush);
  DeleteObject(brush);
  const std::string d = h(hdc);
  const std::vector<std::string> want = {
      "SetTextColor hdc=" + d + " color=0x332211",
      "SetBkColor hdc=" + d + " color=0xFFFFFF",
      "TextOut hdc=" + d + " x=3 y=4 n=9 \" 2:07pm\\\"\\\\\"",
      "DrawText hdc=" + d + " n=5 rect=0,0,95,18 flags=0x5 \" Mon \"",
      "MoveTo hdc=" + d + " x=0 y=15",
      "LineTo hdc=" + d + " x=95 y=-1",
      "PatBlt hdc=" + d + " x=0 y=0 w=95 h=32 rop=0x00F00021",
      "CreateSolidBrush color=0x030201 result=" + h(brush),
      "SelectObject hdc=" + d + " obj=" + h(brush) + " prev=" + h(old),
      "DeleteObject obj=" + h(brush) + " result=1",
  };
  EXPECT_EQ(lines, want);
}

TEST_F(GdiTraceTest, TextOutShowsOnlyTheCountedCharacters) {
  // The count of 5 stops before the blanks and the 0xE9, so neither may show up in the line.
  TextOut(hdc, 0, 0, "12:07    \xE9", 5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TextOut hdc=" + h(hdc) + " x=0 y=0 n=5 \"12:07\"");
  TextOut(hdc, 0, 0, "\xE9\t", 2);
  EXPECT_EQ(lines[1], "TextOut hdc=" + h(hdc) + " x=0 y=0 n=2 \"\\xE9\\x09\"");
}

TEST_F(GdiTraceTest, NothingIsWrittenWhenTheChannelIsOff) {
  // This sink keeps text from whichever channel reaches it, so `lines` stays empty only if the
  // mask holds the drawing calls back.
  win16::trace::set_sink(
      [this](win16::trace::Channel, std::string_view text) { lines.emplace_back(text); },
      static_cast<unsigned>(win16::trace::Channel::msg));
  TextOut(hdc, 0, 0, "x", 1);
  MoveTo(hdc, 1, 1);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
