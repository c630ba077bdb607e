#include "acquisition/address_step.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

#include "acquisition/tessaly_library.h"
#include "base/helper_threads.h"
#include "base/number_text.h"
#include "base/read_error.h"
#include "geocode/database_file.h"

namespace quorvan {

namespace {

constexpr int kSamplesBetweenCancelTests = 65536;
// Below this many marked samples the lookups take less time than starting
// threads for them.
constexpr int kLookupsWorthHelpers = 2048;

// The coordinate texts the library parses: decimal degrees made in single
// precision, as the track stores its positions, so the sixth decimal carries
// the float's rounding.
std::string DegreesText(float stored) {
  float scaled = float(stored * 0.01);
  return quorvan::FixedText(double(NmeaToDegrees(scaled)), 6);  // "%f"
}

}  // namespace

bool ResolveAddresses(CSortGpsArray& track, const std::string& databasePath, RunObserver& progress, Notifier& notifier,
                      int32_t toldProblem) {
  return ResolveAddressesFrom(TessalyLibrary::kFileName, track, databasePath, progress, notifier, toldProblem);
}

bool ResolveAddressesFrom(const std::string& libraryFile, CSortGpsArray& track, const std::string& databasePath,
                          RunObserver& progress, Notifier& notifier, int32_t toldProblem) {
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
  // The path goes in whole: the library takes paths of any length the
  // system allows and refuses longer ones, which ends the stage here.
  if (setDatabase(databasePath.c_str()) < 0) {
    notifier.ShowMessage("Cannot set GIS database.\nReinstall, please.", MessageIcon::Error);
    return false;
  }
  GetAddrFromFileProc getAddress = library.FindGetAddress();
  if (!getAddress) {
    notifier.ShowMessage("Cannot find function to get address.\nReinstall, please.", MessageIcon::Error);
    return false;
  }

  std::vector<int> marked;
  for (int i = 0; i < track.GetSize(); ++i) {
    if (i % kSamplesBetweenCancelTests == 0 && CancelRequested()) return false;
    if (track[i].flags != 0) marked.push_back(i);
  }
  const int count = static_cast<int>(marked.size());
  progress.SetRange(count);

  // The lookups of a long track share out the marked samples among threads;
  // each sample is written by the one thread that looked it up, and the
  // progress is told from this thread only, one sample after the other.
  std::atomic<int> next{0}, done{0};
  std::atomic<int32_t> failure{0};  // the first code that says the database cannot serve
  auto lookUpNext = [&] {
    if (CancelRequested()) return false;
    const int k = next++;
    if (k >= count) return false;
    CGps& sample = track[marked[static_cast<size_t>(k)]];
    const std::string latitude = DegreesText(sample.latitude), longitude = DegreesText(sample.longitude);
    std::string address;
    const int32_t result = TessalyLibrary::LookUp(getAddress, latitude.c_str(), longitude.c_str(), address);
    // The library ran out of memory: the run fails as at any allocation,
    // rather than give the sample a place it could not look up.
    if (result == GIS_ERR_NO_MEMORY) throw std::bad_alloc();
    int32_t none = 0;
    if (gis::IsDatabaseFailure(result)) failure.compare_exchange_strong(none, result);
    sample.SetAddress(address.empty() ? "NO DATA" : std::move(address));
    ++done;
    return true;
  };
  quorvan::HelperThreads helpers;
  if (count >= kLookupsWorthHelpers) {
    const unsigned n = RunPassThreads() - 1;
    for (unsigned h = 0; h < n; ++h)
      helpers.Start([&] {
        while (lookUpNext()) {
        }
      });
  }
  int told = 0;
  auto tell = [&] {
    for (const int now = done; told < now;) {
      progress.SetPosition(++told);
      char status[64];
      std::snprintf(status, sizeof status, "Get Address...(%d/%d)", told, count);
      progress.SetStatusLine(status);
    }
  };
  while (lookUpNext()) tell();
  helpers.Join();
  tell();
  if (failure != 0 && failure != toldProblem) {
    // The file as it is now says best what is wrong; a code the library met
    // that the file does not show (a damaged block) is said as it is.
    quorvan::ReadError unread = gis::CheckDatabase(databasePath).error;
    if (unread.Empty()) unread = {databasePath, 0, 0, true, gis::ResultInWords(failure)};
    notifier.ShowMessage(
        "Cannot read the address database " + quorvan::ReadErrorText(unread) + "; the places read No Data.",
        MessageIcon::Warning);
  }
  return done == count;
}

}  // namespace quorvan
