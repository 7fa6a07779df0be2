// Settings files under pressure: many writer processes at once with a reader
// watching, a writer killed mid-way, a lock held by another process, a
// read-only folder and a full disk.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "profile_fixture.h"

namespace profile_test {
namespace {

using std::chrono::milliseconds;
using win16::kernel::profile::set_lock_wait;

// Calls done() every millisecond until it gives true or limit has passed; its last answer.
template <typename Fn>
bool poll_until(Fn done, milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    usleep(1000);
  }
  return true;
}

constexpr int kWriters = 8;
constexpr int kKeysEach = 30;

std::string writer_section(int p) {
  return "W" + std::to_string(p);
}
std::string writer_value(int p, int i) {
  return std::to_string(p) + "-" + std::to_string(i);
}
// Appended rather than "k" + std::to_string(i), which GCC 12 at -O3 takes
// for an overlapping copy (a false -Wrestrict).
std::string writer_key(int i) {
  std::string key = "k";
  key += std::to_string(i);
  return key;
}

// Writer p: keys k0, k1, ... in order into its own section, and after each
// one its latest value into the shared key. Exits 0 when every call succeeded.
[[noreturn]] void run_writer(int p, int keys) {
  // These writers test that nothing is lost or torn; on a busy machine one may
  // wait longer than a user's write would for the seven others.
  set_lock_wait(std::chrono::seconds(60));
  const std::string section = writer_section(p);
  int failures = 0;
  for (int i = 0; i < keys; ++i) {
    const std::string key = writer_key(i), value = writer_value(p, i);
    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "TAVRIN.INI"))
      ++failures;
    if (!WritePrivateProfileString("SHARED", "last", value.c_str(), "TAVRIN.INI")) ++failures;
  }
  _exit(failures == 0 ? 0 : 1);
}

// Whether one snapshot of the file is whole: every line complete and of the
// shape the writers make, and each writer's keys a gapless run k0..kn with
// the values that writer gave them. Says what is wrong in *why.
bool snapshot_is_whole(const std::string& content, std::string* why) {
  auto fail = [why](const std::string& what) {
    *why = what;
    return false;
  };
  if (content.empty()) return true;  // not written yet
  if (content.back() != '\n') return fail("no final newline");
  std::map<std::string, std::vector<std::string>> sections;
  std::string current;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    std::string line = content.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      if (sections.count(current)) return fail("section twice: " + line);
      sections[current];
    } else if (line.find('=') != std::string::npos && !current.empty()) {
      sections[current].push_back(line);
    } else {
      return fail("stray line: " + line);
    }
  }
  for (const auto& [name, lines] : sections) {
    if (name == "SHARED") {
      if (lines.size() != 1 || lines[0].rfind("last=", 0) != 0)
        return fail("shared section broken");
      continue;
    }
    int p = std::stoi(name.substr(1));
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] != writer_key(static_cast<int>(i)) + "=" + writer_value(p, static_cast<int>(i)))
        return fail("section " + name + " has " + lines[i]);
  }
  return true;
}

// Reads the file without a lock until stop_fd becomes readable; exits 0 when
// every snapshot was whole and at least one was taken, 1 otherwise.
[[noreturn]] void run_reader(const std::string& path, int stop_fd) {
  int snapshots = 0;
  for (;;) {
    pollfd pfd{stop_fd, POLLIN, 0};
    bool stop = poll(&pfd, 1, 0) > 0;
    std::string why;
    std::string content = read_file(path).value_or("");
    if (!snapshot_is_whole(content, &why)) {
      std::fprintf(stderr, "torn snapshot (%s):\n%s\n", why.c_str(), content.c_str());
      _exit(1);
    }
    char buf[32];
    GetPrivateProfileString("SHARED", "last", "", buf, sizeof buf, "TAVRIN.INI");
    ++snapshots;
    if (stop) _exit(snapshots > 0 ? 0 : 1);
  }
}

