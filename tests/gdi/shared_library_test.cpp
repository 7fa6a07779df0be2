// Opening a library by its soname and binding its calls: a library that
// opens and whose calls work, one that is not there, and one that lacks a
// call; the error texts name what is missing and the package to install.
#include "gdi/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using win16::gdi::SharedLibrary;
using Cosine = double (*)(double);

constexpr char kMath[] = "libm.so.6";

TEST(SharedLibrary, OpensByItsSonameAndBindsWorkingCalls) {
  SharedLibrary lib(kMath, "libc6");
  Cosine cosine = nullptr;
  ASSERT_TRUE(lib.bind("cos", &cosine)) << lib.error();
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_TRUE(lib.ok());
  EXPECT_EQ(lib.error(), "");
  std::string file = lib.file();
  EXPECT_EQ(std::filesystem::path(file).filename(), kMath);
  EXPECT_TRUE(std::filesystem::path(file).is_absolute()) << file;
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST(SharedLibrary, AMissingLibraryNamesItselfAndItsPackage) {
  SharedLibrary lib("libtavrin-absent.so.9", "libtavrin-absent9");
  Cosine cosine = nullptr;
  EXPECT_FALSE(lib.bind("cos", &cosine));
  EXPECT_EQ(cosine, nullptr);
  EXPECT_FALSE(lib.ok());
  EXPECT_NE(lib.error().find("libtavrin-absent.so.9"), std::string::npos) << lib.error();
  EXPECT_NE(lib.error().find("the package libtavrin-absent9 provides"), std::string::npos)
      << lib.error();
  EXPECT_EQ(lib.file(), "");
}

// The first call missing is the one named; the calls after it are not
// looked up, so a half-bound set is never taken for a whole one.
TEST(SharedLibrary, AMissingCallIsNamedAndStopsTheBinding) {
  SharedLibrary lib(kMath, "libc6");
  Cosine cosine = nullptr, absent = nullptr, sine = nullptr;
  EXPECT_TRUE(lib.bind("cos", &cosine));
  EXPECT_FALSE(lib.bind("tavrin_absent_call", &absent));
  EXPECT_FALSE(lib.bind("sin", &sine));
  EXPECT_EQ(sine, nullptr);
  EXPECT_FALSE(lib.ok());
  EXPECT_EQ(lib.error(),
            "libm.so.6 lacks the call tavrin_absent_call (the package libc6 provides libm.so.6)");
}

// Each set of calls is bound once, on the first question, and kept.
struct MathCalls {
  Cosine cosine = nullptr;
  int binds = 0;
};
void bind_math(SharedLibrary& lib, MathCalls* c) {
  lib.bind("cos", &c->cosine);
  ++c->binds;
}
struct AbsentCalls {
  Cosine cosine = nullptr;
};
void bind_absent(SharedLibrary& lib, AbsentCalls* c) {
  lib.bind("cos", &c->cosine);
}

TEST(SharedLibrary, BoundCallsAreBoundOnceAndKept) {
  std::string why = "untouched";
  const MathCalls* first = win16::gdi::bound_calls(kMath, "libc6", bind_math, &why);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->cosine(0.0), 1.0);
  EXPECT_EQ(win16::gdi::bound_calls(kMath, "libc6", bind_math, &why), first);
  EXPECT_EQ(first->binds, 1);
  EXPECT_EQ(why, "untouched");

  for (int ask = 0; ask < 2; ++ask) {
    why.clear();
    EXPECT_EQ(
        win16::gdi::bound_calls("libtavrin-absent.so.9", "libtavrin-absent9", bind_absent, &why),
        nullptr);
    EXPECT_NE(why.find("libtavrin-absent.so.9"), std::string::npos) << ask << ": " << why;
  }
}

}  // namespace
