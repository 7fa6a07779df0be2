// usage.cpp - --help and --version: the program's own words (its resource,
// win16_program_info()) and the layer's: where the files are, which
// environment variables it reads. Start at answer_info_request().
#include "help/usage.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "help_locate.h"
#include "kernel/module.h"
#include "windir.h"
#include "resource.h"

// Answers the two information switches from start to finish: answer_info_request() matches the
// first argument, works out the name to print, has usage_text() or version_text() build the whole
// answer as one string, and write_all() sends it. Both builders ask win16_program_info(), which is
// weak here, so a program's own definition replaces it at link time. With this default the null
// result makes them leave out the program's words and keep the rest.
extern "C" __attribute__((weak)) const Win16ProgramInfo* win16_program_info(void) {
  return nullptr;
}

namespace win16::help {

namespace {

struct Switch {
  const char* name;
  const char* meaning;
};

constexpr Switch kEnvironment[] = {
    {"WINDIR", "the Windows directory (above)"},
    {"DISPLAY", "the X display to open"},
    {"WIN16_MODE", "standard, enhanced or real: the Windows mode reported"},
    {"WIN16_EMS", "a count of free 16 K pages, or error: an expanded-memory driver"},
    {"WIN16_TRACE", "msg,gdi,profile,exec,backend,help or all: log the layer's calls"},
    {"WIN16_TRACE_FILE", "the file the log goes to, instead of standard error"},
    {"WIN16_BACKEND", "headless: run without a display, as the tests do"},
};

// The two leading blanks count towards `width`: "WINDIR" at 20 is 8 characters plus 12 blanks. A
// name that fills the width gets no blank after it, so the column must stay wider than the longest
// name (WIN16_TRACE_FILE takes 18).
std::string padded(const char* name, size_t width) {
  std::string s = std::string("  ") + name;
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string files_text() {
  std::string t = "Files:\n  The Windows directory, where settings files named without a folder live:\n    " +
                  kernel::windows_directory() +
                  "\n    ($WINDIR if set, else $XDG_CONFIG_HOME/tavrin, else ~/.config/tavrin)\n"
                  "  Help files are looked for in:\n";
  for (const std::string& folder : help_search_folders()) t += "    " + folder + "\n";
  return t;
}

std::string environment_text() {
  std::string t = "Environment:\n";
  for (const Switch& s : kEnvironment) t += padded(s.name, 20) + s.meaning + "\n";
  return t;
}

// fwrite may only fill the stream's buffer, so the flush is what brings out an error such as a
// full disk.
bool write_all(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

std::string version_text(const std::string& command) {
  const Win16ProgramInfo* info = win16_program_info();
  if (info == nullptr) return command + "\n";
  return command + " (" + info->name + ") " + info->version + "\n";
}

std::string usage_text(const std::string& command) {
  const Win16ProgramInfo* info = win16_program_info();
  std::string t = "Usage: " + command + " [--help | --version]\n\n";
  if (info != nullptr) {
    t += std::string(info->name) + " " + info->version + ": " + info->summary + "\n\n";
    t += std::string(info->usage) + "\n\n";
  }
  // The files come first because the WINDIR entry of the environment list says "above".
  t += files_text() + "\n" + environment_text() + "\n";
  t += "Options:\n" + padded("-h, --help", 20) + "print this text and exit\n" +
       padded("--version", 20) + "print the version and exit\n";
  return t;
}

std::optional<int> answer_info_request(int argc, char** argv, std::FILE* out) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view arg = argv[1];
  const bool help = arg == "--help" || arg == "-h";
  if (!help && arg != "--version") return std::nullopt;
  std::string command = argv[0] != nullptr ? argv[0] : "";
  // "/usr/bin/clock" becomes "clock"; a path ending in a slash becomes empty and, like a null
  // argv[0], falls back to the module name, which main() sets before this call.
  if (size_t slash = command.rfind('/'); slash != std::string::npos) command.erase(0, slash + 1);
  if (command.empty()) command = kernel::module_name();
  if (write_all(out, help ? usage_text(command) : version_text(command))) return 0;
  std::fprintf(stderr, "%s: cannot write the answer: %s\n", command.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace win16::help
