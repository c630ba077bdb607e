#include "acquisition/sd_config.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace card {
namespace {

namespace fs = std::filesystem;

struct MountEntry {
  std::string device;      // "major:minor"
  std::string root;        // the part of the filesystem mounted here ("/" for all of it)
  std::string mountPoint;  // unescaped
  std::string source;      // "/dev/sdb1", or whatever the filesystem was mounted from
};

// The kernel writes blanks, tabs, line feeds and backslashes of a mount point
// as three octal digits after a backslash.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// One line of mountinfo: ID, parent ID, major:minor, root, mount point,
// options, optional fields up to a lone "-", then type, source, options.
bool ParseMountLine(const std::string& line, MountEntry& entry) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() < 6) return false;
  size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  entry.device = fields[2];
  entry.root = UnescapeMountField(fields[3]);
  entry.mountPoint = UnescapeMountField(fields[4]);
  entry.source = separator + 2 < fields.size() ? UnescapeMountField(fields[separator + 2]) : std::string();
  return true;
}

std::vector<MountEntry> ReadMounts(const std::string& procRoot) {
  std::vector<MountEntry> mounts;
  std::ifstream in(procRoot + "/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    MountEntry entry;
    if (ParseMountLine(line, entry)) mounts.push_back(std::move(entry));
  }
  return mounts;
}

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// "major:minor" -> the block device's directory under class/block.
std::map<std::string, fs::path> BlockDevicesByNumber(const fs::path& classBlock) {
  std::map<std::string, fs::path> devices;
  std::error_code error;
  for (fs::directory_iterator it(classBlock, error), end; !error && it != end; it.increment(error))
    devices.emplace(FirstLine(it->path() / "dev"), it->path());
  return devices;
}

enum class Bus { Usb, Unknown, Other };

// The bus a device hangs on, from the directories of its path under devices/:
// a USB host controller's "usbN", or the host of a bus that is not USB.
Bus BusOf(const fs::path& devicePath) {
  auto startsWithThenDigits = [](const std::string& name, const std::string& prefix) {
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
  };
  for (const fs::path& part : devicePath) {
    const std::string name = part.string();
    if (startsWithThenDigits(name, "usb")) return Bus::Usb;
  }
  for (const fs::path& part : devicePath) {
    const std::string name = part.string();
    if (name == "mmc_host" || name == "memstick" || startsWithThenDigits(name, "mmc") ||
        startsWithThenDigits(name, "ata") || startsWithThenDigits(name, "nvme") ||
        startsWithThenDigits(name, "virtio") || name == "firewire")
      return Bus::Other;
  }
  return Bus::Unknown;
}

bool IsCandidateDevice(const fs::path& classEntry) {
  std::error_code error;
  const fs::path device = fs::canonical(classEntry, error);
  if (error) return false;
  // A partition's attributes of the medium are those of its disk.
  const fs::path disk = fs::exists(device / "partition", error) ? device.parent_path() : device;
  if (FirstLine(disk / "removable") != "1") return false;
  // SCSI peripheral type 5 is a CD or DVD drive: removable, but not a disk.
  if (FirstLine(disk / "device" / "type") == "5") return false;
  return BusOf(device) != Bus::Other;
}

}  // namespace

std::vector<std::string> ListCandidateDrives(const DiscoveryRoots& roots) {
  const fs::path classBlock = fs::path(roots.sys) / "class" / "block";
  const std::map<std::string, fs::path> devices = BlockDevicesByNumber(classBlock);
  std::vector<std::string> drives;
  std::set<std::string> seen;
  for (const MountEntry& mount : ReadMounts(roots.proc)) {
    // A bind mount of a folder is not the drive itself.
    if (mount.root != "/") continue;
    fs::path entry;
    if (const auto found = devices.find(mount.device); found != devices.end())
      entry = found->second;
    else if (mount.source.rfind("/dev/", 0) == 0)
      entry = classBlock / fs::path(mount.source).filename();  // filesystems with their own device numbers
    else
      continue;
    const std::string key = entry.filename().string();
    if (seen.count(key) || !IsCandidateDevice(entry)) continue;
    seen.insert(key);
    drives.push_back(mount.mountPoint);
  }
  return drives;
}

}  // namespace card

namespace {
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

CSDConfig::CSDConfig(std::string relativePath, card::DiscoveryRoots roots)
    : relativePath_(std::move(relativePath)), roots_(std::move(roots)) {}

int CSDConfig::EnumerateDrives() {
  drives_ = card::ListCandidateDrives(roots_);
  return static_cast<int>(drives_.size());
}

int CSDConfig::Find(int searchCard) {
  driveCount_ = EnumerateDrives();
  if (driveCount_ == 0) return 0;
  foundPath_.clear();
  if (searchCard == 0) return driveCount_;
  for (const std::string& drive : drives_) {
    const std::string path = drive + relativePath_;
    if (IsRegularFile(path)) {
      foundPath_ = path;
      return driveCount_;
    }
  }
  return 0;
}

std::string CSDConfig::GetDrive(int index) const {
  return index >= 0 && index < driveCount_ ? drives_[static_cast<size_t>(index)] : std::string();
}

int CSDConfig::Select(int index) {
  if (index < 0 || index >= driveCount_) return 0;
  selectedIndex_ = index;
  selectedDrive_ = drives_[static_cast<size_t>(index)];
  return 1;
}
