#include "acquisition/log_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace quorvan {

namespace {
constexpr size_t kHugePage = 2u << 20;

// Reads the bytes of fd from done up to end into data at the same offsets,
// moving done on; false when they cannot all be read: errno tells why, and
// is 0 when the file ended early.
bool ReadBytes(int fd, uint8_t* data, size_t& done, size_t end) {
  while (done < end) {
    const ssize_t n = pread(fd, data + done, end - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it with EINVAL
#endif
}  // namespace

void AdviseHugePages(void* data, size_t size) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const uintptr_t end = (begin + size) / kHugePage * kHugePage;
  if (data && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

LogBuffer::LogBuffer(size_t size) : size_(size) {
  if (size >= kHugePage) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    data_ = static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded));
    if (data_) madvise(data_, rounded, MADV_HUGEPAGE);
  } else {
    data_ = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  }
}

LogBuffer::~LogBuffer() { std::free(data_); }

bool LogBuffer::ReadFrom(int fd) {
  size_t done = 0;
  return ReadBytes(fd, data_, done, size_);
}

void Unmask(uint8_t* data, size_t size, uint8_t mask) {
  const uint64_t wide = 0x0101010101010101ull * mask;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    word ^= wide;
    std::memcpy(data + i, &word, sizeof word);
  }
  for (; i < size; ++i) data[i] ^= mask;
}

ReadAhead::ReadAhead(LogBuffer& buffer, int fd, uint8_t mask, int parts) : buffer_(buffer), fd_(fd), mask_(mask) {
  const size_t size = buffer.size();
  const size_t middle = SecondPartStart(size);
  partCount_ = parts > 1 && middle > 0 ? 2 : 1;
  parts_[0].end = partCount_ == 2 ? middle : size;
  if (partCount_ == 2) {
    parts_[1].begin = middle;
    parts_[1].end = size;
  }
  for (int k = 0; k < partCount_; ++k) {
    Part& part = parts_[k];
    part.arrived.store(part.begin, std::memory_order_relaxed);
    try {
      part.thread = std::thread([this, &part] { Read(part); });
    } catch (const std::system_error&) {
      Read(part);  // no thread to be had: the part is read here, before the work on it
    }
  }
}

ReadAhead::~ReadAhead() { Stop(); }

void ReadAhead::Read(Part& part) {
  size_t done = part.begin;
  bool whole = true;
  while (done < part.end && whole) {
    if (stop_.load(std::memory_order_relaxed)) {
      whole = false;
      break;
    }
    const size_t end =
        std::min(part.end, done < part.begin + kFirstPiece ? part.begin + kFirstPiece : (done / kPiece + 1) * kPiece);
    const size_t from = done;
    if (!ReadBytes(fd_, buffer_.data(), done, end)) {
      part.error = errno;
      whole = false;
    }
    Unmask(buffer_.data() + from, done - from, mask_);
    part.arrived.store(done, std::memory_order_release);
    part.arrived.notify_all();
    if (whole) FaultInShare(part, done);
  }
  part.whole = whole;
  part.arrived.store(done | kEnded, std::memory_order_release);
  part.arrived.notify_all();
}

bool ReadAhead::WaitFor(size_t begin, size_t end) {
  for (int k = 0; k < partCount_; ++k) {
    Part& part = parts_[k];
    if (std::max(begin, part.begin) >= std::min(end, part.end)) continue;
    const size_t want = std::min(end, part.end);
    for (;;) {
      const uint64_t now = part.arrived.load(std::memory_order_acquire);
      if ((now & ~kEnded) >= want) break;
      if (now & kEnded) return false;
      part.arrived.wait(now, std::memory_order_acquire);
    }
  }
  return true;
}

void ReadAhead::FaultInBeside(size_t at, void* data, size_t size, When when) {
  Part& part = parts_[partCount_ == 2 && at >= parts_[1].begin ? 1 : 0];
  if (!data || size == 0) return;
  std::lock_guard lock(part.blocksMutex);
  if (part.blockCount < kMostBlocks)
    part.blocks[part.blockCount++] = {reinterpret_cast<uintptr_t>(data), size, when, 0};
}

void ReadAhead::FaultInShare(Part& part, size_t read) {
  std::lock_guard lock(part.blocksMutex);
  if (!part.faultIn) return;
  const double share =
      read >= part.end ? 1.0 : static_cast<double>(read - part.begin) / static_cast<double>(part.end - part.begin);
  const uintptr_t page = PageSize();
  for (int k = 0; k < part.blockCount; ++k) {
    Block& block = part.blocks[k];
    if (block.when == When::kOnceRead && share < 1.0) continue;
    // A piece's worth ahead of the share, to whole huge pages, so that the
    // caller, which follows the read, finds its pages there.
    const uintptr_t end = block.begin + block.size;
    const uintptr_t ahead = block.begin + static_cast<size_t>(share * static_cast<double>(block.size)) + kPiece;
    const uintptr_t want = std::min(end, (ahead + kPiece - 1) / kPiece * kPiece) / page * page;
    const uintptr_t from = (block.begin + block.faulted) / page * page;
    if (want <= from) continue;
    // Faulting in maps pages and never changes what the memory holds, so a
    // block freed meanwhile (an array that outgrew its room) comes to no harm.
    if (madvise(reinterpret_cast<void*>(from), want - from, MADV_POPULATE_WRITE) != 0 && errno != EINTR) {
      part.faultIn = false;  // a kernel without it, or memory no longer mapped
      return;
    }
    block.faulted = want - block.begin;
  }
}

bool ReadAhead::Finish() {
  for (int k = 0; k < partCount_; ++k)
    if (parts_[k].thread.joinable()) parts_[k].thread.join();
  // As a read from the start would have met it: the first part that failed.
  for (int k = 0; k < partCount_; ++k) {
    if (!parts_[k].whole) {
      errno = parts_[k].error;
      return false;
    }
  }
  return true;
}

void ReadAhead::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  for (int k = 0; k < partCount_; ++k)
    if (parts_[k].thread.joinable()) parts_[k].thread.join();
}

}  // namespace quorvan
