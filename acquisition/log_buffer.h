#pragma once
// The block a camera log is read into: the whole file at once, so that the
// parser scans it in one pass. Large blocks ask for huge pages, which a long
// log fills with far fewer page faults.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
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

// Reads a file into a LogBuffer on threads of its own, piece after piece,
// so that the caller works on the bytes already there while the kernel
// copies the rest in (and zeroes the fresh pages it copies them into). The
// file may be read in two parts at once, each on its own thread, for two
// callers that each work on one part. Each piece is unmasked as soon as it
// is read, while it is still in the cache. Beside the read it can also fault
// in memory a caller is about to fill (the records parsed from the log), a
// share of it with each piece of that caller's part.
class ReadAhead {
 public:
  // The first piece of a part is short so that its caller starts soon; the
  // rest are whole huge pages of the block.
  static constexpr size_t kFirstPiece = 256 * 1024;
  static constexpr size_t kPiece = 2u << 20;
  static constexpr int kMostParts = 2;

  // Starts reading the buffer's size() bytes from the start of fd, each byte
  // unmasked with mask, in `parts` parts (at most kMostParts; one for a block
  // too short to share) of about equal length that start at whole pieces.
  // The buffer and fd must outlive this object.
  ReadAhead(LogBuffer& buffer, int fd, uint8_t mask, int parts = 1);
  // Stops the read and waits for its threads.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Where the second part of a block of this size starts: at the whole
  // piece nearest below its middle (0 when the block is too short to share).
  static size_t SecondPartStart(size_t size) { return size / 2 / kPiece * kPiece; }

  int Parts() const { return partCount_; }
  size_t PartStart(int part) const { return parts_[part].begin; }

  // Waits until the bytes from begin to end are in the buffer; false when
  // the read ended before them (it failed, or was stopped).
  bool WaitFor(size_t begin, size_t end);

  // Memory to fault in, for writing, beside the read of the part that holds
  // the offset `at`: a share of the block in step with the share of the part
  // read (so all of it once the part is), or all of it at once when the part
  // is read. Any thread may give a part blocks, up to kMostBlocks of them;
  // more, and those given once the part is read, are left to be faulted in
  // as they are written.
  enum class When { kInStep, kOnceRead };
  static constexpr int kMostBlocks = 4;
  void FaultInBeside(size_t at, void* data, size_t size, When when = When::kInStep);

  // Waits for the whole read: true when every byte was read; false as
  // LogBuffer::ReadFrom says it, errno telling why (0: the file got shorter).
  bool Finish();

  // Ends the read at its next piece and waits for its threads.
  void Stop();

 private:
  struct Block {
    uintptr_t begin = 0;
    size_t size = 0;
    When when = When::kInStep;
    size_t faulted = 0;  // bytes from begin already asked for
  };
  struct Part {
    size_t begin = 0, end = 0;
    // The offset read up to, with kEnded set once the part's read is over
    // (done, failed or stopped): one word, so that a waiter sees both at once.
    std::atomic<uint64_t> arrived{0};
    std::mutex blocksMutex;  // over the blocks and faultIn
    Block blocks[kMostBlocks];
    int blockCount = 0;
    bool faultIn = true;  // false once the kernel refused
    int error = 0;        // the reader's errno when it failed, read after kEnded
    bool whole = false;   // every byte read, read after kEnded
    std::thread thread;
  };

  // A reader thread's work.
  void Read(Part& part);
  // Faults in the share of the part's blocks that goes with reading up to `read`.
  void FaultInShare(Part& part, size_t read);

  static constexpr uint64_t kEnded = uint64_t{1} << 63;

  LogBuffer& buffer_;
  const int fd_;
  const uint8_t mask_;
  std::atomic<bool> stop_{false};
  int partCount_ = 1;
  Part parts_[kMostParts];
};

// Unmasks size bytes in place.
void Unmask(uint8_t* data, size_t size, uint8_t mask);

// Asks for huge pages in the whole 2 MB pages inside a block of memory that
// is about to be filled (it faults in far fewer, larger pages then).
void AdviseHugePages(void* data, size_t size);

}  // namespace quorvan
