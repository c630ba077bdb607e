/*
 * Turns one finished analysis run into totals and weekly sums, then adds such results up across
 * vehicles. Calendar work goes through day numbers: a time becomes a local day, the day its
 * Monday, and only the finished Monday becomes text. FiguresOfRun fills the weeks that FleetTotal
 * later merges by that text, so both depend on its fixed form.
 */
#include "fleet/vehicle_figures.h"

#include <cstdio>
#include <map>
#include <set>

#include "analysis/date_time_text.h"
#include "analysis/report_frame.h"
#include "analysis/trip_details.h"
#include "base/local_time.h"
#include "session/report_exports.h"

namespace quorvan {
namespace {

std::string CivilText(int64_t days) {
  const CivilDate date = CivilFromDays(days);
  char text[32];
  // Zero padding makes text order equal date order for years 0 to 9999; FleetTotal's map sorts its
  // weeks by this text.
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
  return text;
}

// The Monday on or before a day (1970-01-01 was a Thursday).
int64_t MondayDays(int64_t days) {
  // % keeps the sign in C++, so the second + 7 and % 7 bring days before 1970 into 0..6. Day 0
  // gives 3, so its Monday is day -3; day -4, a Sunday, gives 6, so its Monday is day -10.
  const int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
  return days - sinceMonday;
}

// On failure days keeps its old value, so callers must check the result before using it.
bool LocalDays(int64_t time, int64_t& days) {
  GridDateTime fields;
  if (!LocalFields(time, fields)) return false;
  days = DaysFromCivil(fields.year, fields.month, fields.day);
  return true;
}

}  // namespace

std::string MondayOf(int year, int month, int day) { return CivilText(MondayDays(DaysFromCivil(year, month, day))); }

std::vector<std::string> MondaysBetween(int64_t from, int64_t to) {
  std::vector<std::string> mondays;
  int64_t first = 0, last = 0;
  if (to < from || !LocalDays(from, first) || !LocalDays(to, last)) return mondays;
  // Starts at the Monday of the first day's week, which may lie before from: a Wednesday to the
  // following Monday gives two Mondays.
  for (int64_t d = MondayDays(first); d <= last; d += 7) mondays.push_back(CivilText(d));
  return mondays;
}

VehicleFigures FiguresOfRun(AnalysisSession& session, const std::string& vehicle) {
  VehicleFigures f;
  f.vehicle = vehicle;
  const EventInputs in = SessionEventInputs(session);
  const std::vector<TripDetail> trips = BuildTripDetails(in, BuildTrackEvents(in));
  std::set<int64_t> days;
  // Keyed by the Monday's day number, so the weeks come out in date order.
  std::map<int64_t, WeekFigures> weeks;
  for (const TripDetail& t : trips) {
    ++f.drives;
    f.drivingSeconds += t.durationSeconds;
    f.idleSeconds += t.idleSeconds;
    if (t.topSpeed > f.topSpeed) f.topSpeed = t.topSpeed;
    f.overSpeedStretches += t.overSpeeds;
    f.accelerations += t.accelerations;
    f.brakings += t.brakings;
    if (t.fuelUsed) {
      ++f.fuelDrives;
      f.fuelUsed += *t.fuelUsed;
      f.fuelDistance += t.distance / 1000.0f;
    }
    int64_t day = 0;
    // A drive whose start has no local date still counts in the sums above, but in no day or week.
    // One that runs past midnight belongs wholly to the day it started.
    if (!LocalDays(session.track[t.firstSample].time, day)) continue;
    days.insert(day);
    WeekFigures& week = weeks[MondayDays(day)];
    week.distance += t.distance / 1000.0f;
    week.events += t.accelerations + t.brakings;
  }
  // The distances as the summary table's total row has them.
  const SummaryRow total = SummaryTotal(SummaryRows(session.Inputs()));
  // These come from the summary rows, while the weekly and fuel distances come from the drives, so
  // the weeks need not add up to exactly this total.
  f.distance = total.distance / 1000.0f;
  f.overSpeedDistance = total.overSpeedDistance / 1000.0f;
  f.daysDriven = static_cast<int>(days.size());
  for (auto& [monday, week] : weeks) {
    week.monday = CivilText(monday);
    f.weeks.push_back(week);
  }
  return f;
}

VehicleFigures FleetTotal(const std::vector<VehicleFigures>& vehicles) {
  VehicleFigures total;
  std::map<std::string, WeekFigures> weeks;
  for (const VehicleFigures& v : vehicles) {
    // Skipped before anything is added, so its weeks stay out of the merge too.
    if (!v.problem.empty()) continue;
    total.daysDriven += v.daysDriven;
    total.drives += v.drives;
    total.distance += v.distance;
    total.drivingSeconds += v.drivingSeconds;
    total.idleSeconds += v.idleSeconds;
    if (v.topSpeed > total.topSpeed) total.topSpeed = v.topSpeed;
    total.overSpeedStretches += v.overSpeedStretches;
    total.overSpeedDistance += v.overSpeedDistance;
    total.accelerations += v.accelerations;
    total.brakings += v.brakings;
    total.fuelDrives += v.fuelDrives;
    total.fuelUsed += v.fuelUsed;
    total.fuelDistance += v.fuelDistance;
    for (const WeekFigures& w : v.weeks) {
      // The first vehicle with this Monday creates a zeroed entry; later ones add to it.
      WeekFigures& sum = weeks[w.monday];
      sum.monday = w.monday;
      sum.distance += w.distance;
      sum.events += w.events;
    }
  }
  for (const auto& [monday, week] : weeks) total.weeks.push_back(week);
  return total;
}

}  // namespace quorvan
