#include "acquisition/sd_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace quorvan {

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

// A small file of the kernel's trees, read whole; empty when it cannot be
// read. These files claim a size of 0 or 4096 whatever they hold, so the
// read goes on to the end.
std::string ReadSmallFile(const std::string& path) {
  constexpr size_t kLimit = 1 << 20;
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char block[4096];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() + static_cast<size_t>(n) > kLimit) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// One line of mountinfo: ID, parent ID, major:minor, root, mount point,
// options, optional fields up to a lone "-", then type, source, options.
bool ParseMountLine(std::string_view line, MountEntry& entry) {
  std::vector<std::string_view> fields;
  for (size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;) {
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(" \t", end);
  }
  if (fields.size() < 6) return false;
  size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  entry.device = fields[2];
  entry.root = UnescapeMountField(std::string(fields[3]));
  entry.mountPoint = UnescapeMountField(std::string(fields[4]));
  entry.source = separator + 2 < fields.size() ? UnescapeMountField(std::string(fields[separator + 2])) : std::string();
  return true;
}

std::vector<MountEntry> ReadMounts(const std::string& procRoot) {
  std::vector<MountEntry> mounts;
  const std::string table = ReadSmallFile(procRoot + "/self/mountinfo");
  const std::string_view rest(table);
  for (size_t at = 0; at < rest.size();) {
    const size_t end = std::min(rest.find('\n', at), rest.size());
    MountEntry entry;
    if (ParseMountLine(rest.substr(at, end - at), entry)) mounts.push_back(std::move(entry));
    at = end + 1;
  }
  return mounts;
}

std::string FirstLine(const fs::path& path) {
  std::string line = ReadSmallFile(path.string());
  line.resize(std::min(line.find('\n'), line.size()));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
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

// The directory below devices/ that a link of class/block or dev/block leads
// to, or empty when there is none. Most mounts are of no block device at
// all; one look tells, where resolving the path would read every link on it.
fs::path DeviceDirectory(const fs::path& link) {
  struct stat info {};
  if (stat(link.c_str(), &info) != 0) return {};
  std::error_code error;
  fs::path device = fs::canonical(link, error);
  return error ? fs::path() : device;
}

// device: the block device's own directory below devices/.
bool IsCandidateDevice(const fs::path& device) {
  std::error_code error;
  // A partition's attributes of the medium are those of its disk.
  const fs::path disk = fs::exists(device / "partition", error) ? device.parent_path() : device;
  if (FirstLine(disk / "removable") != "1") return false;
  // SCSI peripheral type 5 is a CD or DVD drive: removable, but not a disk.
  if (FirstLine(disk / "device" / "type") == "5") return false;
  return BusOf(device) != Bus::Other;
}

// udev writes the blanks and other unsafe bytes of a label as "\xNN".
std::string UnescapeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

// The label of each labelled volume, by its device name.
std::map<std::string, std::string> VolumeLabels(const std::string& devRoot) {
  std::map<std::string, std::string> labels;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(devRoot) / "disk" / "by-label", error), end; !error && it != end;
       it.increment(error)) {
    const fs::path target = fs::read_symlink(it->path(), error);
    if (error) {
      error.clear();
      continue;
    }
    labels.emplace(target.filename().string(), UnescapeLabel(it->path().filename().string()));
  }
  return labels;
}

}  // namespace

std::vector<CandidateDrive> ListCandidateDriveDetails(const DiscoveryRoots& roots) {
  // The kernel links each block device's number to the device's directory,
  // so a mount's device is found without reading every device's number.
  const fs::path byNumber = fs::path(roots.sys) / "dev" / "block";
  const fs::path classBlock = fs::path(roots.sys) / "class" / "block";
  std::vector<CandidateDrive> drives;
  std::set<fs::path> seen;
  for (const MountEntry& mount : ReadMounts(roots.proc)) {
    // A bind mount of a folder is not the drive itself.
    if (mount.root != "/") continue;
    fs::path device = DeviceDirectory(byNumber / mount.device);
    // Filesystems with device numbers of their own name the device they are on.
    if (device.empty() && mount.source.rfind("/dev/", 0) == 0)
      device = DeviceDirectory(classBlock / fs::path(mount.source).filename());
    if (device.empty() || seen.count(device) || !IsCandidateDevice(device)) continue;
    seen.insert(device);
    CandidateDrive drive;
    drive.mountPoint = mount.mountPoint;
    drive.device = device.filename().string();
    // The size file counts sectors of 512 bytes, whatever the device's own.
    const std::string sectors = FirstLine(device / "size");
    if (!sectors.empty() && sectors.find_first_not_of("0123456789") == std::string::npos && sectors.size() < 16)
      drive.bytes = std::stoull(sectors) * 512;
    drives.push_back(std::move(drive));
  }
  if (!drives.empty()) {
    const std::map<std::string, std::string> labels = VolumeLabels(roots.dev);
    for (CandidateDrive& drive : drives)
      if (const auto found = labels.find(drive.device); found != labels.end()) drive.label = found->second;
  }
  return drives;
}

std::vector<std::string> ListCandidateDrives(const DiscoveryRoots& roots) {
  std::vector<std::string> points;
  for (CandidateDrive& drive : ListCandidateDriveDetails(roots)) points.push_back(std::move(drive.mountPoint));
  return points;
}

std::string DriveSizeText(uint64_t bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1000 && unit + 1 < std::size(units)) {
    value /= 1000;
    ++unit;
  }
  // Whole bytes as they are; larger units to one decimal below 100, with a
  // point whatever the process locale.
  char text[32];
  const int decimals = unit == 0 || value >= 100 ? 0 : 1;
  const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, printed.ptr) + " " + units[unit];
}

std::vector<std::string> CardWatch::NewDrives() {
  std::string table = ReadSmallFile(roots_.proc + "/self/mountinfo");
  if (looked_ && table == lastTable_) return {};
  looked_ = true;
  lastTable_ = std::move(table);
  std::vector<std::string> now = ListCandidateDrives(roots_);
  std::vector<std::string> added;
  for (const std::string& drive : now)
    if (std::find(known_.begin(), known_.end(), drive) == known_.end()) added.push_back(drive);
  known_ = std::move(now);
  return added;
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

}  // namespace quorvan
