// Writing settings files: where keys and sections go, what stays byte for
// byte, what is refused, and where files live.
#include <sys/stat.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/windir.h"
#include "profile_fixture.h"

namespace profile_test {
namespace {

using namespace std::string_view_literals;  // "...\0..."sv keeps the NULs of a file

// Writes, deletes and flushes settings through the Windows profile call and the fixture's helpers,
// then compares the bytes on disk with what is expected. A table of cases drives one parameterized
// test for layout within a file. The tests after it cover what the bytes alone don't show:
// refusals, file modes, links, folders, name lookup and leftovers of other writers. This constant
// has a null data pointer, while "" has a non-null one; that is how a case tells a missing file
// from an empty one.
constexpr std::string_view kNoFile;  // as before: there is no file

// One write and the file it must leave. A null value asks for the key's deletion, a null key for
// the whole section's, and three nulls for a flush. The views point into string literals, so rows
// must not be built from temporary strings. A file holding a NUL needs the sv suffix, or the view
// would end at the first NUL.
struct WriteCase {
  const char* what;
  std::string_view before;
  const char* section;
  const char* key;
  const char* value;
  std::string_view after;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of WriteCase.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << name_part(c.what);
}

// Expected files are spelled out whole, so a change outside the target line fails too. A new
// section is set off by one blank line, added only where none is there: both "x=1\n" and "x=1\n\n"
// end up as "x=1\n\n[B]\nk=v\n". New lines take over the file's line ending, even when the last
// line was closed differently: after "[A]\r\nx=1\r" the added line is "y=2\r\n".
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
    {"a new file", kNoFile, "TAVRIN", "X", "4", "[TAVRIN]\nX=4\n"},
    {"an empty file", "", "TAVRIN", "X", "4", "[TAVRIN]\nX=4\n"},
    {"a new key after a last line without newline", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"CRLF kept when replacing", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
    {"CRLF kept for a new key", "[A]\r\nx=1\r\n[B]\r\n", "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n[B]\r\n"},
    {"CRLF kept for a new section", "[A]\r\nx=1\r\n", "B", "k", "v",
     "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
    {"a lone CR at the end ends the line", "[A]\r\nx=1\r", "A", "y", "2", "[A]\r\nx=1\ry=2\r\n"},
    {"CR CR LF: the value is replaced, the endings stay", "[T]\r\nCLOCK=NO\r\r\n", "T", "CLOCK",
     "YES", "[T]\r\nCLOCK=YES\r\r\n"},
    {"CR alone kept for a new key", "[T]\rA=1\r", "T", "K", "v", "[T]\rA=1\rK=v\r"},
    {"CR alone kept for a new section", "[T]\rA=1\r", "U", "k", "v", "[T]\rA=1\r\r[U]\rk=v\r"},
    {"a byte-order mark stays first; its section is changed in place", "\xEF\xBB\xBF[T]\nK=v\n",
     "T", "K", "w", "\xEF\xBB\xBF[T]\nK=w\n"},
    {"a new key in the section after a byte-order mark", "\xEF\xBB\xBF[T]\nK=v\n", "T", "L", "1",
     "\xEF\xBB\xBF[T]\nK=v\nL=1\n"},
    {"deleting the first section keeps the byte-order mark", "\xEF\xBB\xBF[T]\nK=v\n[U]\n", "T",
     nullptr, nullptr, "\xEF\xBB\xBF[U]\n"},
    {"a file that is only a byte-order mark", "\xEF\xBB\xBF", "T", "K", "v",
     "\xEF\xBB\xBF[T]\nK=v\n"},
    {"a value a NUL ends is replaced whole", "[T]\nA=be\0fore\nB=1\n"sv, "T", "A", "x",
     "[T]\nA=x\nB=1\n"},
    {"a key a NUL ends is found by its name", "[T]\nN\0K=5\n"sv, "T", "N", "6",
     "[T]\nN\0K=6\n"sv},
    {"a section a NUL ends is found by its name", "[T\0X]\nK=5\n"sv, "t", "K", "6",
     "[T\0X]\nK=6\n"sv},
    {"a '[' line without ']' does not end the section", "[A]\nx=1\n[B\ny=1\n", "A", "y", "2",
     "[A]\nx=1\n[B\ny=2\n"},
    {"a section named up to the last ']'", "[a]b]\nK=1\n", "A]B", "K", "2", "[a]b]\nK=2\n"},
    {"a new section whose name holds ']'", "[A]\n", "x]y", "k", "v", "[A]\n\n[x]y]\nk=v\n"},
    {"a header without a name ends the section before it", "[A]\nx=1\n[]\ny=2\n", "A", "y", "3",
     "[A]\nx=1\ny=3\n[]\ny=2\n"},
    {"flushing changes nothing", "[A]\nx=1\n", nullptr, nullptr, nullptr, "[A]\nx=1\n"},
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

// The fixture already brings the test base class, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in that base twice.
class WriteRules : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteRules, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  // The test is on the pointer, not on empty(): the empty-file case must create a file of zero
  // bytes, and only kNoFile must skip this step.
  if (c.before.data() != nullptr) put(c.before);
  // A failed write does not end the test, so the comparison below still shows what happened to the
  // file.
  EXPECT_TRUE(write(c.section, c.key, c.value)) << c.what;
  EXPECT_EQ(file(), c.after) << c.what;
}

// Each row becomes a test of its own with a fresh fixture, so rows can't affect one another and a
// new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Cases, WriteRules, ::testing::ValuesIn(kWriteCases));

using WriteTest = ProfileTest;

// The fourth write goes back to a key of the first section after a second section exists. DATE
// must change in its old place, ahead of BACKGROUND, rather than be appended.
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

// A write that changes nothing must succeed without replacing or rewriting the file. The four
// calls cover an equal value under another spelling of the names, an equal value in quotes, and
// the deletion of a key and of a section that don't exist.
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
  // A file swapped for a new copy would show another inode, and one rewritten in place a newer
  // time. Nanoseconds are compared as well, because a rewrite can fall within the same second.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(file(), "[T]\nK = v\nQ=\"quoted\"\n");
}

// Deleting what isn't there counts as success, but it must not leave an empty file behind. The
// last call flushes without even a file name.
TEST_F(WriteTest, DeletingFromAMissingFileOrFlushingCreatesNothing) {
  EXPECT_TRUE(write("T", "K", nullptr));
  EXPECT_TRUE(write("T", nullptr, nullptr));
  EXPECT_TRUE(write(nullptr, nullptr, nullptr));
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(exists(path()));
}

TEST_F(WriteTest, LineBreaksAndUnreadableNamesAreRefused) {
  // The "[ ]" section with its own K is bait: a write or deletion with a blank section name would
  // have something to hit, and the comparison after each call would show it.
  const char* original = "[T]\r\nK=v\r\n[ ]\r\nK=w\r\n";
  put(original);
  struct Bad {
    const char* section;
    const char* key;
    const char* value;
  };
  // The rows cover line breaks in value, section and key, then key names that would read back as
  // something else: "a=b" would become key a, ";K" a comment and "[K" the start of a header. A
  // null section is refused as soon as a key is given.
  const Bad bad[] = {
      {"T", "K", "a\nb"},  {"T", "K", "a\rb"},        {"T", "K", "\n"},
      {"T\n", "K", "v"},   {"A\rB", "K", "v"},        {"T", "K\nX", "v"},
      {"T", "a=b", "v"},   {"T", ";K", "v"},          {"T", "[K", "v"},
      {"T", "", "v"},      {"T", "  ", "v"},          {nullptr, "K", "v"},
      {"T\n", nullptr, nullptr},
      // A section without a name cannot be written or deleted, as it cannot be read.
      {"", "K", "v"},      {" \t", "K", "v"},        {"", "K", nullptr},
      {" ", nullptr, nullptr},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(write(b.section, b.key, b.value))
        << (b.section ? b.section : "(null)") << "/" << (b.key ? b.key : "(null)");
    // Compared after every refusal, so a damaged file is blamed on the row that did it.
    EXPECT_EQ(file(), original);
  }
  // The refusal must come before the file is created, so a bad value leaves no new file either.
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "a\nb", "NEW.INI"));
  EXPECT_FALSE(exists(path("NEW.INI")));
}

