// Settings files under pressure: many writer processes at once with a reader
// watching, a writer killed mid-way, a read-only folder and a full disk.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "profile_fixture.h"

namespace profile_test {
namespace {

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
  for (int tries = 0; tries < 2000 && read("W0", "k5") == "(default)"; ++tries) usleep(1000);
  kill(pid, SIGKILL);
  EXPECT_EQ(wait_exit_code(pid), 128 + SIGKILL);

  std::string why;
  EXPECT_TRUE(snapshot_is_whole(file(), &why)) << why;
  EXPECT_EQ(read("W0", "k5"), "0-5");
  // The lock died with it: the next write goes through.
  EXPECT_TRUE(write("AFTER", "k", "v"));
  EXPECT_EQ(read("AFTER", "k"), "v");
  EXPECT_EQ(read("W0", "k0"), "0-0");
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
