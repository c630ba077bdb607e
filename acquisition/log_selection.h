#pragma once
// Which logs a run reads. A directory named on the command line stands for
// the logs in it, known by their content rather than their names; and a log
// whose first and last times (read from its two ends, not from all of it) lie
// outside the range is not parsed, so a year of logs costs little for the
// report of one day.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMP4TextParser;

namespace quorvan {

// Whether the file starts like a camera log with the parser's mask: its first
// line is log text and its first few kilobytes hold a line the parser knows
// (a power-on, clock, pulse or RMC line).
bool LooksLikeLog(const std::string& path, const CMP4TextParser& parser);

struct LogArguments {
  std::vector<std::string> paths;   // files as given, then each directory's logs in name order
  std::vector<std::string> errors;  // directories that could not be read or hold no log
};

// Files are taken as they are (the parser reports those it cannot read); a
// directory gives the regular files directly inside it that look like logs.
LogArguments ExpandLogArguments(const std::vector<std::string>& arguments, const CMP4TextParser& parser);

// The times of a log's first and last records, as the track will hold them.
struct LogSpan {
  int64_t first = 0;
  int64_t last = 0;
};

// Reads a block at each end of the log (more when a block holds no record)
// and parses only those. Nothing when the file is not a regular file, cannot
// be read or holds no record at all.
std::optional<LogSpan> ReadLogEnds(const std::string& path, const CMP4TextParser& parser);

// The spans SelectLogsForRange needs for [rangeStart, rangeEnd], in the
// order of paths. A log whose first record lies in the range overlaps it
// whatever its end: only its head is read, and its span is that one time.
std::vector<std::optional<LogSpan>> ReadSpansForRange(const std::vector<std::string>& paths,
                                                      const CMP4TextParser& parser, int64_t rangeStart,
                                                      int64_t rangeEnd);

// The logs a run over [rangeStart, rangeEnd] must read: every log whose span
// is unknown or overlaps the range, and the nearest log on either side of it,
// whose samples next to the range decide marks at its edges (a sudden change
// at the first sample in range, a stop closed at the last). Indices into
// spans, in their order.
std::vector<size_t> SelectLogsForRange(const std::vector<std::optional<LogSpan>>& spans, int64_t rangeStart,
                                       int64_t rangeEnd);

// The paths a run over [rangeStart, rangeEnd] must read (SelectLogsForRange
// over ReadSpansForRange), in their order.
std::vector<std::string> LogsForRange(const std::vector<std::string>& paths, const CMP4TextParser& parser,
                                      int64_t rangeStart, int64_t rangeEnd);

}  // namespace quorvan