TEST_F(WriteTest, PermissionsAreKept) {
  put("[T]\nK=1\n");
  ASSERT_EQ(chmod(path().c_str(), 0640), 0);
  ASSERT_TRUE(write("T", "K", "2"));
  struct stat st;
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries and keeps the permission, set-id
  // and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file gets the usual mode under the umask.
  mode_t old_mask = umask(027);
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "1", "NEW.INI"));
  umask(old_mask);
  ASSERT_EQ(stat(path("NEW.INI").c_str(), &st), 0);
  // A mode of 0666 less the bits of umask 027 gives 0640: the group loses write, others lose
  // everything.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WriteTest, ASymlinkIsWrittenThroughAndKept) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0700), 0);
  write_file(path("real/clock.ini"), "[T]\nK=1\n");
  // The link's target is relative, so it is resolved from the folder that holds the link, not from
  // the process's working directory.
  ASSERT_EQ(symlink("real/clock.ini", path().c_str()), 0);
  ASSERT_TRUE(write("T", "K", "2"));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell a kept link from one
  // replaced by a regular file.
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

// A link that points to itself never resolves, and a directory can't be written as a file; both
// must come back as failure. Reading the directory yields the default "d", whose length of 1 is
// the return value.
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
  // Folders named by the caller are not created, unlike the Windows directory in the next test.
  // The check below looks at the topmost missing folder, so a partly made path is noticed too.
  const std::string missing = m_dir + "/no/such/folder.ini";
  EXPECT_FALSE(WritePrivateProfileString("T", "K", "v", missing.c_str()));
  EXPECT_FALSE(exists(m_dir + "/no"));
}

