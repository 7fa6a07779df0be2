// The font cache: a kept answer is used only while everything it was keyed
// on holds, a damaged file is a miss, and the font is found without it.
#include "gdi/font_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/test_env.h"
#include "gdi/font.h"
#include "gdi/gdi_internal.h"

namespace {

using tavrin_test::read_file;
using tavrin_test::ScopedEnv;
using tavrin_test::TempDir;
using tavrin_test::write_file;
using win16::gdi::FontCacheEntry;
using win16::gdi::FontMetrics;
using win16::gdi::GlyphImage;
using win16::gdi::read_font_cache;
using win16::gdi::write_font_cache;

// The identity that FontCacheFile writes its entry under and reads it back with. It is plain text
// handed in by the tests, so it need not agree with the libraries installed.
constexpr char kIdentity[] = "pattern sans:bold fontconfig 1 freetype 2.0.0";

// A file's times set to a given second, so that a change is certain.
void set_mtime(const std::string& path, time_t seconds) {
  // Access time first, then modification time, both on a whole second.
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The checksum the file ends with, to forge files that pass it.
std::string resealed(const std::string& body) {
  // Each byte is xored in and then multiplied, wrapping at 64 bits. The seed, the multiplier and
  // the order must agree with the cache's own sum; otherwise each forged file would miss for its
  // checksum alone and the parser's checks would go untested.
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : body) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char sum[40];
  // Always 16 hex digits with leading zeros, so the line is 21 characters and fits the buffer.
  std::snprintf(sum, sizeof sum, "sum %016llx\n", static_cast<unsigned long long>(h));
  return body + sum;
}

// Searched from the end, because a path in the body could contain "sum " as well.
std::string body_of(const std::string& text) {
  return text.substr(0, text.rfind("sum "));
}

// The whole line (with its newline) that starts with this word.
std::string line_of(const std::string& body, const std::string& word) {
  // The newline and the space around the word make it match whole and at a line's start only. The
  // word must be present: for a missing one, npos + 1 wraps to 0 and the first line comes back. Of
  // several such lines the first is taken.
  size_t at = body.find("\n" + word + " ") + 1;
  return body.substr(at, body.find('\n', at) + 1 - at);
}

// body with one line replaced (or removed, for "").
std::string with_line(std::string body, const std::string& line, const std::string& instead) {
  // The line must occur in the body, as replace() throws when given npos. Only its first
  // occurrence changes.
  body.replace(body.find(line), line.size(), instead);
  return body;
}

bool same_glyph(const GlyphImage& a, const GlyphImage& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
         a.alpha == b.alpha;
}

// Starts each test from a valid entry in a fresh folder. prepare() is separate from SetUp() so
// that a test can rebuild the folder between its cases.
class FontCacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    prepare();
  }
  // The folder's files and a cache entry naming them.
  void prepare() {
    // The files come before the entry, which is written last: the tests of changes rely on it
    // matching the files as they stand at that moment.
    write_file(dir.file("fonts.conf"), "<fontconfig/>");
    ASSERT_EQ(mkdir(dir.file("fonts").c_str(), 0755), 0);
    write_file(dir.file("face.ttf"), "not really a font");
    entry.file = dir.file("face.ttf");
    entry.index = 2;
    // user.conf is named but never made here. Its absence belongs to the key, and one case below
    // makes it appear.
    entry.watched = {dir.file("fonts.conf"), dir.file("fonts"), dir.file("user.conf")};
    entry.dpi = 96;
    entry.metrics.pixel_size = 14;
    entry.metrics.ascent = 13;
    entry.metrics.descent = 3;
    entry.metrics.height = 16;
    entry.metrics.ave_char_width = 8;
    entry.metrics.max_char_width = 15;
    entry.metrics.underline_offset = 2;
    entry.metrics.underline_thickness = 1;
    // The advances run from 0 to 12, so none equals -1, the value of one not yet measured.
    for (int c = 0; c < 256; ++c) entry.advances[c] = static_cast<int16_t>(c % 13);
    // The 'j' has 3 x 2 pixels, hence six coverage values, and a negative left offset to try the
    // sign. The space has no pixels at all, which must survive the trip too.
    entry.glyphs = {{'j', GlyphImage{-1, 10, 3, 2, {0, 255, 16, 1, 2, 128}}}, {' ', GlyphImage{}}};
    ASSERT_TRUE(write_font_cache(cache, kIdentity, entry));
  }

  TempDir dir;
  // Built from dir, so it must stay declared after it. The folders in between don't exist until
  // the first write makes them.
  std::string cache = dir.file("cache/tavrin/font");
  FontCacheEntry entry;
};

