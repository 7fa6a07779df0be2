// usage.h - the answers to --help and --version, which main() gives before
// it opens the display, so that they work without one.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace win16::help {

// When the first argument asks for help (--help, -h) or the version
// (--version), writes the answer to `out` and gives the exit status: 0, or 1
// when the text could not be written. Gives nullopt for every other command
// line: the program starts.
std::optional<int> answer_info_request(int argc, char** argv, std::FILE* out);

// The texts, for a program called `command` on the command line.
std::string usage_text(const std::string& command);
std::string version_text(const std::string& command);

}  // namespace win16::help
