#include "acquisition/tessaly_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "geocode/utf16_text.h"

bool TessalyLibrary::Load() {
  Unload();
  handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_ && fileName_.find('/') == std::string::npos) {
    // The search by name follows the program's run path ($ORIGIN/../lib).
    // Where a wrapper of dlopen (a sanitizer runtime) stands in as the
    // caller, that run path is not searched: look there ourselves.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
      std::string program(self, static_cast<size_t>(length));
      const std::string beside = program.substr(0, program.rfind('/')) + "/../lib/" + fileName_;
      handle_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
  }
  return handle_ != nullptr;
}

void TessalyLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

SetGisDbFileNameProc TessalyLibrary::FindSetDatabase() const {
  return handle_ ? reinterpret_cast<SetGisDbFileNameProc>(dlsym(handle_, "SetGisDbFileName")) : nullptr;
}

GetAddrFromFileProc TessalyLibrary::FindGetAddress() const {
  return handle_ ? reinterpret_cast<GetAddrFromFileProc>(dlsym(handle_, "get_addr_from_file")) : nullptr;
}

std::string TessalyLibrary::Directory() const {
  void* symbol = handle_ ? dlsym(handle_, "get_addr_from_file") : nullptr;
  Dl_info info;
  if (!symbol || !dladdr(symbol, &info) || !info.dli_fname) return {};
  std::string file = info.dli_fname;
  size_t slash = file.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  char real[PATH_MAX];
  return realpath(directory.c_str(), real) ? std::string(real) : std::string();
}

int32_t TessalyLibrary::LookUp(GetAddrFromFileProc getAddress, const char* latitude, const char* longitude,
                               std::string& address) {
  char16_t buffer[kAddressBufferSize] = {};
  int32_t result = getAddress(latitude, longitude, buffer, kAddressBufferSize);
  std::u16string_view text(buffer);  // the library always ends the text inside the buffer
  address = gis::Utf16ToUtf8(text);
  return result;
}