TEST_F(FontCacheFile, AnUnchangedKeyGivesTheEntryBack) {
  std::optional<FontCacheEntry> kept = read_font_cache(cache, kIdentity);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->file, entry.file);
  EXPECT_EQ(kept->index, 2);
  EXPECT_EQ(kept->watched, entry.watched);
  EXPECT_EQ(kept->dpi, 96);
  const FontMetrics& m = kept->metrics;
  // prepare() sets the entry's dpi but not the one inside the metrics, which must come back as 96
  // all the same. The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ((std::array{m.dpi, m.pixel_size, m.ascent, m.descent, m.height, m.ave_char_width,
                        m.max_char_width, m.underline_offset, m.underline_thickness}),
            (std::array{96, 14, 13, 3, 16, 8, 15, 2, 1}));
  EXPECT_EQ(kept->advances, entry.advances);
  ASSERT_EQ(kept->glyphs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(kept->glyphs[i].first, entry.glyphs[i].first);
    EXPECT_TRUE(same_glyph(kept->glyphs[i].second, entry.glyphs[i].second)) << i;
  }
  // Written whole and alone: no temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.file("cache/tavrin")))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(FontCacheFile, AnEntryNotYetMeasuredIsStillAHit) {
  FontCacheEntry bare;
  bare.file = entry.file;
  bare.watched = entry.watched;
  ASSERT_TRUE(write_font_cache(cache, kIdentity, bare));
  std::optional<FontCacheEntry> kept = read_font_cache(cache, kIdentity);
  ASSERT_TRUE(kept.has_value());
  // An entry that names only the file is complete enough to be used. The resolution stays 0 and
  // each advance -1, which can't be mistaken for a real width of 0.
  EXPECT_EQ(kept->dpi, 0);
  EXPECT_EQ(kept->advances['A'], -1);
  EXPECT_TRUE(kept->glyphs.empty());
}

// Each change to what the answer depends on makes the entry stale.
TEST_F(FontCacheFile, EveryKindOfChangeIsAMiss) {
  // Cases change the files and keep the default identity, except the first, which changes nothing
  // on disk and asks under another identity.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string identity = kIdentity;
  } cases[] = {
      {"another pattern or library version", [] {}, "pattern serif fontconfig 1 freetype 2.0.0"},
      {"a configuration file touched", [&] { set_mtime(dir.file("fonts.conf"), 1000000000); }},
      {"a configuration file rewritten, same size",
       [&] {
         // The new file has the same name, bytes and size, so only its other attributes, such as
         // its time or inode, can give it away.
         unlink(dir.file("fonts.conf").c_str());
         write_file(dir.file("fonts.conf"), "<fontconfig/>");
       }},
      {"a font folder gets a file", [&] { write_file(dir.file("fonts/new.ttf"), "x"); }},
      {"a missing configuration file appears",
       [&] { write_file(dir.file("user.conf"), "<fontconfig/>"); }},
      {"a watched folder goes", [&] { std::filesystem::remove_all(dir.file("fonts")); }},
      {"the font file grows", [&] { write_file(entry.file, "not really a font, longer"); }},
      {"the font file touched", [&] { set_mtime(entry.file, 1000000000); }},
      {"the font file gone", [&] { unlink(entry.file.c_str()); }},
  };
  for (Case& c : cases) {
    // Each change spoils the folder for the next case. It must be emptied first, because the mkdir
    // in prepare() fails if the fonts folder is still there.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    prepare();
    // A hit before the change shows that the miss after it is due to the change. It also stops on
    // a failed assertion inside prepare(), which returns from prepare() alone.
    ASSERT_TRUE(read_font_cache(cache, kIdentity).has_value()) << c.what;
    c.change();
    EXPECT_FALSE(read_font_cache(cache, c.identity).has_value()) << c.what;
  }
}

