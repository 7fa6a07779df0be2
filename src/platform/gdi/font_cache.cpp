// font_cache.cpp - reading and writing the font cache file (font_cache.h).
//
// The file is lines of text, each "word rest":
//   tavrin-font-cache 1
//   key <identity line, environment line, program name...>
//   path <state> <path>        a watched file or folder; state "missing" or
//                              "dev:ino:size:mtime:ctime" (times in ns)
//   font <index> <state> <file>
//   measure <dpi> <pixel size> <ascent> <descent> <height> <average width>
//           <widest> <underline offset> <underline thickness> <256 advances>
//   glyph <byte> <left> <top> <width> <height> <coverage, 2 hex digits each>
//   sum <FNV-1a of every byte before this line, hex>
// Start at read_font_cache(): a hit needs the sum, the same key lines in the
// same order, and every recorded state unchanged.
#include "font_cache.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace win16::gdi {

namespace {

constexpr std::string_view kMagic = "tavrin-font-cache 1";
constexpr size_t kMaxFile = 4 << 20;  // far above any real entry

// What fontconfig and FreeType read from the environment to choose, find and
// hint a font.
constexpr const char* kEnvironment[] = {
    "FONTCONFIG_FILE",
    "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT",
    "FC_LANG",
    "LC_ALL",
    "LC_CTYPE",
    "LANG",
    "HOME",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
    "XDG_CACHE_HOME",
    "FREETYPE_PROPERTIES",
};

uint64_t fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

bool has_newline(std::string_view s) {
  return s.find('\n') != std::string_view::npos;
}

// The key lines for this identity and this process's environment, or
// nothing when a value cannot be written on one line.
std::optional<std::string> key_lines(const std::string& identity) {
  if (has_newline(identity) || has_newline(program_invocation_short_name)) return std::nullopt;
  std::string out = "key " + identity + "\n";
  for (const char* name : kEnvironment) {
    const char* value = std::getenv(name);
    if (value != nullptr && has_newline(value)) return std::nullopt;
    out += "key env ";
    out += name;
    out += value == nullptr ? std::string(" unset") : "=" + std::string(value);
    out += '\n';
  }
  // Configuration may match on the program's name.
  out += "key program ";
  out += program_invocation_short_name;
  out += '\n';
  return out;
}

template <typename T>
void append_number(std::string* out, T v) {
  char buf[24];
  out->append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Nine digits, for the nanoseconds of a time.
void append_ns(std::string* out, long ns) {
  char buf[9];
  for (int d = 8; d >= 0; --d, ns /= 10) buf[d] = static_cast<char>('0' + ns % 10);
  out->append(buf, sizeof buf);
}

// "dev:ino:size:mtime:ctime", times as seconds.nanoseconds (no printf: this
// runs for every watched path at each start).
std::string state_of(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  std::string out;
  out.reserve(80);
  append_number(&out, static_cast<unsigned long long>(st.st_dev));
  out += ':';
  append_number(&out, static_cast<unsigned long long>(st.st_ino));
  out += ':';
  append_number(&out, static_cast<long long>(st.st_size));
  out += ':';
  append_number(&out, static_cast<long long>(st.st_mtim.tv_sec));
  out += '.';
  append_ns(&out, st.st_mtim.tv_nsec);
  out += ':';
  append_number(&out, static_cast<long long>(st.st_ctim.tv_sec));
  out += '.';
  append_ns(&out, st.st_ctim.tv_nsec);
  return out;
}

// A whole file read into pages of its own, given back to the system when
// done: the file is read at every start and is tens of kilobytes, which
// would otherwise stay behind as a hole in the heap.
class FileBytes {
 public:
  explicit FileBytes(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<size_t>(st.st_size) <= kMaxFile)
      read_all(fd, static_cast<size_t>(st.st_size));
    close(fd);
  }
  ~FileBytes() {
    if (m_pages != nullptr) munmap(m_pages, m_capacity);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  bool ok() const { return m_ok; }
  std::string_view text() const { return {static_cast<const char*>(m_pages), m_size}; }

 private:
  void read_all(int fd, size_t size) {
    m_capacity = size;
    void* pages =
        mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    m_pages = pages;
    char* at = static_cast<char*>(pages);
    while (m_size < size) {
      ssize_t n = read(fd, at + m_size, size - m_size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return;
      if (n == 0) break;  // shorter than it was: what was read is judged
      m_size += static_cast<size_t>(n);
    }
    m_ok = true;
  }

  void* m_pages = nullptr;
  size_t m_capacity = 0;
  size_t m_size = 0;
  bool m_ok = false;
};

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> split(std::string_view line) {
  size_t sp = line.find(' ');
  if (sp == std::string_view::npos) return {line, {}};
  return {line.substr(0, sp), line.substr(sp + 1)};
}

template <typename T>
bool parse_number(std::string_view& text, T* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (ec != std::errc{}) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return true;
}

// "<state> <path>": true when the path's state is still the recorded one.
bool still_holds(std::string_view rest, std::string* path) {
  auto [state, name] = split(rest);
  if (name.empty()) return false;
  *path = std::string(name);
  return state == state_of(*path);
}

bool parse_font(std::string_view rest, FontCacheEntry* entry) {
  if (!parse_number(rest, &entry->index) || entry->index < 0) return false;
  return still_holds(rest, &entry->file);
}

bool parse_measure(std::string_view rest, FontCacheEntry* entry) {
  FontMetrics& m = entry->metrics;
  int* fields[] = {&entry->dpi,       &m.pixel_size,       &m.ascent,
                   &m.descent,        &m.height,           &m.ave_char_width,
                   &m.max_char_width, &m.underline_offset, &m.underline_thickness};
  for (int* f : fields)
    if (!parse_number(rest, f) || *f < 0) return false;
  if (entry->dpi <= 0 || m.pixel_size <= 0) return false;
  m.dpi = entry->dpi;
  for (auto& a : entry->advances)
    if (!parse_number(rest, &a) || a < -1) return false;
  return rest.empty();
}

constexpr int kMaxGlyphSide = 1024;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parse_glyph(std::string_view rest, FontCacheEntry* entry) {
  int byte = 0;
  GlyphImage g;
  if (!parse_number(rest, &byte) || byte < 0 || byte > 255) return false;
  for (const auto& kept : entry->glyphs)
    if (kept.first == byte) return false;
  if (!parse_number(rest, &g.left) || !parse_number(rest, &g.top) ||
      !parse_number(rest, &g.width) || !parse_number(rest, &g.height))
    return false;
  if (g.width < 0 || g.height < 0 || g.width > kMaxGlyphSide || g.height > kMaxGlyphSide)
    return false;
  size_t count = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
  if (rest.size() != 2 * count) return false;
  g.alpha.resize(count);
  for (size_t i = 0; i < count; ++i) {
    int hi = hex_digit(rest[2 * i]), lo = hex_digit(rest[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    g.alpha[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  entry->glyphs.emplace_back(static_cast<uint8_t>(byte), std::move(g));
  return true;
}

// The lines of the body (everything before "sum"), checked one by one.
bool parse_body(std::string_view body, std::string_view key, FontCacheEntry* entry) {
  if (body.substr(0, key.size()) != key) return false;
  body.remove_prefix(key.size());
  bool have_font = false;
  while (!body.empty()) {
    size_t nl = body.find('\n');
    if (nl == std::string_view::npos) return false;
    auto [word, rest] = split(body.substr(0, nl));
    body.remove_prefix(nl + 1);
    if (word == "path") {
      std::string path;
      if (!still_holds(rest, &path)) return false;
      entry->watched.push_back(std::move(path));
    } else if (word == "font" && !have_font) {
      if (!parse_font(rest, entry)) return false;
      have_font = true;
    } else if (word == "measure" && entry->dpi == 0) {
      if (!parse_measure(rest, entry)) return false;
    } else if (word == "glyph" && entry->dpi != 0) {
      if (!parse_glyph(rest, entry)) return false;
    } else {
      return false;
    }
  }
  return have_font;
}

void append_glyph(std::string* text, uint8_t byte, const GlyphImage& g) {
  static constexpr char kHex[] = "0123456789abcdef";
  *text += "glyph " + std::to_string(byte) + " " + std::to_string(g.left) + " " +
           std::to_string(g.top) + " " + std::to_string(g.width) + " " + std::to_string(g.height) +
           " ";
  for (uint8_t a : g.alpha) {
    *text += kHex[a >> 4];
    *text += kHex[a & 15];
  }
  *text += '\n';
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

std::string font_cache_name(std::string_view program) {
  // The key holds the program's name (fontconfig may match on it), so each
  // program has a file of its own: the clock's and a test's or benchmark's
  // would otherwise replace each other's at every start.
  if (program == "tavrin") return "font";
  std::string name = "font-";
  for (char c : program)
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
  return name;
}

std::string default_font_cache_path() {
  const std::string name = font_cache_name(program_invocation_short_name);
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tavrin/" + name;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/tavrin/" + name;
  return "";
}

std::optional<FontCacheEntry> read_font_cache(const std::string& path,
                                              const std::string& identity) {
  std::optional<std::string> key = key_lines(identity);
  if (path.empty() || !key) return std::nullopt;
  FileBytes file(path);
  if (!file.ok()) return std::nullopt;
  std::string_view all = file.text();
  std::string magic = std::string(kMagic) + "\n";
  if (all.substr(0, magic.size()) != magic) return std::nullopt;
  size_t sum_at = all.rfind("sum ");
  if (sum_at == std::string_view::npos || sum_at == 0 || all[sum_at - 1] != '\n')
    return std::nullopt;
  if (all.substr(sum_at) != "sum " + hex(fnv1a(all.substr(0, sum_at))) + "\n") return std::nullopt;
  FontCacheEntry entry;
  if (!parse_body(all.substr(magic.size(), sum_at - magic.size()), *key, &entry))
    return std::nullopt;
  return entry;
}

bool write_font_cache(const std::string& path, const std::string& identity,
                      const FontCacheEntry& entry) {
  std::optional<std::string> key = key_lines(identity);
  if (path.empty() || !key || has_newline(entry.file) || entry.file.empty()) return false;
  std::string text = std::string(kMagic) + "\n" + *key;
  for (const std::string& w : entry.watched) {
    if (has_newline(w) || w.empty()) return false;
    text += "path " + state_of(w) + " " + w + "\n";
  }
  text +=
      "font " + std::to_string(entry.index) + " " + state_of(entry.file) + " " + entry.file + "\n";
  if (entry.dpi > 0) {
    const FontMetrics& m = entry.metrics;
    text += "measure";
    for (int v : {entry.dpi, m.pixel_size, m.ascent, m.descent, m.height, m.ave_char_width,
                  m.max_char_width, m.underline_offset, m.underline_thickness})
      text += " " + std::to_string(v);
    for (int16_t a : entry.advances) text += " " + std::to_string(a);
    text += "\n";
    // Glyphs so large that the file would pass its limit are rendered anew.
    for (const auto& [byte, g] : entry.glyphs)
      if (text.size() + 32 + 2 * g.alpha.size() < kMaxFile) append_glyph(&text, byte, g);
  }
  text += "sum " + hex(fnv1a(text)) + "\n";

  // The folder and its parent (~/.cache may not exist yet either).
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  std::string dir = path.substr(0, slash);
  size_t up = dir.rfind('/');
  if (up != std::string::npos && up > 0) mkdir(dir.substr(0, up).c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write_all(fd, text);
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace win16::gdi
