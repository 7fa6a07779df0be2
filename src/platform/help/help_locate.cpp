// help_locate.cpp - finding a help file in the folders where it may lie.
#include "help_locate.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "help_text.h"
#include "kernel/module.h"
#include "windir.h"

#ifndef WIN16_DATADIR
// Used when the build names no data folder of its own; help_search_folders() appends "/" and the
// lower-case program name to it.
#define WIN16_DATADIR "/usr/local/share"
#endif
#ifndef WIN16_DATADIR_FROM_BIN
#define WIN16_DATADIR_FROM_BIN "../share"
#endif

namespace win16::help {

namespace {

// stat() follows symbolic links, so a link to a regular file counts, while a folder or a dangling
// link of that name does not.
bool is_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder's entry whose name equals `name` but for case, or "".
std::string entry_ignoring_case(const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.c_str());
  // A folder that is missing or cannot be read counts as one without the file, so the search goes
  // on to the next.
  if (d == nullptr) return {};
  std::string found;
  // readdir() gives entries in no set order, so when several names differ only in case, whichever
  // comes first is taken.
  while (dirent* e = readdir(d)) {
    if (equal_ignoring_case(e->d_name, name) && is_file(folder + "/" + e->d_name)) {
      found = folder + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The folder that holds the file `path` names ("" for a bare name).
std::string parent_of(const std::string& path) {
  // "/usr/bin/prog" gives "/usr/bin", and "/prog" gives "/" rather than the empty string that
  // stands for a bare name.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Written out rather than through std::filesystem, whose locale tables
// every copy of the program would otherwise relocate at its start.
std::string normal_path(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t at = 0;
  // The bound is inclusive so that the last part is taken too: with no further slash, end becomes
  // the size and at moves one past it, which ends the loop.
  while (at <= path.size()) {
    size_t end = std::min(path.find('/', at), path.size());
    std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes a real name before it but not another "..", which a relative path has to
      // keep: "a/../../b" becomes "../b", while "/../x" becomes "/x".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (absolute) continue;  // nothing lies above the root
    }
    parts.push_back(std::move(part));
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? "/" : "") + parts[i];
  return out.empty() && !path.empty() ? "." : out;
}

std::vector<std::string> help_search_folders() {
  std::vector<std::string> folders;
  // Paths are compared after normalising, so two spellings of one folder are searched once. For
  // /usr/local/bin/prog, the folder /usr/local/bin/../share/prog turns into /usr/local/share/prog,
  // the same as the built-in default.
  auto add = [&folders](const std::string& p) {
    std::string s = normal_path(p);
    if (!s.empty() && std::find(folders.begin(), folders.end(), s) == folders.end())
      folders.push_back(s);
  };
  const std::string program = lower(kernel::module_name());
  const std::string bin = parent_of(kernel::module_path());
  if (!bin.empty()) {
    add(bin);
    add(bin + "/" WIN16_DATADIR_FROM_BIN "/" + program);
  }
  add(std::string(WIN16_DATADIR) + "/" + program);
  add(kernel::windows_directory());
  return folders;
}

Located locate_help_file(const std::string& name, const std::vector<std::string>& folders) {
  Located result;
  if (name.empty()) return result;
  // A name with a folder gets no second try with its case ignored; the name itself is listed as
  // the one place searched, even when nothing is there.
  if (name.find('/') != std::string::npos) {
    result.searched.push_back(name);
    if (is_file(name)) result.path = name;
    return result;
  }
  for (const std::string& folder : folders) {
    result.searched.push_back(folder);
    // The exact spelling wins within one folder, but folder order comes first: a name differing in
    // case in an earlier folder beats an exact one in a later folder.
    std::string exact = folder + "/" + name;
    if (is_file(exact)) {
      result.path = exact;
      return result;
    }
    if (std::string other = entry_ignoring_case(folder, name); !other.empty()) {
      result.path = other;
      return result;
    }
  }
  return result;
}

}  // namespace win16::help
