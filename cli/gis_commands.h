#pragma once
// quorvan gis-build: an address database from CSV.
// quorvan geocode: one lookup through libTessaly.so.
#include "cli/commands.h"

int RunGisBuildCommand(const CommandArgs& args);
int RunGeocodeCommand(const CommandArgs& args);
