// windir.h - the Windows directory: where files named without a folder live.
#pragma once

#include <string>

namespace win16::kernel {

// $WINDIR if set and not empty, else $XDG_CONFIG_HOME/tavrin, else
// $HOME/.config/tavrin. The folder is not created here.
std::string windows_directory();
// The same into *dir, in the storage it has (asked on every disk reading).
void windows_directory(std::string* dir);

// The path a settings-file name stands for: a name without a '/' lies in the
// Windows directory; any other name is used as it is.
std::string resolve_in_windows_directory(const std::string& name);

// True when path names a folder (links followed).
bool is_directory(const std::string& path);

// Creates the folder and its parents (0700 for ones we make); true when it exists after.
bool make_directories(const std::string& path);

}  // namespace win16::kernel