TEST_F(FontCacheFile, TheEnvironmentFontconfigReadsIsPartOfTheKey) {
  const char* names[] = {
      "FONTCONFIG_FILE", "FONTCONFIG_PATH",    "FONTCONFIG_SYSROOT", "LANG", "LC_ALL", "HOME",
      "XDG_CONFIG_HOME", "FREETYPE_PROPERTIES"};
  for (const char* name : names) {
    // Lives for one round, so each variable is tried alone with the others as they were. The read
    // after the loop shows that the old values are back.
    ScopedEnv env(name);
    env.set(std::string("/elsewhere-") + name);
    EXPECT_FALSE(read_font_cache(cache, kIdentity).has_value()) << name;
  }
  EXPECT_TRUE(read_font_cache(cache, kIdentity).has_value()) << "once put back";
}

TEST_F(FontCacheFile, ADamagedOrForeignFileIsAMiss) {
  std::string good = *read_file(cache);
  std::string body = body_of(good);
  // The cases below cut these lines at fixed places: "font 2" is six characters and "measure 96"
  // ten, so the index and dpi set in prepare() must keep their lengths.
  std::string font_line = line_of(body, "font");
  std::string measure = line_of(body, "measure");
  // The line ends in two hex digits per pixel. Dropping its last three characters removes the
  // final pair and the newline, which leaves five of the six values.
  std::string glyph = line_of(body, "glyph");  // 'j': 3 x 2
  std::string flipped = good;
  // Flips one bit and keeps the length, so the size can't reveal it.
  flipped[good.size() / 2] ^= 0x20;
  // The resealed() texts carry a matching sum, so it is the parser that must refuse them; the
  // others have a missing or wrong sum, or something after it.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut before the sum", body},
      {"one byte changed", flipped},
      {"something after the sum", good + "path missing /x\n"},
      {"another format", resealed("tavrin-font-cache 2" + body.substr(body.find('\n')))},
      {"not ours at all",
       "\x7f"
       "ELF\x02\x01\x01 binary junk \n\n\xff\xfe"},
      {"no font line", resealed(with_line(body, font_line, ""))},
      {"a negative face index",
       resealed(with_line(body, font_line, "font -1" + font_line.substr(6)))},
      {"a short advance table",
       resealed(with_line(body, measure, measure.substr(0, measure.rfind(' ')) + "\n"))},
      {"no resolution", resealed(with_line(body, measure, "measure 0" + measure.substr(10)))},
      {"a glyph before the measure",
       resealed(with_line(with_line(body, glyph, ""), measure, glyph + measure))},
      {"the same glyph twice", resealed(body + glyph)},
      {"a glyph short of coverage",
       resealed(with_line(body, glyph, glyph.substr(0, glyph.size() - 3) + "\n"))},
      {"a glyph not in hex",
       resealed(with_line(body, glyph, glyph.substr(0, glyph.size() - 3) + "zz\n"))},
      {"a glyph too large", resealed(with_line(body, glyph, "glyph 106 0 0 99999 1 00\n"))},
      {"an unknown line", resealed(body + "colour red\n")},
      {"a path line without a path", resealed(body + "path missing\n")},
      {"a second font line", resealed(body + font_line)},
  };
  for (const auto& c : cases) {
    write_file(cache, c.text);
    EXPECT_FALSE(read_font_cache(cache, kIdentity).has_value()) << c.what;
  }
  // The good text hits again in the same folder, so the misses came from the contents and not from
  // a watched file changed meanwhile.
  write_file(cache, good);
  EXPECT_TRUE(read_font_cache(cache, kIdentity).has_value()) << "the good file itself";
}

TEST_F(FontCacheFile, AFolderThatCannotBeMadeOnlyFailsTheWrite) {
  // No folder can be made beneath a regular file. The write must report that by its result, as it
  // must for an empty path.
  write_file(dir.file("plain"), "a file where the folder would go");
  EXPECT_FALSE(write_font_cache(dir.file("plain/tavrin/font"), kIdentity, entry));
  EXPECT_FALSE(read_font_cache(dir.file("plain/tavrin/font"), kIdentity).has_value());
  EXPECT_FALSE(write_font_cache("", kIdentity, entry));
}

