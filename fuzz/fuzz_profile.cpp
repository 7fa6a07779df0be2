// fuzz_profile.cpp - the settings-file functions on arbitrary files.
//
// Each input is the whole text of TAVRIN.INI in a temporary $WINDIR. The
// fuzzer reads every section and key the file lists (also into small
// buffers), then writes one key chosen from the input and checks that the
// value reads back as written, that its section is listed, that no other key
// changed, and that a value with a line break is refused without touching the
// file; last it deletes the key again. Sections are listed exactly when their
// keys can be listed. Any broken invariant aborts, so libFuzzer reports it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "win16.h"

namespace {

constexpr const char* kFile = "TAVRIN.INI";
constexpr int kBig = 1 << 16;  // larger than any value in a fuzz input
constexpr size_t kMaxSections = 8, kMaxKeys = 16;

std::string g_dir, g_path;

void remove_dir() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  remove_dir();
  std::abort();
}

std::string slurp() {
  std::ifstream in(g_path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trim(std::string v) {
  while (!v.empty() && blank(v.front())) v.erase(v.begin());
  while (!v.empty() && blank(v.back())) v.pop_back();
  return v;
}

// What a written value reads back as: blanks at both ends dropped, one pair
// of matching quotes around the whole of it removed.
std::string as_read(std::string v) {
  v = trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// The names a list call gives; nullopt when it gave its default instead (the
// keys of a missing section).
std::optional<std::vector<std::string>> list_or_default(const char* section) {
  std::vector<char> buf(kBig);
  int n = GetPrivateProfileString(section, nullptr, "\x03 ", buf.data(), kBig, kFile);
  check(n >= 0 && n <= kBig - 2, "list count within the buffer");
  if (n == 1 && buf[0] == '\x03') return std::nullopt;  // a key list would end in two NULs
  std::vector<std::string> names;
  for (int i = 0; i < n;) {
    std::string name(buf.data() + i);
    names.push_back(name);
    i += static_cast<int>(name.size()) + 1;
  }
  return names;
}

std::vector<std::string> list(const char* section) {
  std::optional<std::vector<std::string>> names = list_or_default(section);
  check(section != nullptr || names.has_value(), "the section list is a list");
  return names ? *names : std::vector<std::string>();
}

std::string get_with(const std::string& section, const std::string& key, const char* fallback,
                     int size) {
  std::vector<char> buf(static_cast<size_t>(size) + 1, '#');
  int n = GetPrivateProfileString(section.c_str(), key.c_str(), fallback, buf.data(), size, kFile);
  check(n >= 0 && n <= size - 1, "count within the buffer");
  check(buf[static_cast<size_t>(n)] == '\0', "terminated");
  check(buf[static_cast<size_t>(size)] == '#', "nothing past the buffer");
  return std::string(buf.data(), static_cast<size_t>(n));
}

// The key's value, or nullopt when it is absent: a present key reads the same
// whatever the default, an absent one reads as each default in turn, without
// the default's trailing blanks.
std::optional<std::string> get(const std::string& section, const std::string& key,
                               int size = kBig) {
  std::string a = get_with(section, key, "\x01 \t", size);
  std::string b = get_with(section, key, "\x02", size);
  if (a == b) return a;
  check(a == "\x01" && b == "\x02", "an absent key gives the default");
  return std::nullopt;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (lower(n) == lower(trim(name))) return true;
  return false;
}

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// Every key the file lists, read whole and into small buffers.
Snapshot snapshot(const std::vector<std::string>& sections) {
  Snapshot all;
  for (size_t s = 0; s < sections.size() && s < kMaxSections; ++s) {
    std::optional<std::vector<std::string>> listed_keys = list_or_default(sections[s].c_str());
    check(listed_keys.has_value(), "a listed section lists its keys");
    const std::vector<std::string>& keys = *listed_keys;
    for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k) {
      std::optional<std::string> value = get(sections[s], keys[k]);
      check(value.has_value(), "a listed key is found");
      for (int size : {2, 5}) {
        std::optional<std::string> cut = get(sections[s], keys[k], size);
        check(cut == value->substr(0, static_cast<size_t>(size - 1)), "a cut value is a prefix");
      }
      GetPrivateProfileInt(sections[s].c_str(), keys[k].c_str(), 0, kFile);
      all[{lower(sections[s]), lower(keys[k])}] = *value;
    }
  }
  return all;
}

// Whether a name can be written: no line break, not empty or only blanks; a
// key that reads back as a key.
bool writable_name(const std::string& name, bool is_key) {
  const std::string t = trim(name);
  if (name.find_first_of("\r\n") != std::string::npos || t.empty()) return false;
  return !is_key || (t.find('=') == std::string::npos && t.front() != ';' && t.front() != '[');
}

// A few bytes of the input from offset on, as a name or value: a C string,
// so it ends at a NUL.
std::string take(const std::string& input, size_t offset, size_t n) {
  if (input.empty()) return "K";
  std::string s = input.substr(offset % input.size(), n);
  s = s.substr(0, s.find('\0'));
  return s.empty() ? "K" : s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string tmpl = base + "/tavrin-fuzz-XXXXXX";
  check(mkdtemp(tmpl.data()) != nullptr, "temporary folder");
  g_dir = tmpl;
  g_path = g_dir + "/" + kFile;
  setenv("WINDIR", g_dir.c_str(), 1);
  std::atexit(remove_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out << input;
  }

  std::vector<std::string> sections = list(nullptr);
  const Snapshot before = snapshot(sections);

  // The key to write: a listed one, or names and a value cut from the input.
  const size_t pick = size > 0 ? data[0] : 0;
  std::string section = !sections.empty() && (pick & 1) ? sections[pick % sections.size()]
                                                        : take(input, pick, 1 + pick % 6);
  std::optional<std::vector<std::string>> section_keys = list_or_default(section.c_str());
  check(section_keys.has_value() == listed(sections, section),
        "a section's keys can be listed exactly when the section is listed");
  std::vector<std::string> keys = section_keys ? *section_keys : std::vector<std::string>();
  std::string key = !keys.empty() && (pick & 2) ? keys[(pick >> 2) % keys.size()]
                                                : take(input, pick * 7, 1 + pick % 5);
  std::string value = take(input, pick * 13, 1 + pick % 40);
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';

  const std::string old_text = slurp();
  check(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile) != FALSE, "flushing succeeds");
  check(slurp() == old_text, "flushing leaves the file");
  if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFile)) {
    check(!writable_name(section, false) || !writable_name(key, true),
          "a well-formed write succeeds");
    check(slurp() == old_text, "a refused write leaves the file");
    return 0;
  }
  check(get(section, key) == as_read(value), "the written value reads back");
  const std::vector<std::string> sections_after = list(nullptr);
  check(listed(sections_after, section), "a written section is listed");
  const Snapshot after = snapshot(sections_after);
  const std::pair<std::string, std::string> written{lower(trim(section)), lower(trim(key))};
  for (const auto& [where, v] : before) {
    if (where == written) continue;
    auto it = after.find(where);
    check(it != after.end() && it->second == v, "other keys keep their values");
  }

  // A value with a line break is refused and changes nothing.
  const std::string written_text = slurp();
  check(!WritePrivateProfileString(section.c_str(), key.c_str(), "a\nb", kFile),
        "a line break is refused");
  check(slurp() == written_text, "a refused value leaves the file");

  // Deleting the key: a key that was new reads as the default again (one
  // that was there may have a later duplicate that now shows); the others stay.
  check(WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, kFile) != FALSE,
        "a key can be deleted");
  if (!before.count(written)) check(!get(section, key), "a new key is deleted");
  for (const auto& [where, v] : before)
    if (where != written) check(get(where.first, where.second) == v, "deleting keeps the others");
  return 0;
}
