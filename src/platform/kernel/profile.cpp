// profile.cpp - GetPrivateProfileInt, GetPrivateProfileString and
// WritePrivateProfileString over text INI files.
//
// The text rules are in profile_parse.h, the file handling (lock, temporary
// file, rename) in profile_file.h. Here: the Windows entry points, their
// argument conventions and results, and one trace line per call.
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "profile_file.h"
#include "profile_parse.h"
#include "trace/trace.h"
#include "win16.h"
#include "windir.h"

namespace win16::kernel::profile {
namespace {

constexpr size_t kTraceTextMax = 200;  // longer strings are cut in trace lines

std::string traced(const char* s) {
  if (s == nullptr) return "(null)";
  size_t n = std::strlen(s);
  if (n <= kTraceTextMax) return trace::quote(s);
  return trace::quote(s, static_cast<int>(kTraceTextMax)) + "...";
}

std::string traced(std::string_view s) {
  return traced(std::string(s).c_str());
}

// The path a file name stands for: names without a folder are in the
// Windows directory, and the file is found whatever the case of its name.
std::string file_path(const char* name) {
  return name == nullptr ? std::string() : find_spelling(resolve_in_windows_directory(name));
}

bool in_windows_directory(const char* name) {
  return std::strchr(name, '/') == nullptr;
}

// As Windows reads a number: blanks, an optional sign, decimal digits up to
// the first other character; no digits read as 0. Only the low 16 bits are
// kept, and unsigned arithmetic keeps them right however long the number.
UINT parse_int(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && is_blank(v[i])) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  uint32_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + (v[i] - '0');
  if (negative) n = 0u - n;
  return static_cast<UINT>(n & 0xFFFFu);
}

// Copies text into a buffer of size characters: at most size - 1 and a NUL.
int copy_cut(std::string_view text, char* buf, int size) {
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// Copies names as Windows lists them: each followed by a NUL, one more NUL at
// the end. When they do not fit, the list is cut to size - 2 characters and
// two NULs, and that is the count.
int copy_list(const std::vector<std::string_view>& names, char* buf, int size) {
  std::string list;
  for (std::string_view name : names) list.append(name).push_back('\0');
  if (list.size() + 1 <= static_cast<size_t>(size)) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<int>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), static_cast<size_t>(size - 2));
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

bool file_absent(const std::string& path) {
  return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
}

bool tracing() {
  return trace::on(trace::Channel::profile);
}

// The start of a call's trace line: its name, the file, section and key.
std::string traced_call(const char* call, const std::string& path, const char* section,
                        const char* key) {
  return std::string(call) + " file=" + traced(path) + " section=" + traced(section) +
         " key=" + traced(key);
}

void trace_line(const std::string& text) {
  trace::line(trace::Channel::profile, text);
}

const char* update_word(UpdateResult r) {
  switch (r) {
    case UpdateResult::written: return "written";
    case UpdateResult::unchanged: return "unchanged";
    case UpdateResult::failed: return "failed";
  }
  return "?";
}

}  // namespace
}  // namespace win16::kernel::profile

using namespace win16::kernel;
using namespace win16::kernel::profile;

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName) {
  const std::string path = file_path(lpFileName);
  UINT result = static_cast<UINT>(nDefault);
  if (lpAppName != nullptr && lpKeyName != nullptr && lpFileName != nullptr) {
    if (std::optional<std::string> content = read_file(path)) {
      std::optional<std::string_view> value = find_value(*content, lpAppName, lpKeyName);
      if (value && !value->empty()) result = parse_int(*value);
    }
  }
  if (tracing())
    trace_line(traced_call("GetPrivateProfileInt", path, lpAppName, lpKeyName) +
               " default=" + std::to_string(nDefault) + " result=" + std::to_string(result));
  return result;
}

int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName) {
  const std::string path = file_path(lpFileName);
  int result = 0;
  if (lpReturnedString != nullptr && nSize > 0) {
    std::optional<std::string> content;
    if (lpFileName != nullptr) content = read_file(path);
    std::string_view text = content ? std::string_view(*content) : std::string_view();
    // As Windows does, the default loses its trailing blanks like a value read.
    const std::string_view fallback = trim_end(lpDefault != nullptr ? lpDefault : "");
    if (lpAppName == nullptr) {
      result = copy_list(section_names(text), lpReturnedString, nSize);
    } else if (lpKeyName == nullptr) {
      std::optional<std::vector<std::string_view>> keys = key_names(text, lpAppName);
      result = keys ? copy_list(*keys, lpReturnedString, nSize)
                    : copy_cut(fallback, lpReturnedString, nSize);
    } else {
      std::optional<std::string_view> value = find_value(text, lpAppName, lpKeyName);
      result = copy_cut(value ? *value : fallback, lpReturnedString, nSize);
    }
  }
  if (tracing()) {
    std::string got = lpReturnedString == nullptr || nSize <= 0 ? std::string("(none)")
                      : lpAppName == nullptr || lpKeyName == nullptr
                          ? std::string("(list)")
                          : traced(std::string_view(lpReturnedString, result));
    trace_line(traced_call("GetPrivateProfileString", path, lpAppName, lpKeyName) +
               " default=" + traced(lpDefault) + " size=" + std::to_string(nSize) +
               " value=" + got + " result=" + std::to_string(result));
  }
  return result;
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName) {
  const std::string path = file_path(lpFileName);
  const char* outcome = "refused";
  BOOL result = FALSE;
  const bool valid = lpAppName != nullptr && lpFileName != nullptr && *lpFileName != '\0' &&
                     writable_section(lpAppName) &&
                     (lpKeyName == nullptr || writable_key(lpKeyName)) &&
                     (lpString == nullptr || writable_value(lpString));
  const bool deleting = lpKeyName == nullptr || lpString == nullptr;
  if (lpAppName == nullptr && lpKeyName == nullptr && lpString == nullptr) {
    // Windows' flush of its cached copy; every write here is already on disk.
    outcome = "flushed";
    result = TRUE;
  } else if (!valid) {
    // A name or value that would not read back as written: the file stays.
  } else if (deleting && file_absent(path)) {
    outcome = "unchanged";
    result = TRUE;  // nothing to delete
  } else if (in_windows_directory(lpFileName) && !make_directories(windows_directory())) {
    outcome = "failed";
  } else {
    UpdateResult r = update_file(path, [&](const std::optional<std::string>& old) {
      return apply_write(old ? std::string_view(*old) : std::string_view(), lpAppName, lpKeyName,
                         lpString);
    });
    outcome = update_word(r);
    result = r != UpdateResult::failed;
  }
  if (tracing())
    trace_line(traced_call("WritePrivateProfileString", path, lpAppName, lpKeyName) +
               " value=" + traced(lpString) + " " + outcome + " result=" + std::to_string(result));
  return result;
}
