#include "acquisition/address_step.h"

#include <cstdio>

#include "acquisition/tessaly_library.h"
#include "base/number_text.h"

namespace {

// The coordinate texts the library parses: decimal degrees made in single
// precision, as the track stores its positions, so the sixth decimal carries
// the float's rounding.
std::string DegreesText(float stored) {
  float scaled = float(stored * 0.01);
  return quorvan::FixedText(double(NmeaToDegrees(scaled)), 6);  // "%f"
}

}  // namespace

bool ResolveAddresses(CSortGpsArray& track, const std::string& gisName, RunObserver& progress, Notifier& notifier) {
  return ResolveAddressesFrom(TessalyLibrary::kFileName, track, gisName, progress, notifier);
}

bool ResolveAddressesFrom(const std::string& libraryFile, CSortGpsArray& track, const std::string& gisName,
                          RunObserver& progress, Notifier& notifier) {
  TessalyLibrary library(libraryFile);  // unloaded on every way out
  if (!library.Load()) {
    notifier.ShowMessage("Cannot find libTessaly.so.\nReinstall, please.", MessageIcon::Error);
    return false;
  }
  SetGisDbFileNameProc setDatabase = library.FindSetDatabase();
  if (!setDatabase) {
    notifier.ShowMessage("Cannot find function to set GIS database.\nReinstall, please.", MessageIcon::Error);
    return false;
  }
  // The name goes in whole: the library takes paths of any length the
  // system allows and refuses longer ones, which ends the stage here.
  if (setDatabase(gisName.c_str()) < 0) {
    notifier.ShowMessage("Cannot set GIS database.\nReinstall, please.", MessageIcon::Error);
    return false;
  }
  GetAddrFromFileProc getAddress = library.FindGetAddress();
  if (!getAddress) {
    notifier.ShowMessage("Cannot find function to get address.\nReinstall, please.", MessageIcon::Error);
    return false;
  }

  int marked = 0;
  for (int i = 0; i < track.GetSize(); ++i) {
    if (CancelRequested()) return false;
    if (track[i].flags != 0) ++marked;
  }
  progress.SetRange(marked);

  int done = 0;
  for (int i = 0; i < track.GetSize(); ++i) {
    if (CancelRequested()) return false;
    CGps& sample = track[i];
    if (sample.flags == 0) continue;
    std::string latitude = DegreesText(sample.latitude), longitude = DegreesText(sample.longitude);
    std::string address;
    TessalyLibrary::LookUp(getAddress, latitude.c_str(), longitude.c_str(), address);
    sample.SetAddress(address.empty() ? "NO DATA" : std::move(address));
    ++done;
    progress.SetPosition(done);
    char status[64];
    std::snprintf(status, sizeof status, "Get Address...(%d/%d)", done, marked);
    progress.SetStatusLine(status);
  }
  return true;
}