TEST(FontCachePath, FollowsXdgCacheHomeElseHome) {
  ScopedEnv xdg("XDG_CACHE_HOME"), home("HOME");
  xdg.set("/x/cache");
  home.set("/h");
  // The absolute XDG folder wins although HOME is set too. The suffix comes from the running
  // program's name.
  EXPECT_EQ(win16::gdi::default_font_cache_path(), "/x/cache/tavrin/font-test_gdi");
  xdg.set("relative");  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(win16::gdi::default_font_cache_path(), "/h/.cache/tavrin/font-test_gdi");
  xdg.clear();
  home.clear();
  // With neither variable there is no place for the file, and the path is empty.
  EXPECT_EQ(win16::gdi::default_font_cache_path(), "");
}

TEST(FontCachePath, EachProgramHasAFileOfItsOwn) {
  EXPECT_EQ(win16::gdi::font_cache_name("tavrin"), "font");
  EXPECT_EQ(win16::gdi::font_cache_name("bench_face"), "font-bench_face");
  // A space or slash becomes an underscore, so a program's name can't add a folder to the path.
  EXPECT_EQ(win16::gdi::font_cache_name("a b/c"), "font-a_b_c");
}

// ---------------------------------------------------------------- the system font with the cache

class SystemFontCache : public ::testing::Test {
 protected:
  // Points the engine at a file in the temporary folder, so these tests stay out of the user's own
  // cache.
  void SetUp() override { win16::gdi::set_font_cache_path(cache); }
  // The resolution and the path belong to the whole process and would otherwise reach the next
  // test.
  void TearDown() override {
    win16::gdi::set_dpi(96);
    win16::gdi::set_font_cache_path("");
  }
  // The identity the engine keys its entry on, as the cache file records it.
  std::string kept_identity() {
    // A missing file counts as empty text and gives an empty identity.
    std::string text = read_file(cache).value_or("");
    size_t at = text.find("\nkey ");
    if (at == std::string::npos) return "";
    // The 5 skips "\nkey "; the end is sought from at + 1 because at is itself a newline. With
    // "\nkey abc\n" at 0 the end is 8, and 8 - 0 - 5 gives the three letters.
    return text.substr(at + 5, text.find('\n', at + 1) - at - 5);
  }
  std::vector<GlyphImage> glyphs() {
    std::vector<GlyphImage> g;
    // The counter is an int, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) g.push_back(win16::gdi::system_glyph(static_cast<uint8_t>(c)));
    return g;
  }
  std::array<int, 256> advances() {
    std::array<int, 256> a{};
    for (int c = 0; c < 256; ++c) a[c] = win16::gdi::system_advance(static_cast<uint8_t>(c));
    return a;
  }

  TempDir dir;
  std::string cache = dir.file("tavrin/font");
};

// A second start takes the file from the cache and measures and draws
// exactly as the first, which asked fontconfig, did; at every resolution.
TEST_F(SystemFontCache, ALaterStartSkipsFontconfigAndMeasuresTheSame) {
  for (int dpi : {96, 192}) {
    win16::gdi::set_dpi(dpi);
    win16::gdi::set_font_cache_path(cache);
    // The file kept in the last round could answer instead of fontconfig. In the first round there
    // is none, and remove() just returns false.
    std::filesystem::remove(cache);
    ASSERT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::fontconfig);
    std::string file = win16::gdi::system_font_file();
    // Copied, not referenced: the engine loads its metrics again below, and a reference could end
    // up compared with itself.
    win16::gdi::FontMetrics asked = win16::gdi::system_font_metrics();
    std::array<int, 256> measured = advances();
    std::vector<GlyphImage> rendered = glyphs();
    std::optional<FontCacheEntry> entry = read_font_cache(cache, kept_identity());
    ASSERT_TRUE(entry.has_value());
    // fontconfig's own library is watched: another version may answer otherwise.
    EXPECT_TRUE(std::any_of(entry->watched.begin(), entry->watched.end(), [](const std::string& w) {
      // A part of the path is enough, since the folder and the version after ".so" differ between
      // systems.
      return w.find("libfontconfig.so") != std::string::npos;
    }));

    win16::gdi::set_font_pattern("");  // as a new process would start
    EXPECT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::cache) << dpi;
    EXPECT_EQ(win16::gdi::system_font_file(), file);
    const win16::gdi::FontMetrics& kept = win16::gdi::system_font_metrics();
    EXPECT_EQ(kept.pixel_size, asked.pixel_size);
    EXPECT_EQ(kept.ascent, asked.ascent);
    EXPECT_EQ(kept.height, asked.height);
    EXPECT_EQ(kept.ave_char_width, asked.ave_char_width);
    EXPECT_EQ(kept.max_char_width, asked.max_char_width);
    EXPECT_EQ(advances(), measured) << dpi;
    std::vector<GlyphImage> kept_glyphs = glyphs();
    for (int c = 0; c < 256; ++c)
      EXPECT_TRUE(same_glyph(kept_glyphs[c], rendered[c])) << "byte " << c << " at " << dpi;
  }
}

