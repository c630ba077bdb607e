/*
 * Opens a shared library at run time and hands out two of its functions as typed pointers, valid
 * only until Unload, or a new Load, closes the handle.
 */
#include "acquisition/tessaly_library.h"

#include <dlfcn.h>

#include "geocode/utf16_text.h"

namespace quorvan {

bool TessalyLibrary::Load() {
  // Releases any earlier handle first, so a failed reload leaves nothing loaded.
  Unload();
  handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void TessalyLibrary::Unload() {
  if (handle_) dlclose(handle_);
  // Cleared so that the destructor's Unload cannot close it twice.
  handle_ = nullptr;
}

SetGisDbFileNameProc TessalyLibrary::FindSetDatabase() const {
  return handle_ ? reinterpret_cast<SetGisDbFileNameProc>(dlsym(handle_, "SetGisDbFileName")) : nullptr;
}

GetAddrFromFileProc TessalyLibrary::FindGetAddress() const {
  return handle_ ? reinterpret_cast<GetAddrFromFileProc>(dlsym(handle_, "get_addr_from_file")) : nullptr;
}

// Overwrites address whatever the result code; getAddress must not be null.
int32_t TessalyLibrary::LookUp(GetAddrFromFileProc getAddress, const char* latitude, const char* longitude,
                               std::string& address) {
  char16_t buffer[kAddressBufferSize] = {};
  int32_t result = getAddress(latitude, longitude, buffer, kAddressBufferSize);
  std::u16string_view text(buffer);  // the library always ends the text inside the buffer
  address = gis::Utf16ToUtf8(text);
  return result;
}

}  // namespace quorvan
