#include "session/fuel_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/calendar_text.h"
#include "base/local_time.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "config/skin_manager.h"
#include "fuel/db_manager.h"

namespace quorvan {

namespace {
std::string LocalDateText(int64_t t) {
  const std::tm fields = LocalCalendar(t);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &fields);
  return text;
}

}  // namespace

std::optional<int64_t> FillUpTime(const std::string& date, const std::string& time) {
  // The store writes "%Y-%m-%d" and "%H:%M:%S"; other programs may have left
  // single digits or a time without seconds.
  const auto day = quorvan::ReadDateText(date, {"-", quorvan::YearDigits::Four, quorvan::Digits::OneOrTwo});
  const auto clock = quorvan::ReadTimeText(time, {":", quorvan::Digits::OneOrTwo, quorvan::Seconds::Optional});
  // A year before 1970 counts as unreadable, like a malformed date or time.
  if (!day || !clock || day->year < 1970) return std::nullopt;
  return LocalTimeFromFields(day->year, day->month, day->day, clock->hour, clock->minute, clock->second);
}

std::optional<std::vector<std::optional<int64_t>>> FillUpTimesOnDates(CDBManager& store, const std::string& carInfo,
                                                                      int64_t start, int64_t end) {
  std::vector<std::optional<int64_t>> times;
  if (!store.IsOpen()) return times;  // a run then loads none either
  std::vector<COilInfo> records;
  if (!store.LoadRecords(carInfo, LocalDateText(start), LocalDateText(end), records)) return std::nullopt;
  for (const COilInfo& r : records) times.push_back(FillUpTime(r.fillDate, r.fillTime));
  return times;
}

void LinkFuelRecords(const CSortGpsArray& track, const std::vector<COilInfo>& records, std::vector<COilGps>& links) {
  const int n = track.GetSize();
  for (size_t x = 0; x < records.size(); ++x) {
    if (CancelRequested()) break;
    // A fill-up whose date or time does not read cannot be placed on the track.
    const auto when = FillUpTime(records[x].fillDate, records[x].fillTime);
    if (!when) continue;
    // The first of the samples at that second, whatever others the track
    // holds beside them.
    const auto at = std::lower_bound(track.Samples().begin(), track.Samples().end(), *when,
                                     [](const CGps& s, int64_t t) { return s.time < t; });
    int g = static_cast<int>(at - track.Samples().begin());
    if (g == n) {
      if (links.empty()) continue;
      g = n - 1;
    }
    links.push_back({static_cast<int32_t>(x), g});
  }
}

void ComputeFuelEconomy(CSortGpsArray& track, std::vector<COilInfo>& records, const std::vector<COilGps>& links,
                        RunObserver* progress) {
  if (progress) progress->SetRange(static_cast<int64_t>(links.size()));
  // A sample after the last link has no economy, whatever an earlier run of
  // another range gave it.
  for (CGps& sample : track.Samples()) sample.fuelEconomy = 0;
  for (size_t k = 0; k < links.size(); ++k) {
    if (CancelRequested()) break;
    if (progress) progress->SetPosition(static_cast<int64_t>(k) + 1);
    const int a = k == 0 ? 0 : links[k - 1].sampleIndex;
    const int b = links[k].sampleIndex;
    float d = 0;
    for (int i = a; i < b; ++i) d += track[i].distance;
    COilInfo& record = records[static_cast<size_t>(links[k].oilIndex)];
    float economy = d / 1000.0f / record.quantity;
    // Without fuel there is no economy: a fill-up of 0 (one being deleted)
    // must not put an infinity into the tables or the database.
    if (!std::isfinite(economy)) economy = 0;
    if (economy != record.rate) {
      record.rate = economy;
      if (record.state != OIL_STATE_NEW) record.state = OIL_STATE_MODIFIED;
    }
    for (int i = a; i < b; ++i) track[i].fuelEconomy = economy;
  }
}

// Relies on the track being sorted, so that its first and last samples are its earliest and
// latest.
TimeRange NarrowRangeToTrack(const CSortGpsArray& track, TimeRange selected) {
  if (track.IsEmpty()) return selected;
  TimeRange narrowed = selected;
  if (narrowed.start < track[0].time) narrowed.start = track[0].time;
  if (narrowed.end > track[track.GetSize() - 1].time) narrowed.end = track[track.GetSize() - 1].time;
  return narrowed;
}

void RunFuelStage(const FuelSource& source, TimeRange range, CSortGpsArray& track, std::vector<COilInfo>& records,
                  std::vector<COilGps>& links, Notifier& messages, const CSkinManager& words, RunObserver& observer) {
  if (track.IsEmpty()) return;
  if (!source.storePath.empty()) {
    CDBManager store;
    store.SetBusyTimeout(source.busyTimeoutMs);
    store.SetStopTest(&CancelRequested);  // a cancel ends a wait for the database at once
    store.OpenStore(source.storePath, source.access);
    if (!store.LoadRecords(source.carInfo, LocalDateText(range.start), LocalDateText(range.end), records))
      messages.ShowMessage(words.Message(MSG_FuelNotLoaded, {store.LastError()}), MessageIcon::Warning);
    if (!store.LoadWarning().empty()) messages.ShowMessage(store.LoadWarning(), MessageIcon::Warning);
  }
  LinkFuelRecords(track, records, links);
  ComputeFuelEconomy(track, records, links, &observer);
}

}  // namespace quorvan
