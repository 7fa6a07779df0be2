// module.cpp - the running program as a module: its file, its name, and the
// command-line text main() hands to WinMain.
#include "kernel/module.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <string_view>

namespace win16::kernel {

namespace {

// Keeps one process-wide record of the executable's path and the name derived from it, filled by
// set_module() or, when a getter runs first, on demand without argv0. The getters return
// references into that record, so a later set_module() changes what they show. Joining the command
// line uses none of it.
struct Module {
  std::string path;
  std::string name;
  bool known = false;
};

Module& module() {
  static Module m;
  return m;
}

std::string own_executable() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink() adds no NUL, so the length comes from n.
  std::string path(buf, static_cast<size_t>(n));
  // A program replaced while it runs reads as "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
    path.resize(path.size() - kDeleted.size());
  return path;
}

// Only the last extension goes, and a leading dot stays: "/opt/a.tar.gz" gives "A.TAR",
// "/opt/.tavrin" gives ".TAVRIN".
std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

void ensure_known() {
  if (!module().known) set_module(nullptr);
}

}  // namespace

void set_module(const char* argv0) {
  Module& m = module();
  m.path = own_executable();
  if (m.path.empty() && argv0 != nullptr && *argv0 != '\0') {
    char* real = realpath(argv0, nullptr);
    // The string copies the text before the free() below; an unresolvable argv0 is kept as given.
    m.path = real != nullptr ? real : argv0;
    free(real);
  }
  m.name = name_of(m.path);
  m.known = true;
}

const std::string& module_path() {
  ensure_known();
  return module().path;
}

const std::string& module_name() {
  ensure_known();
  return module().name;
}

std::string join_command_line(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    // Empty arguments still get their blank: "a", "", "b" gives two blanks between a and b.
    if (i > 1) text += ' ';
    if (argv[i] != nullptr) text += argv[i];
  }
  return text;
}

}  // namespace win16::kernel
