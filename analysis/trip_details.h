#pragma once
// Trip details: per drive (the drive table's pairs of drive marks) where and
// when it started and ended, how long and how far it went, its top and mean
// speed, the time it stood idle, how many events of each kind it holds and,
// where the fuel economy is known, the fuel it used.
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/data_table.h"
#include "analysis/track_events.h"

namespace quorvan {

struct TripDetail {
  int firstSample = 0;
  int lastSample = 0;
  int64_t durationSeconds = 0;
  float distance = 0;       // thousandths of the distance unit, summed as the drive table sums it
  float topSpeed = 0;       // in the speed unit, over every sample of the drive
  double meanSpeed = 0;     // distance over duration, as the summary computes it
  int64_t idleSeconds = 0;  // stops shorter than the parking time
  int stops = 0;            // stops of at least the parking time
  int accelerations = 0;
  int brakings = 0;
  int overSpeeds = 0;  // over-speed stretches starting in the drive
  int fillUps = 0;
  std::optional<double> fuelUsed;  // in the unit of the fill-up quantities
};

// One entry per closed drive, from the event list of the same inputs. A
// stopped sample (converted speed at most the parking speed) stands until the
// next sample; a run of such samples shorter than the parking time is idle
// time. Fuel used is the distance of each sample over the economy of the
// fill-up stretch it lies in, known only when every sample that moved lies in
// a stretch with an economy (the first fill-up's stretch has none).
std::vector<TripDetail> BuildTripDetails(const EventInputs& in, const std::vector<TrackEvent>& events);

// The trips as an export table: start and end date, time and place, duration,
// distance, top and mean speed, idle time, event counts and fuel used.
DataTable TripTable(const std::vector<TripDetail>& trips, const CSortGpsArray& track, const AnalysisSettings& settings);

}  // namespace quorvan
