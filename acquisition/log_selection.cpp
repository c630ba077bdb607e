#include "acquisition/log_selection.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "acquisition/track_join.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
constexpr int64_t kEndOfTime = std::numeric_limits<int64_t>::max();

// A span of times, both ends included.
struct Window {
  int64_t from, to;
};

// What the known logs tell of where records lie: each log's first and last
// records are records, and no log has a record outside its span.
class KnownRecords {
 public:
  explicit KnownRecords(const std::vector<KnownLog>& logs) {
    for (const KnownLog& log : logs) {
      if (log.kind == KnownLog::Kind::Unknown) anyUnknown_ = true;
      if (log.kind != KnownLog::Kind::Spans) continue;
      times_.push_back(log.span.first);
      times_.push_back(log.span.last);
      spans_.push_back(log.span);
    }
    std::sort(times_.begin(), times_.end());
  }

  bool AnyUnknown() const { return anyUnknown_; }
  bool Any() const { return !times_.empty(); }
  int64_t First() const { return times_.front(); }
  int64_t Last() const { return times_.back(); }

  // The latest known record before t, or the earliest at or after t (after
  // t when strictly), if there is one.
  std::optional<int64_t> Before(int64_t t) const {
    const auto at = std::lower_bound(times_.begin(), times_.end(), t);
    if (at == times_.begin()) return std::nullopt;
    return *(at - 1);
  }
  std::optional<int64_t> From(int64_t t, bool strictly) const {
    const auto at = strictly ? std::upper_bound(times_.begin(), times_.end(), t)
                             : std::lower_bound(times_.begin(), times_.end(), t);
    if (at == times_.end()) return std::nullopt;
    return *at;
  }
  bool AnyIn(int64_t from, int64_t to) const {
    const auto at = std::lower_bound(times_.begin(), times_.end(), from);
    return at != times_.end() && *at <= to;
  }
  // Whether some log's span starts before t.
  bool AnyStartsBefore(int64_t t) const {
    return std::any_of(spans_.begin(), spans_.end(), [t](const LogSpan& s) { return s.first < t; });
  }
  // The earliest the first record at or after t may be: from the spans
  // that reach t (any time from t on while a log is not known).
  int64_t EarliestFrom(int64_t t) const {
    if (anyUnknown_) return t;
    int64_t earliest = kEndOfTime;
    for (const LogSpan& s : spans_)
      if (s.last >= t) earliest = std::min(earliest, std::max(s.first, t));
    return earliest;
  }

 private:
  std::vector<int64_t> times_;  // every known first and last time, ascending
  std::vector<LogSpan> spans_;
  bool anyUnknown_ = false;
};

// Whether the stretch before the first fill-up (which runs from the track's
// first record) can show: in the fuel table, whenever the first fill-up of
// the run's records is not the first to be linked; in the summary, whenever
// a sample of the range lies before it. Neither can when the fill-ups are
// in time order, each readable, the track starts before the range (so that
// the run loads them all) and the first of them lies at or before the
// range's first record.
bool StretchBeforeFirstFillUpMayShow(const KnownRecords& known, const RangeToShow& range) {
  for (size_t k = 0; k < range.fillUps.size(); ++k) {
    if (!range.fillUps[k]) return true;
    if (k > 0 && *range.fillUps[k] < *range.fillUps[k - 1]) return true;
  }
  if (!known.AnyStartsBefore(range.start)) return true;
  return *range.fillUps.front() > known.EarliestFrom(range.start);
}

// Where the records that the run over one range reads lie, of what is known.
void AddWindows(const KnownRecords& known, const RangeToShow& range, std::vector<Window>& windows) {
  windows.push_back({range.start, range.end});
  if (const auto before = known.Before(range.start)) windows.push_back({*before, range.start});
  if (const auto after = known.From(range.end, true)) windows.push_back({range.end, *after});
  std::vector<int64_t> fillUps;
  for (const auto& f : range.fillUps)
    if (f) fillUps.push_back(*f);
  if (fillUps.empty() || !known.Any()) return;
  // A fill-up links to the first record at or after it, or to the track's
  // last record; the stretches between links are summed record by record.
  const int64_t from = *std::min_element(fillUps.begin(), fillUps.end());
  int64_t to = from;
  for (int64_t f : fillUps) to = std::max(to, known.From(f, false).value_or(known.Last()));
  windows.push_back({StretchBeforeFirstFillUpMayShow(known, range) ? kNoTime : from, to});
}

}  // namespace

std::optional<LogSpan> ReadLogSpan(const std::string& path, const CMP4TextParser& parser) {
  CSortGpsArray track;
  const LogLoadReport report = LoadLogsIntoTrack(parser, {path}, track);
  if (report.logs.empty() || report.logs[0].samples == 0) return std::nullopt;
  return LogSpan{report.logs[0].first, report.logs[0].last};
}

bool IsGpsLog(const std::string& path, const CMP4TextParser& parser) {
  CSortGpsArray samples;
  CPulseArray pulses;
  return parser.ParseFile(path, samples, pulses) && !samples.IsEmpty();
}

LogArguments ExpandLogArguments(const std::vector<std::string>& arguments) {
  LogArguments result;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (!fs::is_directory(argument, ec)) {
      result.paths.push_back(argument);
      result.fromDirectory.push_back(false);
      continue;
    }
    std::vector<std::string> files;
    fs::directory_iterator it(argument, ec);
    if (ec) {
      result.errors.push_back("cannot read the directory '" + argument + "': " + ec.message());
      continue;
    }
    for (const fs::directory_entry& entry : it) {
      std::error_code typeError;
      if (entry.is_regular_file(typeError)) files.push_back(entry.path().string());
    }
    if (files.empty()) result.errors.push_back("the directory '" + argument + "' holds no log");
    std::sort(files.begin(), files.end());
    result.paths.insert(result.paths.end(), files.begin(), files.end());
    result.fromDirectory.insert(result.fromDirectory.end(), files.size(), true);
  }
  return result;
}

std::vector<bool> LogsTheRangesNeed(const std::vector<KnownLog>& logs, const std::vector<RangeToShow>& ranges) {
  const KnownRecords known(logs);
  std::vector<Window> windows;
  bool everyLog = false;
  for (const RangeToShow& range : ranges) {
    AddWindows(known, range, windows);
    // Only a log that is read can tell that the range holds a sample.
    if (range.wholeTrackWhenEmpty && !known.AnyIn(range.start, range.end)) everyLog = true;
  }
  std::vector<bool> needed;
  for (const KnownLog& log : logs) {
    if (log.kind != KnownLog::Kind::Spans) {
      needed.push_back(log.kind == KnownLog::Kind::Unknown);
      continue;
    }
    const LogSpan& s = log.span;
    bool need = everyLog || s.first == known.First() || s.last == known.Last();
    for (const Window& w : windows) need = need || (s.first <= w.to && s.last >= w.from);
    needed.push_back(need);
  }
  return needed;
}

}  // namespace quorvan
