// profile_fixture.h - a temporary Windows directory for settings-file tests,
// with the environment it changes put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "common/test_env.h"
#include "kernel/profile_lock.h"
#include "win16.h"

namespace profile_test {

using tavrin_test::read_file;
using tavrin_test::ScopedEnv;
using tavrin_test::TempDir;
using tavrin_test::write_file;

// A case's description as a test-name part: letters and digits, '_' between words.
inline std::string name_part(const char* what) {
  std::string out;
  for (const char* p = what; *p != '\0'; ++p) {
    bool word = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (word) {
      out += *p;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// The whole file as it is on disk ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
  return tavrin_test::read_file(path).value_or("");
}

// Writes the bytes exactly (NULs included).
inline void spit(const std::string& path, std::string_view content) {
  write_file(path, std::string(content));
}

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// $WINDIR is a fresh temporary folder; TAVRIN.INI in it is the file under test.
class ProfileTest : public ::testing::Test {
 protected:
  static constexpr const char* kFile = "TAVRIN.INI";

  void SetUp() override {
    ASSERT_FALSE(m_dir.empty());
    m_windir.set(m_dir);
  }
  void TearDown() override {
    win16::kernel::profile::set_lock_wait(win16::kernel::profile::kDefaultLockWait);
    // A test may have made the folder read-only: the fixture's folder must go.
    std::error_code ec;
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }

  std::string path(const std::string& name = kFile) const { return m_dir + "/" + name; }
  void put(std::string_view content) { spit(path(), content); }
  std::string file() const { return slurp(path()); }

  // The string the key reads as, "(default)" for the default unless another is given.
  std::string read(const char* section, const char* key, int size = 256,
                   const char* fallback = "(default)") {
    std::string buf(static_cast<size_t>(size), '#');
    int n = GetPrivateProfileString(section, key, fallback, buf.data(), size, kFile);
    EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
    return buf.substr(0, static_cast<size_t>(n));
  }
  BOOL write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, kFile);
  }

  TempDir m_temp;
  const std::string m_dir = m_temp.path();
  ScopedEnv m_windir{"WINDIR"};
};

}  // namespace profile_test
