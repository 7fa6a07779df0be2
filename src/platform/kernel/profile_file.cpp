// profile_file.cpp - whole-file reads and atomic, exclusive rewrites of a
// settings file.
//
// The lock is flock() on a separate "<NAME>.lock" file beside the settings
// file (its name in capitals, so that every spelling of the file meets on
// one lock), never on the settings file itself: every write replaces the
// file by rename, so a lock on it would be held on an inode that is no longer
// the file, and the next writer would lock the new one at the same time. The
// lock file is never renamed or removed, so all writers meet on one inode.
// flock rather than fcntl locks because fcntl locks belong to the process and
// are dropped when any descriptor of the file is closed, which is easy to do
// by accident; flock belongs to the open descriptor and ends with it (also
// when the process dies). The wait for it is bounded (profile_lock.h).
//
// A writer's temporary file exists only while it holds the lock, so any that
// the next writer finds under the lock was left by one that died; it goes.
#include "profile_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ascii.h"
#include "profile_lock.h"
#include "profile_parse.h"

namespace win16::kernel::profile {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

// Temporary files are ".<name>.XXXXXX.tmp" beside the file they replace.
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempRandom = 6;  // the X's that mkostemps fills

// A file descriptor that closes itself.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : m_fd(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
  ~UniqueFd() { reset(); }
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Closes now and tells whether the close reported no error.
  bool close_checked() {
    int fd = m_fd;
    m_fd = -1;
    return fd < 0 || ::close(fd) == 0 || errno == EINTR;
  }
  void reset() { close_checked(); }

 private:
  int m_fd;
};

// A temporary file made with mkostemps, removed unless it was renamed away.
class TempFile {
 public:
  TempFile(const std::string& dir, const std::string& base)
      : m_path(dir + "/." + base + "." + std::string(kTempRandom, 'X') + std::string(kTempSuffix)) {
    m_fd = UniqueFd(mkostemps(m_path.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC));
    if (!m_fd) m_path.clear();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    m_fd.reset();
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  explicit operator bool() const { return static_cast<bool>(m_fd); }
  int fd() const { return m_fd.get(); }
  const std::string& path() const { return m_path; }
  bool close() { return m_fd.close_checked(); }
  void keep() { m_path.clear(); }  // it has become the file

 private:
  std::string m_path;
  UniqueFd m_fd;
};

std::string dir_name(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_all(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Opens path for reading; with *st filled when it is a regular file.
UniqueFd open_regular(const std::string& path, struct stat* st) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return fd;
  if (::fstat(fd.get(), st) != 0 || !S_ISREG(st->st_mode)) {
    fd.reset();
    errno = EINVAL;
  }
  return fd;
}

// The process's file-creation mask, without changing it (umask() would).
mode_t current_umask() {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (f == nullptr) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "Umask:", 6) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      break;
    }
  }
  std::fclose(f);
  return mask;
}

// Calls fn(name) for each entry of the folder but "." and "..".
template <typename Fn>
void for_each_entry(const std::string& dir, Fn fn) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return;
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") fn(name);
  }
}

// The lock file of a settings file: its name in capitals and ".lock".
std::string lock_path(const std::string& target) {
  std::string base = base_name(target);
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return dir_name(target) + "/" + base + ".lock";
}

