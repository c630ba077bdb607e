/*
 * Gathers the marks on the track's samples and the links between fill-ups and samples into one
 * sorted event list, and puts those events into words. BuildTrackEvents hands the same vector to
 * one collector after another; each appends its own kinds, and the sort at the end sets the final
 * order. Drive, stop and over-speed marks go through ForEachMarkPair, while sudden changes are
 * read sample by sample and fill-ups come from the fuel links. The marks must be on the track
 * before the list is built, as nothing here sets them. EventDescription then relies on the fields
 * that the collector of each kind has filled.
 */
#include "analysis/track_events.h"

#include <algorithm>
#include <cmath>

#include "analysis/report_frame.h"
#include "analysis/safe_format.h"
#include "base/number_text.h"

namespace quorvan {
namespace {

// Calls pair(first, last) for each start/end pair of samples carrying `mark`,
// in track order; a single mark left at the end is handed to `unpaired`.
template <typename Pair, typename Unpaired>
void ForEachMarkPair(const CSortGpsArray& track, const SampleWalk& walk, uint32_t mark, Pair pair, Unpaired unpaired) {
  // One open start is held at a time, with -1 for none because 0 is a valid index. Marks at 5, 9
  // and 12 give the pair 5, 9 and leave 12 for unpaired.
  int start = -1;
  for (int i = walk.first; i <= walk.last; ++i) {
    if (!(track[i].flags & mark)) continue;
    if (start < 0) {
      start = i;
      continue;
    }
    pair(start, i);
    start = -1;
  }
  if (start >= 0) unpaired(start);
}

void AddDriveMarks(const EventInputs& in, const SampleWalk& walk, std::vector<TrackEvent>& events) {
  auto add = [&](EventKind kind, int i) {
    TrackEvent e;
    e.kind = kind;
    e.sample = i;
    events.push_back(e);
  };
  // Unlike stops and over-speed stretches, a drive start without its end is still reported,
  // through the second callback.
  ForEachMarkPair(
      *in.track, walk, GPS_FLAG_KEY,
      [&](int first, int last) {
        add(EventKind::DriveStart, first);
        add(EventKind::DriveEnd, last);
      },
      [&](int first) { add(EventKind::DriveStart, first); });
}

void AddStops(const EventInputs& in, const SampleWalk& walk, std::vector<TrackEvent>& events) {
  const CSortGpsArray& track = *in.track;
  ForEachMarkPair(
      track, walk, GPS_FLAG_PARK,
      [&](int first, int last) {
        TrackEvent e;
        e.kind = EventKind::Stop;
        // Sample and firstSample are the same here, so the stop sorts by its beginning, while
        // lastSample keeps where it ended.
        e.sample = e.firstSample = first;
        e.lastSample = last;
        e.durationSeconds = track[last].time - track[first].time;
        events.push_back(e);
      },
      [](int) {});
}

void AddOverSpeed(const EventInputs& in, const SampleWalk& walk, std::vector<TrackEvent>& events) {
  const CSortGpsArray& track = *in.track;
  ForEachMarkPair(
      track, walk, GPS_FLAG_OVERSPEED,
      [&](int first, int last) {
        // The end sample's own speed belongs to the stretch after it, as in the table.
        float highest = ConvertedSpeed(track[first], *in.settings);
        for (int k = first; k < last; ++k) highest = std::max(highest, ConvertedSpeed(track[k], *in.settings));
        // One event is filled and pushed twice with only its kind and sample changed, so the start
        // and the end both carry the whole stretch, its duration and its top speed.
        TrackEvent e;
        e.firstSample = first;
        e.lastSample = last;
        e.durationSeconds = track[last].time - track[first].time;
        e.topSpeed = highest;
        e.kind = EventKind::OverSpeedStart;
        e.sample = first;
        events.push_back(e);
        e.kind = EventKind::OverSpeedEnd;
        e.sample = last;
        events.push_back(e);
      },
      [](int) {});
}

void AddSuddenChanges(const EventInputs& in, std::vector<TrackEvent>& events) {
  const CSortGpsArray& track = *in.track;
  // Sample 0 has no sample before it and never carries these marks.
  const SampleWalk walk = WalkRange(in.range, track.GetSize(), 1);
  // The body reads track[i - 1], so the index must not fall below 1. That earlier sample may
  // itself lie just before the range.
  for (int i = std::max(walk.first, 1); i <= walk.last; ++i) {
    const uint32_t flags = track[i].flags;
    if (!(flags & (GPS_FLAG_ACCEL | GPS_FLAG_BRAKE))) continue;
    const float v = ConvertedSpeed(track[i], *in.settings);
    const float vp = ConvertedSpeed(track[i - 1], *in.settings);
    TrackEvent e;
    e.sample = i;
    // The two marks are tested separately, so a sample with both gives two events from the same
    // object. Each subtraction is turned so that the expected change is positive: braking from 60
    // to 45 gives 15.
    if (flags & GPS_FLAG_ACCEL) {
      e.kind = EventKind::Acceleration;
      e.speedChange = v - vp;
      events.push_back(e);
    }
    if (flags & GPS_FLAG_BRAKE) {
      e.kind = EventKind::Braking;
      e.speedChange = vp - v;
      events.push_back(e);
    }
  }
}

void AddFillUps(const EventInputs& in, const SampleWalk& walk, std::vector<TrackEvent>& events) {
  // Without fuel records or links the list simply has no fill-ups.
  if (!in.oilInfos || !in.oilGps) return;
  for (size_t k = 0; k < in.oilGps->size(); ++k) {
    const COilGps& link = (*in.oilGps)[k];
    if (link.sampleIndex < walk.first || link.sampleIndex > walk.last) continue;
    // A link whose record index lies outside the records is skipped, since the next line uses it
    // as a subscript.
    if (link.oilIndex < 0 || static_cast<size_t>(link.oilIndex) >= in.oilInfos->size()) continue;
    const COilInfo& record = (*in.oilInfos)[static_cast<size_t>(link.oilIndex)];
    TrackEvent e;
    e.kind = EventKind::FillUp;
    e.sample = link.sampleIndex;
    e.oilIndex = link.oilIndex;
    e.quantity = record.quantity;
    // The first linked fill-up's stretch starts wherever the track starts.
    if (k > 0 && std::isfinite(record.rate)) e.economy = record.rate;
    events.push_back(e);
  }
}

}  // namespace

const char* EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::DriveStart:
      return "drive-start";
    case EventKind::DriveEnd:
      return "drive-end";
    case EventKind::Stop:
      return "stop";
    case EventKind::Acceleration:
      return "sudden-acceleration";
    case EventKind::Braking:
      return "sudden-braking";
    case EventKind::OverSpeedStart:
      return "over-speed-start";
    case EventKind::OverSpeedEnd:
      return "over-speed-end";
    case EventKind::FillUp:
      return "fill-up";
  }
  // Reached only by a value that is none of the listed kinds.
  return "";
}