int wait_exit_code(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using StressTest = ProfileTest;

TEST_F(StressTest, ConcurrentWritersLoseNothingAndReadersNeverSeeATornFile) {
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(stop[1]);
    run_reader(path(), stop[0]);
  }
  close(stop[0]);
  std::vector<pid_t> writers;
  for (int p = 0; p < kWriters; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) run_writer(p, kKeysEach);
    writers.push_back(pid);
  }
  for (pid_t pid : writers) EXPECT_EQ(wait_exit_code(pid), 0) << "a write failed";
  close(stop[1]);
  EXPECT_EQ(wait_exit_code(reader), 0) << "the reader saw a torn file";

  // Nothing lost: every writer's every key, and the shared key holds the
  // last value of one of the writers.
  std::string why;
  const std::string content = file();
  EXPECT_TRUE(snapshot_is_whole(content, &why)) << why;
  for (int p = 0; p < kWriters; ++p)
    for (int i = 0; i < kKeysEach; ++i)
      EXPECT_EQ(read(writer_section(p).c_str(), writer_key(i).c_str()), writer_value(p, i));
  const std::string last = read("SHARED", "last");
  bool from_a_writer = false;
  for (int p = 0; p < kWriters; ++p) from_a_writer |= last == writer_value(p, kKeysEach - 1);
  EXPECT_TRUE(from_a_writer) << last;
}

TEST_F(StressTest, AWriterKilledMidwayLeavesAWholeFile) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) run_writer(0, 100000);
  // Let it get going, then kill it wherever it is.
  const bool started =
      poll_until([&] { return read("W0", "k5") != "(default)"; }, std::chrono::seconds(60));
  kill(pid, SIGKILL);
  EXPECT_EQ(wait_exit_code(pid), 128 + SIGKILL);
  ASSERT_TRUE(started) << "the writer never wrote k5";

  std::string why;
  EXPECT_TRUE(snapshot_is_whole(file(), &why)) << why;
  EXPECT_EQ(read("W0", "k5"), "0-5");
  // The lock died with it: the next write goes through, and removes the
  // temporary file the killed writer may have left.
  EXPECT_TRUE(write("AFTER", "k", "v"));
  EXPECT_EQ(read("AFTER", "k"), "v");
  EXPECT_EQ(read("W0", "k0"), "0-0");
  EXPECT_EQ(names_in(m_dir), (std::set<std::string>{"TAVRIN.INI", "TAVRIN.INI.lock"}));
}

// Another process that holds a lock file's flock from the constructor on:
// until release(), or until it sees a writer blocked on the lock.
class LockHolder {
 public:
  enum class Until { released, a_writer_waits };

  LockHolder(const std::string& lock_path, Until until) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ready[0]);
      close(release[1]);
      hold(lock_path, until, ready[1], release[0]);
    }
    close(ready[1]);
    close(release[0]);
    m_release = release[1];
    char byte = 0;
    m_holding = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { release(); }

  bool holding() const { return m_holding; }
  // Lets the lock go; the holder's exit code (1: it never saw a writer wait).
  int release() {
    if (m_release >= 0) close(m_release);
    m_release = -1;
    int code = m_pid > 0 ? wait_exit_code(m_pid) : -1;
    m_pid = -1;
    return code;
  }

 private:
  [[noreturn]] static void hold(const std::string& lock_path, Until until, int ready,
                                int release) {
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0) _exit(2);
    if (::write(ready, "r", 1) != 1) _exit(2);
    if (until == Until::released) {
      char byte;
      while (::read(release, &byte, 1) > 0) {
      }
      _exit(0);
    }
    // A blocked flock shows in /proc/locks as "-> FLOCK ... <dev>:<inode> ...".
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    _exit(poll_until(
              [&] {
                const std::string locks = slurp("/proc/locks");
                for (size_t at = locks.find("-> FLOCK"); at != std::string::npos;
                     at = locks.find("-> FLOCK", at + 1))
                  if (locks.substr(at, locks.find('\n', at) - at).find(inode) != std::string::npos)
                    return true;
                return false;
              },
              std::chrono::seconds(20))
              ? 0
              : 1);
  }

  pid_t m_pid = -1;
  int m_release = -1;
  bool m_holding = false;
};