TEST_F(WriteTest, TheWindowsDirectoryIsMadeOnFirstWrite) {
  ScopedEnv windir("WINDIR");
  const std::string deep = m_dir + "/a/b";
  windir.set(deep);
  // Reading comes first because it must return the default without creating any folder; only the
  // write after it may.
  EXPECT_EQ(read("T", "K"), "(default)");
  EXPECT_FALSE(exists(m_dir + "/a"));
  ASSERT_TRUE(write("T", "K", "v"));
  EXPECT_EQ(read_file(deep + "/TAVRIN.INI"), "[T]\nK=v\n");
  // Both levels were missing, so each must have been created with access for the owner alone, not
  // just the innermost one.
  for (const std::string& made : {m_dir + "/a", deep}) {
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
}

// Checks the order of lookup: WINDIR as it stands, then XDG_CONFIG_HOME plus /tavrin, then HOME
// plus /.config/tavrin. The variables change between calls, so a directory remembered from an
// earlier call would fail here.
TEST_F(WriteTest, TheWindowsDirectoryComesFromTheEnvironment) {
  ScopedEnv windir("WINDIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
  using win16::kernel::resolve_in_windows_directory;
  using win16::kernel::windows_directory;

  windir.set("/w/dir");
  xdg.set("/x");
  EXPECT_EQ(windows_directory(), "/w/dir");
  EXPECT_EQ(resolve_in_windows_directory("TAVRIN.INI"), "/w/dir/TAVRIN.INI");
  EXPECT_EQ(resolve_in_windows_directory("/etc/other.ini"), "/etc/other.ini");
  // Any slash in the name keeps it out of the Windows directory, so a relative path is returned
  // unchanged just like an absolute one.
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

// A file without write permission is read-only whoever writes, root included.
TEST_F(WriteTest, AReadOnlyFileIsNotRewritten) {
  struct ModeCase {
    mode_t mode;
    bool writable;
  };
  // 0555 has execute bits but no write bit, so it shows that only write permission counts.
  const ModeCase cases[] = {{0444, false}, {0400, false}, {0555, false}, {0644, true}, {0600, true}};
  for (const ModeCase& c : cases) {
    put("[T]\nK=1\n");
    ASSERT_EQ(chmod(path().c_str(), c.mode), 0);
    EXPECT_EQ(write("T", "K", "2"), c.writable ? TRUE : FALSE) << std::oct << c.mode;
    EXPECT_EQ(write("T", "NEW", nullptr), TRUE) << "nothing to delete, nothing refused";
    if (c.writable) {
      EXPECT_EQ(file(), "[T]\nK=2\n") << std::oct << c.mode;
      continue;
    }
    // K still holds 1 because the write of 2 above was refused, so this call has nothing to
    // change. It must stay after that one.
    EXPECT_TRUE(write("T", "K", "1")) << "nothing to change, nothing refused";
    EXPECT_FALSE(write("T", "K", nullptr));
    EXPECT_FALSE(write("T", nullptr, nullptr));
    EXPECT_EQ(file(), "[T]\nK=1\n") << std::oct << c.mode;
    struct stat st;
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    chmod(path().c_str(), 0644);  // so that the next case can put its file
  }
}

// Each file on disk holds its own name as the value of K, so the value read back tells which file
// was opened.
struct SpellingCase {
  const char* what;
  std::vector<const char*> on_disk;  // each holds [T] K=<its own name>
  const char* asked;
  const char* found;  // the file read and written; nullptr: none, a new one is made
};

// As on Windows, the file is found whatever the case of its name.
TEST_F(WriteTest, TheFileIsFoundWhateverTheCaseOfItsName) {
  // In byte order capitals come before small letters: 'T' is 0x54 and 't' is 0x74, so "Tavrin.Ini"
  // precedes both "tAVRIN.INI" and "tavrin.ini".
  const SpellingCase cases[] = {
      {"small letters on disk", {"tavrin.ini"}, "TAVRIN.INI", "tavrin.ini"},
      {"mixed case on disk", {"Tavrin.Ini"}, "TAVRIN.INI", "Tavrin.Ini"},
      {"mixed case asked", {"TAVRIN.INI"}, "tavrin.Ini", "TAVRIN.INI"},
      {"the exact spelling wins", {"tavrin.ini", "Tavrin.Ini", "TAVRIN.INI"}, "tavrin.ini",
       "tavrin.ini"},
      {"else the first in byte order", {"tavrin.ini", "Tavrin.Ini", "tAVRIN.INI"}, "TAVRIN.INI",
       "Tavrin.Ini"},
      {"a new file gets the name as asked", {"other.ini"}, "Tavrin.Ini", nullptr},
  };
  for (const SpellingCase& c : cases) {
    // The folder is emptied for each case, since a file left by the one before would match the
    // name in any case and be found instead.
    std::filesystem::remove_all(m_dir);
    ASSERT_TRUE(std::filesystem::create_directory(m_dir));
    for (const char* name : c.on_disk) spit(path(name), std::string("[T]\nK=") + name + "\n");
    char buf[32];
    GetPrivateProfileString("T", "K", "(default)", buf, sizeof buf, c.asked);
    EXPECT_STREQ(buf, c.found ? c.found : "(default)") << c.what;

    ASSERT_TRUE(WritePrivateProfileString("T", "K", "new", c.asked)) << c.what;
    const char* written = c.found ? c.found : c.asked;
    EXPECT_EQ(slurp(path(written)), "[T]\nK=new\n") << c.what;
    // The lock has the capitalized name whatever spelling was asked for or found, so writers that
    // spell the name differently still meet at one lock.
    std::set<std::string> expected{written, "TAVRIN.INI.lock"};
    for (const char* name : c.on_disk) {
      expected.insert(name);
      // Made a string_view so that the texts are compared; two char pointers would be compared by
      // address.
      if (std::string_view(name) != written) {
        EXPECT_EQ(slurp(path(name)), std::string("[T]\nK=") + name + "\n") << c.what;
      }
    }
    EXPECT_EQ(names_in(m_dir), expected) << c.what;
  }

  // A folder given with the name is used as spelled; the file in it is found.
  ASSERT_EQ(mkdir(path("Sub").c_str(), 0700), 0);
  spit(path("Sub/Clock.Ini"), "[T]\nK=1\n");
  const std::string asked = path("Sub/CLOCK.INI");
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "2", asked.c_str()));
  EXPECT_EQ(slurp(path("Sub/Clock.Ini")), "[T]\nK=2\n");
  EXPECT_FALSE(exists(asked));
}

// A writer's temporary files exist only while it holds the lock; the next
// writer removes those a killed one left, and nothing else.
TEST_F(WriteTest, TemporaryFilesOfDeadWritersAreRemoved) {
  struct Leftover {
    const char* name;
    bool removed;
  };
  // A leftover is recognized by a dot, the file's name in any case, a dot, exactly six letters or
  // digits, and ".tmp" at the end. The rows to be kept each break one part: "a1B2c" has five
  // characters, "a1-2c3" a hyphen, and others lack the leading dot or end in ".tmpx".
  const Leftover leftovers[] = {
      {".TAVRIN.INI.a1B2c3.tmp", true},  {".tavrin.ini.XYZ789.tmp", true},
      {".TAVRIN.INI.backup", false},     {".TAVRIN.INI.a1B2c.tmp", false},
      {".TAVRIN.INI.a1-2c3.tmp", false}, {".OTHER.INI.a1B2c3.tmp", false},
      {"TAVRIN.INI.a1B2c3.tmp", false},  {".TAVRIN.INI.a1B2c3.tmpx", false},
  };
  put("[T]\nK=1\n");
  std::set<std::string> expected{"TAVRIN.INI", "TAVRIN.INI.lock"};
  for (const Leftover& l : leftovers) {
    spit(path(l.name), std::string(100000, 'x'));
    if (!l.removed) expected.insert(l.name);
  }
  ASSERT_TRUE(write("T", "K", "2"));
  EXPECT_EQ(names_in(m_dir), expected);
  EXPECT_EQ(file(), "[T]\nK=2\n");
}

}  // namespace
}  // namespace profile_test
