#pragma once
// The block a camera log is read into: the whole file at once, so that the
// parser scans it in one pass. Large blocks ask for huge pages, which a long
// log fills with far fewer page faults.
#include <cstddef>
#include <cstdint>

namespace quorvan {

class LogBuffer {
 public:
  explicit LogBuffer(size_t size);
  ~LogBuffer();
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Reads size() bytes from the start of fd; false when they cannot all be
  // read: errno tells why, and is 0 when the file ended early.
  bool ReadFrom(int fd);

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Asks for huge pages in the whole 2 MB pages inside a block of memory that
// is about to be filled (it faults in far fewer, larger pages then).
void AdviseHugePages(void* data, size_t size);

}  // namespace quorvan
