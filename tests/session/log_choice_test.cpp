// The logs a run chooses give exactly what every log gives: on random sets
// of logs (clocks that jump inside a log, logs in any order, fill-ups before,
// inside and after the range, directories that hold other files too) every
// table with its captions, the trips and the three map exports come out byte
// for byte as with every log read, and so do the tables of the spreadsheet
// report's run after it.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "analysis/track_events.h"
#include "base/local_time.h"
#include "base/run_control.h"
#include "export/table_files.h"
#include "export/text_export.h"
#include "session/analysis_job.h"
#include "session/log_choice.h"
#include "session/report_exports.h"
#include "session/spreadsheet_command.h"
#include "tests/acquisition/log_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/scoped_time_zone.h"

using namespace quorvan;

namespace {

namespace fs = std::filesystem;

std::string ClockLine(int64_t t) {
  const std::tm f = LocalCalendar(t);
  char text[32];
  std::snprintf(text, sizeof text, "T%02d%02d%02d %02d%02d%02d", f.tm_year % 100, f.tm_mon + 1, f.tm_mday, f.tm_hour,
                f.tm_min, f.tm_sec);
  return text;
}

// One power-on session of a camera (or the part of one after the camera
// began a new file): a fix and a pulse a second, drives with
// stops, sudden changes and stretches above the over-speed speed. Now and
// then the camera's clock jumps (and with it, sometimes, the fixes' time).
// Half of them end parked.
std::string CameraSession(int64_t start, int seconds, std::mt19937& random, bool powerOn = true) {
  std::vector<std::string> lines = {ClockLine(start)};
  if (powerOn) lines.insert(lines.begin(), "Power On");
  int64_t clock = start, fix = start;
  double speed = 0, lat = 35.65 + (random() % 100) / 1000.0, lon = 139.70 + (random() % 100) / 1000.0;
  int stopFor = 0;
  // Half the sessions end parked, long enough to be a stop.
  const int parkedAtEnd = random() % 2 ? 0 : 200 + static_cast<int>(random() % 300);
  for (int s = 0; s < seconds; ++s, ++clock, ++fix) {
    if (random() % 3000 == 0) {
      const int64_t jump = (static_cast<int64_t>(random() % 5) - 2) * 86400 + static_cast<int64_t>(random() % 7200);
      clock += jump;
      if (random() % 2) fix += jump;
      lines.push_back(ClockLine(clock));
    } else if (s % 60 == 0) {
      lines.push_back(ClockLine(clock));
    }
    if (stopFor > 0 || s >= seconds - parkedAtEnd) {
      --stopFor;
      speed = 0;
    } else if (random() % 300 == 0) {
      stopFor = 150 + static_cast<int>(random() % 300);
    } else if (random() % 90 == 0) {
      speed = std::max(0.0, speed - 20);  // sudden braking
    } else if (random() % 120 == 0) {
      speed += 13;  // sudden acceleration
    } else {
      speed = std::clamp(speed + static_cast<double>(random() % 9) - 3.5, 0.0, random() % 50 == 0 ? 95.0 : 85.0);
    }
    lat += speed / 3.6e5;
    lon += speed / 5e5;
    if (random() % 9) {
      const time_t t = static_cast<time_t>(fix);
      std::tm u{};
      gmtime_r(&t, &u);
      char rmc[160];
      std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d.00,A,%02d%07.4f,N,%03d%07.4f,E,%.2f,45.0,%02d%02d%02d,,,A*00",
                    u.tm_hour, u.tm_min, u.tm_sec, static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60,
                    static_cast<int>(lon), (lon - static_cast<int>(lon)) * 60, speed / 1.852, u.tm_mday, u.tm_mon + 1,
                    u.tm_year % 100);
      lines.push_back(rmc);
    }
    lines.push_back("P U" + std::to_string(static_cast<int>(speed * 100)));
  }
  return JoinLines(lines);
}

// What a session shows after a run: every table as its text export (title
// and caption lines included), the trips as CSV and, for a run of the map
// exports, the three of them.
std::vector<std::string> Shown(AnalysisSession& session, bool maps) {
  std::vector<std::string> shown;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ShowReportTab(session, tab);
    const RuleCaption& captions = session.ruleCaptions[static_cast<size_t>(tab)];
    const std::u16string text =
        TextExportContent(session.reports.grids[tab], ReportTitle(session, tab), captions.rule, captions.dates);
    shown.emplace_back(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  }
  const quorvan::ExportContext context = SessionExportContext(session);
  shown.push_back(quorvan::TableCsv(SessionTripTable(session), context));
  if (!maps) return shown;
  const quorvan::EventInputs in = SessionEventInputs(session);
  const quorvan::MapData data = quorvan::BuildMapData(in, quorvan::BuildTrackEvents(in), context);
  for (const auto format : {quorvan::MapFormat::Gpx, quorvan::MapFormat::Kml, quorvan::MapFormat::GeoJson})
    shown.push_back(quorvan::MapText(data, format));
  return shown;
}

