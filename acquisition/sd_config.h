#pragma once
// Finding the camera's memory card: the mounted removable disks that reach
// the computer through USB (a card reader or the camera itself on its cable),
// and the device configuration file on them.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvan {

namespace card {

// Where the kernel's two trees are: the mount table is read from
// <proc>/self/mountinfo, the block devices from <sys>/class/block. Tests point
// both at trees of their own.
struct DiscoveryRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
  std::string dev = "/dev";  // <dev>/disk/by-label names the volumes that have a label
};

// The mount points of the candidate drives, in mount order: each mounted
// filesystem whose disk is removable and whose device path runs through USB,
// or through no bus that can be told. A card in a built-in SD/MMC reader, a
// disk on ATA, NVMe or virtio, and an optical drive are not candidates. A
// device mounted twice counts once, under its first mount point.
std::vector<std::string> ListCandidateDrives(const DiscoveryRoots& roots);

// A candidate drive as a person knows it.
struct CandidateDrive {
  std::string mountPoint;
  std::string device;  // the block device's name: "sdb1"
  std::string label;   // the volume's label, or "" when it has none
  uint64_t bytes = 0;  // the size of the device, or 0 when it cannot be told
};

// The candidates of ListCandidateDrives, in the same order, with their labels and sizes.
std::vector<CandidateDrive> ListCandidateDriveDetails(const DiscoveryRoots& roots);

// "7.9 GB": a size in decimal units, as disks are sold.
std::string DriveSizeText(uint64_t bytes);

// Watches the mount table for candidate drives that come while a program
// runs. Reading the table is cheap (a few kilobytes), and the drives are
// listed again only when it changed.
class CardWatch {
 public:
  explicit CardWatch(DiscoveryRoots roots) : roots_(std::move(roots)) {}
  // The candidate drives mounted since the last call: on the first call,
  // every one mounted now. A drive taken away and mounted again is new again.
  std::vector<std::string> NewDrives();

 private:
  DiscoveryRoots roots_;
  std::string lastTable_;
  std::vector<std::string> known_;
  bool looked_ = false;
};

}  // namespace card

class CSDConfig {
 public:
  // relativePath is the file's place below a drive's root (SDCardPath); it is
  // appended to the mount point with no separator added.
  explicit CSDConfig(std::string relativePath, card::DiscoveryRoots roots = {});

  // Lists the candidate drives again; returns their number.
  int EnumerateDrives();
  // Enumerates again and keeps the count. With no candidate: 0, the found
  // path unchanged. With searchCard 0: the found path emptied, the count
  // returned. With searchCard 1: the first drive holding the file becomes the
  // found path and the count is returned; without one the found path is
  // emptied and 0 returned.
  int Find(int searchCard);
  int GetDriveCount() const { return driveCount_; }
  // The mount point of candidate index, or "" outside 0..count-1.
  std::string GetDrive(int index) const;
  // 1 and remembers the choice, or 0 with nothing changed outside 0..count-1.
  int Select(int index);
  const std::string& GetFoundPath() const { return foundPath_; }
  void SetFoundPath(std::string path) { foundPath_ = std::move(path); }

  const std::string& RelativePath() const { return relativePath_; }
  int SelectedIndex() const { return selectedIndex_; }
  const std::string& SelectedDrive() const { return selectedDrive_; }

 private:
  std::string relativePath_;
  card::DiscoveryRoots roots_;
  std::vector<std::string> drives_;
  int selectedIndex_ = -1;
  std::string selectedDrive_;
  int driveCount_ = 0;
  std::string foundPath_;
};

}  // namespace quorvan
