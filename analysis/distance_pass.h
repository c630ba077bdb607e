#pragma once
#include "acquisition/gps_records.h"

namespace quorvan {

class RunObserver;

// Stores in every sample the distance driven to the next one, in thousandths
// of the display unit. A stretch that ends at a power-on sample was not driven
// (the camera was off) and keeps distance 0; so does the last sample.
// Reports sample i as position i and stops early when the run is cancelled.
void ComputeDistances(CSortGpsArray& track, float unitFactor, RunObserver* progress = nullptr);

}  // namespace quorvan
