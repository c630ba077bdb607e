#pragma once
// The marking pass: which samples lie inside the selected range, and the event
// marks in their flags (drive starts and ends, speed-table intervals, stops,
// sudden acceleration and braking, over-speed stretches).
#include <cstdint>

#include "acquisition/gps_records.h"
#include "analysis/analysis_settings.h"

namespace quorvan {

class RunObserver;

// First and last sample of the track inside the selected range (-1: none), and
// whether the last marking pass saw any sample inside it.
struct RangeIndices {
  int firstInRange = -1;
  int lastInRange = -1;
  bool hasRangeData = false;
};

// The samples in range as the tables walk them: firstInRange to lastInRange
// inclusive, -1 in firstInRange standing for `firstDefault` and -1 in
// lastInRange for the track's last sample. Indices beyond the track are cut to
// it; an empty track gives last < first.
struct SampleWalk {
  int first = 0;
  int last = -1;
};
SampleWalk WalkRange(const RangeIndices& range, int sampleCount, int firstDefault = 0);

// Sets the marks of every sample whose time lies in [rangeStart, rangeEnd].
// Marks of earlier passes stay unless clearMarks is set. firstInRange is
// written only while it is -1; lastInRange and hasRangeData follow the pass.
// Reports sample i as position i + 1 before looking at it and stops, keeping
// the marks set so far, as soon as the run is cancelled. An empty track is
// left alone (hasRangeData keeps its value).
void MarkEvents(CSortGpsArray& track, const AnalysisSettings& settings, int64_t rangeStart, int64_t rangeEnd,
                bool clearMarks, RangeIndices& range, RunObserver* progress = nullptr);

}  // namespace quorvan
