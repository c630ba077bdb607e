#pragma once
// From the logs of one run to one time-ordered track: each file's samples
// sorted and merged with its pulse records, the files ordered by start time
// and joined.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"
#include "acquisition/log_parser.h"

namespace quorvan {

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

// What loading found of one log.
struct LogOutcome {
  bool read = false;  // the file could be read
  int samples = 0;    // the samples its text gave
  LogTextExtent extent;
  // The times of its first and last records in the track, when it gave any.
  int64_t first = 0, last = 0;
};

// What loading the logs found, per file in selection order.
struct LogLoadReport {
  std::vector<std::string> errors;    // files that could not be read, with the reason
  bool memoryRanOut = false;          // one of them for want of memory
  std::vector<std::string> warnings;  // files read that gave nothing, or were cut short, with the likely cause
  int filesRead = 0;  // logs read: named files that could be read, files of a directory that gave samples
  int filesWithSamples = 0;
  int notLogs = 0;               // files of a directory that gave no sample: no logs (nothing is said of them)
  std::vector<LogOutcome> logs;  // by path, for the logs loading came to
  // Whether the logs' records overlapped in time, so that joining them
  // sorted the track into a second copy (logs one after the other never
  // are, in whatever order they are given).
  bool joinSorted = false;
};

// What to tell about one log that was read, or "" when it read whole and
// gave samples: an empty file, a file without a GPS line (most likely the
// wrong mask, or no log at all), or a log whose text ends early at a stray
// byte.
std::string LogReadWarning(const std::string& path, const LogTextExtent& extent, int samples, uint8_t mask);

// What a caller may know of the logs before they are read, by path (either
// may be left empty).
struct LogLoadHints {
  // Each log's first time, when known (from the log index): the logs are
  // read in the order of their first times, which a log without one gets
  // from the records at its head.
  std::vector<std::optional<int64_t>> firstTimes;
  // Files found in a directory: one that gives no sample is no log, and
  // nothing is said of it.
  std::vector<bool> fromDirectory;
};

// Logs of fewer bytes together are read on the loading thread alone:
// starting helper threads, and handing their memory back, would cost more
// than they save (a day of a car is about 4 MB).
inline constexpr uint64_t kLogBytesWorthHelpers = 16u << 20;

// Stage 1 of a run: parses every log, in the order of their first times
// (progress position k + 1 before the k-th; a cancel then leaves that log
// and the rest out), sorts and merges each, and joins them into the track
// as ordering the files by their first sample, appending them and sorting
// the track would, equal times in selection order. Logs read in that order
// that do not overlap are joined as they come, without a second copy of
// the track. Logs of at least bytesWorthHelpers bytes together are read and
// laid out by helper threads, a few at a time, with the same result.
LogLoadReport LoadLogsIntoTrack(const CMP4TextParser& parser, const std::vector<std::string>& paths,
                                CSortGpsArray& track, RunObserver* progress = nullptr, const LogLoadHints& hints = {},
                                uint64_t bytesWorthHelpers = kLogBytesWorthHelpers);

}  // namespace quorvan
