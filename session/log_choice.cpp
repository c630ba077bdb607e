/*
 * Decides which of the named logs a run has to read, from what the log index holds on each and the
 * ranges to be shown. LookUpLogs fills two lists parallel to the paths, ReadUnknownLogs can fill
 * gaps in them, and ChooseLogs turns them into the paths, hints, stamps and messages of a
 * LogChoice. ChooseRunLogs strings these steps together and sets the session's range. After the
 * run, RememberLogs pairs outcomes with the choice by position, so both must be in the same order.
 */
#include "session/log_choice.h"

#include <algorithm>

#include "session/analysis_job.h"
#include "session/fuel_stage.h"

namespace quorvan {
namespace {

// The span counts only when there are samples; KnownFrom drops it otherwise.
LogFacts FactsOf(const LogOutcome& outcome) { return {outcome.samples > 0, {outcome.first, outcome.last}}; }

KnownLog KnownFrom(const LogFacts& facts) {
  return facts.hasSamples ? KnownLog{KnownLog::Kind::Spans, facts.span} : KnownLog{KnownLog::Kind::NoSample, {}};
}

// Keeps what a read of the log found, unless the log changed since it was
// looked up (stamp): what was read may then be of neither version.
void KeepUnlessChanged(LogIndex& index, const std::string& path, uint8_t mask, const LogStamp& stamp,
                       const LogFacts& facts) {
  // The file is looked at again after the read. If that fails, the empty result equals no stamp,
  // so nothing is stored.
  if (StampOf(path) == stamp) index.Store(path, mask, stamp, facts);
}

}  // namespace

LookedUpLogs LookUpLogs(const LogArguments& logs, const LogIndex& index, uint8_t mask) {
  LookedUpLogs looked;
  for (const std::string& path : logs.paths) {
    looked.stamps.push_back(StampOf(path));
    // A log that cannot be looked at is not searched for in the index, but still gets its entry in
    // known, so that index k means the same log in every list.
    const std::optional<LogFacts> facts =
        looked.stamps.back() ? index.Find(path, mask, *looked.stamps.back()) : std::nullopt;
    looked.known.push_back(facts ? KnownFrom(*facts) : KnownLog{});
  }
  return looked;
}

void ReadUnknownLogs(const LogArguments& logs, LookedUpLogs& looked, LogIndex& index, const CMP4TextParser& parser) {
  for (size_t k = 0; k < logs.paths.size(); ++k) {
    if (looked.known[k].kind != KnownLog::Kind::Unknown || !looked.stamps[k]) continue;
    // A fresh track for each log: its samples are thrown away, and only the outcome in the report
    // is used.
    CSortGpsArray track;
    const LogLoadReport report = LoadLogsIntoTrack(parser, {logs.paths[k]}, track);
    if (report.logs.empty() || !report.logs[0].read) continue;  // the run tells why
    const LogFacts facts = FactsOf(report.logs[0]);
    // Set even when the index then refuses the facts because the log changed; this run still goes
    // by what was read.
    looked.known[k] = KnownFrom(facts);
    KeepUnlessChanged(index, logs.paths[k], parser.Mask(), *looked.stamps[k], facts);
  }
}

std::optional<LogSpan> SpanOfAllLogs(const LookedUpLogs& looked) {
  std::optional<LogSpan> all;
  for (const KnownLog& log : looked.known) {
    if (log.kind != KnownLog::Kind::Spans) continue;
    // Widens the span at both ends: 100 to 200 and 150 to 400 give 100 to 400. Gaps between logs
    // are not kept.
    all = all ? LogSpan{std::min(all->first, log.span.first), std::max(all->last, log.span.last)} : log.span;
  }
  return all;
}

LogChoice ChooseLogs(const LogArguments& logs, const LookedUpLogs& looked, const std::vector<RangeToShow>& ranges,
                     uint8_t mask) {
  std::vector<bool> needed = LogsTheRangesNeed(looked.known, ranges);
  // With no range given, this replaces the answer above: an unknown log is read too, and only one
  // known to hold no sample is left out.
  if (ranges.empty())
    for (size_t k = 0; k < needed.size(); ++k) needed[k] = looked.known[k].kind != KnownLog::Kind::NoSample;
  LogChoice choice;
  size_t outside = 0, noSample = 0, noLogs = 0;  // noLogs: files of a directory that give no sample
  for (size_t k = 0; k < logs.paths.size(); ++k) {
    const KnownLog& known = looked.known[k];
    const bool fromDirectory = k < logs.fromDirectory.size() && logs.fromDirectory[k];
    if (known.kind == KnownLog::Kind::NoSample) {
      ++(fromDirectory ? noLogs : noSample);
      if (!fromDirectory) {
        const uint64_t size = looked.stamps[k] ? looked.stamps[k]->size : 0;
        choice.warnings.push_back(LogReadWarning(logs.paths[k], {size, size}, 0, mask));
      }
    }
    if (!needed[k]) {
      if (known.kind == KnownLog::Kind::Spans) ++outside;
      continue;
    }
    choice.paths.push_back(logs.paths[k]);
    // An empty time keeps the hint lists in step with paths when the log's span is not known.
    choice.hints.firstTimes.push_back(known.kind == KnownLog::Kind::Spans ? std::optional(known.span.first)
                                                                          : std::nullopt);
    choice.hints.fromDirectory.push_back(fromDirectory);
    choice.stamps.push_back(looked.stamps[k]);
  }
  if (outside + noSample > 0) {
    // Files of a directory without samples are taken off the total. With five paths, one of them
    // such a file, and one log chosen, the text starts "1 of 4 logs read".
    choice.summary = std::to_string(choice.paths.size()) + " of " + std::to_string(logs.paths.size() - noLogs) +
                     " logs read for the range";
    std::vector<std::string> why;
    if (outside > 0)
      why.push_back(std::to_string(outside) +
                    " cannot change what it shows (their times, from the log index, lie outside what it needs)");
    if (noSample > 0) why.push_back(std::to_string(noSample) + (noSample == 1 ? " holds" : " hold") + " no GPS sample");
    for (size_t i = 0; i < why.size(); ++i) choice.summary += (i == 0 ? ": " : "; ") + why[i];
  }
  // Such files alone give no summary; they are only added to one that already has another reason.
  if (noLogs > 0 && !choice.summary.empty())
    choice.summary += noLogs == 1 ? "; 1 other file in the directories is no log"
                                  : "; " + std::to_string(noLogs) + " other files in the directories are no logs";
  return choice;
}

LogChoice ChooseRunLogs(AnalysisSession& session, const std::string& carInfo, const LogArguments& logs,
                        const RunRanges& ranges, LogIndex& index, const CMP4TextParser& parser) {
  // Without a range, from the first time of any log to the last (or all of
  // the time the calendar fields can hold, when none gives a sample).
  constexpr int64_t kAllTimeStart = 0;
  constexpr int64_t kAllTimeEnd = 4102444799;  // 2099-12-31
  LookedUpLogs looked = LookUpLogs(logs, index, parser.Mask());
  if (!ranges.range) {
    ReadUnknownLogs(logs, looked, index, parser);
    const std::optional<LogSpan> all = SpanOfAllLogs(looked);
    session.rangeStart = all ? all->first : kAllTimeStart;
    session.rangeEnd = all ? all->last : kAllTimeEnd;
    // A log whose read failed is still unknown here, so it is chosen and the run meets the failure
    // itself.
    return ChooseLogs(logs, looked, {}, parser.Mask());
  }
  session.rangeStart = ranges.range->first;
  session.rangeEnd = ranges.range->second;
  std::vector<std::pair<int64_t, int64_t>> shown = {*ranges.range};
  shown.insert(shown.end(), ranges.later.begin(), ranges.later.end());
  std::vector<RangeToShow> toShow;
  for (const auto& [start, end] : shown) {
    // Each range gets its own fill-ups, since they help decide which logs that range needs. If
    // they cannot be had, the choice falls back to every log that may give a sample.
    auto fillUps = FillUpTimesOnDates(session.store, RunCarInfo(carInfo), start, end);
    if (!fillUps) return ChooseLogs(logs, looked, {}, parser.Mask());  // the run's own load tells why
    toShow.push_back({start, end, std::move(*fillUps), ranges.wholeTrackWhenEmpty});
  }
  return ChooseLogs(logs, looked, toShow, parser.Mask());
}

void RememberLogs(LogIndex& index, uint8_t mask, const LogChoice& choice, const std::vector<LogOutcome>& outcomes) {
  // Stops at the end of the shorter list, so a choice without a matching outcome is left alone.
  for (size_t k = 0; k < choice.paths.size() && k < outcomes.size(); ++k) {
    if (outcomes[k].read && choice.stamps[k])
      KeepUnlessChanged(index, choice.paths[k], mask, *choice.stamps[k], FactsOf(outcomes[k]));
  }
}

}  // namespace quorvan
