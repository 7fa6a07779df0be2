// WinExec: finding the program, handing over the command line unchanged,
// the Windows-style results, and reaping the children.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/test_env.h"
#include "kernel/kernel_internal.h"
#include "kernel/module.h"
#include "trace/trace.h"
#include "win16.h"

extern char** environ;

namespace {

using tavrin_test::read_file;
using tavrin_test::ScopedEnv;
using tavrin_test::TempDir;
using tavrin_test::write_file;

constexpr auto kDeadline = std::chrono::seconds(20);

// Our children as /proc lists them: pid and state letter.
std::vector<std::pair<pid_t, char>> children_of_self() {
  std::vector<std::pair<pid_t, char>> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    auto stat = read_file(std::string("/proc/") + entry->d_name + "/stat");
    if (!stat) continue;
    size_t paren = stat->rfind(')');
    if (paren == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (sscanf(stat->c_str() + paren + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == getpid()) found.emplace_back(atoi(entry->d_name), state);
  }
  closedir(proc);
  return found;
}

// Waits until every child we started is gone; gives what is left at the deadline.
std::vector<std::pair<pid_t, char>> wait_until_no_children(pid_t except = 0) {
  auto until = std::chrono::steady_clock::now() + kDeadline;
  std::vector<std::pair<pid_t, char>> left;
  do {
    left = children_of_self();
    std::erase_if(left, [except](const auto& c) { return c.first == except; });
    if (left.empty()) break;
    usleep(5000);
  } while (std::chrono::steady_clock::now() < until);
  return left;
}

// The descriptors a process has open, by number (the listing's own left out
// when it is this process's).
std::set<int> descriptors_of(const std::string& pid) {
  std::set<int> fds;
  DIR* dir = opendir(("/proc/" + pid + "/fd").c_str());
  if (dir == nullptr) return fds;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    int fd = atoi(entry->d_name);
    if (pid != "self" || fd != dirfd(dir)) fds.insert(fd);
  }
  closedir(dir);
  return fds;
}

class WinExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    win16::kernel::set_module(nullptr);
    // Writes its argument count and first argument, then moves the file into
    // place so the test never reads it half written.
    add_script("tvk-echo",
               "printf '%s\\n%s' \"$#\" \"$1\" > \"$TVK_OUT.part\" && mv \"$TVK_OUT.part\" "
               "\"$TVK_OUT\"\n");
    // Becomes cat, so the status read is that of a process started as the
    // child was, not of a shell busy with a job of its own.
    add_script("tvk-signals", "exec cat /proc/self/status > \"$TVK_OUT\"\n");
  }

  void add_script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    std::string path = m_dir.file(name);
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), mode);
  }

  // The child's report once it holds `complete`, or nothing if it did not
  // before the deadline.
  std::optional<std::string> wait_for_output(std::string_view complete) {
    auto until = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < until) {
      auto text = read_file(m_out);
      if (text && text->find(complete) != std::string::npos) return text;
      usleep(5000);
    }
    return std::nullopt;
  }

  std::optional<std::string> run_and_read(const std::string& command,
                                          std::string_view complete = "") {
    unlink(m_out.c_str());
    UINT result = WinExec(command.c_str(), SW_SHOWNORMAL);
    EXPECT_GT(result, 31u) << command;
    if (result <= 31) return std::nullopt;
    return wait_for_output(complete);
  }

  TempDir m_dir;
  std::string m_out = m_dir.file("out");
  ScopedEnv m_path{"PATH", m_dir.path() + ":" + (getenv("PATH") ? getenv("PATH") : "/bin")};
  ScopedEnv m_out_env{"TVK_OUT", m_out};
};

TEST_F(WinExecTest, TailArrivesAsOneArgumentByteForByte) {
  struct Case {
    std::string command;
    std::string report;  // "$#" newline "$1"
  };
  const Case cases[] = {
      {"tvk-echo", "0\n"},
      {"tvk-echo ", "0\n"},  // the separating blank alone leaves no tail
      {"tvk-echo 2 30 32", "1\n2 30 32"},
      {"tvk-echo  two  blanks, trailing too  ", "1\n two  blanks, trailing too  "},
      {"  tvk-echo x", "1\nx"},  // leading blanks are skipped
      {"tvk-echo 'quoted' \"x\" $HOME *", "1\n'quoted' \"x\" $HOME *"},  // no shell
      {"TVK-ECHO upper", "1\nupper"},                                    // then the lower-case name
      {"tvk-echo.EXE ext", "1\next"},  // a Windows extension is dropped
      {m_dir.file("tvk-echo") + " by path", "1\nby path"},
  };
  for (const Case& c : cases) {
    auto report = run_and_read(c.command);
    ASSERT_TRUE(report.has_value()) << c.command;
    EXPECT_EQ(*report, c.report) << c.command;
  }
}

