// windir.cpp - the Windows directory: $WINDIR, else the user's configuration
// folder for the clock.
#include "windir.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace win16::kernel {

namespace {

const char* non_empty_env(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

// The home folder: $HOME, else the password database's entry.
std::string home_directory() {
  if (const char* home = non_empty_env("HOME")) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0')
    return found->pw_dir;
  return ".";
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string windows_directory() {
  std::string dir;
  windows_directory(&dir);
  return dir;
}

void windows_directory(std::string* dir) {
  if (const char* windir = non_empty_env("WINDIR")) {
    dir->assign(windir);
  } else if (const char* xdg = non_empty_env("XDG_CONFIG_HOME")) {
    dir->assign(xdg);
    dir->append("/tavrin");
  } else {
    dir->assign(home_directory());
    dir->append("/.config/tavrin");
  }
}

std::string resolve_in_windows_directory(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string dir = windows_directory();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

bool make_directories(const std::string& path) {
  if (path.empty()) return false;
  if (is_directory(path)) return true;
  // Each prefix ending before a '/', then the whole path; blank components
  // ("a//b") and a leading '/' make no mkdir of their own.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    if (path[pos - 1] == '/') continue;
    std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return is_directory(path);
}

}  // namespace win16::kernel
