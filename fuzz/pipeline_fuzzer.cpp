// A whole analysis run on two fuzzed logs, in the shipped configuration with
// its skin and fuel database: the logs are read, merged, joined, measured,
// marked, linked to fill-ups and turned into all eight report tables. The
// input is the text of the first log, then the second; each is masked as the
// camera masks it before the run reads it. The track comes out in time
// order, every table is built, and every cell text is whole UTF-8.
#include <cstdlib>
#include <string>

#include "acquisition/log_parser.h"
#include "base/local_time.h"
#include "base/notifier.h"
#include "base/run_control.h"
#include "fuzz/fuzz_support.h"
#include "session/load_pipeline.h"

using namespace quorvan;

namespace {

std::string Masked(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c ^ kDefaultLogMask);
  return out;
}

bool IsWholeUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

AnalysisSession& Session() {
  static SilentNotifier notifier;
  static AnalysisSession* session = [] {
    setenv("TZ", "Asia/Tokyo", 1);
    auto* s = new AnalysisSession;
    OpenSession(*s, QUORVAN_SOURCE_DIR "/data", notifier, {}, CDBManager::Access::ReadOnly);
    s->carInfo = "0000";
    s->rangeStart = LocalTimeFromFields(2000, 1, 1, 0, 0, 0);
    s->rangeEnd = LocalTimeFromFields(2069, 12, 31, 23, 59, 59);
    s->addressesToCome = false;
    return s;
  }();
  return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const fuzz::MemoryFile first(Masked(input.Piece())), second(Masked(input.Rest()));
  AnalysisSession& session = Session();
  session.recordings = {first.Path(), second.Path()};

  NullRunObserver observer;
  RunArguments args;
  args.lookupAddresses = false;
  FUZZ_CHECK(RunAnalysis(session, args, CMP4TextParser(kDefaultLogMask), observer) == RunOutcome::Done);
  FUZZ_CHECK(session.logsRead == 2);

  const CSortGpsArray& track = session.track;
  constexpr uint32_t kKnownFlags =
      GPS_FLAG_KEY | GPS_FLAG_OVERSPEED | GPS_FLAG_ACCEL | GPS_FLAG_BRAKE | GPS_FLAG_PARK | GPS_FLAG_SPEED_MARK;
  for (int i = 0; i < track.GetSize(); ++i) {
    if (i > 0) FUZZ_CHECK(track[i - 1].time <= track[i].time);
    FUZZ_CHECK((track[i].flags & ~kKnownFlags) == 0);
    // (No check of the distance's sign: a damaged sentence may give a
    // negative speed, which is read as written.)
  }
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ShowReportTab(session, tab);
    FUZZ_CHECK(session.reports.reportBuilt[tab] == 1);
    const ReportGrid& grid = session.reports.grids[tab];
    FUZZ_CHECK(grid.GetRowCount() >= grid.GetFixedRowCount());
    for (int r = 0; r < grid.GetRowCount(); ++r)
      for (int c = 0; c < grid.GetColumnCount(); ++c) FUZZ_CHECK(IsWholeUtf8(grid.GetItemText(r, c)));
  }
  return 0;
}
