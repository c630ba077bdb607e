#include "session/report_exports.h"

#include <filesystem>
#include <system_error>

#include "acquisition/address_step.h"
#include "analysis/date_time_text.h"
#include "analysis/trip_details.h"
#include "export/report_data_tables.h"

namespace {
std::string IsoLocalText(int64_t time) {
  GridDateTime f;
  if (!LocalFields(time, f)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}
}  // namespace

quorvan::EventInputs SessionEventInputs(const AnalysisSession& session) {
  quorvan::EventInputs in;
  in.track = &session.track;
  in.settings = &session.settings;
  in.range = session.range;
  in.oilInfos = &session.oilInfos;
  in.oilGps = &session.oilGps;
  return in;
}

quorvan::ExportContext SessionExportContext(const AnalysisSession& session) {
  return {session.carInfo, IsoLocalText(session.rangeStart), IsoLocalText(session.rangeEnd)};
}

int ResolveEventAddresses(AnalysisSession& session, const std::vector<quorvan::TrackEvent>& events,
                          RunObserver& observer) {
  std::vector<int> missing;
  CSortGpsArray lookups;
  for (const quorvan::TrackEvent& e : events) {
    const CGps& sample = session.track[e.sample];
    if (sample.addressSet || (!missing.empty() && missing.back() == e.sample)) continue;
    missing.push_back(e.sample);
    CGps copy = sample;
    copy.flags = GPS_FLAG_KEY;  // the address step looks up marked samples only
    lookups.Add(copy);
  }
  if (missing.empty()) return 1;
  const int resolved = ResolveAddresses(lookups, session.gisPath, observer, *session.notifier, session.gisProblemTold);
  for (size_t k = 0; k < missing.size(); ++k) {
    const CGps& looked = lookups[static_cast<int>(k)];
    if (looked.addressSet) session.track[missing[k]].SetAddress(looked.address);
  }
  return resolved;
}

bool WriteReportTables(AnalysisSession& session, const std::string& dir, quorvan::TableFormat format,
                       std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "Cannot create '" + dir + "': " + ec.message();
    return false;
  }
  // Tables of their own in the ISO style, so the shown ones keep the user's.
  ReportInputs inputs = session.Inputs();
  inputs.style = IsoDateTimeStyle();
  inputs.ecoStart = nullptr;
  ReportRegistry tables;
  const quorvan::ExportContext context = SessionExportContext(session);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    tables.BuildReport(tab, inputs);
    const quorvan::DataTable table = quorvan::ReportDataTable(tab, tables.grids[tab], session.settings);
    const std::string path = quorvan::ReportTableFile(dir, tab, quorvan::TableFormatExtension(format));
    if (!quorvan::WriteTableFile(path, table, context, format, error)) return false;
  }
  return true;
}

quorvan::DataTable SessionTripTable(const AnalysisSession& session) {
  const quorvan::EventInputs in = SessionEventInputs(session);
  return quorvan::TripTable(quorvan::BuildTripDetails(in, quorvan::BuildTrackEvents(in)), session.track,
                            session.settings);
}
