// DosGetDiskFree: drive letters through $WINDIR/dosdevices, and the answer in
// DOS's shape standing for exactly the bytes statvfs gives.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/test_env.h"
#include "kernel/kernel_internal.h"
#include "testing.h"
#include "win16.h"

namespace {

using tavrin_test::ScopedEnv;
using tavrin_test::TempDir;
using tavrin_test::write_file;

constexpr BYTE kC = 3, kD = 4, kE = 5, kQ = 17;

uint64_t cluster_bytes(const DOSDISKFREE& d) {
  return uint64_t{d.sectorsPerCluster} * d.bytesPerSector;
}

struct Asked {
  BOOL ok;
  DOSDISKFREE info;
};

Asked ask(BYTE drive) {
  Asked a{};
  a.info = {1, 1, 1, 1};
  a.ok = DosGetDiskFree(drive, &a.info);
  return a;
}

void expect_invalid(BYTE drive) {
  Asked a = ask(drive);
  EXPECT_FALSE(a.ok) << "drive " << int{drive};
  EXPECT_EQ(a.info.sectorsPerCluster, 0xFFFF) << "drive " << int{drive};
  EXPECT_EQ(a.info.bytesPerSector, 0);
  EXPECT_EQ(a.info.freeClusters, 0u);
  EXPECT_EQ(a.info.totalClusters, 0u);
}

// The drive stands for the file system of folder: the same size, and the same
// free space whenever that holds still between two looks.
void expect_same_disk(BYTE drive, const std::string& folder) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    struct statvfs before {
    }, after{};
    ASSERT_EQ(statvfs(folder.c_str(), &before), 0) << folder;
    Asked a = ask(drive);
    ASSERT_EQ(statvfs(folder.c_str(), &after), 0);
    ASSERT_TRUE(a.ok) << "drive " << int{drive};
    EXPECT_EQ(cluster_bytes(a.info) * a.info.totalClusters,
              uint64_t{before.f_blocks} * before.f_frsize);
    // Others may be writing meanwhile: the answer must lie between the two
    // readings taken around it; when it does not (the free space went both
    // ways in between), look again.
    const uint64_t low = uint64_t{std::min(before.f_bavail, after.f_bavail)} * before.f_frsize;
    const uint64_t high = uint64_t{std::max(before.f_bavail, after.f_bavail)} * before.f_frsize;
    const uint64_t answered = cluster_bytes(a.info) * a.info.freeClusters;
    if (answered < low || answered > high) continue;
    return;
  }
  ADD_FAILURE() << folder << " never held still";
}

// A folder on another file system than "/" when the machine has one, so that
// the drive's answer tells the two apart.
std::string other_disk(const std::string& fallback) {
  struct statvfs root {
  }, shm{};
  if (statvfs("/", &root) == 0 && statvfs("/dev/shm", &shm) == 0 && shm.f_fsid != root.f_fsid &&
      shm.f_blocks != root.f_blocks && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return fallback;
}

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_windir.path().empty());
    win16::testing::reset_machine();
    m_devices = m_windir.file("dosdevices");
  }
  void TearDown() override { win16::testing::reset_machine(); }

  void link(const std::string& name, const std::string& target) {
    std::filesystem::create_directories(m_devices);
    ASSERT_EQ(symlink(target.c_str(), (m_devices + "/" + name).c_str()), 0) << name;
  }

  TempDir m_windir;
  TempDir m_target;
  ScopedEnv m_env{"WINDIR", m_windir.path()};
  std::string m_devices;
};

TEST_F(DiskTest, WithoutLinksCIsTheRoot) {
  expect_same_disk(kC, "/");
  std::filesystem::create_directories(m_devices);  // an empty folder changes nothing
  expect_same_disk(kC, "/");
  expect_invalid(kD);
  expect_invalid(1);  // A:
}

TEST_F(DiskTest, LinksNameTheFolders) {
  std::string other = other_disk(m_target.path());
  link("d:", other);
  link("E:", m_target.path());  // an upper-case link is found as well
  expect_same_disk(kD, other);
  expect_same_disk(kE, m_target.path());
  expect_same_disk(kC, "/");
}

