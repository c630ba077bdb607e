#include "acquisition/log_selection.h"

#include <gtest/gtest.h>

#include "acquisition/log_parser.h"
#include "base/local_time.h"
#include "tests/acquisition/log_fixture.h"
#include "tools/logsim/logsim.h"

namespace {

// The logs a range selects from spans read for it (only the head of a log
// that starts in the range) are the logs it selects from every log's two
// ends: over a week of working days and, on its first day, the logs of a
// second camera that overlap them, for ranges of every kind.
TEST(LogSelection, SpansReadForARangeSelectWhatBothEndsSelect) {
  TempDir dir;
  const logsim::LogResult week = logsim::WriteWorkingDays(dir.File("week"), {2027, 1, 4}, 7);
  const logsim::LogResult other = logsim::WriteBenchLogs(dir.File("other"), 10, 24000);
  ASSERT_TRUE(week.ok && other.ok) << week.error << other.error;
  std::vector<std::string> paths;
  for (const logsim::LogResult* logs : {&week, &other})
    for (const logsim::WrittenLog& log : logs->logs) paths.push_back(log.path.string());
  paths.push_back(dir.File("missing.gog"));  // no span: always read
  const CMP4TextParser parser;
  std::vector<std::optional<quorvan::LogSpan>> ends;
  for (const std::string& path : paths) ends.push_back(quorvan::ReadLogEnds(path, parser));

  struct Range {
    const char* name;
    int64_t start, end;
  };
  auto at = [](int day, int hour, int minute) { return LocalTimeFromFields(2027, 1, day, hour, minute, 0); };
  const Range ranges[] = {
      {"a working day", at(5, 0, 0), at(5, 23, 59)},
      {"an hour of two cameras", at(4, 10, 0), at(4, 11, 0)},
      {"the day of two cameras", at(4, 0, 0), at(4, 23, 59)},
      {"a morning, inside drives", at(6, 9, 0), at(6, 11, 30)},
      {"a minute inside one drive", at(7, 8, 40), at(7, 8, 41)},
      {"a weekend", at(9, 0, 0), at(10, 23, 59)},
      {"before every log", at(1, 0, 0), at(2, 0, 0)},
      {"after every log", at(20, 0, 0), at(21, 0, 0)},
      {"the whole week", at(4, 0, 0), at(10, 23, 59)},
  };
  for (const Range& r : ranges) {
    const auto spans = quorvan::ReadSpansForRange(paths, parser, r.start, r.end);
    EXPECT_EQ(quorvan::SelectLogsForRange(spans, r.start, r.end), quorvan::SelectLogsForRange(ends, r.start, r.end))
        << r.name;
  }
}

}  // namespace