// Whether entry is the name of one of base's temporary files (base in any case).
bool is_temporary_of(std::string_view entry, std::string_view base) {
  if (entry.size() != 1 + base.size() + 1 + kTempRandom + kTempSuffix.size()) return false;
  if (entry.front() != '.' || !iequals(entry.substr(1, base.size()), base)) return false;
  std::string_view rest = entry.substr(1 + base.size());
  if (rest.front() != '.' || !rest.ends_with(kTempSuffix)) return false;
  for (char c : rest.substr(1, kTempRandom))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

// Removes the temporary files of base that writers killed mid-way left. Only
// under the lock: then no live writer has one.
void remove_dead_temporaries(const std::string& dir, const std::string& base) {
  std::vector<std::string> dead;
  for_each_entry(dir, [&](std::string_view name) {
    if (is_temporary_of(name, base)) dead.emplace_back(name);
  });
  for (const std::string& name : dead) ::unlink((dir + "/" + name).c_str());
}

// Reads the file a write replaces into *old (left empty when there is no
// file), with its status in *st; false when it is there but cannot be read.
bool read_old(const std::string& target, struct stat* st, std::optional<std::string>* old) {
  UniqueFd in = open_regular(target, st);
  if (!in) return errno == ENOENT;
  old->emplace();
  (*old)->reserve(static_cast<size_t>(st->st_size));
  return read_all(in.get(), **old);
}

// As Windows treats a read-only file: one without any write permission is
// read-only for everyone, root included; one this process may not write
// anyway is not rewritten behind its owner's back.
bool read_only(const std::string& target, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0;
}

void sync_directory(const std::string& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has happened; a folder that cannot be synced does not undo it.
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  struct stat st;
  UniqueFd fd = open_regular(path, &st);
  if (!fd) return std::nullopt;
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  if (!read_all(fd.get(), data)) return std::nullopt;
  return data;
}

std::string find_spelling(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  const std::string base = base_name(path);
  if (base.empty()) return path;
  std::string best;
  for_each_entry(dir_name(path), [&](std::string_view name) {
    if (iequals(name, base) && (best.empty() || name < best)) best = name;
  });
  return best.empty() ? path : path.substr(0, path.size() - base.size()) + best;
}

std::optional<std::string> write_target(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n;
    while ((n = ::readlink(current.c_str(), buf.data(), buf.size())) >= 0 &&
           static_cast<size_t>(n) == buf.size())
      buf.resize(buf.size() * 2);
    if (n <= 0) return current;  // vanished or unreadable: let the write find out
    std::string link(buf.data(), static_cast<size_t>(n));
    current = link.front() == '/' ? link : dir_name(current) + "/" + link;
  }
  return std::nullopt;
}

UpdateResult update_file(const std::string& path, const Edit& edit) {
  std::optional<std::string> target = write_target(path);
  if (!target) return UpdateResult::failed;
  const std::string dir = dir_name(*target);

  UniqueFd lock(::open(lock_path(*target).c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644));
  if (!lock || !lock_exclusive(lock.get())) return UpdateResult::failed;
  remove_dead_temporaries(dir, base_name(*target));

  // Under the lock: the file as the last writer left it, also when another
  // writer made it under another spelling while this one waited.
  struct stat st;
  std::optional<std::string> old;
  if (!read_old(*target, &st, &old)) return UpdateResult::failed;
  if (!old) {
    target = find_spelling(*target);
    if (!read_old(*target, &st, &old)) return UpdateResult::failed;
  }

  std::optional<std::string> next = edit(old);
  if (!next) return UpdateResult::unchanged;
  if (old && read_only(*target, st)) return UpdateResult::failed;

  TempFile tmp(dir, base_name(*target));
  if (!tmp) return UpdateResult::failed;
  const mode_t mode = old ? (st.st_mode & 07777) : (0666 & ~current_umask());
  if (!write_all(tmp.fd(), *next) || ::fchmod(tmp.fd(), mode) != 0) return UpdateResult::failed;
  if (old && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Keeps the owner where we may (root editing a user's file); else the
    // file becomes ours, as any editor's save would make it.
    [[maybe_unused]] int ignored = ::fchown(tmp.fd(), st.st_uid, st.st_gid);
  }
  if (::fsync(tmp.fd()) != 0 || !tmp.close()) return UpdateResult::failed;
  if (::rename(tmp.path().c_str(), target->c_str()) != 0) return UpdateResult::failed;
  tmp.keep();
  sync_directory(dir);
  return UpdateResult::written;
}

}  // namespace win16::kernel::profile
