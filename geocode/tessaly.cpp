// The two exports of libTessaly.so and the library's life: the lookup state
// is made when the library is loaded and freed, with every cached block, when
// it is unloaded.
#include "geocode/tessaly.h"

#include <dlfcn.h>

#include <new>

#include "geocode/address_lookup.h"
#include "geocode/sjis_text.h"

namespace gis = quorvan::gis;

namespace {

gis::AddressLookup* lookup = nullptr;

// The database file of that name in the library's own directory.
std::string DefaultDatabasePath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&get_addr_from_file), &info) && info.dli_fname)
    return gis::ReplaceFileName(info.dli_fname, gis::kDefaultDatabaseName);
  return gis::kDefaultDatabaseName;
}

__attribute__((constructor)) void LoadTessaly() {
  try {
    lookup = new gis::AddressLookup(DefaultDatabasePath());
  } catch (...) {
    lookup = nullptr;
  }
}

__attribute__((destructor)) void UnloadTessaly() {
  delete lookup;
  lookup = nullptr;
  gis::ReleaseShiftJisDecoder();
}

}  // namespace

extern "C" int32_t SetGisDbFileName(const char* name) {
  if (!lookup) return -1;
  try {
    return lookup->SetDatabaseName(name);
  } catch (...) {
    return -1;
  }
}

extern "C" int32_t get_addr_from_file(const char* latitude, const char* longitude, char16_t* address,
                                      int32_t addressSize) {
  if (!lookup) return GIS_ERR_NO_MEMORY;
  try {
    return lookup->GetAddress(latitude, longitude, address, addressSize);
  } catch (...) {
    // Only memory can run out in there; nothing may unwind into C callers.
    return GIS_ERR_NO_MEMORY;
  }
}
