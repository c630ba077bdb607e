/*
 * Prepares a finished run for export: the inputs of the event list, the vehicle, range and
 * thresholds, the report tables and the trip table. ResolveEventAddresses writes addresses into
 * the session's track, so it has to come before any export that should show them.
 */
#include "session/report_exports.h"

#include <array>

#include "acquisition/address_step.h"
#include "analysis/date_time_text.h"
#include "analysis/trip_details.h"
#include "base/number_text.h"
#include "export/report_data_tables.h"
#include "export/table_set.h"

namespace quorvan {

namespace {
quorvan::ExportSetting Setting(const char* key, double value, const std::string& unit) {
  return {key, quorvan::FixedText(value, 1), unit, true};
}
}  // namespace

quorvan::EventInputs SessionEventInputs(const AnalysisSession& session) {
  quorvan::EventInputs in;
  // These are pointers into the session, so the inputs must not outlive it.
  in.track = &session.track;
  in.settings = &session.settings;
  in.range = session.range;
  in.oilInfos = &session.oilInfos;
  in.oilGps = &session.oilGps;
  return in;
}

quorvan::ExportContext SessionExportContext(const AnalysisSession& session) {
  const AnalysisSettings& s = session.settings;
  const quorvan::DataUnits units = quorvan::DataUnitsOf(s);
  return {session.carInfo,
          IsoDateTimeText(session.rangeStart),
          IsoDateTimeText(session.rangeEnd),
          {{"unit_of_speed", units.speed, "", false},
           Setting("parking_speed", s.parkingSpeed, units.speed),
           Setting("parking_time", s.parkingTime, quorvan::kSecondsUnit),
           Setting("sudden_acceleration", s.accelSpeed, units.speedChange),
           Setting("sudden_braking", s.brakeSpeed, units.speedChange),
           Setting("overspeed_speed", s.ecoSpeed, units.speed),
           Setting("overspeed_time", s.ecoTime, quorvan::kSecondsUnit),
           Setting("speed_interval", s.speedInterval, quorvan::kSecondsUnit)}};
}

int ResolveEventAddresses(AnalysisSession& session, const std::vector<quorvan::TrackEvent>& events,
                          RunObserver& observer) {
  std::vector<int> missing;
  CSortGpsArray lookups;
  for (const quorvan::TrackEvent& e : events) {
    const CGps& sample = session.track[e.sample];
    // Drops only neighbouring repeats: samples 4, 4, 7 are looked up as 4, 7, but 4, 7, 4 would
    // look up 4 twice.
    if (sample.addressSet || (!missing.empty() && missing.back() == e.sample)) continue;
    missing.push_back(e.sample);
    CGps copy = sample;
    // The flag goes on the copy, so the marks the run set in the track stay as they are.
    copy.flags = GPS_FLAG_KEY;  // the address step looks up marked samples only
    lookups.Add(copy);
  }
  if (missing.empty()) return 1;
  const int resolved = ResolveAddresses(lookups, session.gisPath, observer, *session.notifier, session.gisProblemTold);
  for (size_t k = 0; k < missing.size(); ++k) {
    // Results are matched by position, so lookups must keep the order in which missing was filled.
    const CGps& looked = lookups[static_cast<int>(k)];
    // Done whatever the step returned: addresses found before it stopped are kept, and samples
    // still without one are picked up by the next call.
    if (looked.addressSet) session.track[missing[k]].SetAddress(looked.address);
  }
  return resolved;
}

bool WriteReportTables(AnalysisSession& session, const std::string& dir, quorvan::TableFormat format,
                       std::string* error) {
  const std::array<quorvan::DataTable, kReportTabCount> built = quorvan::ReportDataTables(session.Inputs());
  const std::vector<quorvan::DataTable> tables(built.begin(), built.end());
  std::vector<quorvan::NamedFile> files;
  // Nothing is written to dir unless the whole set could first be made; error is handed to both
  // steps.
  return quorvan::TableSetFiles(tables, SessionExportContext(session), format, files, error) &&
         quorvan::WriteTableSet(dir, files, error, session.skin);
}

quorvan::DataTable SessionTripTable(const AnalysisSession& session) {
  // The event list is built from the same inputs as the trip details, so both speak of the same
  // samples.
  const quorvan::EventInputs in = SessionEventInputs(session);
  return quorvan::TripTable(quorvan::BuildTripDetails(in, quorvan::BuildTrackEvents(in)), session.track,
                            session.settings);
}

}  // namespace quorvan
