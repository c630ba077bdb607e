#include "session/user_settings.h"

#include "config/config_setup.h"
#include "fuel/db_manager.h"

namespace quorvan {

ConfigLocation LocateSettings(const ConfigSearch& search) {
  ConfigLocation location = LocateConfig(search);
  if (location.made) {
    CIniConfigSetup config;
    config.SetFilePath(location.ConfigPath());
    config.ReadAll();
    // A store that cannot be made now is told when a run opens it.
    CDBManager store;
    store.OpenStore(ResolveConfigPath(location.directory, config.GetValue(CFG_Database)));
  }
  return location;
}

}  // namespace quorvan
