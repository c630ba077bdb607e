#pragma once
// Which file the address database is, and the check the programs make of it
// when they start: the start-up check and every lookup name the same file,
// from whatever directory the program runs in.
#include <cstdint>
#include <string>

namespace quorvan {

class Notifier;

// The address database the GIS value of Config.ini names, as a whole path.
// The value is a path from configDir, the folder of Config.ini, as every
// path Config.ini holds ("/Jp_addr_2011.gis" lies beside it; a value
// without its leading '/' is read the same way), but for a full path
// (quorvan::ResolveConfigPath: the user's own settings lead to the installed
// database that way). The one place that knows
// the rule: the start-up check, the address step and the command line all
// ask here.
std::string AddressDatabaseFile(const std::string& configDir, const std::string& gisValue);

// Config.ini names no address database: its GIS key is missing or empty.
bool NamesNoAddressDatabase(const std::string& gisValue);

// The start-up check: tells notifier once, naming the file, when the
// database cannot be opened or is not an address database. Returns the
// library's code for what was told (0 when nothing was), which the address
// step then does not tell again.
int32_t CheckAddressDatabaseAtStart(const std::string& path, const std::string& gisValue, Notifier& notifier);

}  // namespace quorvan
