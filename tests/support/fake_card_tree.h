#pragma once
// A made-up machine for card discovery: a proc tree with a mount table and a
// sys tree with block devices, both below one folder, plus the folders the
// disks are "mounted" on (real folders, so files can be put on a card).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/sd_config.h"

using namespace quorvan;

// Device paths below sys/devices of typical attachments.
inline constexpr const char* kUsbReader = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
inline constexpr const char* kSecondUsbReader = "pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/host7/target7:0:0/7:0:0:0";
inline constexpr const char* kBuiltInSdReader =
    "pci0000:00/0000:00:1c.0/0000:02:00.0/rtsx_pci_sdmmc.0/mmc_host/mmc0/mmc0:aaaa";
inline constexpr const char* kSataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";

class FakeCardTree {
 public:
  explicit FakeCardTree(std::string root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ + "/proc/self");
    std::filesystem::create_directories(root_ + "/sys/class/block");
    std::filesystem::create_directories(root_ + "/sys/dev/block");
    std::filesystem::create_directories(root_ + "/dev/disk/by-label");
    std::ofstream(root_ + "/proc/self/mountinfo") << "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";
  }

  card::DiscoveryRoots Roots() const { return {root_ + "/proc", root_ + "/sys", root_ + "/dev"}; }

  // A disk attached at devicePath (below sys/devices), with its number.
  void AddDisk(const std::string& name, const std::string& devicePath, const std::string& number, bool removable,
               const std::string& scsiType = "0") {
    const std::string dir = DiskDir(name, devicePath);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/dev") << number << "\n";
    std::ofstream(dir + "/removable") << (removable ? "1" : "0") << "\n";
    std::filesystem::create_directories(root_ + "/sys/devices/" + devicePath);
    std::ofstream(root_ + "/sys/devices/" + devicePath + "/type") << scsiType << "\n";
    std::filesystem::create_directory_symlink("../..", dir + "/device");  // the disk's SCSI device
    Link(name, number, "devices/" + devicePath + "/block/" + name);
  }

  void AddPartition(const std::string& disk, const std::string& devicePath, const std::string& name,
                    const std::string& number) {
    const std::string dir = DiskDir(disk, devicePath) + "/" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/dev") << number << "\n";
    std::ofstream(dir + "/partition") << "1\n";
    Link(name, number, "devices/" + devicePath + "/block/" + disk + "/" + name);
  }

  // Mounts device `number` on a folder of the tree and returns that folder.
  // The mount point is written as the kernel writes it, blanks escaped.
  std::string Mount(const std::string& number, const std::string& folder, const std::string& source,
                    const std::string& mountedRoot = "/") {
    const std::string point = root_ + "/media/" + folder;
    std::filesystem::create_directories(point);
    std::string escaped;
    for (char c : point) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    const int id = ++mountId_;
    std::ofstream(root_ + "/proc/self/mountinfo", std::ios::app)
        << id << " 22 " << number << " " << mountedRoot << " " << escaped << " rw,nosuid,nodev shared:" << id
        << " - vfat " << source << " rw,uid=1000\n";
    return point;
  }

  // The device's size in sectors of 512 bytes, and its volume label as udev
  // links it (the label's blanks written "\x20").
  void SetSize(const std::string& name, const std::string& devicePath, const std::string& partition,
               uint64_t sectors) const {
    std::ofstream(DiskDir(name, devicePath) + (partition.empty() ? "" : "/" + partition) + "/size") << sectors << "\n";
  }
  void SetLabel(const std::string& device, const std::string& label) const {
    std::string escaped;
    for (char c : label) escaped += c == ' ' ? std::string("\\x20") : std::string(1, c);
    std::filesystem::create_symlink("../../" + device, root_ + "/dev/disk/by-label/" + escaped);
  }

  // Takes the mount of the folder out of the table, as when the card is pulled.
  void Unmount(const std::string& point) const {
    std::ifstream in(root_ + "/proc/self/mountinfo");
    std::string line, kept;
    while (std::getline(in, line))
      if (line.find(" " + point + " ") == std::string::npos) kept += line + "\n";
    in.close();
    std::ofstream(root_ + "/proc/self/mountinfo", std::ios::trunc) << kept;
  }

  // Puts a file on a mounted folder, making the folders on its way.
  static void PutFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::string DiskDir(const std::string& name, const std::string& devicePath) const {
    return root_ + "/sys/devices/" + devicePath + "/block/" + name;
  }
  // class/block entries (by name) and dev/block entries (by number) are
  // symbolic links into devices/, as in the real tree.
  void Link(const std::string& name, const std::string& number, const std::string& target) const {
    std::filesystem::create_directory_symlink("../../" + target, root_ + "/sys/class/block/" + name);
    std::filesystem::create_directory_symlink("../../" + target, root_ + "/sys/dev/block/" + number);
  }

  std::string root_;
  int mountId_ = 100;
};
