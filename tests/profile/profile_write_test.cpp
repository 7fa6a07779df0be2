// Writing settings files: where keys and sections go, what stays byte for
// byte, what is refused, and where files live.
#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "kernel/windir.h"
#include "profile_fixture.h"

namespace profile_test {
namespace {

struct WriteCase {
  const char* what;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << name_part(c.what);
}

const WriteCase kWriteCases[] = {
    {"an existing key is replaced in place, keeping its spelling and layout",
     "; clock\n[Tavrin]\n  Date = ALPHA\nX=4\n", "TAVRIN", "DATE", "NO",
     "; clock\n[Tavrin]\n  Date = NO\nX=4\n"},
    {"a quoted value is replaced whole", "[T]\nK=\"old\"  \n", "T", "K", "new", "[T]\nK=new\n"},
    {"a new key goes after the section's last key, before comments and blank lines",
     "[A]\nx=1\ny=2\n; about B\n\n[B]\nz=3\n", "A", "new", "v",
     "[A]\nx=1\ny=2\nnew=v\n; about B\n\n[B]\nz=3\n"},
    {"a new key in a section without keys follows its header", "[A]\n\n[B]\nz=3\n", "a", "k", "v",
     "[A]\nk=v\n\n[B]\nz=3\n"},
    {"a new key gets the name as given, without blanks", "[A]\n", "A", "  Key  ", "v",
     "[A]\nKey=v\n"},
    {"a new section goes at the end", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new section after a file without final newline", "[A]\nx=1", "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new section after a trailing blank line", "[A]\nx=1\n\n", "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new file", nullptr, "TAVRIN", "X", "4", "[TAVRIN]\nX=4\n"},
    {"an empty file", "", "TAVRIN", "X", "4", "[TAVRIN]\nX=4\n"},
    {"a new key after a last line without newline", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"CRLF kept when replacing", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
    {"CRLF kept for a new key", "[A]\r\nx=1\r\n[B]\r\n", "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n[B]\r\n"},
    {"CRLF kept for a new section", "[A]\r\nx=1\r\n", "B", "k", "v",
     "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
    {"a lone CR at the end becomes CRLF", "[A]\r\nx=1\r", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    {"comments, orphans and other sections stay byte for byte",
     "orphan=1\n;\t\x01\xFF comment \n[B]\n  odd line\nk = v ; c\n[A]\nx=1\n\n[C]\t\nq=\n", "A",
     "x", "2",
     "orphan=1\n;\t\x01\xFF comment \n[B]\n  odd line\nk = v ; c\n[A]\nx=2\n\n[C]\t\nq=\n"},
    {"only the first of duplicate sections is written", "[A]\nx=1\n[B]\n[A]\nx=9\n", "A", "x", "2",
     "[A]\nx=2\n[B]\n[A]\nx=9\n"},
    {"a key of the later duplicate section is new in the first", "[A]\nx=1\n[B]\n[A]\ny=9\n", "A",
     "y", "2", "[A]\nx=1\ny=2\n[B]\n[A]\ny=9\n"},
    {"the first of duplicate keys is replaced", "[A]\nx=1\nX=2\n", "A", "x", "3",
     "[A]\nx=3\nX=2\n"},
    {"a key before the first header is not the section's", "x=1\n[A]\n", "A", "x", "2",
     "x=1\n[A]\nx=2\n"},
    {"an empty value is written", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
    {"a NULL value deletes the key", "[A]\nx=1\ny=2\n", "A", "x", nullptr, "[A]\ny=2\n"},
    {"deleting the last line keeps the others", "[A]\nx=1\ny=2", "A", "y", nullptr, "[A]\nx=1\n"},
    {"a NULL key deletes the section", "[A]\nx=1\n\n[B]\ny=2\n", "A", nullptr, nullptr,
     "[B]\ny=2\n"},
    {"deleting the last section", "[A]\nx=1\n\n[B]\ny=2\n", "b", nullptr, nullptr, "[A]\nx=1\n\n"},
};

class WriteRules : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteRules, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  if (c.before != nullptr) put(c.before);
  EXPECT_TRUE(write(c.section, c.key, c.value)) << c.what;
  EXPECT_EQ(file(), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRules, ::testing::ValuesIn(kWriteCases));

using WriteTest = ProfileTest;

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(WriteTest, WrittenValuesReadBack) {
  ASSERT_TRUE(write("TAVRIN", "DATE", "NUMBERIC"));
  ASSERT_TRUE(write("TAVRIN", "BACKGROUND", "0 128 255"));
  ASSERT_TRUE(write("TAVRIN2", "DATE", "NO"));
  ASSERT_TRUE(write("TAVRIN", "DATE", "ALPHA"));
  EXPECT_EQ(read("TAVRIN", "DATE"), "ALPHA");
  EXPECT_EQ(read("TAVRIN", "BACKGROUND"), "0 128 255");
  EXPECT_EQ(read("TAVRIN2", "DATE"), "NO");
  EXPECT_EQ(file(), "[TAVRIN]\nDATE=ALPHA\nBACKGROUND=0 128 255\n\n[TAVRIN2]\nDATE=NO\n");
  // The temporary files are gone; only the file and its lock remain.
  EXPECT_EQ(names_in(m_dir), (std::set<std::string>{"TAVRIN.INI", "TAVRIN.INI.lock"}));
}

TEST_F(WriteTest, WritingTheValueAKeyHasLeavesTheFileUntouched) {
  put("[T]\nK = v\nQ=\"quoted\"\n");
  struct stat before;
  ASSERT_EQ(stat(path().c_str(), &before), 0);
  EXPECT_TRUE(write("t", "k", "v"));
  EXPECT_TRUE(write("T", "Q", "quoted"));  // reads the same, so it is the same
  EXPECT_TRUE(write("T", "none", nullptr));
  EXPECT_TRUE(write("none", nullptr, nullptr));
  struct stat after;
  ASSERT_EQ(stat(path().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(file(), "[T]\nK = v\nQ=\"quoted\"\n");
}

TEST_F(WriteTest, DeletingFromAMissingFileCreatesNothing) {
  EXPECT_TRUE(write("T", "K", nullptr));
  EXPECT_TRUE(write("T", nullptr, nullptr));
  EXPECT_FALSE(exists(path()));
}

TEST_F(WriteTest, LineBreaksAndUnreadableNamesAreRefused) {
  const char* original = "[T]\r\nK=v\r\n";
  put(original);
  struct Bad {
    const char* section;
    const char* key;
    const char* value;
  };
  const Bad bad[] = {
      {"T", "K", "a\nb"},  {"T", "K", "a\rb"},        {"T", "K", "\n"},
      {"T\n", "K", "v"},   {"A\rB", "K", "v"},        {"T", "K\nX", "v"},
      {"T", "a=b", "v"},   {"T", ";K", "v"},          {"T", "[K", "v"},
      {"T", "", "v"},      {"T", "  ", "v"},          {"a]b", "K", "v"},
      {nullptr, "K", "v"}, {"T\n", nullptr, nullptr},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(write(b.section, b.key, b.value))
        << (b.section ? b.section : "(null)") << "/" << (b.key ? b.key : "(null)");
    EXPECT_EQ(file(), original);
  }
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "a\nb", "NEW.INI"));
  EXPECT_FALSE(exists(path("NEW.INI")));
}

TEST_F(WriteTest, PermissionsAreKept) {
  put("[T]\nK=1\n");
  ASSERT_EQ(chmod(path().c_str(), 0640), 0);
  ASSERT_TRUE(write("T", "K", "2"));
  struct stat st;
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file gets the usual mode under the umask.
  mode_t old_mask = umask(027);
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "1", "NEW.INI"));
  umask(old_mask);
  ASSERT_EQ(stat(path("NEW.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WriteTest, ASymlinkIsWrittenThroughAndKept) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0700), 0);
  write_file(path("real/clock.ini"), "[T]\nK=1\n");
  ASSERT_EQ(symlink("real/clock.ini", path().c_str()), 0);
  ASSERT_TRUE(write("T", "K", "2"));
  struct stat st;
  ASSERT_EQ(lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(path("real/clock.ini")), "[T]\nK=2\n");
  EXPECT_EQ(read("T", "K"), "2");

  // A link to a file not yet there: the file is made where the link points.
  ASSERT_EQ(symlink("real/later.ini", path("LATER.INI").c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "3", "LATER.INI"));
  ASSERT_EQ(lstat(path("LATER.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(path("real/later.ini")), "[T]\nK=3\n");
}

TEST_F(WriteTest, ALinkLoopOrADirectoryFails) {
  ASSERT_EQ(symlink("LOOP.INI", path("LOOP.INI").c_str()), 0);
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "1", "LOOP.INI"));
  ASSERT_EQ(mkdir(path("DIR.INI").c_str(), 0700), 0);
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "1", "DIR.INI"));
  char buf[8];
  EXPECT_EQ(GetPrivateProfileString("T", "K", "d", buf, sizeof buf, "DIR.INI"), 1);
}

TEST_F(WriteTest, ANamedFolderIsUsedAsItIs) {
  const std::string other = m_dir + "/elsewhere.ini";
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "v", other.c_str()));
  EXPECT_EQ(read_file(other), "[T]\nK=v\n");
  EXPECT_FALSE(exists(path()));
  const std::string missing = m_dir + "/no/such/folder.ini";
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "v", missing.c_str()));
  EXPECT_FALSE(exists(m_dir + "/no"));
}

TEST_F(WriteTest, TheWindowsDirectoryIsMadeOnFirstWrite) {
  ScopedEnv windir("WINDIR");
  const std::string deep = m_dir + "/a/b";
  windir.set(deep);
  EXPECT_EQ(read("T", "K"), "(default)");
  EXPECT_FALSE(exists(m_dir + "/a"));
  ASSERT_TRUE(write("T", "K", "v"));
  EXPECT_EQ(read_file(deep + "/TAVRIN.INI"), "[T]\nK=v\n");
  for (const std::string& made : {m_dir + "/a", deep}) {
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
}

TEST_F(WriteTest, TheWindowsDirectoryComesFromTheEnvironment) {
  ScopedEnv windir("WINDIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
  using win16::kernel::resolve_in_windows_directory;
  using win16::kernel::windows_directory;

  windir.set("/w/dir");
  xdg.set("/x");
  EXPECT_EQ(windows_directory(), "/w/dir");
  EXPECT_EQ(resolve_in_windows_directory("TAVRIN.INI"), "/w/dir/TAVRIN.INI");
  EXPECT_EQ(resolve_in_windows_directory("/etc/other.ini"), "/etc/other.ini");
  EXPECT_EQ(resolve_in_windows_directory("sub/other.ini"), "sub/other.ini");

  windir.set("");  // empty counts as unset
  EXPECT_EQ(windows_directory(), "/x/tavrin");
  windir.clear();
  EXPECT_EQ(windows_directory(), "/x/tavrin");

  xdg.clear();
  home.set("/home/someone");
  EXPECT_EQ(windows_directory(), "/home/someone/.config/tavrin");
  xdg.set("");
  EXPECT_EQ(windows_directory(), "/home/someone/.config/tavrin");

  // And the files really go there.
  xdg.set(m_dir + "/config");
  ASSERT_TRUE(write("T", "K", "v"));
  EXPECT_EQ(read_file(m_dir + "/config/tavrin/TAVRIN.INI"), "[T]\nK=v\n");
  EXPECT_EQ(read("T", "K"), "v");
}

TEST_F(WriteTest, AReadOnlyFileIsNotRewritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  put("[T]\nK=1\n");
  ASSERT_EQ(chmod(path().c_str(), 0444), 0);
  EXPECT_FALSE(write("T", "K", "2"));
  EXPECT_TRUE(write("T", "K", "1")) << "nothing to change, nothing refused";
  EXPECT_EQ(file(), "[T]\nK=1\n");
}

}  // namespace
}  // namespace profile_test
