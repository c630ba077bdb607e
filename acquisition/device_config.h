#pragma once
// The camera's own settings file: 244 bytes, of which the five little-endian
// 32-bit values at offsets 224-243 are read and written; everything else is
// written back as it was read.
#include <array>
#include <cstdint>
#include <string>

namespace quorvan {

class Notifier;

class DeviceConfigFile {
 public:
  static constexpr size_t kFileSize = 244;
  static constexpr size_t kValueOffset = 224;
  static constexpr int kValueCount = 5;

  // Reads up to 244 bytes into the block and takes the five values from it.
  // A file that cannot be read keeps the block as it was and tells the user.
  bool ReadDeviceConfig(const std::string& path, Notifier& notifier);
  // Values 1 and 3 (the speeds) are unsigned in the file: callers read them
  // as uint32_t (static_cast<uint32_t>). An index outside 0-4 reads 0 and
  // writes nothing.
  int32_t GetDeviceValue(int index) const;
  void SetDeviceValue(int index, int32_t value);
  // Copies the values into the block and writes the 244 bytes, replacing the file.
  // The new contents reach the file in one rename, so a failed write leaves
  // the old file whole.
  bool WriteDeviceConfig(const std::string& path, Notifier& notifier);

  // The message shown when writing the file failed with this errno.
  static std::string WriteErrorText(int error);

  const std::array<uint8_t, kFileSize>& Block() const { return block_; }

 private:
  std::array<uint8_t, kFileSize> block_{};
  int32_t values_[kValueCount] = {};
};

}  // namespace quorvan
