// ascii.h - names as DOS and Windows compare them: ASCII letters without
// regard to case, every other byte as it is. Settings-file names, program
// names and device names all go through these.
#pragma once

#include <string>
#include <string_view>

namespace win16::kernel {

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

inline bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace win16::kernel