TEST_F(StressTest, AWriterGivesUpOnAHeldLockAndLeavesTheFile) {
  put("[T]\nK=1\n");
  const milliseconds wait(300);
  set_lock_wait(wait);
  LockHolder holder(path("TAVRIN.INI.lock"), LockHolder::Until::released);
  ASSERT_TRUE(holder.holding());
  for (const char* asked : {"TAVRIN.INI", "tavrin.ini"}) {  // every spelling meets on one lock
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WritePrivateProfileString("T", "K", "2", asked)) << asked;
    EXPECT_GE(std::chrono::steady_clock::now() - start, wait) << asked;
  }
  EXPECT_EQ(file(), "[T]\nK=1\n");
  EXPECT_EQ(names_in(m_dir), (std::set<std::string>{"TAVRIN.INI", "TAVRIN.INI.lock"}));
  EXPECT_EQ(read("T", "K"), "1") << "reading takes no lock";

  EXPECT_EQ(holder.release(), 0);
  EXPECT_TRUE(write("T", "K", "2"));
  EXPECT_EQ(file(), "[T]\nK=2\n");
}

TEST_F(StressTest, AWaitingWriterWritesOnceTheLockIsFreed) {
  put("[T]\nK=1\n");
  set_lock_wait(std::chrono::seconds(60));
  LockHolder holder(path("TAVRIN.INI.lock"), LockHolder::Until::a_writer_waits);
  ASSERT_TRUE(holder.holding());
  EXPECT_TRUE(write("T", "K", "2"));
  EXPECT_EQ(holder.release(), 0) << "the holder saw no writer wait";
  EXPECT_EQ(file(), "[T]\nK=2\n");
}

// A small tmpfs at a folder, unmounted when the object goes.
class TmpfsMount {
 public:
  explicit TmpfsMount(const std::string& dir) : m_dir(dir) {
    // mode=0700: the mount's root replaces the folder's own mode.
    m_mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount() {
    if (m_mounted) umount2(m_dir.c_str(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }
  bool make_read_only() {
    return mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  std::string m_dir;
  bool m_mounted = false;
};

TEST_F(StressTest, AReadOnlyFolderFailsAndKeepsTheFile) {
  const std::string folder = m_dir + "/ro";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ScopedEnv windir("WINDIR");
  windir.set(folder);
  std::optional<TmpfsMount> fs;
  if (geteuid() == 0) {
    // Root ignores modes: only a read-only file system says no to it.
    fs.emplace(folder);
    if (!fs->mounted()) GTEST_SKIP() << "running as root and cannot mount a tmpfs";
  }
  ASSERT_TRUE(write("T", "K", "1"));
  if (fs) {
    ASSERT_TRUE(fs->make_read_only());
  } else {
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
  }
  EXPECT_FALSE(write("T", "K", "2"));
  EXPECT_FALSE(write("T", "NEW", "2"));
  EXPECT_FALSE(write("T", nullptr, nullptr));
  EXPECT_EQ(read_file(folder + "/TAVRIN.INI"), "[T]\nK=1\n");
  EXPECT_EQ(read("T", "K"), "1");
  if (!fs) chmod(folder.c_str(), 0700);
}

TEST_F(StressTest, AFullDiskFailsAndKeepsTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "filling a disk needs a small tmpfs, which needs root";
  const std::string folder = m_dir + "/small";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  TmpfsMount fs(folder);
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  ScopedEnv windir("WINDIR");
  windir.set(folder);
  ASSERT_TRUE(write("T", "K", "1"));
  ASSERT_TRUE(write("T", "L", "2"));

  // Fill what is left.
  {
    int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
  }
  const std::string big(8000, 'v');
  EXPECT_FALSE(write("T", "K", big.c_str()));
  EXPECT_FALSE(write("T", "NEW", "v"));
  EXPECT_EQ(read_file(folder + "/TAVRIN.INI"), "[T]\nK=1\nL=2\n");
  // No temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TAVRIN.INI", "TAVRIN.INI.lock", "filler"}));

  // With room again, the same write goes through.
  ASSERT_EQ(unlink((folder + "/filler").c_str()), 0);
  EXPECT_TRUE(write("T", "K", big.c_str()));
  EXPECT_EQ(read("T", "K", 9000), big);
}

}  // namespace
}  // namespace profile_test
