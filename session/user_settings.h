#pragma once
// The settings a program starts with: where Config.ini is found or made
// (quorvan::LocateConfig), and for a user's Config.ini made just now, the
// empty fuel database it names, so that the first run reads a store as every
// later one does.
#include "config/config_location.h"

namespace quorvan {

ConfigLocation LocateSettings(const ConfigSearch& search);

}  // namespace quorvan