// The titles' messages follow the kinds' order.
static_assert(MSG_EventFillUp - MSG_EventDriveStart == static_cast<int>(EventKind::FillUp));

// The kind's number is the offset from the first message: Stop is 2, so its title is
// MSG_EventDriveStart + 2. The assertion above compares only the distance from the first kind to
// the last, so a change of order in between has to be made in both lists.
const char* EventKindTitle(EventKind kind) { return SkinMessageFallback(MSG_EventDriveStart + static_cast<int>(kind)); }

std::string EventTitle(EventKind kind, const CSkinManager& skin) {
  return skin.GetMessage(MSG_EventDriveStart + static_cast<int>(kind));
}

std::vector<TrackEvent> BuildTrackEvents(const EventInputs& in) {
  std::vector<TrackEvent> events;
  if (!in.track || !in.settings || in.track->IsEmpty()) return events;
  const SampleWalk walk = WalkRange(in.range, in.track->GetSize());
  AddDriveMarks(in, walk, events);
  AddStops(in, walk, events);
  // This collector takes no walk, because it works out its own that begins no earlier than sample
  // 1.
  AddSuddenChanges(in, events);
  AddOverSpeed(in, walk, events);
  AddFillUps(in, walk, events);
  // On one sample the order of the enum decides, so an acceleration comes before the start of an
  // over-speed stretch. Events equal in both, such as two fill-ups linked to one sample, stay in
  // the order they were added.
  std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
    return a.sample != b.sample ? a.sample < b.sample : static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
  return events;
}

std::string DurationText(int64_t seconds) {
  // A negative span is shown as 0:00:00. Hours are not wrapped: 90061 seconds give 25:01:01.
  const int64_t s = std::max<int64_t>(seconds, 0);
  return SafeFormat("%d:%02d:%02d",
                    {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)});
}

namespace {
// A span as the skin's tables write one, or H:MM:SS without their words.
std::string SkinDurationText(int64_t seconds, const CSkinManager& skin) {
  // If either word is empty, the form without words is used.
  if (skin.GetText(TXT_TimeHour).empty() || skin.GetText(TXT_TimeMinute).empty()) return DurationText(seconds);
  return TableDurationText(seconds, skin);
}
}  // namespace

std::string EventDescription(const TrackEvent& e, const AnalysisSettings& settings, const CSkinManager& skin) {
  const std::string title = EventTitle(e.kind, skin);
  auto number = [](float value) { return quorvan::FixedText(value, 2); };
  switch (e.kind) {
    case EventKind::Stop:
      return skin.Message(MSG_EventStopText, {title, SkinDurationText(e.durationSeconds, skin)});
    case EventKind::Acceleration:
    case EventKind::Braking:
      return skin.Message(MSG_EventChangeText, {title, number(e.speedChange), settings.unitText});
    case EventKind::OverSpeedStart:
    case EventKind::OverSpeedEnd:
      return skin.Message(MSG_EventOverSpeedText,
                          {title, number(e.topSpeed), settings.unitText, SkinDurationText(e.durationSeconds, skin)});
    case EventKind::FillUp:
      // The economy is read only when it is set; otherwise a message with the quantity alone is
      // chosen.
      return e.economy ? skin.Message(MSG_EventFillUpEconomyText, {title, number(e.quantity), number(*e.economy),
                                                                   DistanceUnitLabel(settings.unitText)})
                       : skin.Message(MSG_EventFillUpText, {title, number(e.quantity)});
    // Drive starts and ends have no figures to add, so they leave the switch and return the bare
    // title.
    case EventKind::DriveStart:
    case EventKind::DriveEnd:
      break;
  }
  return title;
}

}  // namespace quorvan
