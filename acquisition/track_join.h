#pragma once
// From the logs of one run to one time-ordered track: each file's samples
// sorted and merged with its pulse records, the files ordered by start time
// and joined.
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"

class CMP4TextParser;
struct LogTextExtent;
class RunObserver;

// Merges the pulse records of one file into its sorted samples. A pulse whose
// second has a fix only sets that fix's speed; any other pulse second becomes
// a sample of its own with the position of the fix before it, except that a
// power-on pulse takes the fix after it (and the power-on mark with it), and
// a power-on pulse later than every fix takes the last fix.
void MergePulses(CSortGpsArray& samples, const CPulseArray& pulses);

// The order of the first fileCount files by start time: a stable ordering,
// files without samples (start time 0) first.
std::vector<int> OrderFilesByStart(const std::vector<int64_t>& startTimes);

// What loading the logs found, per file in selection order.
struct LogLoadReport {
  std::vector<std::string> errors;    // files that could not be read, with the reason
  bool memoryRanOut = false;          // one of them for want of memory
  std::vector<std::string> warnings;  // files read that gave nothing, or were cut short, with the likely cause
  int filesRead = 0;
  int filesWithSamples = 0;
};

// What to tell about one log that was read, or "" when it read whole and
// gave samples: an empty file, a file without a GPS line (most likely the
// wrong mask, or no log at all), or a log whose text ends early at a stray
// byte.
std::string LogReadWarning(const std::string& path, const LogTextExtent& extent, int samples, uint8_t mask);

// Logs of fewer bytes together are read on the loading thread alone:
// starting helper threads, and handing their memory back, would cost more
// than they save (a day of a car is about 4 MB).
inline constexpr uint64_t kLogBytesWorthHelpers = 16u << 20;

// Stage 1 of a run: parses every log (progress position k + 1 before log k;
// a cancel then leaves log k and the rest out), sorts and merges each, orders
// the files by their first sample and appends them to the track, then sorts
// the track. Logs of at least bytesWorthHelpers bytes together are read and
// laid out by helper threads, a few at a time, with the same result.
LogLoadReport LoadLogsIntoTrack(const CMP4TextParser& parser, const std::vector<std::string>& paths,
                                CSortGpsArray& track, RunObserver* progress = nullptr,
                                uint64_t bytesWorthHelpers = kLogBytesWorthHelpers);
