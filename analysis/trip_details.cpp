/*
 * Turns the event list of a track into one summary per drive, and the summaries into an export
 * table. A walk over the events pairs a drive start with the drive end after it; the pair fixes a
 * range of sample indexes, and measuring and counting then fill in the trip for that range. Fuel
 * economies are spread over the samples once beforehand and shared by all drives. Trips hold
 * sample indexes, not samples, so the table has to be built with the track the trips were measured
 * on.
 */
#include "analysis/trip_details.h"

#include <cmath>
#include <limits>

#include "analysis/date_time_text.h"
#include "analysis/report_frame.h"
#include "base/number_text.h"

namespace quorvan {
namespace {

// The economy of the fill-up stretch each sample lies in; NaN where none is
// known.
std::vector<float> StretchEconomies(const EventInputs& in) {
  // Samples before the first link, from the last link on, or in a stretch skipped below keep this
  // NaN, which MeasureDrive takes as "economy unknown".
  std::vector<float> economy(static_cast<size_t>(in.track->GetSize()), std::numeric_limits<float>::quiet_NaN());
  if (!in.oilGps || !in.oilInfos) return economy;
  const std::vector<COilGps>& links = *in.oilGps;
  for (size_t k = 1; k < links.size(); ++k) {
    const COilInfo& record = (*in.oilInfos)[static_cast<size_t>(links[k].oilIndex)];
    // The negated comparison also skips a NaN rate, and a zero rate must not get through because
    // MeasureDrive divides by it.
    if (!(record.rate > 0) || !std::isfinite(record.rate)) continue;
    // The link that closes a stretch gives its economy. With links at samples 10, 50 and 90,
    // samples 10 to 49 take the rate of the second link and 50 to 89 that of the third.
    for (int i = links[k - 1].sampleIndex; i < links[k].sampleIndex; ++i) economy[static_cast<size_t>(i)] = record.rate;
  }
  return economy;
}

void CountEvents(const std::vector<TrackEvent>& events, TripDetail& trip) {
  for (const TrackEvent& e : events) {
    // Both end samples belong to the drive, so an event on the first or last sample counts.
    if (e.sample < trip.firstSample || e.sample > trip.lastSample) continue;
    switch (e.kind) {
      case EventKind::Stop:
        ++trip.stops;
        break;
      case EventKind::Acceleration:
        ++trip.accelerations;
        break;
      case EventKind::Braking:
        ++trip.brakings;
        break;
      case EventKind::OverSpeedStart:
        ++trip.overSpeeds;
        break;
      case EventKind::FillUp:
        ++trip.fillUps;
        break;
      case EventKind::DriveStart:
      case EventKind::DriveEnd:
      case EventKind::OverSpeedEnd:
        break;
    }
  }
}

// Needs firstSample and lastSample set to valid indexes of the track; economies must have an entry
// for each sample.
void MeasureDrive(const EventInputs& in, const std::vector<float>& economies, TripDetail& trip) {
  const CSortGpsArray& track = *in.track;
  const AnalysisSettings& settings = *in.settings;
  const int s = trip.firstSample, e = trip.lastSample;
  trip.durationSeconds = track[e].time - track[s].time;
  trip.topSpeed = ConvertedSpeed(track[s], settings);
  double fuel = 0;
  bool fuelKnown = true;
  int64_t standing = 0;  // seconds of the current run of stopped samples
  auto closeStanding = [&] {
    // With a parking time of 300 seconds, a run of 120 adds 120 to the idle time and a run of 300
    // adds nothing.
    if (standing > 0 && standing < settings.parkingTime) trip.idleSeconds += standing;
    standing = 0;
  };
  for (int k = s; k <= e; ++k) {
    const float v = ConvertedSpeed(track[k], settings);
    if (v > trip.topSpeed) trip.topSpeed = v;
    if (k == e) break;  // the end sample's distance and standing belong to what follows it
    trip.distance += track[k].distance;
    // Reading sample k + 1 stays within the drive because the loop has already left at the end
    // sample.
    if (v <= settings.parkingSpeed)
      standing += track[k + 1].time - track[k].time;
    else
      closeStanding();
    // A sample that did not move needs no economy. One with a distance of 1500 at an economy of 12
    // adds 1.5 / 12 = 0.125; a single moving sample without an economy makes the whole drive's
    // fuel unknown.
    if (track[k].distance != 0) {
      const float economy = economies[static_cast<size_t>(k)];
      if (std::isnan(economy))
        fuelKnown = false;
      else
        fuel += static_cast<double>(track[k].distance) / 1000.0 / economy;
    }
  }
  // A run still open at the end of the drive is settled here, or its seconds would be lost.
  closeStanding();
  trip.meanSpeed = AverageSpeed(trip.distance, static_cast<double>(trip.durationSeconds));
  // A drive in which no sample moved gets 0, not an empty value, even without fill-up data.
  if (fuelKnown) trip.fuelUsed = fuel;
}

std::string Number(double v) { return quorvan::FixedText(v, 2); }
std::string Count(long long v) { return quorvan::IntegerText(v); }
std::string Place(const CGps& sample) { return sample.addressSet ? sample.address : std::string(); }

}  // namespace

std::vector<TripDetail> BuildTripDetails(const EventInputs& in, const std::vector<TrackEvent>& events) {
  std::vector<TripDetail> trips;
  if (!in.track || !in.settings) return trips;
  const std::vector<float> economies = StretchEconomies(in);
  int start = -1;
  for (const TrackEvent& e : events) {
    // A second start before an end replaces the first, and a start that is never closed yields no
    // trip.
    if (e.kind == EventKind::DriveStart) start = e.sample;
    if (e.kind != EventKind::DriveEnd || start < 0) continue;
    TripDetail trip;
    trip.firstSample = start;
    trip.lastSample = e.sample;
    MeasureDrive(in, economies, trip);
    CountEvents(events, trip);
    trips.push_back(trip);
    // Forgetting the start keeps a further end from closing the same drive again: start 5, end 40,
    // end 60 gives one trip, 5 to 40.
    start = -1;
  }
  return trips;
}

DataTable TripTable(const std::vector<TripDetail>& trips, const CSortGpsArray& track,
                    const AnalysisSettings& settings) {
  const DataUnits units = DataUnitsOf(settings);
  const std::string distance = " (" + DistanceUnitLabel(settings.unitText) + ")";
  const std::string speed = " (" + settings.unitText + ")";
  using K = ColumnKind;
  DataTable table;
  table.name = "trips";
  table.columns = {
      {"start", K::DateTime, "", "Start"},
      {"start_place", K::Text, "", "Start place"},
      {"end", K::DateTime, "", "End"},
      {"end_place", K::Text, "", "End place"},
      {"duration", K::Integer, kSecondsUnit, "Duration (s)"},
      {"distance", K::Number, units.distance, "Distance" + distance},
      {"top_speed", K::Number, units.speed, "Top speed" + speed},
      {"mean_speed", K::Number, units.speed, "Mean speed" + speed},
      {"idle_time", K::Integer, kSecondsUnit, "Idle time (s)"},
      {"stops", K::Integer, "", "Stops"},
      {"sudden_accelerations", K::Integer, "", "Sudden accelerations"},
      {"sudden_brakings", K::Integer, "", "Sudden brakings"},
      {"overspeed_stretches", K::Integer, "", "Over-speed stretches"},
      {"fill_ups", K::Integer, "", "Fill-ups"},
      {"fuel_used", K::Number, kLitresUnit, "Fuel used (L)"},
  };
  for (const TripDetail& t : trips) {
    const CGps& first = track[t.firstSample];
    const CGps& last = track[t.lastSample];
    // Cells are matched to columns by position, so a change to the column list above needs the
    // same change here. Unknown fuel becomes an empty cell, distinct from a zero.
    table.rows.push_back({IsoDateTimeText(first.time), Place(first), IsoDateTimeText(last.time), Place(last),
                          Count(t.durationSeconds), DistanceText(t.distance), Number(t.topSpeed), Number(t.meanSpeed),
                          Count(t.idleSeconds), Count(t.stops), Count(t.accelerations), Count(t.brakings),
                          Count(t.overSpeeds), Count(t.fillUps), t.fuelUsed ? Number(*t.fuelUsed) : std::string()});
  }
  return table;
}

}  // namespace quorvan
