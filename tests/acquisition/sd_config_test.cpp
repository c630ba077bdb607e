/*
 * Runs the card search against made-up mount and device trees in a scratch directory, so no real
 * card is needed. Each test adds disks and partitions to the FakeCardTree, mounts them, and hands
 * the tree's roots to CSDConfig, ListCandidateDriveDetails or CardWatch. Find must come before
 * GetDrive and Select, as it fills the candidate list they index. The mount point returned by
 * Mount is the text the search is expected to report.
 */
#include "acquisition/sd_config.h"

#include <gtest/gtest.h>

#include "tests/support/fake_card_tree.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

// Starts with a slash because it is appended directly to a mount point, which has none at its end.
const std::string kRelative = "/CONFIG/DEVICE.CFG";

class SdConfigTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a directory to work in.
  void SetUp() override { ASSERT_TRUE(scratch_.IsCreated()); }

  // A USB card reader holding a card with one partition, mounted.
  std::string MountUsbCard(const std::string& disk, const char* devicePath, const std::string& diskNumber,
                           const std::string& partNumber, const std::string& folder) {
    tree_.AddDisk(disk, devicePath, diskNumber, true);
    // The partition is named after its disk, sdb giving sdb1, and the mount below must use the
    // same partition number and device name for the search to tie them together.
    tree_.AddPartition(disk, devicePath, disk + "1", partNumber);
    return tree_.Mount(partNumber, folder, "/dev/" + disk + "1");
  }

  // Declared before tree_ because members are initialised in this order and tree_ takes its path.
  // In the reverse order tree_ would read an unconstructed object.
  ScratchDirectory scratch_;
  FakeCardTree tree_{scratch_.Path()};
};

TEST_F(SdConfigTest, AUsbCardWithTheFileIsFoundAndOneWithoutIsOnlyCounted) {
  const std::string point = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "CARD");
  CSDConfig sd(kRelative, tree_.Roots());
  // Planted to show that a search with a candidate but no file clears an old result. With no
  // candidate at all the path is kept, as MissingTreesGiveNoCandidate shows.
  sd.SetFoundPath("stale");
  EXPECT_EQ(sd.Find(1), 0) << "no file yet";
  EXPECT_EQ(sd.GetFoundPath(), "");
  // Find(0) returns the number of candidates, whether or not they hold the file. Find(1) looks for
  // the file and returns a position counted from 1, or 0 when no candidate has it.
  EXPECT_EQ(sd.Find(0), 1);
  EXPECT_EQ(sd.GetDriveCount(), 1);
  EXPECT_EQ(sd.GetDrive(0), point);

  FakeCardTree::PutFile(point + kRelative, std::string(244, '\0'));
  EXPECT_EQ(sd.Find(1), 1);
  EXPECT_EQ(sd.GetFoundPath(), point + kRelative);
  EXPECT_EQ(sd.Find(0), 1);
  EXPECT_EQ(sd.GetFoundPath(), "") << "Find(0) empties the found path";
}

TEST_F(SdConfigTest, TwoCandidatesFirstWithoutTheFileSecondWithIt) {
  const std::string first = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "CARD A");
  const std::string second = MountUsbCard("sdc", kSecondUsbReader, "8:32", "8:33", "CARD B");
  // One byte is enough for the file to be found. The result is 2 because the second candidate
  // holds it, although GetDrive numbers the same drive 1.
  FakeCardTree::PutFile(second + kRelative, "x");
  CSDConfig sd(kRelative, tree_.Roots());
  EXPECT_EQ(sd.Find(1), 2);
  EXPECT_EQ(sd.GetFoundPath(), second + kRelative);
  EXPECT_EQ(sd.GetDrive(0), first) << "a blank in the mount point is unescaped";
  EXPECT_EQ(sd.GetDrive(1), second);
}

