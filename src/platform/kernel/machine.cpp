// machine.cpp - what kind of machine Windows thinks it runs on: the mode
// (GetWinFlags), the expanded-memory driver, and opening files and devices
// by name as DOS does (DosOpen, DosClose).
//
// By default the mode is enhanced and there is no expanded-memory driver.
// WIN16_MODE=standard|enhanced|real and WIN16_EMS=<free pages>|error make the
// layer answer as another machine would; they are read once, on first use.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "ascii.h"
#include "kernel_internal.h"
#include "win16.h"

namespace win16::kernel {

namespace {

constexpr DWORD kCpuFlags = WF_CPU386 | WF_80x87;
constexpr DWORD kEnhanced = WF_ENHANCED | WF_PMODE | kCpuFlags;
constexpr DWORD kStandard = WF_STANDARD | WF_PMODE | kCpuFlags;
constexpr DWORD kReal = kCpuFlags;

// Status codes of the expanded-memory driver (AH).
constexpr BYTE kEmsOk = 0x00;
constexpr BYTE kEmsSoftwareError = 0x80;
constexpr BYTE kEmsNoSuchFunction = 0x84;  // what an absent driver's vector answers
// A simulated driver's total, unless its free count is larger: 32 MB of pages.
constexpr WORD kEmsTotalPages = 2048;

constexpr std::string_view kEmsDevice = "EMMXXXX0";

static_assert(Machine{}.winFlags == kEnhanced, "a machine is the real one unless told otherwise");

struct State {
  bool loaded = false;  // the environment has been read
  bool simulated = false;
  Machine machine;
};

State& state() {
  static State s;
  return s;
}

DWORD mode_from_environment() {
  const char* mode = std::getenv("WIN16_MODE");
  if (mode == nullptr) return kEnhanced;
  if (iequals(mode, "standard")) return kStandard;
  if (iequals(mode, "real")) return kReal;
  return kEnhanced;  // "enhanced", and anything we do not know
}

// WIN16_EMS: a decimal count of free pages (0..65535), or "error" for a
// driver that fails the page-count call. Anything else means no driver.
void ems_from_environment(Machine* m) {
  const char* ems = std::getenv("WIN16_EMS");
  if (ems == nullptr || *ems == '\0') return;
  if (iequals(ems, "error")) {
    m->emsDriver = true;
    m->emsStatus = kEmsSoftwareError;
    return;
  }
  unsigned long pages = 0;
  for (const char* p = ems; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return;
    pages = pages * 10 + static_cast<unsigned long>(*p - '0');
    if (pages > 0xFFFF) return;
  }
  m->emsDriver = true;
  m->emsStatus = kEmsOk;
  m->emsFreePages = static_cast<WORD>(pages);
  m->emsTotalPages = m->emsFreePages > kEmsTotalPages ? m->emsFreePages : kEmsTotalPages;
}

const Machine& machine() {
  State& s = state();
  if (!s.simulated && !s.loaded) {
    s.machine = Machine{};
    s.machine.winFlags = mode_from_environment();
    ems_from_environment(&s.machine);
    s.loaded = true;
  }
  return s.machine;
}

}  // namespace

void reload_machine_environment() {
  state().loaded = false;
  state().simulated = false;
}

void simulate_machine(const Machine& machine) {
  State& s = state();
  s.simulated = true;
  s.machine = machine;
}

}  // namespace win16::kernel

DWORD GetWinFlags(void) {
  return win16::kernel::machine().winFlags;
}

int DosOpen(LPCSTR name, BYTE accessMode) {
  (void)accessMode;  // files open for reading: nothing here writes through DOS
  if (name == nullptr || *name == '\0') return -1;
  if (win16::kernel::iequals(name, win16::kernel::kEmsDevice)) {
    if (!win16::kernel::machine().emsDriver) return -1;
    // The driver's handle only has to be a real one that DosClose can close.
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  return open(name, O_RDONLY | O_CLOEXEC);
}

void DosClose(int handle) {
  if (handle >= 0) close(handle);
}

BYTE EmsGetPageCounts(WORD* unallocatedPages, WORD* totalPages) {
  const win16::kernel::Machine& m = win16::kernel::machine();
  BYTE status = m.emsDriver ? m.emsStatus : win16::kernel::kEmsNoSuchFunction;
  bool ok = status == win16::kernel::kEmsOk;
  // On an error the counts read as 0 rather than as whatever was there.
  if (unallocatedPages != nullptr) *unallocatedPages = ok ? m.emsFreePages : 0;
  if (totalPages != nullptr) *totalPages = ok ? m.emsTotalPages : 0;
  return status;
}
