#pragma once
// Opening an address database and checking its file header, as the lookup
// does it and as the programs check the configured database before they
// use it: one set of checks, one set of result codes.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/read_error.h"
#include "geocode/gis_format.h"

namespace quorvan {

namespace gis {

// Which file a descriptor reads: a database replaced or rewritten since its
// block headers were read is another file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t length = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The database at path opened for reading, or -1 (errno set): a FIFO or a
// device is not opened as a database (a directory opens; its first read
// fails).
int OpenDatabaseFile(const std::string& path);

// What the file header says once it passed its checks.
struct FileHeader {
  Rect rect;
  uint32_t blockCount = 0;
  FileIdentity identity;
  uint32_t declaredSize = 0;  // as the header gives it (the file's length when it passed)
};

// Reads and checks the header of the open database: 0, or GIS_ERR_READ,
// GIS_ERR_MALFORMED, GIS_ERR_START_CODE or GIS_ERR_SIZE (header.declaredSize
// and header.identity.length then tell the two sizes).
int32_t ReadFileHeader(int fd, FileHeader& header);

// Reads exactly size bytes at offset: 0, or GIS_ERR_READ for a failed read
// and GIS_ERR_MALFORMED for one that ends early.
int32_t ReadAt(int fd, uint64_t offset, uint8_t* buffer, uint64_t size);

bool IdentityOf(int fd, FileIdentity& identity);

// What a result code of get_addr_from_file means, for a person.
const char* ResultInWords(int32_t result);

// Whether path can serve as the address database, with the words for a
// person when it cannot.
struct DatabaseCheck {
  int32_t code = 0;  // GIS_ERR_OPEN or a code of ReadFileHeader; 0 when it serves
  // The errno of an open or a read that failed, and the reason: "the file is
  // not an address database (bad start code)"; empty when it serves.
  quorvan::ReadError error;

  bool Serves() const { return code == 0; }
  bool Missing() const;  // there is no file of that name
};
DatabaseCheck CheckDatabase(const std::string& path);

// The codes that say the file is no usable database (it cannot be opened or
// read, or it is not one), as against answers about the point sought.
bool IsDatabaseFailure(int32_t result);

}  // namespace gis

}  // namespace quorvan