TEST_F(WinExecTest, FailuresGiveWindowsResults) {
  write_file(m_dir.file("plain.txt"), "not a program\n");  // no execute bit
  add_script("tvk-plain", "exit 0\n", 0644);
  write_file(m_dir.file("garbage"), std::string("\x01\x02\x03junk", 7));
  chmod(m_dir.file("garbage").c_str(), 0755);
  struct Case {
    std::string command;
    UINT result;
  };
  const Case cases[] = {
      {"", 0},
      {"    ", 0},
      {"tvk-no-such-program arg", 2},
      {m_dir.file("missing"), 2},
      {"/no-such-folder-tvk/prog", 3},
      {m_dir.file("plain.txt") + "/below", 3},  // a file used as a folder
      {m_dir.file("plain.txt"), 11},
      {"tvk-plain", 11},  // found on PATH but not executable
      {m_dir.file("garbage"), 11},
      {m_dir.path(), 11},  // a folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(WinExec(c.command.c_str(), SW_SHOWNORMAL), c.result) << c.command;
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), 0u);
}

TEST_F(WinExecTest, OwnModuleNameRunsThisProgram) {
  const std::string& self = win16::kernel::module_path();
  ASSERT_FALSE(self.empty());
  for (const char* word : {"test_kernel", "TEST_KERNEL", "Test_Kernel.exe", "TEST_KERNEL.EXE"}) {
    win16::kernel::ProgramLookup found = win16::kernel::resolve_program(word);
    EXPECT_EQ(found.error, 0u) << word;
    EXPECT_EQ(found.path, self) << word;
  }
  // Another name that merely starts like ours is searched for as usual.
  EXPECT_EQ(win16::kernel::resolve_program("test_kernelx").error, 2u);
}

TEST_F(WinExecTest, SearchFindsPathPrograms) {
  win16::kernel::ProgramLookup found = win16::kernel::resolve_program("TVK-ECHO");
  EXPECT_EQ(found.error, 0u);
  EXPECT_EQ(found.path, m_dir.file("tvk-echo"));
  found = win16::kernel::resolve_program("sh");
  EXPECT_EQ(found.error, 0u);
  EXPECT_EQ(access(found.path.c_str(), X_OK), 0) << found.path;
}

TEST(SplitCommand, FirstWordAndTheRestAfterOneBlank) {
  struct Case {
    const char* command;
    const char* program;
    const char* tail;
  };
  const Case cases[] = {
      {"TAVRIN 1 2 3", "TAVRIN", "1 2 3"},
      {"  prog   a ", "prog", "  a "},
      {"prog\targ", "prog", "arg"},
      {"prog", "prog", ""},
      {"prog ", "prog", ""},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    auto parts = win16::kernel::split_command(c.command);
    EXPECT_EQ(parts.program, c.program) << '"' << c.command << '"';
    EXPECT_EQ(parts.tail, c.tail) << '"' << c.command << '"';
  }
}

