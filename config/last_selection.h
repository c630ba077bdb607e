#pragma once
// What a window was last set to, kept in Config.ini beside the last-run
// keys, so that it opens where the user left it: the folder of the logs
// picked last, the period, the vehicle. Keys of section "Config" that the 26
// configuration values do not count: LastFolder, LastPeriodFrom and
// LastPeriodTo (YYYY-MM-DD), LastVehicle.
#include <string>

namespace quorvan {

class CIniConfigSetup;

struct LastSelection {
  std::string folder;   // empty: none stored
  std::string from;     // YYYY-MM-DD; empty: none stored
  std::string to;       // YYYY-MM-DD
  std::string vehicle;  // empty: none stored

  bool operator==(const LastSelection&) const = default;
};

// The stored selection of the file config points at; what is missing or not
// one line reads as empty.
LastSelection ReadLastSelection(const CIniConfigSetup& config);

// Stores it in one replace of the file, under Config.ini's lock, keeping
// every other line. False when the file could not be written or a value
// holds a line break.
bool StoreLastSelection(const CIniConfigSetup& config, const LastSelection& selection);

}  // namespace quorvan
