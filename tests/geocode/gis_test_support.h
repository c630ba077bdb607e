#pragma once
// Helpers for the address-database tests: a scratch directory, small
// databases written block by block, and the real libTessaly.so loaded afresh
// for each test (so every test starts with an empty block cache).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geocode/gis_writer.h"
#include "geocode/tessaly.h"
#include "geocode/utf16_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace gistest {

using ScratchDir = ::ScratchDirectory;

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ReadText(const std::string& path) { return ReadWholeFile(path); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// The database that ships, in the source tree.
constexpr char kShippedDatabase[] = QUORVAN_SOURCE_DIR "/data/Jp_addr_2011.gis";

struct Answer {
  int32_t code;
  std::string address;
};

// libTessaly.so, loaded by path for the life of the object.
class Tessaly {
 public:
  Tessaly() {
    handle_ = dlopen(QUORVAN_LIB_DIR "/libTessaly.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    set_ = reinterpret_cast<SetGisDbFileNameProc>(dlsym(handle_, "SetGisDbFileName"));
    get_ = reinterpret_cast<GetAddrFromFileProc>(dlsym(handle_, "get_addr_from_file"));
  }
  ~Tessaly() { dlclose(handle_); }
  Tessaly(const Tessaly&) = delete;
  Tessaly& operator=(const Tessaly&) = delete;

  int32_t Use(const std::string& absolutePath) { return set_(absolutePath.c_str()); }
  int32_t SetName(const char* name) { return set_(name); }
  int32_t Get(const char* lat, const char* lon, char16_t* buffer, int32_t size) { return get_(lat, lon, buffer, size); }
  Answer Look(const char* lat, const char* lon, int32_t size = 100) {
    std::u16string buffer(size_t(size), u'\0');
    int32_t code = get_(lat, lon, buffer.data(), size);
    return {code, gis::Utf16ToUtf8(buffer.c_str())};
  }

 private:
  void* handle_ = nullptr;
  SetGisDbFileNameProc set_ = nullptr;
  GetAddrFromFileProc get_ = nullptr;
};

// A block with the given rectangle whose points are named by the test.
inline gis::RawBlock Block(uint32_t latMin, uint32_t latMax, uint32_t lonMin, uint32_t lonMax) {
  gis::RawBlock b;
  b.rect = {latMin, latMax, lonMin, lonMax};
  b.level1 = {"Pref"};
  b.level2 = {"City"};
  b.level3 = {"Town"};
  return b;
}

inline void AddPoint(gis::RawBlock& b, uint32_t lat, uint32_t lon, const std::string& name) {
  b.points.push_back({lat, lon, 0, 0, name});
}

// The address the library makes of a point of Block(): "PrefCityTown" +
// name + "付近".
inline std::string Addr(const std::string& name) { return "PrefCityTown" + name + "付近"; }

}  // namespace gistest
