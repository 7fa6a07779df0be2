// The module's name and path, and the command-line text main() builds.
#include "kernel/module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win16::kernel::join_command_line;

std::string join(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return join_command_line(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, JoinsArgumentsAfterTheProgramName) {
  struct Case {
    std::vector<std::string> argv;
    std::string text;
  };
  const Case cases[] = {
      {{"tavrin"}, ""},
      {{"tavrin", ""}, ""},
      {{"tavrin", "2 30 32"}, "2 30 32"},        // one argument as it is
      {{"tavrin", "  1 2  3  "}, "  1 2  3  "},  // its blanks kept, trailing too
      {{"tavrin", "2", "30", "32"}, "2 30 32"},  // several: single blanks
      {{"tavrin", "a b", "", "c "}, "a b  c "},  // empty ones still get their blank
  };
  for (const Case& c : cases) EXPECT_EQ(join(c.argv), c.text) << c.argv.size() << " args";
}

TEST(CommandLine, NoArgumentsAtAll) {
  EXPECT_EQ(join_command_line(0, nullptr), "");
}

TEST(Module, NameIsTheUpperCasedFileNameWithoutFolder) {
  win16::kernel::set_module("ignored-when-proc-self-exe-answers");
  EXPECT_EQ(win16::kernel::module_name(), "TEST_KERNEL");
  const std::string& path = win16::kernel::module_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(path.ends_with("/test_kernel")) << path;
}

}  // namespace
