// Reading settings files: how names, values and lines are read, buffers cut,
// numbers parsed and names listed.
#include <string>
#include <string_view>
#include <vector>

#include "profile_fixture.h"
#include "trace/trace.h"

namespace profile_test {
namespace {

using namespace std::string_view_literals;  // "...\0..."sv keeps the NULs of a file

// One lookup against one file: the content is written to disk, section and key are asked for, and
// fallback is passed as the default. Because the usual fallback is the visible text "(default)", a
// key that is not found can be told from a key whose value is empty. The content is a string_view
// so that it can carry NULs, which a const char* would end at.
struct ReadCase {
  const char* what;
  std::string_view content;
  const char* section;
  const char* key;       // nullptr: the section's key list
  const char* expected;  // "(default)" when the default must come back
  const char* fallback = "(default)";
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a parameter, so it must
// stay in the same namespace as ReadCase. Runs of other characters shrink to one '_': "KEY= is the
// empty value" becomes "KEY_is_the_empty_value".
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << name_part(c.what);
}

// A content with a NUL in it needs the sv suffix: a plain literal is measured up to its first NUL,
// and the case would then test a shorter file. Several entries work as pairs on the same content,
// such as the duplicate [T] sections, where A must come from the first one and B, which is only in
// the second, must not be found.
const ReadCase kReadCases[] = {
    {"names ignore letter case", "[Tavrin]\nDate=ALPHA\n", "TAVRIN", "date", "ALPHA"},
    {"blanks around names and values dropped", "  [  TAVRIN  ]  \n   DATE   =   ALPHA   \n",
     " TAVRIN ", "  DATE", "ALPHA"},
    {"tabs are blanks; inner blanks stay", "[T]\n\tK\t=\tv  v\t\n", "T", "K", "v  v"},
    {"double quotes around the whole value go", "[T]\nK=\"  a b  \"\n", "T", "K", "  a b  "},
    {"single quotes around the whole value go", "[T]\nK='x'\n", "T", "K", "x"},
    {"quotes that do not match stay", "[T]\nK=\"x'\n", "T", "K", "\"x'"},
    {"a lone quote stays", "[T]\nK=\"\n", "T", "K", "\""},
    {"quotes not around the whole value stay", "[T]\nK=\"a\" b\n", "T", "K", "\"a\" b"},
    {"a pair of quotes is the empty value", "[T]\nK=\"\"\n", "T", "K", ""},
    {"';' after a value is part of it", "[T]\nK=YES ; note\n", "T", "K", "YES ; note"},
    {"KEY= is the empty value", "[T]\nK=\nL=1\n", "T", "K", ""},
    {"KEY= with blanks only is empty", "[T]\nK=   \t\n", "T", "K", ""},
    {"a line without '=' is no key", "[T]\nK\nK2=1\n", "T", "K", "(default)"},
    {"a line with an empty key name is no key", "[T]\n=v\n", "T", "", "(default)"},
    {"the first '=' splits", "[T]\nK=a=b\n", "T", "K", "a=b"},
    {"first of duplicate keys wins", "[T]\nK=first\nK=second\n", "T", "K", "first"},
    {"first of duplicates in other case", "[T]\nk=first\nK=second\n", "T", "K", "first"},
    {"only the first duplicate section", "[T]\nA=1\n[U]\n[T]\nA=2\nB=3\n", "T", "A", "1"},
    {"later duplicate section unseen", "[T]\nA=1\n[U]\n[T]\nA=2\nB=3\n", "T", "B", "(default)"},
    {"lines before the first header", "K=orphan\n[T]\nX=1\n", "T", "K", "(default)"},
    {"comments are no keys", "[T]\n;K=hidden\n  ; K=also\nK=shown\n", "T", "K", "shown"},
    {"CRLF lines", "[T]\r\nK=v\r\nL=w\r\n", "T", "K", "v"},
    {"no final newline", "[T]\nK=v", "T", "K", "v"},
    {"CRLF and no final newline", "[T]\r\nK=v", "T", "K", "v"},
    {"a lone CR at the end", "[T]\r\nK=v\r", "T", "K", "v"},
    {"mixed line endings", "[T]\r\nA=1\nK=v\r\n", "T", "K", "v"},
    {"CR CR LF ends the line at the first CR", "[T]\nCLOCK=NO\r\r\n", "T", "CLOCK", "NO"},
    {"lines that end in CR alone", "[T]\rA=1\rK=v\r", "T", "K", "v"},
    {"CR alone before a later section", "[A]\rK=1\r[T]\rK=v", "T", "K", "v"},
    {"a byte-order mark is no part of the first header", "\xEF\xBB\xBF[T]\nK=v\n", "T", "K",
     "v"},
    {"a NUL ends a value", "[T]\nA=be\0fore\n"sv, "T", "A", "be"},
    {"a NUL ends a key name", "[T]\nN\0K=5\n"sv, "T", "N", "5"},
    {"a NUL ends a section name", "[T\0X]\nK=5\n"sv, "T", "K", "5"},
    {"blanks before a NUL go", "[T]\nA= be \0fore\n"sv, "T", "A", "be"},
    {"the default loses its trailing blanks", "[T]\n", "T", "K", " (d)", " (d) \t "},
    {"a '[' line without ']' does not end the section", "[A]\nK=1\n[B\nL=2\n", "A", "L", "2"},
    {"nor does it start one", "[A]\n[B\nL=2\n", "B", "L", "(default)"},
    {"a section name runs to the last ']'", "[a]b] x\nK=1\n", "A]B", "K", "1"},
    {"a section without a name cannot be read", "[]\nK=1\n", "", "K", "(default)"},
    {"nor one named with blanks", "[ \t ]\nK=1\n", "  ", "K", "(default)"},
    {"nor one whose name a NUL ends at once", "[\0T]\nK=1\n"sv, "", "K", "(default)"},
    {"a header without a name ends the section before it", "[A]\nK=1\n[]\nL=2\n", "A", "L",
     "(default)"},
    {"listing the keys of a missing section gives the default", "[A]\nK=1\n", "B", nullptr,
     "(default)"},
    {"listing the keys of a section without a name gives the default", "[ ]\nK=1\n", " ",
     nullptr, "(default)"},
    {"listing the keys of a section without keys gives nothing", "[B]\n; none\n", "B", nullptr,
     ""},
    {"a key of another section", "[A]\nK=1\n[B]\nL=2\n", "B", "K", "(default)"},
    {"text after the header's ']'", "[T] ; the clock\nK=v\n", "T", "K", "v"},
    {"a missing section", "[A]\nK=1\n", "B", "K", "(default)"},
    {"an empty file", "", "T", "K", "(default)"},
    {"high bytes read as they are", "[T]\nK=\xE9t\xE9\x01\n", "T", "K", "\xE9t\xE9\x01"},
};

// Joining the fixture with the parameter interface gives each case a fixture object of its own,
// and so a fresh folder and file.
class ReadRules : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRules, ReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  put(c.content);
  // The size of 256 is larger than any value in the table, so cutting plays no part here. A null
  // key goes straight through to ask for the key list.
  EXPECT_EQ(read(c.section, c.key, 256, c.fallback), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRules, ::testing::ValuesIn(kReadCases));

using ReadTest = ProfileTest;

// The second ScopedEnv points WINDIR at a folder two levels deep that does not exist. Checking for
// "/not", the outer level, also catches a read that creates only part of the path.
TEST_F(ReadTest, MissingFileGivesDefaultAndCreatesNothing) {
  ScopedEnv windir("WINDIR");
  windir.set(m_dir + "/not/yet");
  EXPECT_EQ(read("TAVRIN", "DATE"), "(default)");
  EXPECT_EQ(GetPrivateProfileInt("TAVRIN", "X", 4, kFile), 4u);
  EXPECT_FALSE(exists(m_dir + "/not"));
}

// No file is written, so the call falls back on its default. The '#' filling shows that the NUL at
// the start was put there by the call.
TEST_F(ReadTest, NullDefaultIsEmpty) {
  char buf[8] = "#######";
  EXPECT_EQ(GetPrivateProfileString("T", "K", nullptr, buf, sizeof buf, kFile), 0);
  EXPECT_EQ(buf[0], '\0');
}

TEST_F(ReadTest, VeryLongLinesAndManyLines) {
  std::string value(200000, 'v');
  // A ';' deep inside the value must not cut it short as a comment would.
  value[1000] = ';';
  std::string content = "[T]\n";
  for (int i = 0; i < 20000; ++i) content += "filler" + std::to_string(i) + "=x\n";
  content += "K=" + value + "\n";
  put(content);
  // The returned count has to hold more than 16 bits: 200000 cut to its low 16 would be 3392, and
  // read() would then hand back only that many characters.
  EXPECT_EQ(read("T", "K", 300000), value);
  EXPECT_EQ(read("T", "filler19999"), "x");
}

// The size is what the call is told, the count what it must return without the closing NUL. Quotes
// go before the cut: "quoted" with size 4 gives quo, count 3.
struct CutCase {
  const char* content;
  const char* key;
  int size;
  int count;
  const char* expected;
};

// A value or default longer than the buffer is cut to size - 1 characters.
TEST_F(ReadTest, ValuesAndDefaultsAreCutToTheBuffer) {
  const CutCase cases[] = {
      {"[T]\nK=ABCDEFGHIJ\n", "K", 80, 10, "ABCDEFGHIJ"},
      {"[T]\nK=ABCDEFGHIJ\n", "K", 11, 10, "ABCDEFGHIJ"},  // exact fit
      {"[T]\nK=ABCDEFGHIJ\n", "K", 10, 9, "ABCDEFGHI"},    // one too small
      {"[T]\nK=ABCDEFGHIJ\n", "K", 2, 1, "A"},
      {"[T]\nK=ABCDEFGHIJ\n", "K", 1, 0, ""},
      {"[T]\nK=\"quoted\"\n", "K", 4, 3, "quo"},
      {"[T]\n", "K", 4, 3, "(de"},  // the default is cut as well
      {"[T]\n", "K", 10, 9, "(default)"},
  };
  for (const CutCase& c : cases) {
    put(c.content);
    // The real buffer of 100 is longer than the largest size in the table, 80, so looking at the
    // byte just past the stated size is within bounds and shows whether the call kept to it.
    std::string buf(100, '#');
    int n = GetPrivateProfileString("T", c.key, "(default)", buf.data(), c.size, kFile);
    EXPECT_EQ(n, c.count) << c.content << " size " << c.size;
    EXPECT_EQ(std::string(buf.c_str()), c.expected) << c.content << " size " << c.size;
    EXPECT_EQ(buf[static_cast<size_t>(c.size)], '#') << "wrote past the buffer";
  }
}

// With size 0 there is no room even for the closing NUL, so the first byte must stay as it was. A
// null buffer gives 0 although a size is stated.
TEST_F(ReadTest, NoBufferCopiesNothing) {
  put("[T]\nK=v\n");
  char buf[4] = "##";
  EXPECT_EQ(GetPrivateProfileString("T", "K", "d", buf, 0, kFile), 0);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(GetPrivateProfileString("T", "K", "d", nullptr, 10, kFile), 0);
}

struct IntCase {
  const char* line;  // the key's line in section [T]; nullptr: no such key
  UINT expected;
  const char* why = "";
};

// A key with text but no number reads as 0, while a missing key or an empty value gives the
// default, 77. Negative numbers wrap: -70000 + 2 * 65536 = 61072.
TEST_F(ReadTest, IntegersReadTheLeadingDecimalNumberLow16Bits) {
  // A note beside a case says why it reads so.
  const IntCase cases[] = {
      {"K=12", 12},
      {"K= 12abc", 12},
      {"K=\" 12abc\"", 12, "blanks inside quotes are skipped too"},
      {"K=12 34", 12},
      {"K=-1", 0xFFFF},
      {"K=+7", 7},
      {"K=x", 0},
      {"K=-", 0},
      {"K=--5", 0},
      {"K=0x1F", 0, "decimal only"},
      {"K=70000", 70000 & 0xFFFF},
      {"K=-70000", 61072},
      {"K=4294967297", 1, "2^32 + 1: the low bits survive any length"},
      {"K=", 77, "the empty value gives the default"},
      {"K=\"\"", 77},
      {"K", 77, "no '=': no key"},
      {nullptr, 77, "no key"},
  };
  for (const IntCase& c : cases) {
    // For a null line another key is written instead, so the section exists and only K is missing.
    put(std::string("[T]\n") + (c.line ? c.line : "L=1") + "\n");
    EXPECT_EQ(GetPrivateProfileInt("T", "K", 77, kFile), c.expected)
        << (c.line ? c.line : "-") << " " << c.why;
  }
  // The file is still the one from the last case, without K, so the default comes back.
  EXPECT_EQ(GetPrivateProfileInt("T", "K", -1, kFile), 0xFFFF) << "the default's low 16 bits";
  EXPECT_EQ(GetPrivateProfileInt("T", "K", 24, "MISSING.INI"), 24u);
}

// Splits a list in which each name ends in a NUL. The count takes in those NULs but not the extra
// one that closes the list: for "A", "B", "x]y" it is 2 + 2 + 4 = 8, and i goes 0, 2, 4, 8.
// Stepping by the name's length plus one moves on even over an empty name.
std::vector<std::string> split_list(const char* buf, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count;) {
    std::string name(buf + i);
    names.push_back(name);
    i += static_cast<int>(name.size()) + 1;
  }
  return names;
}

TEST_F(ReadTest, NullSectionOrKeyListsNames) {
  // A byte-order mark, a section without a name and a '[' line that is no header.
  put("\xEF\xBB\xBF[A]\nx=1\n[ ]\nq=0\n[B]\ny=2\nY=dup\n; z=no\n[C\nz=3\n[a]\nw=4\n[x]y]\n");
  char buf[64];
  int n = GetPrivateProfileString(nullptr, nullptr, "d", buf, sizeof buf, kFile);
  // [a] repeats [A] in another case and is listed once; the blank-named section and "[C" are left
  // out.
  EXPECT_EQ(split_list(buf, n), (std::vector<std::string>{"A", "B", "x]y"}));
  EXPECT_EQ(n, 8);
  EXPECT_EQ(buf[n], '\0');
  n = GetPrivateProfileString("b", nullptr, "d", buf, sizeof buf, kFile);
  // "[C" does not end section B, so z belongs to it. Y repeats y, and the commented z is not
  // counted.
  EXPECT_EQ(split_list(buf, n), (std::vector<std::string>{"y", "z"}));

  // Too small: cut to size - 2 and two NULs.
  std::string small(8, '#');
  n = GetPrivateProfileString(nullptr, nullptr, "d", small.data(), 4, kFile);
  EXPECT_EQ(n, 2);
  // Of the full list two characters fit, "A" and its NUL, followed by the two closing NULs; the
  // fifth byte is untouched. The explicit length of 5 keeps the NULs in the expected string.
  EXPECT_EQ(small.substr(0, 5), std::string("A\0\0\0#", 5));
}

TEST_F(ReadTest, EachCallTracesOneLine) {
  put("[TAVRIN]\nDATE=ALPHA\nX=12\n");
  std::vector<std::string> lines;
  // The sink holds a reference to the local lines vector, and the mask lets through the profile
  // channel alone.
  win16::trace::set_sink(
      [&](win16::trace::Channel, std::string_view text) { lines.emplace_back(text); },
      static_cast<unsigned>(win16::trace::Channel::profile));
  char buf[80];
  GetPrivateProfileString("TAVRIN", "DATE", "ALPHA", buf, sizeof buf, kFile);
  GetPrivateProfileInt("TAVRIN", "X", 4, kFile);
  WritePrivateProfileString("TAVRIN", "X", "13", kFile);
  // The sink is taken off before the first ASSERT, which may leave the test early; a sink left in
  // place would write to a vector that is gone.
  win16::trace::set_sink(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  // The calls pass the bare file name, but the trace shows the full path it was resolved to.
  const std::string file = "file=\"" + path() + "\"";
  // The result is the returned count, 5 for ALPHA.
  EXPECT_EQ(lines[0], "GetPrivateProfileString " + file +
                          " section=\"TAVRIN\" key=\"DATE\" default=\"ALPHA\" size=80"
                          " value=\"ALPHA\" result=5");
  EXPECT_EQ(lines[1],
            "GetPrivateProfileInt " + file + " section=\"TAVRIN\" key=\"X\" default=4 result=12");
  EXPECT_EQ(lines[2], "WritePrivateProfileString " + file +
                          " section=\"TAVRIN\" key=\"X\" value=\"13\" written result=1");
}

}  // namespace
}  // namespace profile_test
