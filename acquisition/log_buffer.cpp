/*
 * Holds a log's bytes in one malloc block, and advises the kernel about huge pages.
 */
#include "acquisition/log_buffer.h"

#include <sys/mman.h>

#include <cstdlib>

#include "base/file_read.h"

namespace quorvan {

namespace {
constexpr size_t kHugePage = 2u << 20;
}  // namespace

void AdviseHugePages(void* data, size_t size) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  // Both ends round inward: 5 MB starting at address 3 MB advises only 4 MB to 8 MB.
  const uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const uintptr_t end = (begin + size) / kHugePage * kHugePage;
  if (data && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// One byte stands in for size 0, so a null block means failed allocation.
LogBuffer::LogBuffer(size_t size) : data_(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1))), size_(size) {}

LogBuffer::~LogBuffer() { std::free(data_); }

bool LogBuffer::ReadFrom(int fd, size_t begin, size_t end) {
  return begin >= end || ReadFileAt(fd, data_ + begin, end - begin, begin) == end - begin;
}

}  // namespace quorvan
