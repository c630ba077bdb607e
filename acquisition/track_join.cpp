#include "acquisition/track_join.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include "acquisition/log_buffer.h"
#include "acquisition/log_parser.h"
#include "acquisition/pulse_merge.h"
#include "base/file_read.h"
#include "base/helper_threads.h"
#include "base/run_control.h"

namespace quorvan {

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
  const std::string end =
      "text ends at byte " + std::to_string(extent.textEnd) + " of " + std::to_string(extent.fileSize);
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
  quorvan::AdviseHugePages(track.data(), track.capacity() * sizeof(CGps));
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
// Returns whether it had to sort.
bool JoinInStartOrder(std::vector<CGps>& track, size_t kept, const std::vector<LogBlock>& logs) {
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
    inOrder = inOrder && log.begin == previousEnd &&
              (previousEnd == 0 || track[previousEnd - 1].time <= track[log.begin].time);
    previousEnd = log.end;
  }
  if (inOrder) return false;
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
  return true;
}

// The earliest time among the records at the head of a log (its whole lines
// in the first block): where the log most likely starts. Nothing when the
// head holds no record or cannot be read.
std::optional<int64_t> HeadTime(const std::string& path, const CMP4TextParser& parser) {
  constexpr size_t kHead = 1024;  // the first clock line and the seconds after it
  off_t size = 0;
  quorvan::ReadError unused;
  const int fd = quorvan::OpenRegularFile(path, size, unused);
  if (fd < 0) return std::nullopt;
  std::string head(std::min(static_cast<size_t>(size), kHead), '\0');
  const size_t got = quorvan::ReadFileAt(fd, head.data(), head.size(), 0);
  close(fd);
  head.resize(got);
  // A line cut by the block's edge could read as a wrong time.
  if (got < static_cast<size_t>(size)) {
    const size_t lastLineFeed = head.rfind(static_cast<char>('\n' ^ parser.Mask()));
    head.resize(lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1);
  }
  CSortGpsArray samples;
  CPulseArray pulses;
  if (!head.empty()) parser.ParseBuffer(reinterpret_cast<uint8_t*>(head.data()), head.size(), samples, pulses);
  std::optional<int64_t> first;
  auto take = [&first](int64_t t) { first = first ? std::min(*first, t) : t; };
  for (const CGps& s : samples.Samples()) take(s.time);
  for (const CPulse& p : pulses.pulses) take(p.time);
  return first;
}

// How many helper threads read logs side by side: none when there is too
// little to read, at most four, so that a run leaves the machine's other
// cores to the rest.
size_t HelperCount(size_t logs, bool helped) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return helped ? std::min<size_t>({logs, cores, 4}) : 0;
}

// The order to read the logs in: by their first times, known or read from
// their heads (by the helpers, side by side, when there are any), equal
// times (and logs without one, first) in selection order.
std::vector<size_t> ReadingOrder(const CMP4TextParser& parser, const std::vector<std::string>& paths,
                                 const LogLoadHints& hints, size_t helpers) {
  std::vector<int64_t> starts(paths.size(), 0);
  auto readHeads = [&](size_t first, size_t step) {
    for (size_t k = first; k < paths.size(); k += step) {
      const std::optional<int64_t> known = k < hints.firstTimes.size() ? hints.firstTimes[k] : std::nullopt;
      starts[k] = known ? *known : HeadTime(paths[k], parser).value_or(0);
    }
  };
  quorvan::HelperThreads readers;
  size_t h = 1;
  while (h < helpers && readers.Start([&readHeads, h, helpers] { readHeads(h, helpers); })) ++h;
  // Fewer threads to be had: this one reads the heads they would have.
  for (; h < helpers; ++h) readHeads(h, helpers);
  readHeads(0, std::max<size_t>(helpers, 1));
  readers.Join();
  std::vector<size_t> order(paths.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return starts[a] < starts[b]; });
  return order;
}

// A log on its way into the track: read and laid out by a helper thread,
// then written into the track by the loading thread, in selection order.
struct LogOnItsWay {
  bool done = false;  // the helper has finished with it
  bool read = false;  // the file could be read
  quorvan::ReadError error;
  LogTextExtent extent;
  int samples = 0;
  bool laidOut = false;  // false for a log without samples, or one a cancel stopped
  quorvan::LogMerge merge;
  std::exception_ptr failure;  // what ended its reading on a helper (memory that ran out)
};

// Helper threads that read the logs side by side, a few logs ahead of the
// one being written, so that little more than those few logs is held beside
// the track.
class LogReaders {
 public:
  // With no helpers the loading thread reads each log itself.
  LogReaders(const CMP4TextParser& parser, std::vector<std::string> paths, size_t helpers)
      : parser_(parser), paths_(std::move(paths)), logs_(paths_.size()) {
    ahead_ = helpers + 1;
    for (size_t h = 0; h < helpers; ++h)
      if (!helpers_.Start([this] { Work(); })) break;  // no more threads to be had: the ones started read the logs
  }

  // The helpers, told to stop, are waited for as helpers_ goes.
  ~LogReaders() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  LogReaders(const LogReaders&) = delete;
  LogReaders& operator=(const LogReaders&) = delete;

