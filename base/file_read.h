#pragma once
// Opening and reading the files a run is given or configured with. A name
// may lead to anything: a FIFO would make a plain open wait for a writer
// forever, and a device such as /dev/zero never ends. Only regular files are
// read, they are opened without ever blocking, and a whole-file read stops
// at a size no real file of its kind reaches.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/read_error.h"

namespace quorvan {

// Opens path for reading when it is a regular file. Returns the descriptor
// (close-on-exec, reads block as usual) and its length in size, or -1 with
// the problem (of path; the reason "No such file or directory", "it is a
// directory", "it is not a regular file", ...).
int OpenRegularFile(const std::string& path, off_t& size, ReadError& problem);

// Reads the whole regular file at path into bytes. A file longer than
// maxBytes is refused ("it is larger than N MiB"). false with the problem,
// and bytes then empty.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, ReadError& problem);

// Reads up to size bytes of fd from offset into `into`, going on after
// interruptions and short reads. Returns how many were read: fewer than size
// when the file ended (errno then 0) or a read failed (errno tells why).
size_t ReadFileAt(int fd, void* into, size_t size, uint64_t offset);

// Whether the two names lead to one existing file (links followed, so a
// link and the file it points to, or two hard links, are one file).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace quorvan
