#include "acquisition/log_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace quorvan {

namespace {
constexpr size_t kHugePage = 2u << 20;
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
  while (done < size_) {
    const ssize_t n = pread(fd, data_ + done, size_ - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace quorvan
