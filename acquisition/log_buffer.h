#pragma once
// How the bytes of camera logs come into memory. A camera writes one small
// log per recording (0.1 to 0.4 MB), so a log is read whole into one block
// with plain reads, on the thread that parses it; many logs are read side by
// side by the loading helpers instead (track_join.h). The one large block of
// a run, the track, asks for huge pages, which fill it with far fewer page
// faults and keep the passes over it from missing the address cache.
#include <cstddef>
#include <cstdint>

namespace quorvan {

// The block one log is read into.
class LogBuffer {
 public:
  explicit LogBuffer(size_t size);
  ~LogBuffer();
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Reads the bytes from begin to end (the whole block by default) of fd
  // into the block at the same offsets; false when they cannot all be read:
  // errno tells why, and is 0 when the file ended early.
  bool ReadFrom(int fd) { return ReadFrom(fd, 0, size_); }
  bool ReadFrom(int fd, size_t begin, size_t end);

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Asks for huge pages in the whole 2 MB pages inside a block of memory that
// is about to be filled (the track, whose room is made once for all logs).
void AdviseHugePages(void* data, size_t size);

}  // namespace quorvan
