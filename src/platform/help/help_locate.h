// help_locate.h - where a help file named without a folder is looked for:
// beside the program, then in the installed data folder, then in the
// Windows directory.
#pragma once

#include <string>
#include <vector>

namespace win16::help {

// The folders, in the order they are searched: the program's own folder;
// the data folder of an installation that holds the program (<prefix>/share/
// <program> for <prefix>/bin/<program>); the data folder the layer was built
// for, when it is another; the Windows directory.
std::vector<std::string> help_search_folders();

// The path with empty and "." parts dropped and each "name/.." taken out, by
// its text alone (no link is followed): "/usr/bin/../share/x/" is
// "/usr/share/x"; "." when nothing is left of a relative one.
std::string normal_path(const std::string& path);

struct Located {
  std::string path;                   // empty when the file is nowhere
  std::vector<std::string> searched;  // the places looked at, in order
};

// Finds a help file: a name with a '/' is taken as it is; any other is looked
// for in the folders, its case ignored as Windows ignores it.
Located locate_help_file(const std::string& name, const std::vector<std::string>& folders);

}  // namespace win16::help
