// profile_file.h - reading a settings file whole, and replacing it atomically
// under an exclusive lock, so that several processes can write one file at
// once and readers never see half a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win16::kernel::profile {

// The whole file; nullopt when it is missing, unreadable or not a regular file.
// Takes no lock: writers replace the file by rename, so this sees the old
// content or the new, never a mix.
std::optional<std::string> read_file(const std::string& path);

// path with its last part spelled as a file on disk is, found without regard
// to letter case as on Windows: path itself when it exists (or there is no
// such file), else the first matching name in byte order.
std::string find_spelling(const std::string& path);

// Where a write to path lands: path itself, or, when path is a symbolic link
// (a chain of them), the file it finally names, which may not exist yet.
// nullopt for a link loop.
std::optional<std::string> write_target(const std::string& path);

// Gives the new content for the old one (nullopt: the file is missing), or
// nullopt to leave the file exactly as it is.
using Edit = std::function<std::optional<std::string>(const std::optional<std::string>& old)>;

enum class UpdateResult { written, unchanged, failed };

// One exclusive read-modify-write of path (through a symlink to its target):
// locks "<TARGET>.lock" with flock (failed when another writer holds it past
// lock_wait()), removes temporary files that dead writers left, reads the
// file, asks edit for the new content, refuses a read-only file, writes the
// content to a temporary file in the same folder, fsyncs it, gives it the old
// file's mode and owner, renames it over the file and fsyncs the folder. On
// any failure the temporary file is removed and the old file is left as it was.
UpdateResult update_file(const std::string& path, const Edit& edit);

}  // namespace win16::kernel::profile