TEST_F(WinExecTest, ChildStartsWithDefaultSignalsAndNothingBlocked) {
  // The layer ignores SIGPIPE; a child must not inherit that, nor our mask.
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &old_mask);

  auto report = run_and_read("tvk-signals", "\nSigCgt:");

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  ASSERT_TRUE(report.has_value());
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  size_t at = report->find("SigBlk:");
  ASSERT_NE(at, std::string::npos) << *report;
  ASSERT_EQ(sscanf(report->c_str() + at, "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2)
      << *report;
  // Bits 0-30 are signals 1-31; the C library keeps its own real-time ones above.
  constexpr unsigned long long kStandardSignals = 0x7FFFFFFFull;
  EXPECT_EQ(blocked & kStandardSignals, 0u) << *report;
  EXPECT_EQ(ignored & kStandardSignals, 0u) << *report;
}

TEST_F(WinExecTest, ChildrenAreReapedAndNoneStaysAZombie) {
  ASSERT_TRUE(wait_until_no_children().empty());
  for (int i = 0; i < 25; ++i) ASSERT_GT(WinExec("true", SW_SHOWNORMAL), 31u);
  auto left = wait_until_no_children();
  for (auto [pid, state] : left) ADD_FAILURE() << "child " << pid << " left in state " << state;
}

TEST_F(WinExecTest, ReapingLeavesOtherChildrenToTheirOwnWaiter) {
  ASSERT_GT(WinExec("true", SW_SHOWNORMAL), 31u);  // the reaper is in place
  // A child started elsewhere in the process, which its starter waits for.
  char sh[] = "/bin/sh", dash_c[] = "-c", script[] = "exit 7";
  char* argv[] = {sh, dash_c, script, nullptr};
  pid_t other = 0;
  ASSERT_EQ(posix_spawn(&other, "/bin/sh", nullptr, nullptr, argv, environ), 0);
  for (int i = 0; i < 10; ++i) ASSERT_GT(WinExec("true", SW_SHOWNORMAL), 31u);
  EXPECT_TRUE(wait_until_no_children(other).empty());

  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(WinExecTest, DescriptorsTheLayerKeepsAreClosedOnExec) {
  std::set<int> before = descriptors_of("self");
  {
    ScopedEnv channels("WIN16_TRACE", "exec");
    ScopedEnv file("WIN16_TRACE_FILE", m_dir.file("trace.log"));
    win16::trace::init_from_environment();
    std::set<int> opened = descriptors_of("self");
    for (int fd : before) opened.erase(fd);
    ASSERT_EQ(opened.size(), 1u) << "the trace file";
    int flags = fcntl(*opened.begin(), F_GETFD);
    EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) != 0);
  }
  win16::trace::init_from_environment();  // closes the file again
  EXPECT_EQ(descriptors_of("self"), before);
}

TEST_F(WinExecTest, TraceFileNameCanTellTheProcessesApart) {
  {
    ScopedEnv channels("WIN16_TRACE", "exec");
    ScopedEnv file("WIN16_TRACE_FILE", m_dir.file("trace-%p-%p.log"));
    win16::trace::init_from_environment();
    WinExec("true", SW_SHOWNORMAL);
  }
  win16::trace::init_from_environment();
  std::string pid = std::to_string(getpid());
  auto text = read_file(m_dir.file("trace-" + pid + "-" + pid + ".log"));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "exec WinExec cmd=\"true\" result=33\n");
}

TEST_F(WinExecTest, ChildHoldsNoDescriptorButTheStandardThree) {
  // Reports its pid, then becomes sleep: what it holds then is what it got.
  add_script("tvk-hold",
             "echo $$ > \"$TVK_OUT.part\" && mv \"$TVK_OUT.part\" \"$TVK_OUT\" && exec sleep 60\n");
  std::optional<std::string> report;
  {
    // One descriptor the program itself inherited without close-on-exec,
    // and the trace file the layer keeps open.
    int inherited = open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 3);
    ScopedEnv channels("WIN16_TRACE", "exec");
    ScopedEnv file("WIN16_TRACE_FILE", m_dir.file("trace.log"));
    win16::trace::init_from_environment();
    report = run_and_read("tvk-hold", "\n");
    close(inherited);
  }
  win16::trace::init_from_environment();
  ASSERT_TRUE(report.has_value());
  std::string pid = report->substr(0, report->find('\n'));

  // sleep opens files of its own while it starts (locale data): what it got
  // from us is what stays open once it sleeps.
  const std::set<int> standard{0, 1, 2};
  auto until = std::chrono::steady_clock::now() + kDeadline;
  std::string exe;
  std::set<int> held;
  for (;;) {
    char link[256] = "";
    ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), link, sizeof link - 1);
    exe.assign(link, n > 0 ? static_cast<size_t>(n) : 0);
    held = descriptors_of(pid);
    if ((exe.ends_with("/sleep") && held == standard) || std::chrono::steady_clock::now() > until)
      break;
    usleep(5000);
  }
  EXPECT_TRUE(exe.ends_with("/sleep")) << exe;
  EXPECT_EQ(held, standard);
  kill(atoi(pid.c_str()), SIGKILL);
  EXPECT_TRUE(wait_until_no_children().empty());
}

TEST_F(WinExecTest, EachLaunchIsTraced) {
  std::vector<std::string> lines;
  win16::trace::set_sink(
      [&lines](win16::trace::Channel, std::string_view text) { lines.emplace_back(text); },
      static_cast<unsigned>(win16::trace::Channel::exec));
  WinExec("tvk-no-such \"x\"", SW_SHOWNORMAL);
  WinExec("true", SW_SHOWNORMAL);
  win16::trace::set_sink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "WinExec cmd=\"tvk-no-such \\\"x\\\"\" result=2");
  EXPECT_EQ(lines[1], "WinExec cmd=\"true\" result=33");
}

}  // namespace
