/*
 * Turns a vehicle's name into a folder name in one pass over its bytes, after checks of emptiness,
 * length and encoding that each end the call with a reason; the escape sign is itself escaped, so
 * no two names meet in one result.
 */
#include "archive/vehicle_folder.h"

#include <cstdio>

namespace quorvan {
namespace {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 gives 0 and is refused.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The least code each length may carry, indexed by length: 0xC0 0xAF decodes to 0x2F, below
    // 0x80, so a two-byte slash is refused.
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Bytes from 0x80 up give false, so multi-byte characters stay whole.
bool WrittenAsCode(unsigned char c, size_t at, size_t size) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '%':
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    // "a.b" keeps its dot, while ".." has one first and one last and becomes "%2E%2E".
    case '.':
      return at == 0 || at + 1 == size;
    case ' ':
      return at + 1 == size;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> VehicleFolderName(std::string_view vehicle, std::string* error) {
  auto refuse = [error](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (vehicle.empty()) return refuse("the vehicle name is empty");
  if (vehicle.size() > kMaxVehicleNameBytes)
    return refuse("the vehicle name is longer than " + std::to_string(kMaxVehicleNameBytes) + " bytes");
  if (!IsUtf8(vehicle)) return refuse("the vehicle name is not UTF-8 text");
  std::string folder;
  for (size_t i = 0; i < vehicle.size(); ++i) {
    const auto c = static_cast<unsigned char>(vehicle[i]);
    if (!WrittenAsCode(c, i, vehicle.size())) {
      folder += static_cast<char>(c);
      continue;
    }
    char code[4];
    std::snprintf(code, sizeof code, "%%%02X", c);
    folder += code;
  }
  return folder;
}

}  // namespace quorvan