TEST_F(DiskTest, ALinkForCReplacesTheRoot) {
  std::string other = other_disk(m_target.path());
  link("c:", other);
  expect_same_disk(kC, other);
}

TEST_F(DiskTest, BrokenLinksAreInvalidDrives) {
  write_file(m_target.file("a-file"), "x");
  link("d:", m_windir.file("nowhere"));
  link("e:", m_target.file("a-file"));
  link("c:", m_windir.file("nowhere"));  // no falling back to the root then
  expect_invalid(kD);
  expect_invalid(kE);
  expect_invalid(kC);
}

TEST_F(DiskTest, LettersWithoutLinksAndNumbersBeyondZAreInvalid) {
  for (BYTE drive : {kQ, BYTE{26}, BYTE{27}, BYTE{64}, BYTE{255}}) expect_invalid(drive);
  EXPECT_FALSE(DosGetDiskFree(kC, nullptr));
}

TEST_F(DiskTest, DriveZeroIsTheCurrentFolder) {
  std::string other = other_disk(m_target.path());
  std::string saved = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(other.c_str()), 0);
  expect_same_disk(0, other);
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(DiskTest, OverrideAnswersForOneDrive) {
  DOSDISKFREE fake{8, 512, 5'000'000'000ull, 9'000'000'000ull};
  win16::testing::set_disk_free(kD, &fake);
  Asked a = ask(kD);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.info.sectorsPerCluster, 8);
  EXPECT_EQ(a.info.bytesPerSector, 512);
  EXPECT_EQ(a.info.freeClusters, 5'000'000'000ull);
  EXPECT_EQ(a.info.totalClusters, 9'000'000'000ull);

  DOSDISKFREE invalid{0xFFFF, 0, 0, 0};
  win16::testing::set_disk_free(kC, &invalid);
  expect_invalid(kC);

  win16::testing::set_disk_free(kD, nullptr);
  expect_invalid(kD);  // no link: back to the real answer
  win16::testing::reset_machine();
  expect_same_disk(kC, "/");
}

TEST(DiskShape, BytesAreExactWhateverTheBlockSize) {
  struct Case {
    unsigned long frsize;
    unsigned long bsize;
    WORD bytes_per_sector;  // 0: not checked
    WORD sectors_per_cluster;
  };
  const Case cases[] = {
      {4096, 4096, 512, 8},
      {512, 512, 512, 1},
      {1024, 4096, 512, 2},
      {256, 256, 256, 1},
      {65536, 65536, 512, 128},
      {1u << 20, 1u << 20, 512, 2048},
      {1u << 26, 1u << 26, 32768, 2048},
      {1000, 1000, 8, 125},
      {3, 3, 1, 3},
      {0, 4096, 512, 8},
      {3u << 30, 3u << 30, 0, 0},
  };
  for (const Case& c : cases) {
    struct statvfs vfs {};
    vfs.f_frsize = c.frsize;
    vfs.f_bsize = c.bsize;
    vfs.f_bavail = 3'000'000'001ull;  // beyond 32 bits of clusters
    vfs.f_blocks = 5'000'000'003ull;  // the largest case stays below 2^64 bytes
    DOSDISKFREE d = win16::kernel::disk_free_from_statvfs(vfs);
    uint64_t block = c.frsize != 0 ? c.frsize : c.bsize;
    EXPECT_NE(d.sectorsPerCluster, 0xFFFF) << c.frsize;
    EXPECT_GE(d.sectorsPerCluster, 1) << c.frsize;
    EXPECT_GE(d.bytesPerSector, 1) << c.frsize;
    EXPECT_EQ(cluster_bytes(d) * d.freeClusters, vfs.f_bavail * block) << c.frsize;
    EXPECT_EQ(cluster_bytes(d) * d.totalClusters, vfs.f_blocks * block) << c.frsize;
    if (c.bytes_per_sector != 0) {
      EXPECT_EQ(d.bytesPerSector, c.bytes_per_sector) << c.frsize;
      EXPECT_EQ(d.sectorsPerCluster, c.sectors_per_cluster) << c.frsize;
    }
  }
}

}  // namespace
