// profile_fixture.h - a temporary Windows directory for settings-file tests,
// with the environment it changes put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/test_env.h"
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

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// $WINDIR is a fresh temporary folder; TAVRIN.INI in it is the file under test.
class ProfileTest : public ::testing::Test {
 protected:
  static constexpr const char* kFile = "TAVRIN.INI";

  void SetUp() override {
    ASSERT_FALSE(m_dir.empty());
    m_windir.set(m_dir);
  }

  std::string path(const std::string& name = kFile) const { return m_dir + "/" + name; }
  void put(const std::string& content) { write_file(path(), content); }
  std::string file() const { return read_file(path()).value_or(""); }

  // The string the key reads as, with "(default)" for the default.
  std::string read(const char* section, const char* key, int size = 256) {
    std::string buf(static_cast<size_t>(size), '#');
    int n = GetPrivateProfileString(section, key, "(default)", buf.data(), size, kFile);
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
