// The machine as Windows sees it: the mode, the expanded-memory driver, and
// opening files and devices by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "common/test_env.h"
#include "testing.h"
#include "win16.h"

namespace {

using tavrin_test::ScopedEnv;
using tavrin_test::TempDir;
using tavrin_test::write_file;

// Masking with both flags gives 0 in real mode, so a case that expects 0 checks that neither mode
// flag is set.
constexpr DWORD kModeBits = WF_STANDARD | WF_ENHANCED;

// The machine's settings outlive a single test, so each test starts and ends with a reset. SetUp
// runs before a test body changes WIN16_MODE or WIN16_EMS, so the body resets again after the
// change. TearDown runs once the body's ScopedEnv locals are gone, with the old variables back in
// place.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { win16::testing::reset_machine(); }
  void TearDown() override { win16::testing::reset_machine(); }
};

TEST_F(MachineTest, ModeFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    DWORD mode;
    bool protected_mode;
  };
  // Letter case is ignored; unset, empty and unknown values all fall back to enhanced mode.
  const Case cases[] = {
      {std::nullopt, WF_ENHANCED, true},
      {"enhanced", WF_ENHANCED, true},
      {"standard", WF_STANDARD, true},
      {"Standard", WF_STANDARD, true},
      {"real", 0, false},
      {"REAL", 0, false},
      {"", WF_ENHANCED, true},
      {"turbo", WF_ENHANCED, true},
  };
  for (const Case& c : cases) {
    ScopedEnv mode("WIN16_MODE", c.value);
    win16::testing::reset_machine();
    DWORD flags = GetWinFlags();
    const char* shown = c.value ? c.value->c_str() : "(unset)";
    EXPECT_EQ(flags & kModeBits, c.mode) << shown;
    EXPECT_EQ((flags & WF_PMODE) != 0, c.protected_mode) << shown;
    EXPECT_NE(flags & WF_CPU386, 0u) << shown;
  }
}

TEST_F(MachineTest, EnvironmentIsReadOnce) {
  ScopedEnv mode("WIN16_MODE", "standard");
  win16::testing::reset_machine();
  EXPECT_EQ(GetWinFlags() & kModeBits, static_cast<DWORD>(WF_STANDARD));
  // Changes the variable behind the ScopedEnv, whose destructor still puts back the value from
  // before the test.
  setenv("WIN16_MODE", "real", 1);
  EXPECT_EQ(GetWinFlags() & kModeBits, static_cast<DWORD>(WF_STANDARD));
  win16::testing::reset_machine();
  EXPECT_EQ(GetWinFlags() & kModeBits, 0u);
}

TEST_F(MachineTest, SimulationWinsOverTheEnvironmentUntilReset) {
  ScopedEnv mode("WIN16_MODE", "real");
  win16::testing::SimulatedMachine sim;
  sim.winFlags = WF_STANDARD | WF_PMODE | WF_CPU286;
  win16::testing::simulate_machine(sim);
  // Compared whole, without the mask: nothing from the "real" environment may mix into the
  // simulated flags.
  EXPECT_EQ(GetWinFlags(), static_cast<DWORD>(WF_STANDARD | WF_PMODE | WF_CPU286));
  win16::testing::reset_machine();
  EXPECT_EQ(GetWinFlags() & kModeBits, 0u);
}

struct EmsAnswer {
  bool opens;
  BYTE status;
  WORD free_pages;
};

// Asks in two independent ways, opening the driver's device name and requesting the page counts,
// since a driver can open and still report an error.
EmsAnswer ask_ems() {
  EmsAnswer a{};
  int handle = DosOpen("EMMXXXX0", 0);
  a.opens = handle >= 0;
  if (handle >= 0) {
    int lower = DosOpen("emmxxxx0", 0);  // device names have no case
    EXPECT_GE(lower, 0);
    DosClose(lower);
  }
  DosClose(handle);
  // Filler that shows up if a successful call leaves a count unwritten. The free count means
  // something only when the status is 0.
  WORD total = 0xEEEE;
  a.free_pages = 0xEEEE;
  a.status = EmsGetPageCounts(&a.free_pages, &total);
  if (a.status == 0) {
    EXPECT_GE(total, a.free_pages);
  }
  return a;
}

TEST_F(MachineTest, ExpandedMemoryFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    bool opens;
    BYTE status;
    WORD free_pages;  // when the status is 0
  };
  // "0" is a driver with no page free, not a missing one. "error" opens but fails the count with
  // 0x80, while a missing driver gives 0x84. 65535 is the most a WORD count can hold.
  const Case cases[] = {
      {std::nullopt, false, 0x84, 0}, {"", false, 0x84, 0},
      {"128", true, 0, 128},          {"0", true, 0, 0},
      {"65535", true, 0, 65535},      {"error", true, 0x80, 0},
      {"65536", false, 0x84, 0},  // out of range: no driver
      {"12x", false, 0x84, 0},        {"-5", false, 0x84, 0},
  };
  for (const Case& c : cases) {
    ScopedEnv ems("WIN16_EMS", c.value);
    win16::testing::reset_machine();
    EmsAnswer a = ask_ems();
    const char* shown = c.value ? c.value->c_str() : "(unset)";
    EXPECT_EQ(a.opens, c.opens) << shown;
    EXPECT_EQ(a.status, c.status) << shown;
    if (c.status == 0) {
      EXPECT_EQ(a.free_pages, c.free_pages) << shown;
    }
  }
}

TEST_F(MachineTest, SimulatedExpandedMemory) {
  // Unset, so that the reset at the end must lead back to no driver.
  ScopedEnv ems("WIN16_EMS", std::nullopt);
  win16::testing::SimulatedMachine sim;
  sim.emsDriver = true;
  sim.emsFreePages = 300;
  sim.emsTotalPages = 512;
  win16::testing::simulate_machine(sim);
  EmsAnswer a = ask_ems();
  EXPECT_TRUE(a.opens);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.free_pages, 300);

  // The driver and its page counts stay as they were, so the status alone causes the failure.
  sim.emsStatus = 0x80;
  win16::testing::simulate_machine(sim);
  EXPECT_EQ(ask_ems().status, 0x80);

  win16::testing::reset_machine();
  a = ask_ems();
  EXPECT_FALSE(a.opens);
  EXPECT_EQ(a.status, 0x84);
}

TEST_F(MachineTest, DosOpenReadsFilesAndHidesTheHandleFromChildren) {
  TempDir dir;
  write_file(dir.file("data"), "hello");
  int handle = DosOpen(dir.file("data").c_str(), 0);
  ASSERT_GE(handle, 0);
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
  char buf[8] = {};
  // Five of the eight zeroed bytes are filled, which leaves the terminator the string comparison
  // needs.
  EXPECT_EQ(read(handle, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");
  DosClose(handle);
  // Must follow the close directly: a descriptor opened in between could take the same number.
  EXPECT_EQ(fcntl(handle, F_GETFD), -1);  // closed

  EXPECT_EQ(DosOpen(dir.file("missing").c_str(), 0), -1);
  EXPECT_EQ(DosOpen("", 0), -1);
  EXPECT_EQ(DosOpen(nullptr, 0), -1);
}

}  // namespace
