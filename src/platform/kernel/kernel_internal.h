// kernel_internal.h - the kernel piece's inner workings that its files share
// and that its unit tests check directly. Not for the program.
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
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
MemInfo read_meminfo();
void reset_meminfo_file();

// ---- disks (disk.cpp)

// A drive's free-space answer from a statvfs result, in DOS's shape: the
// bytes it stands for are exactly f_bavail * f_frsize (f_blocks for the total).
DOSDISKFREE disk_free_from_statvfs(const struct statvfs& vfs);
// The folder a drive number stands for ("" when the drive is invalid):
// 0 the current folder, 1..26 the link in $WINDIR/dosdevices.
std::string drive_folder(BYTE drive);
void reset_disk_overrides();

// ---- machine (machine.cpp)

// Forgets what the environment said about the mode and the expanded-memory
// driver, so that the next reading looks again.
void reload_machine_environment();

}  // namespace win16::kernel
