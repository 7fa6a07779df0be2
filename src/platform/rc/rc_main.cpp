// rc_main.cpp - tavrin_rc, the build's resource compiler:
//   tavrin_rc SCRIPT.rc OUTPUT.cpp
// reads the script's dialogs and writes the C++ source that carries their
// templates into the program. On any error it says where and writes nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rc/rc_script.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tavrin_rc SCRIPT.rc OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "tavrin_rc: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const win16::rc::ParseResult parsed = win16::rc::parse_script(text.str());
  if (!parsed.script) {
    fprintf(stderr, "%s: %s\n", argv[1], parsed.error.c_str());
    return 1;
  }
  const std::string origin = std::filesystem::path(argv[1]).filename().string();
  const std::string source = win16::rc::write_source(*parsed.script, origin);
  // Written beside the target and renamed, so a failed run leaves no half file.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      fprintf(stderr, "tavrin_rc: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, argv[2], error);
  if (error) {
    fprintf(stderr, "tavrin_rc: cannot write %s: %s\n", argv[2], error.message().c_str());
    std::filesystem::remove(temporary, error);
    return 1;
  }
  return 0;
}
