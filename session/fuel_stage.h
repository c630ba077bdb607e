#pragma once
// Stage 3 of a run: the vehicle's fill-ups in the part of the range the
// track spans, each linked to the track, and the fuel economy of the stretch
// before each one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"
#include "fuel/db_manager.h"
#include "fuel/oil_info.h"

namespace quorvan {

class CSkinManager;
class Notifier;
class RunObserver;

// A span of local-time seconds, both ends included.
struct TimeRange {
  int64_t start = 0;
  int64_t end = 0;
};

// The part of the selected range that the track spans: a range reaching
// before the first sample starts at it, one reaching past the last sample
// ends at it. A run loads the fill-ups of this range and sets the marks in
// it. An empty track leaves the range as it is.
TimeRange NarrowRangeToTrack(const CSortGpsArray& track, TimeRange selected);

// Where a run finds the fill-ups: the fuel database it opens for itself (so
// that the session's own connection stays the session's), and the car.
struct FuelSource {
  std::string storePath;  // empty: the session has no store open, nothing is loaded
  int busyTimeoutMs = 0;
  std::string carInfo;
  // The session's own access: a session that only reads (the command line)
  // has its run open the store for reading only too.
  CDBManager::Access access = CDBManager::Access::ReadWrite;
};

// Loads the car's fill-ups of the range (whose dates, as "%Y-%m-%d", bound
// the query) into records, links them to the track and computes their
// economy. Problems of the store go to messages as warnings, in the words of
// the skin given. An empty track loads nothing.
void RunFuelStage(const FuelSource& source, TimeRange range, CSortGpsArray& track, std::vector<COilInfo>& records,
                  std::vector<COilGps>& links, Notifier& messages, const CSkinManager& words, RunObserver& observer);

// The times of the car's fill-ups on the dates from start to end (the dates
// a run over that range loads fill-ups of, at the most), in the order the
// store gives them, nothing for one whose date and time do not read; nothing
// at all when the store cannot be read.
std::optional<std::vector<std::optional<int64_t>>> FillUpTimesOnDates(CDBManager& store, const std::string& carInfo,
                                                                      int64_t start, int64_t end);

// The moment of a fill-up's "%Y-%m-%d" date and "%H:%M:%S" time, or nothing
// when the two do not read as a real date and time.
std::optional<int64_t> FillUpTime(const std::string& date, const std::string& time);

// Links each record to the first sample at or after its time; a record after
// the last sample goes to the last sample once an earlier record was linked.
void LinkFuelRecords(const CSortGpsArray& track, const std::vector<COilInfo>& records, std::vector<COilGps>& links);

// Distance per unit of fuel over the stretch before each link, stored in the
// record (marking it modified when it changed) and in the stretch's samples.
void ComputeFuelEconomy(CSortGpsArray& track, std::vector<COilInfo>& records, const std::vector<COilGps>& links,
                        RunObserver* progress = nullptr);

}  // namespace quorvan