// A kept entry whose file FreeType cannot open sends the engine back to
// fontconfig, which finds the real font and puts it in the cache.
TEST_F(SystemFontCache, AKeptFileThatIsNoFontFallsBackToFontconfig) {
  // Asking for the source also fills the cache, so kept_identity() has a file to read.
  ASSERT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::fontconfig);
  std::string real = win16::gdi::system_font_file();
  std::string identity = kept_identity();
  FontCacheEntry bogus;
  bogus.file = dir.file("bogus.ttf");
  // The file exists and stays unchanged, so the entry holds and only opening the font can show
  // that it is none.
  write_file(bogus.file, "not a font");
  // Written under the engine's own identity; under another it would be a plain miss and the
  // fallback would not be tried.
  ASSERT_TRUE(write_font_cache(cache, identity, bogus));
  ASSERT_TRUE(read_font_cache(cache, identity).has_value());

  win16::gdi::set_font_pattern("");
  EXPECT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::fontconfig);
  EXPECT_EQ(win16::gdi::system_font_file(), real);
  std::optional<FontCacheEntry> now = read_font_cache(cache, identity);
  ASSERT_TRUE(now.has_value());
  // The bogus entry was replaced, so the next start won't stumble over it again.
  EXPECT_EQ(now->file, real);
}

TEST_F(SystemFontCache, AnUnwritableCacheStillFindsTheFont) {
  write_file(dir.file("tavrin"), "a file where the folder would go");
  // The second round shows that nothing was kept: it has to ask fontconfig again, and still gets a
  // usable font.
  for (int start = 0; start < 2; ++start) {
    win16::gdi::set_font_pattern("");
    EXPECT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::fontconfig) << start;
    EXPECT_TRUE(win16::gdi::font_available());
    EXPECT_FALSE(win16::gdi::system_font_file().empty());
    EXPECT_GT(win16::gdi::system_advance('W'), 0);
  }
}

// Without XDG_CACHE_HOME the font is kept under the home, whose .cache may
// not exist yet; the next start takes it from there.
TEST(SystemFontDefaultCache, WithoutXdgCacheHomeTheFontIsKeptUnderHome) {
  TempDir home;
  // Declared after the folder, so the variables are restored before it is removed.
  ScopedEnv xdg("XDG_CACHE_HOME", std::nullopt), home_env("HOME", home.path());
  // An empty path selects the default one, which depends on the two variables, so they are set
  // first.
  win16::gdi::set_font_cache_path("");
  win16::gdi::set_font_pattern("");
  ASSERT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::fontconfig);
  std::string kept = home.file(".cache/tavrin/font-test_gdi");
  std::optional<std::string> text = read_file(kept);
  ASSERT_TRUE(text.has_value()) << kept;
  // Any place in the text will do; the check is only that the file names the font in use.
  EXPECT_NE(text->find(win16::gdi::system_font_file()), std::string::npos);
  win16::gdi::set_font_pattern("");
  EXPECT_EQ(win16::gdi::system_font_source(), win16::gdi::FontSource::cache);
  win16::gdi::set_font_pattern("");  // the next test starts afresh, in its own cache
}

}  // namespace