// The tables of the spreadsheet report's run after the first: the form's
// hours on the range's dates, the marks set afresh.
std::vector<std::string> ReportTables(AnalysisSession& session, const ReportForm& form, const CMP4TextParser& parser) {
  const RunArguments args{.tab = TAB_SPEED, .reload = false, .clearMarks = true, .lookupAddresses = false};
  NullRunObserver observer;
  const auto job = quorvan::AnalysisJob::Start(session, args, quorvan::ReportSelection(session, form), parser, observer,
                                               {}, {}, quorvan::JobThread::Caller);
  EXPECT_TRUE(job);
  if (job) job->Finish();
  std::vector<std::string> tables;
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ShowReportTab(session, tab);
    for (int r = 0; r < session.reports.grids[tab].GetRowCount(); ++r)
      for (int c = 0; c < session.reports.grids[tab].GetColumnCount(); ++c)
        tables.push_back(session.reports.grids[tab].GetItemText(r, c));
  }
  return tables;
}

// Where two outputs part, with a little of each (UTF-16 shown byte by byte).
std::string FirstDifference(const std::string& got, const std::string& want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = at > 200 ? at - 200 : 0;
  return " at byte " + std::to_string(at) + "\ngot:  " + got.substr(from, 400) + "\nwant: " + want.substr(from, 400);
}

struct Scenario {
  quorvan::LogArguments logs;
  quorvan::RunRanges ranges;
  std::optional<ReportForm> form;
};

class LogChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVAN_SOURCE_DIR) / "data"))
      if (entry.path().filename() != "logs" && entry.path().filename() != "fuel.db")
        fs::copy(entry.path(), fs::path(dir.Path()) / entry.path().filename(), fs::copy_options::recursive);
    notifier.ExpectContaining("");  // warnings of logs that give nothing, the empty range's message
    CDBManager store;               // the table as the store makes it
    store.OpenStore(dir.File("empty.db"));
  }

  // Logs, fill-ups and ranges of one random scenario, written into dir.
  Scenario Make(std::mt19937& random, int round) {
    const std::string here = dir.File("s" + std::to_string(round));
    fs::create_directories(here + "/d");
    const int64_t day0 = LocalTimeFromFields(2027, 3, 1, 0, 0, 0);
    auto at = [&](int day, int64_t seconds) { return LocalTimeFromFields(2027, 3, 1 + day, 0, 0, 0) + seconds; };
    std::vector<std::string> logs;
    const int count = 2 + static_cast<int>(random() % 12);
    int64_t lastEnd = 0;
    std::vector<int64_t> starts, ends;  // each log's first and last second, as its clock began it
    for (int k = 0; k < count; ++k) {
      // Now and then the camera goes on in a new file of the same session.
      const bool goesOn = k > 0 && random() % 3 == 0;
      const int64_t start =
          goesOn ? lastEnd : at(static_cast<int>(random() % 6), 6 * 3600 + static_cast<int64_t>(random() % 50000));
      const int seconds = 120 + static_cast<int>(random() % 900);
      lastEnd = start + seconds;
      starts.push_back(start);
      ends.push_back(lastEnd - 1);
      std::string text = CameraSession(start, seconds, random, !goesOn);
      // A log that opens with a line too long to keep: the parser skips it.
      if (random() % 6 == 0) text = std::string(5000, 'x') + "\r\n" + text;
      logs.push_back(here + "/d/log" + std::to_string(k) + ".gog");
      WriteBytes(logs.back(), MaskBytes(text, kDefaultLogMask));
    }
    // A log given twice, under another name: every second of it twice.
    if (random() % 4 == 0) {
      logs.push_back(here + "/d/copy.gog");
      fs::copy_file(logs.front(), logs.back());
    }
    Scenario s;
    if (random() % 2) {
      // A directory that holds other files too.
      WriteBytes(here + "/d/notes.txt", "not a log\n");
      WriteBytes(here + "/d/clip.mp4", std::string("\0\0\0\x18"
                                                   "ftypmp42",
                                                   12) +
                                           std::string(9000, '\x7f'));
      WriteBytes(here + "/d/locked.gog", MaskBytes(CameraSession(day0 + 30000, 100, random), kDefaultLogMask));
      chmod((here + "/d/locked.gog").c_str(), 0);
      s.logs = quorvan::ExpandLogArguments({here + "/d"});
    } else {
      std::shuffle(logs.begin(), logs.end(), random);
      s.logs = quorvan::ExpandLogArguments(logs);
    }

    // Fill-ups of the car on the days around, now and then a time written
    // without its leading zero (its text then sorts out of time order).
    fs::copy_file(dir.File("empty.db"), here + "/fuel.db");
    sqlite3* db = nullptr;
    sqlite3_open((here + "/fuel.db").c_str(), &db);
    sqlite3_exec(db, "pragma synchronous = off; begin", nullptr, nullptr, nullptr);
    const int fillUps = random() % 5 < 2 ? 0 : static_cast<int>(random() % 4);
    for (int k = 0; k < fillUps; ++k) {
      // Some on the second a log starts (which a copy holds twice).
      const int64_t when = random() % 3 == 0 ? starts[random() % starts.size()]
                                             : at(static_cast<int>(random() % 7) - 1, random() % 86400);
      const std::tm f = LocalCalendar(when);
      char row[160];
      std::snprintf(row, sizeof row,
                    random() % 4 ? "insert into oil values(null, '0000', '%04d-%02d-%02d', '%02d:%02d:%02d', %d.5, 0)"
                                 : "insert into oil values(null, '0000', '%04d-%02d-%02d', '%d:%d:%d', %d.5, 0)",
                    f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec,
                    5 + static_cast<int>(random() % 40));
      EXPECT_EQ(sqlite3_exec(db, row, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Config("Database", "/s" + std::to_string(round) + "/fuel.db");

    // A day, a few hours, hours that end or start with a log, the hours of
    // a day before its first log, or all of the logs' time.
    switch (random() % 7) {
      case 0:
      case 1: {
        const int day = static_cast<int>(random() % 7) - 1;
        s.ranges.range = {{at(day, 0), at(day, 86399)}};
        break;
      }
      case 2: {
        const int64_t from = at(static_cast<int>(random() % 5), static_cast<int64_t>(random() % 86400));
        s.ranges.range = {{from, from + static_cast<int64_t>(random() % 30000)}};
        break;
      }
      case 3: {
        const int64_t to = ends[random() % ends.size()];
        s.ranges.range = {{to - static_cast<int64_t>(random() % 30000), to}};
        break;
      }
      case 4: {
        const int64_t from = starts[random() % starts.size()];
        s.ranges.range = {{from, from + static_cast<int64_t>(random() % 30000)}};
        break;
      }
      case 5: {
        const int64_t first = *std::min_element(starts.begin(), starts.end());
        s.ranges.range = {{first - 3600 * 5, first - 1 - static_cast<int64_t>(random() % 3600)}};
        break;
      }
      default:
        break;
    }
    s.ranges.wholeTrackWhenEmpty = random() % 2;  // the export command's run
    if (s.ranges.range && random() % 3 == 0) {
      ReportForm form;
      form.startHour = static_cast<int>(random() % 12);
      form.endHour = form.startHour + 1 + static_cast<int>(random() % 11);
      form.startMinute = static_cast<int>(random() % 60);
      int64_t start = 0, end = 0;
      quorvan::ReportRange(s.ranges.range->first, s.ranges.range->second, form, start, end);
      s.ranges.later.emplace_back(start, end);
      s.form = form;
    }
    return s;
  }

  // Sets one key of Config.ini.
  void Config(const std::string& key, const std::string& value) {
    std::string text = ReadWholeFile(dir.File("Config.ini"));
    const size_t at = text.find("\n" + key + "=");
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, key + "=" + value);
    WriteBytes(dir.File("Config.ini"), text);
  }

  // A session over the logs as a command opens it, its range set.
  void Open(AnalysisSession& session) {
    OpenSession(session, dir.Path(), notifier, {}, CDBManager::Access::ReadOnly);
    session.addressesToCome = false;
    session.carInfo = "0000";
  }

  void Run(AnalysisSession& session) {
    NullRunObserver observer;
    RunArguments args;
    args.lookupAddresses = false;
    ASSERT_NE(RunAnalysis(session, args, parser, observer, quorvan::JobThread::Caller), RunOutcome::NotStarted);
  }

  TempDir dir;
  RecordingNotifier notifier;
  const CMP4TextParser parser;
};

TEST_F(LogChoiceTest, TheLogsARangeNeedsShowWhatEveryLogShows) {
  int leftOut = 0, reports = 0;  // rounds that leave a log with samples unread; spreadsheet runs
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::mt19937 random(static_cast<uint32_t>(round) + 1);
    // Now and then a zone with daylight saving.
    const ScopedTimeZone zone(round % 5 == 4 ? "Europe/Berlin" : "Asia/Tokyo");
    const Scenario s = Make(random, round);

    AnalysisSession every;
    Open(every);
    quorvan::LogIndex nothing("");
    quorvan::ChooseRunLogs(every, "0000", s.logs, {s.ranges.range, {}, false}, nothing, parser);  // its range
    every.recordings = s.logs.paths;
    Run(every);

    // An index that knows most of the logs, from the runs before.
    quorvan::LogIndex index("");
    for (size_t k = 0; k < s.logs.paths.size(); ++k) {
      if (random() % 5 == 0 || k >= every.logOutcomes.size() || !every.logOutcomes[k].read) continue;
      const LogOutcome& o = every.logOutcomes[k];
      index.Store(s.logs.paths[k], parser.Mask(), *quorvan::StampOf(s.logs.paths[k]),
                  {o.samples > 0, {o.first, o.last}});
    }
    AnalysisSession chosen;
    Open(chosen);
    const quorvan::LogChoice choice = quorvan::ChooseRunLogs(chosen, "0000", s.logs, s.ranges, index, parser);
    ASSERT_EQ(chosen.rangeStart, every.rangeStart);
    ASSERT_EQ(chosen.rangeEnd, every.rangeEnd);
    chosen.recordings = choice.paths;
    chosen.recordingHints = choice.hints;
    Run(chosen);
    for (size_t k = 0; k < s.logs.paths.size(); ++k)
      if (every.logOutcomes[k].samples > 0 &&
          std::find(choice.paths.begin(), choice.paths.end(), s.logs.paths[k]) == choice.paths.end()) {
        ++leftOut;
        break;
      }
    const bool maps = s.ranges.wholeTrackWhenEmpty;
    const std::vector<std::string> want = Shown(every, maps), got = Shown(chosen, maps);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
      ASSERT_TRUE(got[k] == want[k]) << "output " << k << FirstDifference(got[k], want[k]);
    if (s.form) {
      ++reports;
      ASSERT_EQ(ReportTables(chosen, *s.form, parser), ReportTables(every, *s.form, parser));
    }
  }
  // The scenarios leave logs out often enough to mean something.
  EXPECT_GT(leftOut, 60) << leftOut;
  EXPECT_GT(reports, 30);
}

