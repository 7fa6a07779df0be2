// exec.cpp - WinExec: run a program by its first word, without a shell, and
// reap it when it ends.
//
// The first word names the program; everything after the blank that ends it
// goes to the new process as ONE argument, so that main()'s joining rule hands
// the child exactly the text its parent gave. Children are reaped from a
// SIGCHLD handler that waits only for the pids this file started (a small
// lock-free table): waiting for every child would steal the exit status of a
// process another piece of the program started and waits for itself.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "ascii.h"
#include "kernel/module.h"
#include "kernel_internal.h"
#include "trace/trace.h"
#include "win16.h"
#include "windir.h"

extern char** environ;

namespace win16::kernel {

namespace {

// Windows' answers for a launch that fails.
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kOutOfMemory = 8;
constexpr UINT kBadFormat = 11;
constexpr UINT kStarted = 33;  // any value above 31 means success

// ---- the children we wait for

// A slot holds 0 (free), kReserved (a launch is under way) or a child's pid.
constexpr pid_t kReserved = -1;
constexpr size_t kMaxChildren = 128;
std::array<std::atomic<pid_t>, kMaxChildren> g_children{};
static_assert(std::atomic<pid_t>::is_always_lock_free);

struct sigaction g_previous_action;  // the SIGCHLD handling we found, chained to

// Waits for every recorded child that has ended. Async-signal-safe.
void reap_children() {
  for (auto& slot : g_children) {
    pid_t pid = slot.load(std::memory_order_acquire);
    if (pid <= 0) continue;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // ECHILD: someone else waited for it; the slot is free either way.
    if (r == pid || (r < 0 && errno == ECHILD)) slot.compare_exchange_strong(pid, 0);
  }
}

void on_child_signal(int sig, siginfo_t* info, void* context) {
  int saved_errno = errno;
  reap_children();
  const struct sigaction& prev = g_previous_action;
  if ((prev.sa_flags & SA_SIGINFO) != 0) {
    if (prev.sa_sigaction != nullptr) prev.sa_sigaction(sig, info, context);
  } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
  }
  errno = saved_errno;
}

void install_child_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = on_child_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, &g_previous_action);
  });
}

std::atomic<pid_t>* reserve_slot() {
  for (auto& slot : g_children) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, kReserved)) return &slot;
  }
  return nullptr;
}

// ---- finding the program

bool has_exe_extension(std::string_view word) {
  return word.size() > 4 && iequals(word.substr(word.size() - 4), ".exe");
}

bool names_own_module(std::string_view word) {
  if (has_exe_extension(word)) word.remove_suffix(4);
  return !word.empty() && iequals(word, module_name());
}

enum class Candidate { runnable, not_runnable, absent };

Candidate probe(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Candidate::absent;
  if (S_ISDIR(st.st_mode)) return Candidate::absent;  // as a PATH search does
  if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return Candidate::runnable;
  return Candidate::not_runnable;
}

ProgramLookup lookup_path(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return {path, 0};
    return {{}, kBadFormat};
  }
  if (errno != ENOENT) return {{}, kPathNotFound};  // ENOTDIR, ELOOP, EACCES on a folder...
  size_t slash = path.rfind('/');
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  return {{}, is_directory(folder) ? kFileNotFound : kPathNotFound};
}

// The names a bare word may have on disk: as given, then lower-case, and the
// same without a ".EXE" that a Windows command line may carry.
std::vector<std::string> spellings(std::string_view word) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    if (name.empty()) return;
    for (const std::string& n : names)
      if (n == name) return;
    names.push_back(std::move(name));
  };
  add(std::string(word));
  add(ascii_lowered(word));
  if (has_exe_extension(word)) {
    std::string_view stem = word.substr(0, word.size() - 4);
    add(std::string(stem));
    add(ascii_lowered(stem));
  }
  return names;
}

std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  const std::string& self = module_path();
  size_t slash = self.rfind('/');
  if (slash != std::string::npos) folders.push_back(slash == 0 ? "/" : self.substr(0, slash));
  const char* env = std::getenv("PATH");
  std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (true) {
    size_t colon = path.find(':', start);
    std::string folder = path.substr(start, colon == std::string::npos ? colon : colon - start);
    folders.push_back(folder.empty() ? "." : folder);  // an empty entry is the current folder
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return folders;
}

ProgramLookup search(std::string_view word) {
  bool found_unrunnable = false;
  const std::vector<std::string> names = spellings(word);
  for (const std::string& folder : search_folders()) {
    for (const std::string& name : names) {
      std::string candidate = folder + "/" + name;
      switch (probe(candidate)) {
        case Candidate::runnable: return {candidate, 0};
        case Candidate::not_runnable: found_unrunnable = true; break;
        case Candidate::absent: break;
      }
    }
  }
  return {{}, found_unrunnable ? kBadFormat : kFileNotFound};
}

UINT result_for_errno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kPathNotFound;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return kOutOfMemory;
    case ENOEXEC:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case ELIBBAD: return kBadFormat;
    default: return kFileNotFound;
  }
}

UINT launch(std::string_view command) {
  CommandParts parts = split_command(command);
  if (parts.program.empty()) return 0;
  ProgramLookup found = resolve_program(parts.program);
  if (found.error != 0) return found.error;
  std::vector<std::string> argv{found.path};
  if (!parts.tail.empty()) argv.emplace_back(parts.tail);
  pid_t pid = 0;
  int err = spawn_reaped(found.path, argv, &pid);
  return err == 0 ? kStarted : result_for_errno(err);
}

}  // namespace

CommandParts split_command(std::string_view command) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t begin = 0;
  while (begin < command.size() && is_blank(command[begin])) ++begin;
  size_t end = begin;
  while (end < command.size() && !is_blank(command[end])) ++end;
  CommandParts parts;
  parts.program = command.substr(begin, end - begin);
  if (end < command.size()) parts.tail = command.substr(end + 1);
  return parts;
}

ProgramLookup resolve_program(std::string_view word) {
  if (word.empty()) return {{}, kFileNotFound};
  if (word.find('/') != std::string_view::npos) return lookup_path(std::string(word));
  if (names_own_module(word) && !module_path().empty()) return {module_path(), 0};
  return search(word);
}

int spawn_reaped(const std::string& path, const std::vector<std::string>& argv, pid_t* pid) {
  install_child_handler();
  std::atomic<pid_t>* slot = reserve_slot();
  if (slot == nullptr) return EAGAIN;

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child starts clean: nothing blocked, every signal at its default
  // (we ignore SIGPIPE, which a child must not inherit).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Nor does it inherit a descriptor beyond the standard three, as a program
  // Windows starts inherits no handle: not ours, nor those we inherited.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);

  pid_t child = 0;
  int err = posix_spawn(&child, path.c_str(), &files, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    slot->store(0, std::memory_order_release);
    return err;
  }
  slot->store(child, std::memory_order_release);
  // The child may have ended before its pid was recorded, its SIGCHLD finding
  // nothing to wait for: look once more now that it is in the table.
  reap_children();
  if (pid != nullptr) *pid = child;
  return 0;
}

}  // namespace win16::kernel

UINT WinExec(LPCSTR lpCmdLine, UINT nCmdShow) {
  (void)nCmdShow;  // every program shows itself as it likes
  UINT result = lpCmdLine != nullptr ? win16::kernel::launch(lpCmdLine) : 0;
  WIN16_TRACE(exec, "WinExec cmd=%s result=%u", win16::trace::quote(lpCmdLine).c_str(), result);
  return result;
}
