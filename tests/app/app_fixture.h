// app_fixture.h - what the clock's tests share: a temporary Windows
// directory, a fresh headless display, a zeroed ClockState, and the traced
// calls of the layer, parsed into fields.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/clock_window.h"
#include "common/test_env.h"
#include "shared/clock_state.h"
#include "testing.h"
#include "trace/trace.h"

namespace tavrin_test {

// One traced call: its name and the fields the tests look at.
struct Call {
  std::string channel;  // "gdi", "exec", ...
  std::string name;     // "TextOut", "DrawText", "WinExec", ...
  std::string line;     // the whole line after the channel
  long field(const char* key, int base = 10) const {
    std::string k = std::string(" ") + key + "=";
    size_t at = line.find(k);
    if (at == std::string::npos) return -999999;
    return strtol(line.c_str() + at + k.size(), nullptr, base);
  }
  long x() const { return field("x"); }
  long y() const { return field("y"); }
  long n() const { return field("n"); }
  unsigned long flags() const {
    size_t at = line.find(" flags=0x");
    return at == std::string::npos ? ~0ul : strtoul(line.c_str() + at + 9, nullptr, 16);
  }
  unsigned long color() const {
    size_t at = line.find(" color=0x");
    return at == std::string::npos ? ~0ul : strtoul(line.c_str() + at + 9, nullptr, 16);
  }
  std::string rect() const {
    size_t at = line.find(" rect=");
    if (at == std::string::npos) return "";
    size_t end = line.find(' ', at + 6);
    return line.substr(at + 6, end - at - 6);
  }
  // The first quoted string of the line, unescaped.
  std::string text() const {
    size_t open = line.find('"');
    if (open == std::string::npos) return "";
    std::string out;
    for (size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] != '\\' || i + 1 >= line.size()) {
        out += line[i];
      } else if (line[i + 1] == 'x' && i + 3 < line.size()) {
        out += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        out += line[++i];
      }
    }
    return out;
  }
};

class AppTest : public ::testing::Test {
 protected:
  static constexpr HINSTANCE kAppInstance = 1;
  void SetUp() override {
    ASSERT_FALSE(m_dir.empty());
    m_windir.set(m_dir);
    m_screen = &win16::testing::use_headless();
    win16::testing::reset_machine();
    win16::testing::clear_fixed_time();
    g_clock = ClockState{};
    win16::trace::set_sink(
        [this](win16::trace::Channel c, std::string_view text) {
          Call call;
          call.channel = win16::trace::channel_name(c);
          call.line = std::string(text);
          call.name = call.line.substr(0, call.line.find(' '));
          m_calls.push_back(call);
        },
        static_cast<unsigned>(win16::trace::Channel::gdi) |
            static_cast<unsigned>(win16::trace::Channel::exec) |
            static_cast<unsigned>(win16::trace::Channel::msg));
  }

  void TearDown() override {
    win16::trace::set_sink(nullptr);
    win16::testing::use_headless();
    win16::testing::reset_machine();
    win16::testing::clear_fixed_time();
    g_clock = ClockState{};
    // Emptied, so that a fixture set up again (a table's next case) starts
    // from an empty Windows directory.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

  // Registers the class and starts an instance with this command line.
  void start(const char* cmdLine = "") {
    ASSERT_TRUE(RegisterClockClass(kAppInstance));
    g_clock.hInstance = kAppInstance;
    std::vector<char> text(cmdLine, cmdLine + strlen(cmdLine) + 1);
    InitClockInstance(text.data());
    ASSERT_NE(g_clock.hwndClock, 0);
  }

  std::string path(const std::string& name) const { return m_dir + "/" + name; }

  void write_file(const std::string& name, const std::string& text) const {
    tavrin_test::write_file(path(name), text);
  }

  // The file's text; "" when it cannot be read.
  std::string read_file(const std::string& name) const {
    return tavrin_test::read_file(path(name)).value_or("");
  }

  // The traced calls with this name, in order.
  std::vector<Call> calls(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : m_calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  // The index of the first call with this name, or -1.
  int first_index(const std::string& name) const {
    for (size_t i = 0; i < m_calls.size(); ++i)
      if (m_calls[i].name == name) return static_cast<int>(i);
    return -1;
  }

  void clear_calls() { m_calls.clear(); }

  // Machine readings of this Windows mode and expanded-memory driver.
  static void simulate(DWORD winFlags, bool emsDriver, BYTE emsStatus, WORD freePages,
                       WORD totalPages) {
    win16::testing::SimulatedMachine machine;
    machine.winFlags = winFlags;
    machine.emsDriver = emsDriver;
    machine.emsStatus = emsStatus;
    machine.emsFreePages = freePages;
    machine.emsTotalPages = totalPages;
    win16::testing::simulate_machine(machine);
  }

  win16::backend::HeadlessBackend* m_screen = nullptr;
  TempDir m_temp;
  const std::string m_dir = m_temp.path();
  ScopedEnv m_windir{"WINDIR"};
  ScopedEnv m_path{"PATH"};  // tests may change it
  std::vector<Call> m_calls;
};

}  // namespace tavrin_test
