// help_locate.cpp - finding a help file in the folders where it may lie.
#include "help_locate.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "help_text.h"
#include "kernel/module.h"
#include "windir.h"

#ifndef WIN16_DATADIR
#define WIN16_DATADIR "/usr/local/share"
#endif
#ifndef WIN16_DATADIR_FROM_BIN
#define WIN16_DATADIR_FROM_BIN "../share"
#endif

namespace win16::help {

namespace {

bool is_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder's entry whose name equals `name` but for case, or "".
std::string entry_ignoring_case(const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return {};
  std::string found;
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

}  // namespace

std::vector<std::string> help_search_folders() {
  namespace fs = std::filesystem;
  std::vector<std::string> folders;
  auto add = [&folders](const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (!s.empty() && std::find(folders.begin(), folders.end(), s) == folders.end())
      folders.push_back(s);
  };
  const std::string program = lower(kernel::module_name());
  const fs::path bin = fs::path(kernel::module_path()).parent_path();
  if (!bin.empty()) {
    add(bin);
    add(bin / WIN16_DATADIR_FROM_BIN / program);
  }
  add(fs::path(WIN16_DATADIR) / program);
  add(kernel::windows_directory());
  return folders;
}

Located locate_help_file(const std::string& name, const std::vector<std::string>& folders) {
  Located result;
  if (name.empty()) return result;
  if (name.find('/') != std::string::npos) {
    result.searched.push_back(name);
    if (is_file(name)) result.path = name;
    return result;
  }
  for (const std::string& folder : folders) {
    result.searched.push_back(folder);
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