  // Log k (of the paths given here) once its helper has finished with it
  // (read here when there are no helpers); logs are asked for in order.
  LogOnItsWay& Wait(size_t k) {
    if (helpers_.Count() == 0) {
      Read(logs_[k], paths_[k]);
      return logs_[k];
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return logs_[k].done; });
    if (logs_[k].failure) std::rethrow_exception(logs_[k].failure);
    return logs_[k];
  }

  // The loading thread is done with log k: its room goes to the logs after it.
  void Done(size_t k) {
    {
      std::lock_guard lock(mutex_);
      logs_[k].merge = quorvan::LogMerge();
      written_ = k + 1;
    }
    changed_.notify_all();
  }

 private:
  void Work() {
    for (;;) {
      size_t k = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= logs_.size() || next_ < written_ + ahead_; });
        if (stop_ || next_ >= logs_.size()) return;
        k = next_++;
      }
      try {
        Read(logs_[k], paths_[k]);  // the log is this helper's alone until it is done
      } catch (...) {
        logs_[k].failure = std::current_exception();  // for the loading thread, which waits for the log
      }
      {
        std::lock_guard lock(mutex_);
        logs_[k].done = true;
      }
      changed_.notify_all();
    }
  }

  void Read(LogOnItsWay& log, const std::string& path) const {
    CSortGpsArray samples;
    CPulseArray pulses;
    log.read = parser_.ParseFile(path, samples, pulses, {}, &log.error, &log.extent);
    log.samples = samples.GetSize();
    if (log.read && !samples.IsEmpty()) log.laidOut = log.merge.LayOut(std::move(samples.Samples()), pulses);
  }

  CMP4TextParser parser_;
  std::vector<std::string> paths_;
  std::vector<LogOnItsWay> logs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t ahead_ = 1;    // how many logs may be read past the one being written
  size_t next_ = 0;     // the next log a helper takes
  size_t written_ = 0;  // the logs the loading thread is done with
  bool stop_ = false;
  quorvan::HelperThreads helpers_;  // last: gone (and so waited for) before what they use
};

}  // namespace

LogLoadReport LoadLogsIntoTrack(const CMP4TextParser& parser, const std::vector<std::string>& paths,
                                CSortGpsArray& track, RunObserver* progress, const LogLoadHints& hints,
                                uint64_t bytesWorthHelpers) {
  LogLoadReport report;
  std::vector<CGps>& records = track.Samples();
  const size_t kept = records.size();
  std::vector<LogBlock> logs(paths.size());
  const uint64_t totalBytes = TotalBytes(paths);
  uint64_t bytesSoFar = 0;
  const size_t helpers = HelperCount(paths.size(), totalBytes >= bytesWorthHelpers);
  const std::vector<size_t> order = ReadingOrder(parser, paths, hints, helpers);
  std::vector<std::string> ordered;
  for (size_t k : order) ordered.push_back(paths[k]);
  LogReaders readers(parser, std::move(ordered), helpers);
  // What is said of each log, told in selection order.
  std::vector<std::string> errors(paths.size()), warnings(paths.size());
  report.logs.resize(paths.size());
  if (progress) progress->SetRange(static_cast<int64_t>(paths.size()));
  for (size_t p = 0; p < order.size(); ++p) {
    if (CancelRequested()) break;
    if (progress) progress->SetPosition(static_cast<int64_t>(p) + 1);
    LogOnItsWay& log = readers.Wait(p);
    if (CancelRequested()) break;  // the log the cancel met may be cut short: it is left out
    const size_t k = order[p];
    if (!log.read) {
      errors[k] = "cannot read " + quorvan::ReadErrorText(log.error, quorvan::PathShown::Quoted);
      report.memoryRanOut = report.memoryRanOut || log.error.error == ENOMEM;
      readers.Done(p);
      continue;
    }
    LogOutcome outcome{true, log.samples, log.extent};
    bytesSoFar += log.extent.fileSize;
    const bool fromDirectory = k < hints.fromDirectory.size() && hints.fromDirectory[k];
    if (fromDirectory && log.samples == 0) {
      ++report.notLogs;
    } else {
      ++report.filesRead;
      warnings[k] = LogReadWarning(paths[k], log.extent, log.samples, parser.Mask());
    }
    if (log.samples > 0) {  // pulses without fixes have no position to take
      if (!log.laidOut) break;
      ReserveForTheRest(records, kept, log.merge.Size(), bytesSoFar, totalBytes);
      const size_t begin = records.size();
      log.merge.WriteInto(records);
      ++report.filesWithSamples;
      logs[k] = {begin, records.size(), records[begin].time};
      outcome.first = records[begin].time;
      outcome.last = records.back().time;
    }
    report.logs[k] = outcome;
    readers.Done(p);
  }
  for (size_t k = 0; k < paths.size(); ++k) {
    if (!errors[k].empty()) report.errors.push_back(std::move(errors[k]));
    if (!warnings[k].empty()) report.warnings.push_back(std::move(warnings[k]));
  }
  report.joinSorted = JoinInStartOrder(records, kept, logs);
  return report;
}

}  // namespace quorvan
