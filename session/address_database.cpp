#include "session/address_database.h"

#include <filesystem>
#include <system_error>

#include "base/notifier.h"
#include "config/config_location.h"
#include "geocode/database_file.h"

namespace quorvan {

bool NamesNoAddressDatabase(const std::string& gisValue) { return gisValue.empty() || gisValue == "0"; }

std::string AddressDatabaseFile(const std::string& configDir, const std::string& gisValue) {
  std::string path = ResolveConfigPath(configDir, (gisValue.empty() || gisValue[0] != '/' ? "/" : "") + gisValue);
  if (path[0] != '/') {
    // Made whole here, so that the library (which takes a name without a
    // leading '/' as one beside itself) and the check find the same file.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) path = here.string() + "/" + path;
  }
  return path;
}

int32_t CheckAddressDatabaseAtStart(const std::string& path, const std::string& gisValue, Notifier& notifier) {
  const gis::DatabaseCheck check = gis::CheckDatabase(path);
  if (check.Serves()) return 0;
  std::string text;
  if (NamesNoAddressDatabase(gisValue))
    text = "Cannot find GIS database file: Config.ini names none (key GIS).";
  else if (check.Missing())
    text = "Cannot find GIS database file " + path + ".";
  else
    text = "Cannot use GIS database file " + ReadErrorText(check.error) + ".";
  notifier.ShowMessage(text + "\nReinstall, please.", MessageIcon::Error);
  return check.code;
}

}  // namespace quorvan
