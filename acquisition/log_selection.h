#pragma once
// Which logs a run reads. A directory stands for the files in it, each read
// as a log and known by what the parser finds in it, never by its name. Of
// the logs, a run over a range reads only those that can change what it
// shows: every table, caption, fuel link and export comes out as with every
// log read. Whether a log can is told from the true first and last times of
// its records (the log index keeps them, log_index.h); a log of which they
// are not known is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvan {

class CMP4TextParser;

struct LogArguments {
  std::vector<std::string> paths;   // files as given, then each directory's files in name order
  std::vector<bool> fromDirectory;  // by path: found in a directory (a file there that gives no sample is no log)
  std::vector<std::string> errors;  // directories that could not be read or hold no file
};

// Files are taken as they are (reading them tells those that cannot be
// read); a directory gives the regular files directly inside it.
LogArguments ExpandLogArguments(const std::vector<std::string>& arguments);

// The times of a log's first and last records, as the track will hold them
// (the earliest and the latest, wherever the camera's clock put them).
struct LogSpan {
  int64_t first = 0;
  int64_t last = 0;
};

// The span of a log's records, from reading it whole; nothing when it gives
// no sample or cannot be read.
std::optional<LogSpan> ReadLogSpan(const std::string& path, const CMP4TextParser& parser);

// Whether a file is a log: the parser finds a GPS sample in it, whatever its
// first bytes hold and whatever its name.
bool IsGpsLog(const std::string& path, const CMP4TextParser& parser);

// What is known of a log before the run: nothing (it must be read), that it
// gives no sample (it can change nothing), or its span.
struct KnownLog {
  enum class Kind { Unknown, NoSample, Spans };
  Kind kind = Kind::Unknown;
  LogSpan span;
};

// A range a run analyses, and the fill-ups its fuel stage may load: the
// car's fill-ups on the range's dates, in the order the store gives them
// (nothing for one whose date and time do not read).
struct RangeToShow {
  int64_t start = 0, end = 0;
  std::vector<std::optional<int64_t>> fillUps;
  // The outputs walk the whole track when no sample lies in the range (the
  // map exports): every log is read then.
  bool wholeTrackWhenEmpty = false;
};

// By log: whether the runs over the ranges (one after the other on the same
// track: a run and the spreadsheet report's run after it) must read it. A
// log that gives no sample is never needed, one not known always. Of the
// others, a log is needed when its records may lie
// - in a range, or between a range and the nearest record on either side
//   of it (which decide the marks and distances at its edges);
// - between a fill-up and the first record at or after it, or between the
//   range's fill-ups (the stretches whose distance gives their economies);
//   from the track's first record on when the stretch before the first
//   fill-up may show (it runs from the track's start);
// and the logs holding the track's first and last records are needed too
// (they bound the part of the range the fill-ups are loaded for).
std::vector<bool> LogsTheRangesNeed(const std::vector<KnownLog>& logs, const std::vector<RangeToShow>& ranges);

}  // namespace quorvan