TEST_F(SdConfigTest, ACardInABuiltInSdReaderIsNotACandidateTheSameCardInAUsbReaderIs) {
  tree_.AddDisk("mmcblk0", kBuiltInSdReader, "179:0", true);
  tree_.AddPartition("mmcblk0", kBuiltInSdReader, "mmcblk0p1", "179:1");
  const std::string builtIn = tree_.Mount("179:1", "SD", "/dev/mmcblk0p1");
  FakeCardTree::PutFile(builtIn + kRelative, "x");
  CSDConfig sd(kRelative, tree_.Roots());
  // Zero even though the card holds the file: the reader rules the drive out before its contents
  // matter.
  EXPECT_EQ(sd.Find(0), 0);
  EXPECT_EQ(sd.Find(1), 0);

  // Mounted after sd was built and searched, so the next Find has to read the trees afresh to see
  // it.
  const std::string usb = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "USB");
  FakeCardTree::PutFile(usb + kRelative, "x");
  EXPECT_EQ(sd.Find(1), 1);
  EXPECT_EQ(sd.GetFoundPath(), usb + kRelative);
}

// Each row differs from an accepted drive in one respect: not removable, another SCSI type, or a
// bus other than USB. A bus that cannot be told is accepted, so an unusual reader is not lost.
TEST_F(SdConfigTest, OnlyRemovableDisksOnUsbOrAnUnknownBusCount) {
  struct Case {
    const char* name;
    const char* devicePath;
    bool removable;
    const char* scsiType;
    bool candidate;
  };
  const Case cases[] = {
      {"usb card reader", kUsbReader, true, "0", true},
      {"usb disk that is not removable", kUsbReader, false, "0", false},
      {"usb optical drive", kUsbReader, true, "5", false},
      {"removable disk on sata", kSataDisk, true, "0", false},
      {"removable disk on nvme", "pci0000:00/0000:00:1d.0/0000:03:00.0/nvme/nvme0", true, "0", false},
      {"removable disk on virtio", "pci0000:00/0000:00:04.0/virtio1", true, "0", false},
      {"removable disk on a bus that cannot be told", "platform/card-slot.0", true, "0", true},
  };
  int minor = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tree of its own for each case, so disks from earlier rows cannot add to the count.
    ScratchDirectory dir;
    FakeCardTree tree(dir.Path());
    const std::string disk = "sd" + std::string(1, static_cast<char>('b' + minor / 16));
    const std::string number = "8:" + std::to_string(minor);
    tree.AddDisk(disk, c.devicePath, number, c.removable, c.scsiType);
    // Without partitions the filesystem covers the whole disk.
    tree.Mount(number, "DRIVE", "/dev/" + disk);
    CSDConfig sd(kRelative, tree.Roots());
    EXPECT_EQ(sd.Find(0), c.candidate ? 1 : 0);
    minor += 16;
  }
}

TEST_F(SdConfigTest, ADeviceMountedTwiceCountsOnceAndABoundFolderIsNoDrive) {
  const std::string point = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "CARD");
  tree_.Mount("8:17", "AGAIN", "/dev/sdb1");
  tree_.AddDisk("sdc", kSecondUsbReader, "8:32", true);
  // The last argument makes this a mount of the folder /DCIM inside the filesystem. Mounted from
  // its root, this removable USB disk would be a second candidate.
  tree_.Mount("8:32", "BOUND", "/dev/sdc", "/DCIM");
  CSDConfig sd(kRelative, tree_.Roots());
  EXPECT_EQ(sd.Find(0), 1);
  EXPECT_EQ(sd.GetDrive(0), point);
}

// A filesystem with a device number of its own (as btrfs gives its mounts)
// is found through the device it names; the same device mounted again by its
// own number still counts once.
TEST_F(SdConfigTest, AMountWithANumberOfItsOwnIsFoundThroughItsSource) {
  tree_.AddDisk("sdb", kUsbReader, "8:16", true);
  tree_.AddPartition("sdb", kUsbReader, "sdb1", "8:17");
  // The fake tree has no device 0:45, so only the source /dev/sdb1 leads to the disk. The later
  // mount under 8:17 resolves to the same partition, and the first mount point is the one kept.
  const std::string point = tree_.Mount("0:45", "CARD", "/dev/sdb1");
  tree_.Mount("8:17", "AGAIN", "/dev/sdb1");
  tree_.Mount("0:46", "ELSEWHERE", "/dev/sdz9");  // names no device the kernel has
  CSDConfig sd(kRelative, tree_.Roots());
  EXPECT_EQ(sd.Find(0), 1);
  EXPECT_EQ(sd.GetDrive(0), point);
}

