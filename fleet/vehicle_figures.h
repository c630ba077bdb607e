#pragma once
// One vehicle's figures over a range, read from its own finished analysis
// run: the drives of its trip details (what `quorvan trips` lists), added
// up, and the distances of its summary table's total row (what `quorvan
// report` shows). Nothing here analyses a track again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/analysis_session.h"

namespace quorvan {

// A week's driving, Monday to Sunday by local dates.
struct WeekFigures {
  std::string monday;   // YYYY-MM-DD
  double distance = 0;  // in the distance unit
  int events = 0;       // sudden accelerations and brakings
};

struct VehicleFigures {
  std::string vehicle;
  // Why the vehicle has no figures ("no log could be read"); empty when its
  // run gave them (a vehicle that did not drive in the range has zeros).
  std::string problem;
  int daysDriven = 0;  // local dates on which a drive started
  int drives = 0;
  double distance = 0;  // in the distance unit, the summary's total
  int64_t drivingSeconds = 0;
  int64_t idleSeconds = 0;  // stops shorter than the parking time
  double topSpeed = 0;      // in the speed unit
  int overSpeedStretches = 0;
  double overSpeedDistance = 0;  // in the distance unit, the summary's total
  int accelerations = 0;
  int brakings = 0;
  // Fuel of the drives whose fuel is known (every moving sample in a fill-up
  // stretch with an economy), and their distance.
  int fuelDrives = 0;
  double fuelUsed = 0;
  double fuelDistance = 0;
  std::vector<WeekFigures> weeks;  // the weeks it drove in, in order

  // Filled in by the ranking (safety_score.h).
  std::optional<double> score;
  int rank = 0;  // 0: no rank
  bool tied = false;

  int Events() const { return accelerations + brakings; }
};

// The figures of the session's finished run for the vehicle: its trip
// details and the total row of its summary table.
VehicleFigures FiguresOfRun(AnalysisSession& session, const std::string& vehicle);

// The fleet's sums (a vehicle with a problem adds nothing): counts, times and
// distances added, the top speed the highest, days driven as vehicle-days,
// the weeks merged.
VehicleFigures FleetTotal(const std::vector<VehicleFigures>& vehicles);

// Local calendar helpers, independent of the time zone: the Monday of a date's
// week, and the Mondays of the weeks from one date's to another's.
std::string MondayOf(int year, int month, int day);
std::vector<std::string> MondaysBetween(int64_t from, int64_t to);

}  // namespace quorvan
