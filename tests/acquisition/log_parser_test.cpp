/*
 * Checks the log parser against small logs whose results are worked out by hand. Most tests build
 * the text in memory, mask it, write it to a scratch file and look at the samples and pulses that
 * come back; others hand the bytes straight to ParseBuffer, or read them into a LogBuffer. They
 * cover which lines count, how the power-on marks and the pulse clock carry from line to line,
 * where a log ends, and how failed reads are told. The last ones deal with the mask, as text, from
 * the environment and in the parser. The cancel flag and the environment belong to the whole
 * process, so a test that changes them must put them back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include "acquisition/log_buffer.h"
#include "acquisition/log_parser.h"
#include "base/local_time.h"
#include "base/run_control.h"
#include "tests/acquisition/log_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

// The sentences give UTC and the clock line local time: 23:10:00 on 13 December is 08:10:00 on the
// 14th at UTC+9.
const char kRmc1[] = "$GPRMC,231000.00,A,3541.1234,N,13945.6789,E,10.0,45.0,131226,,,A*00";
const char kRmc2[] = "$GPRMC,231001.00,A,3541.1240,N,13945.6800,E,11.0,45.0,131226,,,A*00";
const char kClock[] = "T261214 081000";

// Goes through the local time zone, so the expected pulse times hold in whatever zone the tests
// run.
int64_t CameraClock(int hour, int minute, int second) {
  return LocalTimeFromFields(2026, 12, 14, hour, minute, second);
}

TEST(LogParser, PowerOnMarksTheNextSampleAndTheNextPulse) {
  TempDir dir;
  // The event comes before the clock line, so its marks must also outlast a line that is neither
  // sample nor pulse.
  const ParsedLog log = ParseLogBytes(dir, JoinLines({"Power On", kClock, kRmc1, "P U1000", kRmc2, "P U1100"}));
  ASSERT_TRUE(log.ok);
  ASSERT_EQ(log.samples.GetSize(), 2);
  ASSERT_EQ(log.pulses.GetSize(), 2);
  EXPECT_EQ(log.samples[0].powerOn, 1);
  EXPECT_EQ(log.samples[1].powerOn, 0);
  EXPECT_EQ(log.pulses[0].powerOn, 1);
  EXPECT_EQ(log.pulses[1].powerOn, 0);
}

TEST(LogParser, PowerOnStaysPendingForPulsesUntilTheNextPulseLine) {
  TempDir dir;
  // Two samples pass before the pulse. The first uses up the sample's mark, which must leave the
  // pulse's mark standing.
  const ParsedLog log = ParseLogBytes(dir, JoinLines({kClock, "Power On", kRmc1, kRmc2, "P U1000"}));
  ASSERT_EQ(log.samples.GetSize(), 2);
  EXPECT_EQ(log.samples[0].powerOn, 1);
  EXPECT_EQ(log.samples[1].powerOn, 0);
  ASSERT_EQ(log.pulses.GetSize(), 1);
  EXPECT_EQ(log.pulses[0].powerOn, 1);
}

TEST(LogParser, APowerOnLineIsNeverAPulse) {
  TempDir dir;
  // Taken for a pulse, "Power On" would use up 08:10:00 and its own mark, and the real pulse would
  // come out at 08:10:01 unmarked. The speed is 2000 / 100 = 20.
  const ParsedLog log = ParseLogBytes(dir, JoinLines({kClock, "Power On", "P U2000"}));
  ASSERT_EQ(log.pulses.GetSize(), 1);
  EXPECT_EQ(log.pulses[0].time, CameraClock(8, 10, 0));
  EXPECT_EQ(log.pulses[0].powerOn, 1);
  EXPECT_DOUBLE_EQ(log.pulses[0].speed, 20.0);
}

TEST(LogParser, PulsesBeforeTheFirstClockLineHaveNoTimeAndAreDropped) {
  TempDir dir;
  // The two early pulses must neither use up the mark nor move the clock, so the third gets both
  // the mark and 08:10:00.
  const ParsedLog log = ParseLogBytes(dir, JoinLines({"Power On", "P U100", "P U200", kClock, "P U300"}));
  ASSERT_EQ(log.pulses.GetSize(), 1);
  EXPECT_EQ(log.pulses[0].time, CameraClock(8, 10, 0));
  EXPECT_EQ(log.pulses[0].powerOn, 1);
  EXPECT_DOUBLE_EQ(log.pulses[0].speed, 3.0);
}

TEST(LogParser, PulsesCountSecondsFromTheLatestClockLine) {
  TempDir dir;
  // Three pulses take 08:10:00, :01 and :02, whether or not they carry a speed; the second clock
  // line then sets the time anew instead of adding to it.
  const ParsedLog log = ParseLogBytes(dir, JoinLines({kClock, "P U4512", "P", "P U7U9", "T261214 090000", "P U1"}));
  ASSERT_EQ(log.pulses.GetSize(), 4);
  EXPECT_EQ(log.pulses[0].time, CameraClock(8, 10, 0));
  EXPECT_EQ(log.pulses[1].time, CameraClock(8, 10, 1));
  EXPECT_EQ(log.pulses[2].time, CameraClock(8, 10, 2));
  EXPECT_EQ(log.pulses[3].time, CameraClock(9, 0, 0));
  EXPECT_DOUBLE_EQ(log.pulses[0].speed, 45.12);
  EXPECT_DOUBLE_EQ(log.pulses[1].speed, 0.0);   // no "U"
  EXPECT_DOUBLE_EQ(log.pulses[2].speed, 0.07);  // up to the next "U"
  // The clock stands one second past the last pulse, at the time the next one would get.
  EXPECT_EQ(log.pulses.clock, CameraClock(9, 0, 1));
}

TEST(LogParser, RmcOfEveryTalkerAnywhereInTheLine) {
  TempDir dir;
  const ParsedLog log =
      ParseLogBytes(dir, JoinLines({"$GNRMC,000000,A,1,N,1,E,,,010120", "$GLRMC,000001,A,1,N,1,E,,,010120",
                                    "$BDRMC,000002,A,1,N,1,E,,,010120", "T $GPRMC,000003,A,1,N,1,E,,,010120",
                                    "$XXRMC,000004,A,1,N,1,E,,,010120", "$GPGGA,000005,1,N,1,E"}));
  // Four of the six lines count: the talker XX and the GGA sentence do not. Second 3 shows that
  // the last sample came from the line where the tag stands behind a "T ".
  ASSERT_EQ(log.samples.GetSize(), 4);
  EXPECT_EQ(log.samples[3].second, 3);
}

TEST(LogParser, FilesWithoutLogTextYieldNothing) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string log = JoinLines({kClock, kRmc1, "P U1"});
  // The length 12 is given because the text starts with NUL bytes, at which a plain literal would
  // end. The literal is in two parts so that the 'f' is not read as one more digit of \x18.
  const Case cases[] = {
      {"empty", ""},
      {"video", std::string("\x00\x00\x00\x18"
                            "ftypmp42",
                            12) +
                    log},
      {"wrong mask", MaskBytes(log, 0x33)},
      {"not masked", log},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("x.gog");
    WriteBytes(path, c.bytes);
    CSortGpsArray samples;
    CPulseArray pulses;
    const CMP4TextParser parser;
    // A file that could be read counts as a success even if it holds no log; false is kept for
    // failed reads.
    EXPECT_TRUE(parser.ParseFile(path, samples, pulses)) << c.name;
    EXPECT_EQ(samples.GetSize(), 0) << c.name;
    EXPECT_EQ(pulses.GetSize(), 0) << c.name;
  }
}

TEST(LogParser, TheFirstByteThatIsNotTextEndsTheLog) {
  TempDir dir;
  // The stray byte ends its own line and all that follows, while the sample and the pulse before
  // it stay.
  const std::string text = JoinLines({kClock, kRmc1, "P U1"}) + "garbage\x01" + JoinLines({kRmc2, "P U2"});
  const ParsedLog log = ParseLogBytes(dir, text);
  EXPECT_EQ(log.samples.GetSize(), 1);
  EXPECT_EQ(log.pulses.GetSize(), 1);
}

// Lines are scanned sixteen bytes at a time: every byte value, at every
// place in a block, must end the log exactly when it is not text.
TEST(LogParser, EveryByteThatIsNotTextEndsTheLogWhereverItSits) {
  TempDir dir;
  for (int value = 0; value < 256; ++value) {
    // A line feed is left out because it ends a line and not the log, so neither of the two
    // outcomes below describes it.
    if (value == '\n') continue;
    const bool text = value == '\r' || (value >= 0x20 && value <= 0x7E);
    // Seventeen places in a row put the byte at each offset of a sixteen-byte block, wherever the
    // line happens to start.
    for (size_t at = 0; at < 17; ++at) {
      std::string first = std::string("P U100") + std::string(at, '0');
      first += static_cast<char>(value);
      const ParsedLog log = ParseLogBytes(dir, JoinLines({kClock, first, "P U200"}));
      // A byte that is text leaves both pulses. Any other one drops the line it stands in and the
      // pulse after it, so none is left.
      ASSERT_EQ(log.pulses.GetSize(), text ? 2 : 0) << "byte " << value << " at " << at;
    }
  }
}

TEST(LogParser, OverlongLinesAreSkippedWholeAndALastLineWithoutLineFeedCounts) {
  TempDir dir;
  const std::string longRmc = std::string(kRmc1) + std::string(5000, 'x');
  // The sentence, a comma and the 'y's come to 1021 characters. With its CR the line has 1022 and
  // is still read; one more 'z' makes 1023 and it is skipped.
  const std::string atLimit =
      std::string(kRmc1) + "," + std::string(1021 - std::string(kRmc1).size() - 1, 'y');  // 1022 with its CR
  const std::string overLimit = atLimit + "z";
  std::string text = JoinLines({kClock, longRmc, "P U1", overLimit, atLimit}) + kRmc2;  // no final line feed
  const ParsedLog log = ParseLogBytes(dir, text);
  ASSERT_EQ(log.samples.GetSize(), 2);  // the 1022-character line and the unterminated last one
  EXPECT_EQ(log.samples[1].second, 1);
  // The pulse between the overlong lines shows that reading goes on at the next line feed after a
  // skipped line.
  EXPECT_EQ(log.pulses.GetSize(), 1);
}

TEST(LogParser, ReportsFilesThatCannotBeRead) {
  TempDir dir;
  const CMP4TextParser parser;
  CSortGpsArray samples;
  CPulseArray pulses;
  quorvan::ReadError error;
  // The same error object serves all the calls here, so each failure has to replace what the one
  // before it left.
  EXPECT_FALSE(parser.ParseFile(dir.File("missing.gog"), samples, pulses, {}, &error));
  EXPECT_EQ(error.path, dir.File("missing.gog"));
  EXPECT_TRUE(error.Missing()) << error.reason;
  EXPECT_FALSE(parser.ParseFile(dir.Path(), samples, pulses, {}, &error));
  EXPECT_EQ(ReadErrorText(error, quorvan::PathShown::Quoted), "'" + dir.Path() + "': it is a directory");
  EXPECT_EQ(samples.GetSize(), 0);

  // A FIFO would wait for a writer forever, a device never end.
  StuckReaderGuard fifo(dir.File("fifo.gog"));
  ASSERT_TRUE(fifo.Made());
  for (const std::string& special : {fifo.Path(), std::string("/dev/zero")}) {
    EXPECT_FALSE(parser.ParseFile(special, samples, pulses, {}, &error)) << special;
    EXPECT_EQ(ReadErrorText(error, quorvan::PathShown::Quoted), "'" + special + "': it is not a regular file");
  }
  EXPECT_FALSE(fifo.Rescued()) << "the parse waited on the FIFO";
}

// The block a log is read into is sized from its length at the open; a log
// cut before it is all read (rewritten, copied over) must say so, not give
// the text of whatever errno last held.
TEST(LogParser, ALogThatGotShorterWhileItWasReadSaysSo) {
  TempDir dir;
  WriteBytes(dir.File("ten.gog"), std::string(10, 'x'));
  struct Case {
    const char* name;
    std::string path;
    size_t bufferSize;
    bool whole;
    int error;  // errno after a short read
  };
  // A directory can be opened for reading but not read, which gives a real read error. The other
  // short read meets the end of the file, where errno must come out as 0.
  const Case cases[] = {{"as long as the block", dir.File("ten.gog"), 10, true, 0},
                        {"shorter than the block", dir.File("ten.gog"), 20, false, 0},
                        {"a read that fails", dir.Path(), 20, false, EISDIR}};
  for (const Case& c : cases) {
    const int fd = open(c.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << c.name;
    quorvan::LogBuffer buffer(c.bufferSize);
    // A planted value shows whether ReadFrom sets errno itself after a short read or lets an old
    // one through.
    errno = ENOENT;  // left over from an earlier call
    EXPECT_EQ(buffer.ReadFrom(fd), c.whole) << c.name;
    if (!c.whole) {
      EXPECT_EQ(errno, c.error) << c.name;
    }
    close(fd);
  }

  // A file of the kernel's that tells a length longer than its text reads
  // as a log cut at its end.
  for (const char* path : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    struct stat info {};
    std::string text;
    // The + 1 stands for the line feed that getline takes off. The reported size must be larger
    // than the line and its line feed, or the read would not come up short.
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || !std::getline(std::ifstream(path), text) ||
        static_cast<size_t>(info.st_size) <= text.size() + 1)
      continue;
    const CMP4TextParser parser(0);
    CSortGpsArray samples;
    CPulseArray pulses;
    quorvan::ReadError error;
    EXPECT_FALSE(parser.ParseFile(path, samples, pulses, {}, &error));
    EXPECT_EQ(ReadErrorText(error), std::string(path) + ": the file got shorter while it was read");
    // 0 says that the short read was no system error, which matches the text of the message.
    EXPECT_EQ(error.error, 0);
    return;
  }
  GTEST_SKIP() << "no kernel file longer than its text to read here";
}

// A file reads as its bytes do in memory, wherever its text ends: the first
// few kilobytes are looked at before the rest is read.
TEST(LogParser, AFileReadsAsItsBytesInMemory) {
  TempDir dir;
  std::string log;
  for (int s = 0; log.size() < 300000; ++s) {
    // A clock line comes every 60 rounds. Event lines followed by a line of 1500 characters, too
    // long to be read, are mixed in so that marks and skipped lines cross the borders too.
    if (s % 60 == 0) log += JoinLines({kClock});
    if (s % 500 == 7) log += JoinLines({"Power On", std::string(1500, 'w')});
    log += JoinLines({kRmc1, "P U" + std::to_string(s % 9000)});
  }
  auto strayAt = [&](size_t at) {
    std::string text = log;
    // The byte is replaced, not put in, so the log keeps its length and the later bytes their
    // offsets.
    text[at] = '\x01';
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // The first look covers 4096 bytes, so offset 4095 is its last byte and 4096 the first one
  // behind it. The cut at size - 2 takes away just the final CR LF.
  const Case cases[] = {
      {"a whole log", log},
      {"a stray byte in the first look", strayAt(100)},
      {"a stray byte on its last byte", strayAt(4095)},
      {"a stray byte just after it", strayAt(4096)},
      {"a stray byte late", strayAt(log.size() - 1000)},
      {"a last line without a line feed", log.substr(0, log.size() - 2)},
      {"as long as the first look", log.substr(0, 4096)},
      {"a byte longer", log.substr(0, 4097)},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("log.gog");
    std::string masked = MaskBytes(c.text, kDefaultLogMask);
    // The file must be written before ParseBuffer runs, because that unmasks the same bytes in
    // place.
    WriteBytes(path, masked);
    const CMP4TextParser parser;
    CSortGpsArray samples, wantSamples;
    CPulseArray pulses, wantPulses;
    const size_t wantEnd =
        parser.ParseBuffer(reinterpret_cast<uint8_t*>(masked.data()), masked.size(), wantSamples, wantPulses);
    LogTextExtent extent;
    quorvan::ReadError error;
    ASSERT_TRUE(parser.ParseFile(path, samples, pulses, {}, &error, &extent)) << c.what << ": " << error.reason;
    // The size is that of the whole file, even when a stray byte ends its text early.
    EXPECT_EQ(extent.fileSize, c.text.size()) << c.what;
    EXPECT_EQ(extent.textEnd, wantEnd) << c.what;
    ASSERT_EQ(samples.GetSize(), wantSamples.GetSize()) << c.what;
    for (int i = 0; i < samples.GetSize(); ++i)
      ASSERT_TRUE(samples[i].time == wantSamples[i].time && samples[i].powerOn == wantSamples[i].powerOn) << c.what;
    ASSERT_EQ(pulses.GetSize(), wantPulses.GetSize()) << c.what;
    for (int i = 0; i < pulses.GetSize(); ++i)
      ASSERT_TRUE(pulses[i].time == wantPulses[i].time && pulses[i].speed == wantPulses[i].speed &&
                  pulses[i].powerOn == wantPulses[i].powerOn)
          << c.what;
  }
}

// The buffer holds the unmasked bytes afterwards, every one of them, those
// after the byte that ended the log too (as the fuzz check once found them
// masked still past a 16 KiB block).
TEST(LogParser, ABufferIsUnmaskedWhollyWhereverItsTextEnds) {
  const std::string clock = std::string(kClock) + "\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a clock line, a NUL, 16,368 'A', ABCD", clock + '\0' + std::string(16368, 'A') + "ABCD"},
      {"a stray byte in a later block", clock + std::string(40000, 'B') + "\x02" + std::string(20000, 'C')},
      {"text to the end", clock + std::string(40000, 'D')},
  };
  for (const auto& c : cases) {
    std::string bytes = MaskBytes(c.text, 0x5A);
    const CMP4TextParser parser(0x5A);
    CSortGpsArray samples;
    CPulseArray pulses;
    const size_t end = parser.ParseBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), samples, pulses);
    // The length 2 keeps the NUL in the set of bytes searched for. If neither byte is there,
    // find_first_of gives npos and min turns that into the size of the text.
    EXPECT_EQ(end, std::min(c.text.find_first_of(std::string("\0\x02", 2)), c.text.size())) << c.what;
    EXPECT_TRUE(bytes == c.text) << c.what;
  }
}

// A cancel stops a long parse within a few thousand lines.
TEST(LogParser, ACancelStopsTheParse) {
  // Read to its end this log would give about 53,000 samples and pulses, some 26,667 of each, so
  // the bound below can hold only if the parse stops early.
  std::string text = JoinLines({kClock});
  while (text.size() < 2000000) text += JoinLines({kRmc1, "P U1"});
  std::string bytes = MaskBytes(text, kDefaultLogMask);
  const CMP4TextParser parser;
  CSortGpsArray samples;
  CPulseArray pulses;
  // The flag is up before the parse starts, so the parser has to heed it and must not clear it. It
  // is lowered again before the check, for the tests that follow.
  cancelRequested = 1;
  parser.ParseBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), samples, pulses);
  cancelRequested = 0;
  EXPECT_LE(samples.GetSize() + pulses.GetSize(), 16384);
}

TEST(LogParser, AnEmptyBufferGivesNothing) {
  const CMP4TextParser parser;
  CSortGpsArray samples;
  CPulseArray pulses;
  // One real byte gives a valid pointer to pass along with the length 0.
  uint8_t none = 0;
  EXPECT_EQ(parser.ParseBuffer(&none, 0, samples, pulses), 0u);
  EXPECT_EQ(samples.GetSize(), 0);
  EXPECT_EQ(pulses.GetSize(), 0);
}

TEST(LogParser, ProgressRisesToOneHundredPercent) {
  TempDir dir;
  const std::string path = dir.File("p.gog");
  WriteBytes(path, MaskBytes(JoinLines({kClock, kRmc1, kRmc2, "P U1"}), kDefaultLogMask));
  std::vector<int> seen;
  CSortGpsArray samples;
  CPulseArray pulses;
  const CMP4TextParser parser;
  ASSERT_TRUE(parser.ParseFile(path, samples, pulses, [&](int percent) { seen.push_back(percent); }));
  ASSERT_FALSE(seen.empty());
  // Sorted allows the same percentage twice; what may not happen is a step back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
}

TEST(LogParser, MaskText) {
  // Hexadecimal needs its 0x or 0X, so "5A" is refused while "90" is read as decimal. 0x100 is
  // 256, one more than a byte holds.
  EXPECT_EQ(ParseMaskText("0x5A"), 0x5A);
  EXPECT_EQ(ParseMaskText("0XFF"), 0xFF);
  EXPECT_EQ(ParseMaskText("90"), 90);
  EXPECT_FALSE(ParseMaskText("0x100"));
  EXPECT_FALSE(ParseMaskText("0x"));
  EXPECT_FALSE(ParseMaskText("5A"));
  EXPECT_FALSE(ParseMaskText("-1"));
  EXPECT_FALSE(ParseMaskText(""));
}

// Every program reads the mask of the environment by one rule: unset is the
// default, a mask is taken, anything else is refused and named.
TEST(LogParser, MaskFromTheEnvironment) {
  struct Case {
    const char* value;  // null: not set
    std::optional<uint8_t> mask;
  };
  // A variable that is set but empty is refused; the default is for one that is not set at all.
  const Case cases[] = {
      {nullptr, kDefaultLogMask}, {"0x3C", 0x3C},         {"60", 60}, {"0xff", 0xFF}, {"blue", std::nullopt},
      {"", std::nullopt},         {"0x100", std::nullopt}};
  for (const Case& c : cases) {
    const std::string label = c.value ? c.value : "(not set)";
    ScopedEnvironment variable(kLogMaskVariable, c.value);
    std::string error;
    EXPECT_EQ(LogMaskFromEnvironment(&error), c.mask) << label;
    if (c.mask) {
      EXPECT_EQ(error, "") << label;
    } else {
      // The value can go into the message because the one null case has a mask and does not come
      // here.
      EXPECT_EQ(error, std::string("QUORVAN_LOG_MASK='") + c.value + "' is not a mask (give 0x00 to 0xFF or 0 to 255)");
    }
  }
}

// The mask a parser is made with is the one it reads with.
TEST(LogParser, ReadsWithTheMaskItWasMadeWith) {
  TempDir dir;
  const std::string path = dir.File("m.gog");
  WriteBytes(path, MaskBytes(JoinLines({kClock, kRmc1}), 0x3C));
  // The same file gives its one sample under the mask it was written with and none under the
  // default. ParseFile succeeds both times, so a wrong mask shows in the count alone.
  for (const auto& [mask, samples] : {std::pair<uint8_t, int>{0x3C, 1}, {kDefaultLogMask, 0}}) {
    const CMP4TextParser parser(mask);
    EXPECT_EQ(parser.Mask(), mask);
    CSortGpsArray read;
    CPulseArray pulses;
    ASSERT_TRUE(parser.ParseFile(path, read, pulses));
    // The cast prints the mask as a number; a uint8_t would be written as a character.
    EXPECT_EQ(read.GetSize(), samples) << int(mask);
  }
}

}  // namespace
