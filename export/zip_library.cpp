#include "export/zip_library.h"

#include <dlfcn.h>

#include <mutex>

namespace quorvan {

const char kZipLibraryFile[] = QUORVAN_LIBZIP_FILE;

bool BindZipFunctions(const char* file, ZipFunctions& functions, std::string& error) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load the zip library ") + file + (why ? std::string(": ") + why : std::string());
    return false;
  }
  ZipFunctions bound;
  std::string missing;
#define QUORVAN_ZIP_BIND(name)                                            \
  bound.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!bound.name && missing.empty()) missing = #name;
  QUORVAN_ZIP_FUNCTIONS(QUORVAN_ZIP_BIND)
#undef QUORVAN_ZIP_BIND
  if (!missing.empty()) {
    error = std::string("the zip library ") + file + " has no function " + missing;
    dlclose(handle);
    return false;
  }
  functions = bound;
  return true;
}

const ZipFunctions* ZipLibrary(std::string* error) {
  static ZipFunctions functions;
  static std::string problem;
  static bool bound = false;
  static std::once_flag once;
  // A failed bind is not retried: call_once counts the normal return as done, so later calls
  // report the same problem.
  std::call_once(once, [] { bound = BindZipFunctions(kZipLibraryFile, functions, problem); });
  if (!bound && error) *error = problem;
  return bound ? &functions : nullptr;
}

}  // namespace quorvan