TEST_F(SdConfigTest, MissingTreesGiveNoCandidate) {
  CSDConfig sd(kRelative, {scratch_.File("no-proc"), scratch_.File("no-sys")});
  sd.SetFoundPath("kept");
  EXPECT_EQ(sd.Find(1), 0);
  EXPECT_EQ(sd.GetFoundPath(), "kept") << "with no candidate the found path stays";
  EXPECT_EQ(sd.GetDriveCount(), 0);
}

TEST_F(SdConfigTest, DriveAndSelectRefuseIndexesOutsideTheCandidates) {
  const std::string point = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "CARD");
  CSDConfig sd(kRelative, tree_.Roots());
  EXPECT_EQ(sd.GetDrive(0), "") << "nothing counted before a search";
  EXPECT_EQ(sd.Select(0), 0);
  ASSERT_EQ(sd.Find(0), 1);
  // With one candidate, -1 lies just below the valid range and 1 just past it. A refused Select
  // leaves the selected index at -1, meaning none.
  for (int bad : {-1, 1}) {
    EXPECT_EQ(sd.GetDrive(bad), "");
    EXPECT_EQ(sd.Select(bad), 0);
    EXPECT_EQ(sd.SelectedIndex(), -1);
  }
  EXPECT_EQ(sd.Select(0), 1);
  EXPECT_EQ(sd.SelectedIndex(), 0);
  EXPECT_EQ(sd.SelectedDrive(), point);
}

}  // namespace

namespace {

TEST_F(SdConfigTest, ACandidateIsDescribedByItsLabelSizeAndMountPoint) {
  const std::string labelled = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "DASHCAM");
  const std::string bare = MountUsbCard("sdc", kSecondUsbReader, "8:32", "8:33", "OTHER");
  // The size is in sectors of 512 bytes: 15523840 * 512 = 7948206080 bytes, which the table below
  // shows as 7.9 GB.
  tree_.SetSize("sdb", kUsbReader, "sdb1", 15523840);  // a "8 GB" card
  tree_.SetLabel("sdb1", "DASH CAM");
  const std::vector<card::CandidateDrive> drives = card::ListCandidateDriveDetails(tree_.Roots());
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].mountPoint, labelled);
  EXPECT_EQ(drives[0].device, "sdb1");
  EXPECT_EQ(drives[0].label, "DASH CAM") << "udev's \\x20 is a blank";
  EXPECT_EQ(drives[0].bytes, 15523840ull * 512);
  EXPECT_EQ(drives[1].mountPoint, bare);
  EXPECT_EQ(drives[1].label, "");
  EXPECT_EQ(drives[1].bytes, 0u) << "no size file: not known";

  // Units are decimal, so 1500 bytes is 1.5 kB, and amounts below 1000 are written out in bytes.
  const std::pair<uint64_t, const char*> sizes[] = {
      {0, "0 bytes"}, {999, "999 bytes"}, {1500, "1.5 kB"}, {7948206080, "7.9 GB"}, {128043712512, "128 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(card::DriveSizeText(bytes), text) << bytes;
}

TEST_F(SdConfigTest, TheWatchTellsTheCardsThatCameSinceItLastLooked) {
  const std::string first = MountUsbCard("sdb", kUsbReader, "8:16", "8:17", "FIRST");
  // Built after the first card is mounted, yet the first NewDrives call still reports that card.
  // Construction does not count as a look.
  card::CardWatch watch(tree_.Roots());
  EXPECT_EQ(watch.NewDrives(), std::vector<std::string>{first}) << "a card there at start is new";
  EXPECT_TRUE(watch.NewDrives().empty()) << "nothing changed";
  tree_.Mount("8:2", "stick", "/dev/sda2");  // a disk that is no candidate changes the table only
  EXPECT_TRUE(watch.NewDrives().empty());

  const std::string second = MountUsbCard("sdc", kSecondUsbReader, "8:32", "8:33", "SECOND");
  EXPECT_EQ(watch.NewDrives(), std::vector<std::string>{second});
  // The watch is asked between this unmount and the next mount, so it has looked once without the
  // card before the card returns at the same mount point.
  tree_.Unmount(first);
  EXPECT_TRUE(watch.NewDrives().empty()) << "a card pulled out is no new card";
  const std::string again = tree_.Mount("8:17", "FIRST", "/dev/sdb1");
  EXPECT_EQ(watch.NewDrives(), std::vector<std::string>{again}) << "put back, it is new again";
}

}  // namespace
