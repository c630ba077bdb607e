#include "acquisition/track_join.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "acquisition/log_parser.h"
#include "acquisition/pulse_merge.h"
#include "base/run_control.h"

void MergePulses(CSortGpsArray& samples, const CPulseArray& pulses) {
  if (pulses.pulses.empty()) return;
  std::vector<CGps> merged;
  if (quorvan::MergeLogIntoTrack(samples.Samples(), pulses, merged)) samples.Samples().swap(merged);
}

std::vector<int> OrderFilesByStart(const std::vector<int64_t>& startTimes) {
  const int fileCount = static_cast<int>(startTimes.size());
  std::vector<std::pair<int64_t, int>> order;
  for (int k = 0; k < fileCount; ++k) order.emplace_back(startTimes[static_cast<size_t>(k)], k);
  // A bubble sort that swaps only strictly later neighbours keeps equal start
  // times in selection order.
  for (int pass = 0; pass < fileCount; ++pass)
    for (int k = 0; k + 1 < fileCount; ++k)
      if (order[static_cast<size_t>(k)].first > order[static_cast<size_t>(k) + 1].first)
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(k) + 1]);
  std::vector<int> files;
  for (const auto& entry : order) files.push_back(entry.second);
  return files;
}

std::string LogReadWarning(const std::string& path, const LogTextExtent& extent, int samples, uint8_t mask) {
  if (extent.fileSize == 0) return path + ": the file is empty";
  const std::string end = "text ends at byte " + std::to_string(extent.textEnd) + " of " +
                          std::to_string(extent.fileSize);
  if (samples == 0) {
    char maskText[8];
    std::snprintf(maskText, sizeof maskText, "0x%02X", mask);
    return path + ": no GPS line found: is the mask right? (" + maskText + ")";
  }
  if (extent.EndedEarly()) return path + ": " + end + "; the rest of the file is not read";
  return {};
}

namespace {

// The bytes of the logs, to reserve the track once for all of them.
uint64_t TotalBytes(const std::vector<std::string>& paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) total += static_cast<uint64_t>(info.st_size);
  }
  return total;
}

// Room in the track for a log's records, and for the logs still to come at
// the rate of records per byte seen so far, with a little to spare: the
// track is made once, not copied as it grows.
void ReserveForTheRest(std::vector<CGps>& track, size_t kept, size_t needed, uint64_t bytesSoFar, uint64_t totalBytes) {
  if (track.capacity() >= track.size() + needed) return;
  const double added = static_cast<double>(track.size() - kept + needed);
  const double rate = bytesSoFar > 0 ? added / static_cast<double>(bytesSoFar) : 0.0;
  const size_t expected = kept + static_cast<size_t>(rate * static_cast<double>(totalBytes) * 1.05);
  track.reserve(std::max(track.size() + needed, expected));
}

// Each log's records, in selection order, after what the track held before.
struct LogBlock {
  size_t begin = 0, end = 0;
  int64_t startTime = 0;  // 0 for a log without samples
};

// The track as joining the logs in the order of their start times and then
// sorting stably by time makes it: what the track held first, then the logs
// by start time, equal times in that order. Logs selected in time order
// that do not overlap are that already, which the ends of the logs show.
void JoinInStartOrder(std::vector<CGps>& track, size_t kept, const std::vector<LogBlock>& logs) {
  std::vector<int64_t> startTimes;
  for (const LogBlock& log : logs) startTimes.push_back(log.startTime);
  std::vector<size_t> joined;  // the logs with records, in the order they are joined
  for (int k : OrderFilesByStart(startTimes))
    if (logs[static_cast<size_t>(k)].end > logs[static_cast<size_t>(k)].begin) joined.push_back(static_cast<size_t>(k));
  auto byTime = [](const CGps& a, const CGps& b) { return a.time < b.time; };
  bool inOrder = std::is_sorted(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(kept), byTime);
  size_t previousEnd = kept;
  for (size_t k : joined) {
    const LogBlock& log = logs[k];
    inOrder = inOrder && log.begin == previousEnd && (previousEnd == 0 || track[previousEnd - 1].time <= track[log.begin].time);
    previousEnd = log.end;
  }
  if (inOrder) return;
  // Otherwise sort keys: the time, then the place in the joined order.
  using Key = std::pair<int64_t, uint64_t>;
  std::vector<Key> keys;
  std::vector<size_t> at;  // where the record of each joined place is now
  keys.reserve(track.size());
  at.reserve(track.size());
  for (size_t i = 0; i < kept; ++i) {
    keys.emplace_back(track[i].time, at.size());
    at.push_back(i);
  }
  for (size_t k : joined)
    for (size_t i = logs[k].begin; i < logs[k].end; ++i) {
      keys.emplace_back(track[i].time, at.size());
      at.push_back(i);
    }
  std::sort(keys.begin(), keys.end());
  std::vector<CGps> sorted;
  sorted.reserve(track.size());
  for (const Key& key : keys) sorted.push_back(std::move(track[at[key.second]]));
  track.swap(sorted);
}

}  // namespace

LogLoadReport LoadLogsIntoTrack(const CMP4TextParser& parser, const std::vector<std::string>& paths, CSortGpsArray& track,
                                RunObserver* progress) {
  LogLoadReport report;
  std::vector<CGps>& records = track.Samples();
  const size_t kept = records.size();
  std::vector<LogBlock> logs(paths.size());
  const uint64_t totalBytes = TotalBytes(paths);
  uint64_t bytesSoFar = 0;
  // One log's samples and pulses at a time; their room stays for the next.
  CSortGpsArray samples;
  CPulseArray pulses;
  if (progress) progress->SetRange(static_cast<int64_t>(paths.size()));
  for (size_t k = 0; k < paths.size(); ++k) {
    if (CancelRequested()) break;
    if (progress) progress->SetPosition(static_cast<int64_t>(k) + 1);
    samples.Samples().clear();
    pulses.pulses.clear();
    pulses.clock = 0;
    pulses.step = 1;
    std::string error;
    LogTextExtent extent;
    const bool read = parser.ParseFile(paths[k], samples, pulses, {}, &error, &extent);
    if (CancelRequested()) break;  // the log the cancel met may be cut short: it is left out
    if (!read) {
      report.errors.push_back(error);
      continue;
    }
    ++report.filesRead;
    bytesSoFar += extent.fileSize;
    if (std::string warning = LogReadWarning(paths[k], extent, samples.GetSize(), parser.Mask()); !warning.empty())
      report.warnings.push_back(std::move(warning));
    if (samples.IsEmpty()) continue;  // pulses without fixes have no position to take
    ReserveForTheRest(records, kept, samples.Samples().size() + pulses.pulses.size(), bytesSoFar, totalBytes);
    const size_t begin = records.size();
    if (!quorvan::MergeLogIntoTrack(samples.Samples(), pulses, records)) break;
    ++report.filesWithSamples;
    logs[k] = {begin, records.size(), records[begin].time};
  }
  JoinInStartOrder(records, kept, logs);
  return report;
}
