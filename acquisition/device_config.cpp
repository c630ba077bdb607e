#include "acquisition/device_config.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_read.h"
#include "base/file_replace.h"
#include "base/notifier.h"

namespace quorvan {

namespace {

// The file is written by the camera's little-endian firmware whatever the host.
int32_t LoadLittleEndian(const uint8_t* bytes) {
  uint32_t v = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(v);
}

void StoreLittleEndian(uint8_t* bytes, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads up to size bytes; false on a read error (a short file is no error).
bool ReadUpTo(int fd, uint8_t* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n = read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool DeviceConfigFile::ReadDeviceConfig(const std::string& path, Notifier& notifier) {
  // Read into a scratch buffer first: a file that fails half way must not
  // leave a block mixed from two files.
  std::array<uint8_t, kFileSize> incoming;
  size_t got = 0;
  off_t size = 0;
  quorvan::ReadError problem;
  const int fd = quorvan::OpenRegularFile(path, size, problem);
  const bool ok = fd >= 0 && ReadUpTo(fd, incoming.data(), incoming.size(), got);
  if (fd >= 0 && !ok) problem = {path, 0, errno, false, std::strerror(errno)};
  if (fd >= 0) close(fd);
  if (!ok) {
    notifier.ShowMessage("Cannot read the device configuration file " + quorvan::ReadErrorText(problem) +
                             ". The previous settings stay in use.",
                         MessageIcon::Warning);
    return false;
  }
  // A short file overwrites only the start; the rest of the block is kept
  // so that the bytes written back later are still whole.
  std::memcpy(block_.data(), incoming.data(), got);
  for (int i = 0; i < kValueCount; ++i) values_[i] = LoadLittleEndian(block_.data() + kValueOffset + 4 * i);
  return true;
}

int32_t DeviceConfigFile::GetDeviceValue(int index) const {
  return index >= 0 && index < kValueCount ? values_[index] : 0;
}

void DeviceConfigFile::SetDeviceValue(int index, int32_t value) {
  if (index >= 0 && index < kValueCount) values_[index] = value;
}

std::string DeviceConfigFile::WriteErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "ERROR: File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "ERROR: All or part of the path is invalid.";
    case EMFILE:
    case ENFILE:
      return "ERROR: The permitted number of open files has been exceeded.";
    case EACCES:
    case EPERM:
    case EROFS:
      return "ERROR: The file could not be accessed.";
    case EBADF:
      return "ERROR: Inavlid file handle.";
    case ENOSPC:
    case EDQUOT:
      return "ERROR: There is not enough space on the disk. The file was not changed.";
    default:
      return "ERROR: An unspecified error occurred.";
  }
}

bool DeviceConfigFile::WriteDeviceConfig(const std::string& path, Notifier& notifier) {
  for (int i = 0; i < kValueCount; ++i) StoreLittleEndian(block_.data() + kValueOffset + 4 * i, values_[i]);
  FileReplaceResult result = ReplaceFileContents(path, block_.data(), block_.size());
  switch (result.stage) {
    case FileReplaceStage::Done:
      return true;
    case FileReplaceStage::Create:
      notifier.ShowMessage(path + " open Failed.", MessageIcon::Error);
      return false;
    case FileReplaceStage::Write:
      // These texts carry their own "ERROR:" and show in a plain OK box.
      notifier.ShowMessage(WriteErrorText(result.error), MessageIcon::None);
      return false;
  }
  return false;
}

}  // namespace quorvan
