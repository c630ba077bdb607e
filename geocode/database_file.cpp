/*
 * Opens a database file, reads from it at given offsets and checks its header, turning each
 * failure into a result code that can also be put into words. ReadFileHeader builds on ReadAt and
 * IdentityOf and expects a descriptor from OpenDatabaseFile. CheckDatabase runs that whole path
 * once and closes the file again. System errors travel beside the codes in errno, so they must be
 * picked up before another call can overwrite them.
 */
#include "geocode/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "geocode/tessaly.h"

namespace quorvan {

namespace gis {

int OpenDatabaseFile(const std::string& path) {
  // Without O_NONBLOCK a FIFO named as the database would hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  // A directory passes here, and the first read from it then fails, so it is reported as a read
  // error and not as an open error.
  if (fstat(fd, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))) {
    close(fd);
    // Set after close, which could change errno itself; CheckDatabase takes its error text from
    // this value.
    errno = ENXIO;  // "No such device or address": no file that holds a database
    return -1;
  }
  return fd;
}

int32_t ReadAt(int fd, uint64_t offset, uint8_t* buffer, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    // One call asks for at most 1 GiB, so 2.5 GiB takes at least three reads. A read may also
    // return less than asked, and the loop goes on from there.
    uint64_t chunk = size - done < (1u << 30) ? size - done : (1u << 30);
    ssize_t n = pread(fd, buffer + done, size_t(chunk), off_t(offset + done));
    // An interrupted call moved nothing, so the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return GIS_ERR_READ;
    // The file ended before size bytes were read, which is a fault of its content and leaves no
    // errno to report.
    if (n == 0) return GIS_ERR_MALFORMED;
    done += uint64_t(n);
  }
  return 0;
}

bool IdentityOf(int fd, FileIdentity& identity) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.length = uint64_t(st.st_size);
  identity.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // The change time is kept as well because a program can set the modification time back, but
  // doing so updates the change time.
  identity.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

int32_t ReadFileHeader(int fd, FileHeader& header) {
  uint8_t raw[kFileHeaderSize];
  if (int32_t r = ReadAt(fd, 0, raw, kFileHeaderSize)) return r;
  // Tested before the size, so a file of another kind is reported as such and not as a database of
  // the wrong length.
  if (Load32(raw + kFileHeaderStartCode) != kStartCode) return GIS_ERR_START_CODE;
  if (!IdentityOf(fd, header.identity)) return GIS_ERR_READ;
  // Stored before the comparison so that a caller given GIS_ERR_SIZE can log both lengths.
  header.declaredSize = Load32(raw + kFileHeaderFileSize);
  if (header.declaredSize != header.identity.length) return GIS_ERR_SIZE;
  header.rect = {Load32(raw + kFileHeaderLatMin), Load32(raw + kFileHeaderLatMax), Load32(raw + kFileHeaderLonMin),
                 Load32(raw + kFileHeaderLonMax)};
  header.blockCount = Load32(raw + kFileHeaderBlockCount);
  return 0;
}

const char* ResultInWords(int32_t result) {
  switch (result) {
    case GIS_NO_MATCH:
      return "blocks lie near the point, but none of their places is close enough";
    case GIS_ERR_NO_BLOCK:
      return "no block of the database lies near the point";
    case GIS_ERR_PARAMETER:
      return "the library was called wrongly";
    case GIS_ERR_OPEN:
      return "the database cannot be opened";
    case GIS_ERR_READ:
      return "reading the database failed";
    case GIS_ERR_MALFORMED:
      return "the database is cut short";
    case GIS_ERR_START_CODE:
      return "the file is not an address database (bad start code)";
    case GIS_ERR_SIZE:
      return "the database's header does not match its length";
    case GIS_ERR_OUT_OF_RANGE:
      return "the point lies outside the area the database covers";
    case GIS_ERR_NO_MEMORY:
      return "a block of the database does not fit in memory";
    default:
      return "an unknown result";
  }
}

// ENOENT also covers a missing directory on the way to the file.
bool DatabaseCheck::Missing() const { return code == GIS_ERR_OPEN && error.error == ENOENT; }

DatabaseCheck CheckDatabase(const std::string& path) {
  DatabaseCheck check;
  int systemError = 0;
  const int fd = OpenDatabaseFile(path);
  if (fd < 0) {
    check.code = GIS_ERR_OPEN;
    systemError = errno;
  } else {
    FileHeader header;
    check.code = ReadFileHeader(fd, header);
    if (check.code == GIS_ERR_READ) systemError = errno;
    close(fd);
  }
  // A good header leaves here with error untouched, as ResultInWords has no words for 0.
  if (check.code == 0) return check;
  std::string reason = ResultInWords(check.code);
  if (systemError != 0) reason += std::string(" (") + std::strerror(systemError) + ")";
  const bool content = check.code != GIS_ERR_OPEN && check.code != GIS_ERR_READ;
  check.error = {path, 0, systemError, content, std::move(reason)};
  return check;
}

// Results that concern the point or the call, such as GIS_ERR_OUT_OF_RANGE and GIS_ERR_PARAMETER,
// give false, and so does a match distance.
bool IsDatabaseFailure(int32_t result) {
  switch (result) {
    case GIS_ERR_OPEN:
    case GIS_ERR_READ:
    case GIS_ERR_MALFORMED:
    case GIS_ERR_START_CODE:
    case GIS_ERR_SIZE:
    case GIS_ERR_NO_MEMORY:
      return true;
    default:
      return false;
  }
}

}  // namespace gis

}  // namespace quorvan
