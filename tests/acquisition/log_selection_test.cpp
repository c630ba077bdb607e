/*
 * Checks which logs must be read to show some ranges of a track, how command arguments turn into a
 * list of logs, and how an index file remembers what earlier reads found. The selection tests work
 * on time spans alone and touch no file; the directory and index tests build real files in a
 * temporary directory. The index test is one long sequence in which the order of storing, saving
 * and deleting decides what the file ends up holding.
 */
#include "acquisition/log_selection.h"

#include <gtest/gtest.h>

#include <fstream>

#include "acquisition/log_index.h"
#include "tests/acquisition/log_fixture.h"

using namespace quorvan;

namespace {

using quorvan::KnownLog;
using quorvan::LogSpan;
using quorvan::RangeToShow;

KnownLog Spans(int64_t first, int64_t last) { return {KnownLog::Kind::Spans, {first, last}}; }
const KnownLog kUnknown{};
const KnownLog kNoSample{KnownLog::Kind::NoSample, {}};

// Writes the flags as one character per log, in log order, so that a failed check shows at once
// which log was wrongly read or left.
std::string Needed(const std::vector<bool>& needed) {
  std::string text;
  for (bool n : needed) text += n ? 'x' : '.';
  return text;
}

// Which logs a range needs, on logs one after another (times in minutes of
// a day: drives of 100 to 140, 200 to 240, ...) and on logs whose clock
// jumped.
TEST(LogSelection, ALogIsLeftOnlyWhereItCannotChangeWhatTheRangeShows) {
  const std::vector<KnownLog> day = {Spans(100, 140), Spans(200, 240), Spans(300, 340), Spans(400, 440),
                                     Spans(500, 540), Spans(600, 640), Spans(700, 740)};
  struct Case {
    const char* what;
    std::vector<KnownLog> logs;
    RangeToShow range;
    const char* needed;
  };
  // 390 to 450 reaches past both ends of the log of 400 to 440, so the logs at 300 and 500 are
  // needed as well. A range of 110 to 120 lies inside the first log and needs no neighbour, which
  // is why the second log stays out in the two-range check below.
  const Case cases[] = {
      {"a drive, its neighbours and the track's ends", day, {390, 450, {}}, "x.xxx.x"},
      {"a range between two drives", day, {250, 290, {}}, "xxx...x"},
      {"before every log", day, {0, 50, {}}, "x.....x"},
      {"a fill-up inside: every log before it", day, {390, 450, {{420}}}, "xxxxx.x"},
      {"a fill-up before the range's first record, the track starting before it", day, {390, 450, {{395}}}, "x.xxx.x"},
      {"fill-ups before and after: every log between", day, {390, 450, {{395}, {610}}}, "x.xxxxx"},
      {"fill-ups out of time order", day, {390, 450, {{395}, {380}}}, "xxxxx.x"},
      {"a fill-up whose time does not read", day, {390, 450, {{395}, std::nullopt}}, "xxxxx.x"},
      {"the whole track when the range may be empty", day, {250, 290, {}, true}, "xxxxxxx"},
      {"a sample of the range is known to be there", day, {390, 450, {}, true}, "x.xxx.x"},
      {"a clock jump into the range",
       {Spans(100, 140), Spans(200, 420), Spans(300, 340), Spans(400, 440), Spans(500, 540)},
       {405, 410, {}},
       "xx.xx"},
      {"logs not known are read, logs without samples never",
       {Spans(100, 140), kUnknown, kNoSample, Spans(400, 440), kUnknown, Spans(700, 740)},
       {410, 420, {}},
       "xx.xxx"},
  };
  for (const Case& c : cases) EXPECT_EQ(Needed(quorvan::LogsTheRangesNeed(c.logs, {c.range})), c.needed) << c.what;
  // Two ranges need what either needs.
  EXPECT_EQ(Needed(quorvan::LogsTheRangesNeed(day, {{110, 120, {}}, {590, 620, {}}})), "x...xxx");
}

TEST(LogSelection, ADirectoryGivesEveryRegularFileInNameOrder) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("logs"));
  std::filesystem::create_directory(dir.File("logs/inner"));
  std::filesystem::create_directory(dir.File("empty"));
  // Created out of name order, so the sorted result cannot come from the order of creation.
  for (const char* name : {"b.gog", "a.txt", "c"}) WriteBytes(dir.File(std::string("logs/") + name), "x");
  const quorvan::LogArguments logs =
      quorvan::ExpandLogArguments({dir.File("named.gog"), dir.File("logs"), dir.File("empty")});
  // A path named outright keeps its place and need not exist: named.gog is never written. The
  // subdirectory logs/inner is left out.
  EXPECT_EQ(logs.paths, (std::vector<std::string>{dir.File("named.gog"), dir.File("logs/a.txt"), dir.File("logs/b.gog"),
                                                  dir.File("logs/c")}));
  // Runs parallel to paths, one flag for each; the empty directory adds an error but no entry
  // here.
  EXPECT_EQ(logs.fromDirectory, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(logs.errors, std::vector<std::string>{"the directory '" + dir.File("empty") + "' holds no log"});
}

