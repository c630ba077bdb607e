#pragma once
// Finding the camera's memory card: the mounted removable disks that reach
// the computer through USB (a card reader or the camera itself on its cable),
// and the device configuration file on them.
#include <string>
#include <vector>

namespace card {

// Where the kernel's two trees are: the mount table is read from
// <proc>/self/mountinfo, the block devices from <sys>/class/block. Tests point
// both at trees of their own.
struct DiscoveryRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
};

// The mount points of the candidate drives, in mount order: each mounted
// filesystem whose disk is removable and whose device path runs through USB,
// or through no bus that can be told. A card in a built-in SD/MMC reader, a
// disk on ATA, NVMe or virtio, and an optical drive are not candidates. A
// device mounted twice counts once, under its first mount point.
std::vector<std::string> ListCandidateDrives(const DiscoveryRoots& roots);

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
