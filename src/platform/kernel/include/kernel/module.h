// module.h - the running program as a module: its file and its name.
#pragma once

#include <string>

namespace win16::kernel {

// Records the program's own path (from /proc/self/exe, else argv0) and its
// module name: the file name without folder or extension, upper-cased
// ("tavrin" -> "TAVRIN"). main() calls it first.
void set_module(const char* argv0);
const std::string& module_path();
const std::string& module_name();

// The command-line text WinMain gets: the arguments after the program name
// joined by single blanks; a single argument passes through unchanged.
std::string join_command_line(int argc, char** argv);

}  // namespace win16::kernel