// The spreadsheet report of a day runs again over the loaded track: what it
// shows never depends on the range analysed before it (a drive's economy
// once did, after the last fill-up of the earlier range).
TEST_F(LogChoiceTest, TheReportOfADayIsTheSameWhateverRangeWasAnalysedBefore) {
  const ScopedTimeZone zone("Asia/Tokyo");
  const fs::path data = fs::path(QUORVAN_SOURCE_DIR) / "data";
  fs::copy(data / "logs", fs::path(dir.Path()) / "logs");
  fs::copy_file(data / "fuel.db", dir.File("fuel.db"));
  Config("Database", "/fuel.db");
  ReportForm form;
  form.startHour = 7;
  form.startMinute = 5;
  form.endHour = 19;
  form.endMinute = 0;
  std::vector<std::vector<std::string>> reports;
  for (const int firstDay : {14, 15}) {
    AnalysisSession session;
    Open(session);
    for (const auto& log : fs::directory_iterator(dir.File("logs")))
      if (log.path().extension() == ".gog") session.recordings.push_back(log.path().string());
    std::sort(session.recordings.begin(), session.recordings.end());
    session.rangeStart = LocalTimeFromFields(2026, 12, firstDay, 0, 0, 0);
    session.rangeEnd = LocalTimeFromFields(2026, 12, firstDay == 14 ? 16 : 15, 23, 59, 59);
    Run(session);
    // Then the dates of the day, and the report.
    session.rangeStart = LocalTimeFromFields(2026, 12, 15, 0, 0, 0);
    session.rangeEnd = LocalTimeFromFields(2026, 12, 15, 23, 59, 59);
    reports.push_back(ReportTables(session, form, parser));
  }
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
