#pragma once
// libTessaly.so bound at run time by file name, through the normal library
// search, for as long as the object lives.
#include <string>

#include "geocode/tessaly.h"

namespace quorvan {

class TessalyLibrary {
 public:
  static constexpr char kFileName[] = "libTessaly.so";

  explicit TessalyLibrary(std::string fileName = kFileName) : fileName_(std::move(fileName)) {}
  TessalyLibrary(const TessalyLibrary&) = delete;
  TessalyLibrary& operator=(const TessalyLibrary&) = delete;
  ~TessalyLibrary() { Unload(); }

  bool Load();
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }

  // Null when the library lacks the function.
  SetGisDbFileNameProc FindSetDatabase() const;
  GetAddrFromFileProc FindGetAddress() const;

  // One lookup through a bound get_addr_from_file, with the buffer size the
  // address step uses; the address comes back as UTF-8.
  static constexpr int kAddressBufferSize = 100;
  static int32_t LookUp(GetAddrFromFileProc getAddress, const char* latitude, const char* longitude,
                        std::string& address);

 private:
  std::string fileName_;
  void* handle_ = nullptr;
};

}  // namespace quorvan
