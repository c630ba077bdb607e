/*
 * Opens a shared library at run time, looks up its two entry points, and converts file names and
 * UTF-16 text between it and the program. Load has to succeed before the finders or Directory can
 * give anything but null or an empty string. Function pointers from the finders must not be called
 * after Unload, which the destructor also runs.
 */
#include "acquisition/tessaly_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "geocode/utf16_text.h"

bool TessalyLibrary::Load() {
  // Gives back an earlier handle first, so loading twice does not leave a dlopen reference behind.
  Unload();
  handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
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

// Adds one "../" for each slash of the directory: from "/opt/lib", "/data/gis.db" becomes
// "/../../data/gis.db". Symbolic links are resolved first, because ".." climbs the real tree and a
// link's depth may differ.
std::string TessalyLibrary::DatabaseNameFor(const std::string& libraryDirectory, const std::string& file) {
  std::string absolute;
  char real[PATH_MAX];
  if (realpath(file.c_str(), real)) {
    absolute = real;
  } else if (!file.empty() && file[0] == '/') {
    absolute = file;
  } else {
    char cwd[PATH_MAX];
    absolute = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + file;
  }
  char realDirectory[PATH_MAX];
  std::string directory = realpath(libraryDirectory.c_str(), realDirectory) ? realDirectory : libraryDirectory;
  std::string name = "/";
  for (char c : directory)
    if (c == '/') name += "../";
  return name + absolute.substr(absolute[0] == '/' ? 1 : 0);
}

int32_t TessalyLibrary::LookUp(GetAddrFromFileProc getAddress, const char* latitude, const char* longitude,
                               std::string& address) {
  char16_t buffer[kAddressBufferSize] = {};
  int32_t result = getAddress(latitude, longitude, buffer, kAddressBufferSize);
  std::u16string_view text(buffer);  // the library always ends the text inside the buffer
  address = gis::Utf16ToUtf8(text);
  return result;
}
