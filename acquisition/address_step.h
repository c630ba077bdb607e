#pragma once
// The last stage of a run: every marked sample of the track gets the street
// address nearest to it from the reverse-geocoding library, which is loaded
// for the stage and unloaded after it.
#include <cstdint>
#include <string>

#include "acquisition/gps_records.h"
#include "base/notifier.h"
#include "base/run_control.h"

namespace quorvan {

// Looks up the address of every sample whose flags are not 0, in track
// order, through libTessaly.so with the address database at databasePath (a
// whole path, which the library takes as it is). Returns true when every
// marked sample was looked up, false when the stage stopped early: the
// library or one of its functions is missing, the path was refused (each
// told through notifier), or the run was cancelled. Samples done before a
// cancel keep their addresses.
//
// A database that cannot be opened or is not one gives every sample "No
// Data", and the stage says so once, naming the file, unless that is the
// problem told already (toldProblem, the library's code for it).
bool ResolveAddresses(CSortGpsArray& track, const std::string& databasePath, RunObserver& progress, Notifier& notifier,
                      int32_t toldProblem = 0);

// The same with the library named by file; tests hand in stand-ins.
bool ResolveAddressesFrom(const std::string& libraryFile, CSortGpsArray& track, const std::string& databasePath,
                          RunObserver& progress, Notifier& notifier, int32_t toldProblem = 0);

}  // namespace quorvan
