// kernel_internal.h - the kernel piece's inner workings that its files share
// and that its unit tests check directly. Not for the program.
//
// The readings can be told to answer as another machine would (a fixed
// clock, another mode, other memory and disk figures): the tests' hooks
// (testing/) set them through the calls marked "instead of".
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win16.h"

namespace win16::kernel {

// ---- programs (exec.cpp)

// Where WinExec would find the program named by the first word of a command:
// the path to run, or the Windows-style error (2 file not found, 3 path not
// found, 11 not an executable) when there is none.
struct ProgramLookup {
  std::string path;
  UINT error = 0;  // 0: path is set
};
ProgramLookup resolve_program(std::string_view word);

// A command split as WinExec splits it: the first word (leading blanks
// skipped) and everything after the one blank that ends it, byte for byte.
struct CommandParts {
  std::string_view program;
  std::string_view tail;
};
CommandParts split_command(std::string_view command);

// Starts path with argv (argv[0] included) without a shell, with default
// signal dispositions and an empty signal mask, and has it reaped when it
// ends so it never lingers as a zombie. Gives 0 and the pid, or an errno.
int spawn_reaped(const std::string& path, const std::vector<std::string>& argv, pid_t* pid);

// ---- memory figures (memory.cpp)

// What /proc/meminfo says, in bytes.
struct MemInfo {
  bool ok = false;         // the file could be read
  uint64_t available = 0;  // MemAvailable, else MemFree + Buffers + Cached
  uint64_t swap_free = 0;
  uint64_t total = 0;  // MemTotal
  uint64_t swap_total = 0;
};
MemInfo parse_meminfo(std::string_view text);
// The file's figures; while a message is handled, those of the first
// reading in its moment (kernel/moment.h).
MemInfo read_meminfo();
// Memory figures from this file instead of /proc/meminfo ("" for the real one).
void set_meminfo_file(const std::string& path);

// ---- disks (disk.cpp)

// A drive's free-space answer from a statvfs result, in DOS's shape: the
// bytes it stands for are exactly f_bavail * f_frsize (f_blocks for the total).
DOSDISKFREE disk_free_from_statvfs(const struct statvfs& vfs);
// The folder a drive number stands for, into *folder (reusing its storage);
// false when the drive is invalid. 0 is the current folder, 1..26 the link
// in $WINDIR/dosdevices.
bool drive_folder(BYTE drive, std::string* folder);
// The free-space answer for one drive (1 = A ...) instead of asking the disk;
// nullptr removes it.
void set_disk_free(BYTE drive, const DOSDISKFREE* info);
void reset_disk_overrides();

// ---- machine (machine.cpp)

// The answers of GetWinFlags and of the expanded-memory driver. The defaults
// are the real machine's: enhanced mode, no driver.
struct Machine {
  DWORD winFlags = WF_ENHANCED | WF_PMODE | WF_CPU386 | WF_80x87;
  bool emsDriver = false;  // "EMMXXXX0" opens
  BYTE emsStatus = 0;      // AH of the page-count call; nonzero is an error
  WORD emsFreePages = 0;
  WORD emsTotalPages = 0;
};
// This machine instead of the one the environment (WIN16_MODE, WIN16_EMS)
// describes, until reload_machine_environment().
void simulate_machine(const Machine& machine);
// Forgets what the environment said about the mode and the expanded-memory
// driver, and any simulation, so that the next reading looks again.
void reload_machine_environment();

// ---- the DOS clock (dos.cpp)

struct LocalMoment {
  int year, month, day, hour, minute, second;  // month 1-12
};
// The DOS clock and calendar read this moment (local time) instead of the
// real clock; nullopt goes back to the real one.
void fix_local_time(const std::optional<LocalMoment>& moment);

// localtime_r() for the user's zone, converting once per minute.
void local_time(time_t seconds, struct tm* out);

}  // namespace win16::kernel
