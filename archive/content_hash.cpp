/*
 * Computes SHA-256 digests with nettle and writes them as hex text, for bytes in memory or for a
 * file read block by block. Both helpers feed a ContentHash through Add and finish with Hex, so
 * equal bytes give equal text whichever way they came.
 */
#include "archive/content_hash.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_read.h"

namespace quorvan {

ContentHash::ContentHash() { sha256_init(&context_); }

void ContentHash::Add(const void* data, size_t size) {
  sha256_update(&context_, size, static_cast<const uint8_t*>(data));
}

std::string ContentHash::Hex() {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context_, sizeof digest, digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sizeof digest);
  // The high half goes first: 0xA7 gives "a7".
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string HashOfBytes(std::string_view bytes) {
  ContentHash hash;
  hash.Add(bytes.data(), bytes.size());
  return hash.Hex();
}

bool HashOfFile(const std::string& path, std::string& hex, std::string& error) {
  off_t size = 0;
  ReadError problem;
  const int fd = OpenRegularFile(path, size, problem);
  if (fd < 0) {
    error = "cannot read " + ReadErrorText(problem);
    return false;
  }
  ContentHash hash;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    // A signal interrupted the call before a byte came, so asking again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The text is made before close, which may change errno.
      error = "cannot read " + ReadErrorText({path, 0, errno, false, std::strerror(errno)});
      close(fd);
      return false;
    }
    if (n == 0) break;
    hash.Add(block, static_cast<size_t>(n));
  }
  close(fd);
  hex = hash.Hex();
  return true;
}

}  // namespace quorvan
