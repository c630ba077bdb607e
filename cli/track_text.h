#pragma once
// The merged track as tab-separated text: a header line, then one line per
// sample with its index, time, calendar fields, fix state, position, speed,
// course, power-on mark and distance. Numbers are written as printf's "%d",
// "%lld" and "%.9g" write them.
#include <cstddef>

#include "acquisition/gps_records.h"

namespace quorvan {

namespace cli {

// The most one sample's line takes, line feed included.
inline constexpr size_t kTrackLineMax = 256;

extern const char kTrackHeader[];

// Writes sample i's line at `at` (room for kTrackLineMax bytes) and returns
// the end of what it wrote.
char* FormatTrackLine(char* at, int index, const CGps& sample);

// The header and every sample's line, in large blocks written straight to
// the descriptor (a caller that wrote to it through a stream flushes that
// first); false when a write failed (errno tells why), and then nothing more
// is written. A track of at least samplesWorthHelpers samples is formatted
// on helper threads, block by block, to the same bytes.
inline constexpr int kTrackSamplesWorthHelpers = 200000;
bool WriteTrackText(const CSortGpsArray& track, int fd, int samplesWorthHelpers = kTrackSamplesWorthHelpers);

}  // namespace cli

}  // namespace quorvan
