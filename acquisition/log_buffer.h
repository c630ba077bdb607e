#pragma once
// The block a camera log is read into: the whole file at once, so that the
// parser scans it in one pass. Large blocks ask for huge pages, which a long
// log fills with far fewer page faults.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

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

// Reads a file into a LogBuffer on a thread of its own, piece after piece,
// so that the caller works on the bytes already there while the kernel
// copies the rest in (and zeroes the fresh pages it copies them into).
// Beside the read it can also fault in memory the caller is about to fill
// (the records parsed from the log), a share of it with each piece. Each
// piece is unmasked as soon as it is read, while it is still in the cache.
class ReadAhead {
 public:
  // The first piece is short so that the caller starts soon; the rest are
  // whole huge pages of the block.
  static constexpr size_t kFirstPiece = 256 * 1024;
  static constexpr size_t kPiece = 2u << 20;

  // Starts reading the buffer's size() bytes from the start of fd, each
  // byte unmasked with mask; the buffer and fd must outlive this object.
  ReadAhead(LogBuffer& buffer, int fd, uint8_t mask);
  // Stops the read and waits for its thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits until the first `end` bytes are in the buffer; false when the
  // read ended before them (it failed, or was stopped).
  bool WaitFor(size_t end);

  // Memory to fault in beside the read, for writing: a share of each block
  // in step with the share of the file read (and the whole once the file
  // is). Called at most once, with blocks that stay allocated until the
  // read is finished or stopped.
  void FaultInBeside(void* first, size_t firstSize, void* second, size_t secondSize);

  // Waits for the whole read: true when every byte was read; false as
  // LogBuffer::ReadFrom says it, errno telling why (0: the file got shorter).
  bool Finish();

  // Ends the read at its next piece and waits for its thread.
  void Stop();

 private:
  struct Block {
    uintptr_t begin = 0;
    size_t size = 0;
    size_t faulted = 0;  // bytes from begin already asked for
  };

  // The reader thread's work.
  void Read();
  // Faults in the share of the blocks that goes with `read` bytes of the file.
  void FaultInShare(size_t read);

  // Bytes read so far, with kEnded set once the read is over (done,
  // failed or stopped): one word, so that a waiter sees both at once.
  static constexpr uint64_t kEnded = uint64_t{1} << 63;

  LogBuffer& buffer_;
  const int fd_;
  const uint8_t mask_;
  std::atomic<uint64_t> arrived_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> blocksGiven_{false};
  Block blocks_[2];      // written before blocksGiven_ is set, then the reader's
  bool faultIn_ = true;  // the reader's: false once the kernel refused
  int error_ = 0;        // the reader's errno when it failed, read after kEnded
  bool whole_ = false;   // every byte read, read after kEnded
  std::thread thread_;
};

// Unmasks size bytes in place.
void Unmask(uint8_t* data, size_t size, uint8_t mask);

// Asks for huge pages in the whole 2 MB pages inside a block of memory that
// is about to be filled (it faults in far fewer, larger pages then).
void AdviseHugePages(void* data, size_t size);

}  // namespace quorvan
