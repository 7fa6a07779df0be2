// profile_file.cpp - whole-file reads and atomic, exclusive rewrites of a
// settings file.
//
// The lock is flock() on a separate "<name>.lock" file beside the settings
// file, never on the settings file itself: every write replaces the file by
// rename, so a lock on it would be held on an inode that is no longer the
// file, and the next writer would lock the new one at the same time. The lock
// file is never renamed or removed, so all writers meet on one inode. flock
// rather than fcntl locks because fcntl locks belong to the process and are
// dropped when any descriptor of the file is closed, which is easy to do by
// accident; flock belongs to the open descriptor and ends with it (also when
// the process dies).
#include "profile_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win16::kernel::profile {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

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

// A temporary file made with mkostemp, removed unless it was renamed away.
class TempFile {
 public:
  explicit TempFile(const std::string& pattern) : m_path(pattern) {
    m_fd = UniqueFd(mkostemp(m_path.data(), O_CLOEXEC));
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

bool lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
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

  UniqueFd lock(::open((*target + ".lock").c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644));
  if (!lock || !lock_exclusive(lock.get())) return UpdateResult::failed;

  // Under the lock: the file as the last writer left it.
  struct stat st;
  std::optional<std::string> old;
  if (UniqueFd in = open_regular(*target, &st)) {
    old.emplace();
    old->reserve(static_cast<size_t>(st.st_size));
    if (!read_all(in.get(), *old)) return UpdateResult::failed;
  } else if (errno != ENOENT) {
    return UpdateResult::failed;
  }

  std::optional<std::string> next = edit(old);
  if (!next) return UpdateResult::unchanged;
  // A file its owner made read-only is not rewritten behind its back.
  if (old && ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
    return UpdateResult::failed;

  TempFile tmp(dir + "/." + base_name(*target) + ".XXXXXX");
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
