#include "base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvan {

namespace {

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

void SystemProblem(const std::string& path, ReadError& problem) {
  problem = {path, 0, errno, false, std::strerror(errno)};
}

}  // namespace

int OpenRegularFile(const std::string& path, off_t& size, ReadError& problem) {
  // O_NONBLOCK makes the open of a FIFO come back at once; the file type is
  // then known from the descriptor itself, so nothing can be swapped in
  // between a look at the name and the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SystemProblem(path, problem);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    SystemProblem(path, problem);
    close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = {path, 0, 0, false, S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file"};
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = info.st_size;
  return fd;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, ReadError& problem) {
  bytes.clear();
  off_t size = 0;
  const int fd = OpenRegularFile(path, size, problem);
  if (fd < 0) return false;
  const ReadError tooLarge{path, 0, 0, false, "it is larger than " + SizeText(maxBytes)};
  bool ok = static_cast<unsigned long long>(size) <= maxBytes;
  if (!ok) problem = tooLarge;
  // Room for one byte more than the file should hold: a file that grows
  // while it is read must still stop at the limit.
  if (ok) bytes.resize(static_cast<size_t>(size) + 1);
  size_t done = 0;
  while (ok) {
    if (done == bytes.size()) {
      if (bytes.size() > maxBytes) {
        problem = tooLarge;
        ok = false;
        break;
      }
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
    }
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SystemProblem(path, problem);
      ok = false;
    }
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(ok ? done : 0);
  return ok;
}

size_t ReadFileAt(int fd, void* into, size_t size, uint64_t offset) {
  auto* at = static_cast<char*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, at + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace quorvan
