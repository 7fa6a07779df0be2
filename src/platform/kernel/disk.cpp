// disk.cpp - DOS's free-space call (DosGetDiskFree) over statvfs.
//
// Drive letters name folders through links in $WINDIR/dosdevices ("c:" ->
// "/"); without a link for C:, C: is the root. Drive 0 is the current folder.
// The answer is put in DOS's shape, sectors and clusters, chosen so that
// sectors x bytes x clusters is exactly the byte count statvfs gives.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <limits>
#include <map>

#include "kernel_internal.h"
#include "win16.h"
#include "windir.h"

namespace win16::kernel {

namespace {

constexpr WORD kInvalidDrive = 0xFFFF;  // sectorsPerCluster of an invalid drive
constexpr WORD kMaxSectorsPerCluster = 0xFFFE;
constexpr uint64_t kSectorBytes = 512;
constexpr uint64_t kMaxSectorBytes = 32768;  // the largest power of two in a WORD
constexpr BYTE kDriveC = 3;

std::map<BYTE, DOSDISKFREE>& overrides() {
  static std::map<BYTE, DOSDISKFREE> table;
  return table;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  if (b != 0 && a > std::numeric_limits<uint64_t>::max() / b)
    return std::numeric_limits<uint64_t>::max();
  return a * b;
}

struct Geometry {
  uint64_t bytes_per_sector;
  uint64_t sectors_per_cluster;
};

// A cluster as close to the file system's block as DOS's fields allow; it
// always divides the block, so counts convert without rounding.
Geometry geometry_for(uint64_t block) {
  if (block % kSectorBytes == 0 && block / kSectorBytes <= kMaxSectorsPerCluster)
    return {kSectorBytes, block / kSectorBytes};
  uint64_t sector = block & (~block + 1);  // the largest power of two dividing it
  if (sector > kMaxSectorBytes) sector = kMaxSectorBytes;
  uint64_t spc = block / sector;
  return {sector, spc <= kMaxSectorsPerCluster ? spc : 1};
}

bool exists_as_entry(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

DOSDISKFREE invalid_drive() {
  return {kInvalidDrive, 0, 0, 0};
}

}  // namespace

DOSDISKFREE disk_free_from_statvfs(const struct statvfs& vfs) {
  uint64_t block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (block == 0) block = kSectorBytes;
  Geometry g = geometry_for(block);
  uint64_t per_block = block / (g.bytes_per_sector * g.sectors_per_cluster);
  DOSDISKFREE info;
  info.sectorsPerCluster = static_cast<WORD>(g.sectors_per_cluster);
  info.bytesPerSector = static_cast<WORD>(g.bytes_per_sector);
  info.freeClusters = saturating_mul(vfs.f_bavail, per_block);
  info.totalClusters = saturating_mul(vfs.f_blocks, per_block);
  return info;
}

bool drive_folder(BYTE drive, std::string* folder) {
  if (drive == 0) {
    folder->assign(".");
    return true;
  }
  if (drive > 26) return false;
  // The link's path, its letter put in by turns.
  windows_directory(folder);
  folder->append("/dosdevices/?:");
  const size_t letter = folder->size() - 2;
  for (char c : {static_cast<char>('a' + drive - 1), static_cast<char>('A' + drive - 1)}) {
    (*folder)[letter] = c;
    if (exists_as_entry(*folder)) return is_directory(*folder);
  }
  if (drive != kDriveC) return false;
  folder->assign("/");
  return true;
}

void set_disk_free(BYTE drive, const DOSDISKFREE* info) {
  if (info != nullptr)
    overrides()[drive] = *info;
  else
    overrides().erase(drive);
}

void reset_disk_overrides() {
  overrides().clear();
}

}  // namespace win16::kernel

BOOL DosGetDiskFree(BYTE drive, DOSDISKFREE* info) {
  if (info == nullptr) return FALSE;
  auto& table = win16::kernel::overrides();
  if (auto it = table.find(drive); it != table.end()) {
    *info = it->second;
    return info->sectorsPerCluster != win16::kernel::kInvalidDrive;
  }
  static std::string folder;  // its storage kept from reading to reading
  struct statvfs vfs {};
  if (!win16::kernel::drive_folder(drive, &folder) || statvfs(folder.c_str(), &vfs) != 0) {
    *info = win16::kernel::invalid_drive();
    return FALSE;
  }
  *info = win16::kernel::disk_free_from_statvfs(vfs);
  return TRUE;
}
