#pragma once
// What the archive knows a file by: the SHA-256 digest (FIPS 180-4) of its
// bytes, written as 64 lowercase hexadecimal digits. Two files of one name
// are two logs when their bytes differ; a file copied or renamed is the same
// log.
#include <nettle/sha2.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvan {

class ContentHash {
 public:
  ContentHash();
  void Add(const void* data, size_t size);
  // The digest of everything added; the hash starts anew after it.
  std::string Hex();

 private:
  sha256_ctx context_;
};

std::string HashOfBytes(std::string_view bytes);

// The digest of a regular file, read in blocks; false with why in error.
bool HashOfFile(const std::string& path, std::string& hex, std::string& error);

}  // namespace quorvan