// An entry holds only while the log looks as it did, for the mask it was
// read with; the file keeps entries of other programs and drops damaged
// lines and logs that are gone.
TEST(LogIndex, AnEntryHoldsWhileTheLogIsUnchanged) {
  TempDir dir;
  const std::string log = dir.File("a.gog"), gone = dir.File("gone.gog"), file = dir.File("logs.index");
  WriteBytes(log, std::string(10000, 'a'));
  WriteBytes(gone, "x");
  const quorvan::LogFacts facts{true, {100, 200}};
  {
    quorvan::LogIndex index(file);
    index.Load();
    index.Store(log, 0x5A, *quorvan::StampOf(log), facts);
    // The stamp has to be taken while the file still exists, since the result is dereferenced
    // unchecked.
    index.Store(gone, 0x5A, *quorvan::StampOf(gone), {false, {}});
    quorvan::LogIndex other(file);  // another program's, saved meanwhile
    other.Store(dir.File("b.gog"), 0x3C, {1, 2, 3}, {false, {}});
    // The log must exist before the save, which drops entries whose log is gone.
    WriteBytes(dir.File("b.gog"), "b");
    std::string error;
    ASSERT_TRUE(other.Save(error)) << error;
    std::filesystem::remove(gone);
    // This index was loaded before the other one saved, so b.gog can survive only if saving keeps
    // what the file holds by then.
    ASSERT_TRUE(index.Save(error)) << error;
  }
  // One line with no usable fields and one that breaks off after three.
  std::ofstream(file, std::ios::app) << "damaged\tline\n5a\t1\t2\n";
  // A fresh index, so that whatever it finds has come through the file.
  quorvan::LogIndex index(file);
  index.Load();
  const quorvan::LogStamp stamp = *quorvan::StampOf(log);
  ASSERT_TRUE(index.Find(log, 0x5A, stamp).has_value());
  EXPECT_EQ(index.Find(log, 0x5A, stamp)->span.last, 200);
  EXPECT_FALSE(index.Find(log, 0x3C, stamp)) << "another mask";
  EXPECT_TRUE(index.Find(dir.File("b.gog"), 0x3C, {1, 2, 3})) << "another program's entry";
  EXPECT_FALSE(index.Find(gone, 0x5A, {1, 0, 0})) << "a log that is gone";

  // A change of the log's size, time or bytes at either end.
  quorvan::LogStamp changed = stamp;
  changed.modified += 1;
  EXPECT_FALSE(index.Find(log, 0x5A, changed));
  std::string bytes(10000, 'a');
  // The size stays at 10000 and only the last byte differs, so size alone could not tell this log
  // from the old one.
  bytes[9999] = 'b';
  WriteBytes(log, bytes);
  EXPECT_FALSE(index.Find(log, 0x5A, *quorvan::StampOf(log)));

  // A file of another kind is no index.
  WriteBytes(file, "something else\n5a\t1\t2\t0000000000000003\t1\t2\t" + log + "\n");
  // The second line is laid out like an entry with the stamp sought below, so it is the wrong
  // first line that must keep it out.
  index.Load();
  EXPECT_FALSE(index.Find(log, 0x5A, {1, 2, 3}));
}

}  // namespace
