#pragma once
// A vehicle's name is the user's text (the window's vehicle field, the
// command's --vehicle), and its logs are kept in a folder named after it.
// The name must never lead anywhere but to one folder directly inside the
// archive, and two names must never share a folder.
#include <optional>
#include <string>
#include <string_view>

namespace quorvan {

// The longest vehicle name taken, in bytes of UTF-8; its folder name (at
// most three times as long) stays below the 255 bytes a file name may have.
inline constexpr size_t kMaxVehicleNameBytes = 80;

// The folder name of a vehicle: the name as it is, except that "%", "/",
// "\", the characters other systems refuse in file names (: * ? " < > |),
// control characters, a leading "." and a trailing "." or blank are written
// as "%XX" (their byte in hexadecimal). The mapping is one to one, so "..",
// "a/b" and "a%2Fb" each get a folder of their own, inside the archive.
// Nothing, with why in error, for an empty name, one that is not UTF-8 or
// one longer than kMaxVehicleNameBytes.
std::optional<std::string> VehicleFolderName(std::string_view vehicle, std::string* error = nullptr);

}  // namespace quorvan
