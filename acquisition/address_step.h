#pragma once
// The last stage of a run: every marked sample of the track gets the street
// address nearest to it from the reverse-geocoding library, which is loaded
// for the stage and unloaded after it.
#include <string>

#include "acquisition/gps_records.h"
#include "base/notifier.h"
#include "base/run_control.h"

// Looks up the address of every sample whose flags are not 0, in track
// order, through libTessaly.so with the database name gisName (the raw GIS
// value of Config.ini, resolved by the library against its own directory).
// Returns true when every marked sample was looked up, false when the stage
// stopped early: the library or one of its functions is missing, the name
// was refused (each told through notifier), or the run was cancelled.
// Samples done before a cancel keep their addresses.
bool ResolveAddresses(CSortGpsArray& track, const std::string& gisName, RunObserver& progress, Notifier& notifier);

// The same with the library named by file; tests hand in stand-ins.
bool ResolveAddressesFrom(const std::string& libraryFile, CSortGpsArray& track, const std::string& gisName,
                          RunObserver& progress, Notifier& notifier);
