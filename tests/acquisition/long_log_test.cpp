// Logs long enough to be read on threads of their own while they are parsed
// (in two parts at once): they must read exactly as the same bytes do in
// memory, a read that fails must take back everything, and a cancel must
// stop the readers too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "acquisition/log_buffer.h"
#include "acquisition/log_parser.h"
#include "base/run_control.h"
#include "tests/acquisition/log_fixture.h"

namespace {

using quorvan::LogBuffer;
using quorvan::ReadAhead;

// The parsers here read logs beside their parse from a shorter length than
// the usual one, so that the logs stay small.
constexpr size_t kReadAheadFrom = 2 * ReadAhead::kPiece;
constexpr size_t kLongLog = kReadAheadFrom + 12345;  // not a whole number of pieces
const CMP4TextParser kParser(kDefaultLogMask, kReadAheadFrom);

// One second of a drive: a fix, the receiver's other sentence and a pulse,
// the second counted on from `second`.
std::string Second(int second) {
  char rmc[96], gga[96];
  std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d.00,A,3541.1234,N,13945.6789,E,%d.%02d,45.0,131226,,,A*00",
                (second / 3600) % 24, (second / 60) % 60, second % 60, second % 40, second % 100);
  std::snprintf(gga, sizeof gga, "$GPGGA,%02d%02d%02d.00,3541.1234,N,13945.6789,E,1,07,0.8,20.0,M,39.4,M,,*5E",
                (second / 3600) % 24, (second / 60) % 60, second % 60);
  return std::string(rmc) + "\r\n" + gga + "\r\nP U" + std::to_string(second % 9000) + "\r\n";
}

// A log of at least `bytes`, with a clock line every clockEvery seconds (0:
// only at the start, -1: never), a power-on every powerOnEvery seconds and
// now and then a line too long to keep.
std::string LongLogText(size_t bytes, int clockEvery, int powerOnEvery) {
  std::string text;
  text.reserve(bytes + 4096);
  for (int s = 0; text.size() < bytes; ++s) {
    if (clockEvery >= 0 && (s == 0 || (clockEvery > 0 && s % clockEvery == 0))) {
      char clock[32];
      std::snprintf(clock, sizeof clock, "T261214 %02d%02d%02d\r\n", (s / 3600) % 24, (s / 60) % 60, s % 60);
      text += clock;
    }
    if (s % powerOnEvery == powerOnEvery - 1) text += "Power On\r\n";
    if (s % 5000 == 17) text += std::string(1500, 'w') + "\r\n";
    text += Second(s);
  }
  text.resize(bytes);
  return text;
}

auto Fields(const CGps& g) {
  return std::make_tuple(g.flags, g.year, g.month, g.day, g.hour, g.minute, g.second, g.valid, g.latitude, g.longitude,
                         g.speed, g.course, g.address, g.time, g.powerOn, g.distance, g.fuelEconomy, g.addressSet);
}

void ExpectSameRecords(const CSortGpsArray& samples, const CPulseArray& pulses, const CSortGpsArray& wantSamples,
                       const CPulseArray& wantPulses, const std::string& what) {
  ASSERT_EQ(samples.GetSize(), wantSamples.GetSize()) << what;
  for (int i = 0; i < samples.GetSize(); ++i)
    ASSERT_TRUE(Fields(samples[i]) == Fields(wantSamples[i])) << what << ", sample " << i;
  ASSERT_EQ(pulses.GetSize(), wantPulses.GetSize()) << what;
  for (int i = 0; i < pulses.GetSize(); ++i) {
    ASSERT_EQ(pulses[i].time, wantPulses[i].time) << what << ", pulse " << i;
    ASSERT_EQ(pulses[i].speed, wantPulses[i].speed) << what << ", pulse " << i;
    ASSERT_EQ(pulses[i].powerOn, wantPulses[i].powerOn) << what << ", pulse " << i;
  }
  EXPECT_EQ(pulses.clock, wantPulses.clock) << what;
}

// Arrays that already hold a file's records, as a caller that appends has.
void HoldEarlierRecords(CSortGpsArray& samples, CPulseArray& pulses) {
  CGps earlier;
  earlier.time = 12345;
  earlier.address = "an address long enough to live on the heap";
  samples.Add(earlier);
  pulses.Add(CPulse{777, 1.5, 1});
  pulses.clock = 778;
}

// Writes the log's text masked to path and expects ParseFile to read it as
// ParseBuffer reads the same bytes, both appending to earlier records;
// returns the samples read.
int ExpectTheFileReadsAsItsBytes(const CMP4TextParser& parser, const std::string& path, const std::string& text,
                                 const std::string& what) {
  std::string masked = MaskBytes(text, kDefaultLogMask);
  WriteBytes(path, masked);
  CSortGpsArray samples, wantSamples;
  CPulseArray pulses, wantPulses;
  HoldEarlierRecords(samples, pulses);
  HoldEarlierRecords(wantSamples, wantPulses);
  const size_t wantEnd =
      parser.ParseBuffer(reinterpret_cast<uint8_t*>(masked.data()), masked.size(), wantSamples, wantPulses);
  LogTextExtent extent;
  std::string error;
  EXPECT_TRUE(parser.ParseFile(path, samples, pulses, {}, &error, &extent)) << what << ": " << error;
  EXPECT_EQ(extent.fileSize, text.size()) << what;
  EXPECT_EQ(extent.textEnd, wantEnd) << what;
  ExpectSameRecords(samples, pulses, wantSamples, wantPulses, what);
  return wantSamples.GetSize();
}

TEST(LongLog, ReadsAsTheSameBytesInMemory) {
  TempDir dir;
  const std::string path = dir.File("long.gog");
  struct Case {
    const char* what;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({"clock lines now and then", LongLogText(kLongLog, 4000, 700)});
  cases.push_back({"one clock line at the start, power-ons often", LongLogText(kLongLog, 0, 7)});
  cases.push_back({"no clock line: every pulse is dropped", LongLogText(kLongLog, -1, 300)});
  {
    std::string text = LongLogText(kLongLog, 4000, 700);
    text[text.size() - 1000] = '\x01';  // a stray byte late in the log
    cases.push_back({"a stray byte late", std::move(text)});
  }
  {
    std::string text = LongLogText(kLongLog, 4000, 700);
    text[text.size() / 5] = static_cast<char>(0xC3);
    cases.push_back({"a stray byte early", std::move(text)});
  }
  {
    std::string text = LongLogText(kLongLog, 4000, 700);
    text.pop_back();
    text.back() = 'x';  // the last line has no line feed
    cases.push_back({"a last line without a line feed", std::move(text)});
  }
  cases.push_back({"exactly the length a reader starts at", LongLogText(kReadAheadFrom, 2000, 500)});
  for (const Case& c : cases) {
    EXPECT_GT(ExpectTheFileReadsAsItsBytes(kParser, path, c.text, c.what), 1000) << c.what;
    ExpectTheFileReadsAsItsBytes(kParser.InOnePart(), path, c.text, std::string(c.what) + ", in one part");
    if (HasFailure()) return;
  }
}

TEST(LongLog, FromTheUsualLengthOnALogIsReadBesideItsParse) {
  TempDir dir;
  const std::string text = LongLogText(CMP4TextParser::kBytesWorthReadAhead, 4000, 700);
  ExpectTheFileReadsAsItsBytes(CMP4TextParser(), dir.File("usual.gog"), text, "the usual length");
}

// Lines that carry nothing, quick to read: n bytes of them.
std::string Padding(size_t n) {
  std::string text;
  while (n > 0) {
    const size_t line = std::min<size_t>(n, 2000);
    text += line == 1 ? "\n" : std::string(line - 2, 'x') + "\r\n";
    n -= line;
  }
  return text;
}

// A long log is parsed in two parts at once, the second from the line after
// the first line end at or past its middle piece: whatever lines meet there
// (a power-on still pending, pulses before the second part's first clock
// line, with or without a clock line in the first part, a stray byte, a
// line too long to keep) read as one pass over the whole reads them.
TEST(LongLog, TheSecondPartJoinsTheFirstAsOnePassReadsThem) {
  TempDir dir;
  const std::string path = dir.File("parts.gog");
  const size_t middle = ReadAhead::SecondPartStart(kLongLog);
  ASSERT_GT(middle, 0u);
  const std::string kRmc = "$GPRMC,231000.00,A,3541.1234,N,13945.6789,E,10.0,45.0,131226,,,A*00\r\n";
  const std::string kGga = "$GPGGA,231000.00,3541.1234,N,13945.6789,E,1,07,0.8,20.0,M,39.4,M,,*5E\r\n";
  const std::string events = "Power On\r\n" + kRmc + kGga + "P U200\r\nP U300\r\n";
  struct Case {
    const char* what;
    std::string before, at, after;
  };
  const Case cases[] = {
      {"a clock in the first part only", "T261214 081000\r\nP U1\r\n", events, "P U400\r\n"},
      {"a clock in both parts", "T261214 081000\r\nP U1\r\n", events, "P U400\r\nT261214 090000\r\nP U5\r\n"},
      {"a clock in the second part only", "Power On\r\nP U1\r\n", events, "P U400\r\nT261214 090000\r\nP U5\r\n"},
      {"no clock at all", "P U1\r\n", events, "Power On\r\nP U400\r\n"},
      {"a power-on in the second part before its first clock", "P U1\r\n", kRmc + "P U200\r\n",
       "Power On\r\nP U400\r\nT261214 090000\r\nP U5\r\n"},
      {"a stray byte", "T261214 081000\r\n", "P U1\r\nxx\x01" + kRmc + "P U2\r\n", "P U400\r\n"},
      {"a line too long to keep", "T261214 081000\r\n", std::string(3000, 'w') + "\r\n" + events, "P U400\r\n"},
  };
  for (const Case& c : cases) {
    // The middle in the power-on, on its line feed, just after it, in the
    // fix and in the other sentence.
    for (size_t near : {size_t{1}, size_t{9}, size_t{10}, size_t{40}, size_t{120}}) {
      const std::string what = std::string(c.what) + ", " + std::to_string(near) + " bytes before the middle";
      std::string text = c.before + Padding(middle - near - c.before.size()) + c.at + c.after;
      text += Padding(kLongLog - text.size());
      ExpectTheFileReadsAsItsBytes(kParser, path, text, what);
      if (HasFailure()) return;
    }
  }
}

// A log cut while its reader runs (rewritten, copied over) fails as a log
// cut before the read does, and takes back every record it had added.
TEST(LongLog, ALogCutWhileItIsReadContributesNothing) {
  TempDir dir;
  const std::string path = dir.File("cut.gog");
  const std::string masked = MaskBytes(LongLogText(2 * kLongLog, 0, 700), kDefaultLogMask);
  const CMP4TextParser& parser = kParser;
  CSortGpsArray whole;
  CPulseArray wholePulses;
  WriteBytes(path, masked);
  ASSERT_TRUE(parser.ParseFile(path, whole, wholePulses));
  int cuts = 0;
  for (int round = 0; round < 3; ++round) {
    WriteBytes(path, masked);
    CSortGpsArray samples, wantSamples;
    CPulseArray pulses, wantPulses;
    HoldEarlierRecords(samples, pulses);
    HoldEarlierRecords(wantSamples, wantPulses);
    bool cut = false;
    std::string error;
    // The first percent comes once the first piece is in: the rest of the
    // file is cut off then, while the reader is still on its way.
    const bool read = parser.ParseFile(
        path, samples, pulses,
        [&](int) {
          if (!cut) cut = truncate(path.c_str(), static_cast<off_t>(masked.size() / 4)) == 0;
        },
        &error);
    ASSERT_TRUE(cut);
    if (read) {
      // The reader was done before the cut: everything was read.
      EXPECT_EQ(samples.GetSize(), whole.GetSize() + 1);
      continue;
    }
    ++cuts;
    EXPECT_EQ(error, "cannot read '" + path + "': the file got shorter while it was read");
    ExpectSameRecords(samples, pulses, wantSamples, wantPulses, "after the cut");
  }
  if (cuts == 0) GTEST_SKIP() << "the reader was always done before the cut";
}

TEST(LongLog, ACancelStopsTheParseAndItsReader) {
  TempDir dir;
  const std::string path = dir.File("cancel.gog");
  WriteBytes(path, MaskBytes(LongLogText(kLongLog, 4000, 700), kDefaultLogMask));
  const CMP4TextParser& parser = kParser;
  CSortGpsArray samples;
  CPulseArray pulses;
  cancelRequested = 1;
  const bool read = parser.ParseFile(path, samples, pulses);
  cancelRequested = 0;
  EXPECT_TRUE(read);
  EXPECT_LE(samples.GetSize() + pulses.GetSize(), 16384);
}

// The reader on its own: pieces, short reads, failing reads, a stop.
TEST(ReadAhead, ReadsAndUnmasksEveryPiece) {
  TempDir dir;
  const std::string path = dir.File("bytes");
  struct Case {
    const char* what;
    size_t fileSize;
    size_t bufferSize;
    int parts;
    int partsRead;  // one for a block too short to share
    bool whole;
  };
  constexpr size_t kPiece = ReadAhead::kPiece;
  const Case cases[] = {
      {"one short piece", 1000, 1000, 1, 1, true},
      {"exactly the first piece", ReadAhead::kFirstPiece, ReadAhead::kFirstPiece, 1, 1, true},
      {"a byte into the second piece", ReadAhead::kFirstPiece + 1, ReadAhead::kFirstPiece + 1, 1, 1, true},
      {"pieces and a bit", 3 * kPiece + 5, 3 * kPiece + 5, 1, 1, true},
      {"a file shorter than its block", kPiece + 7, 2 * kPiece, 1, 1, false},
      {"two parts", 5 * kPiece + 3, 5 * kPiece + 3, 2, 2, true},
      {"two parts, a short first piece in the second", 2 * kPiece + 3, 2 * kPiece + 3, 2, 2, true},
      {"two parts asked of a block too short", kPiece + 3, kPiece + 3, 2, 1, true},
      {"two parts, the second cut short", 3 * kPiece + 7, 4 * kPiece, 2, 2, false},
  };
  for (const Case& c : cases) {
    std::string bytes(c.fileSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) ^ 0x5A);
    WriteBytes(path, bytes);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    LogBuffer buffer(c.bufferSize);
    std::vector<uint32_t> records(300000, 0xA5A5A5A5u);  // memory to fault in holds what it held
    {
      ReadAhead read(buffer, fd, 0x5A, c.parts);
      ASSERT_EQ(read.Parts(), c.partsRead) << c.what;
      const size_t half = records.size() / 2 * sizeof records[0];
      read.FaultInBeside(0, records.data(), half);
      read.FaultInBeside(c.fileSize - 1, records.data() + records.size() / 2, half, ReadAhead::When::kOnceRead);
      if (c.partsRead == 2) {
        EXPECT_EQ(read.PartStart(1), ReadAhead::SecondPartStart(c.bufferSize)) << c.what;
        EXPECT_TRUE(read.WaitFor(read.PartStart(1), read.PartStart(1) + 1)) << c.what;
      }
      EXPECT_TRUE(read.WaitFor(0, c.fileSize)) << c.what;
      EXPECT_EQ(read.WaitFor(0, c.bufferSize), c.whole) << c.what;
      errno = ENOENT;
      EXPECT_EQ(read.Finish(), c.whole) << c.what;
      if (!c.whole) {
        EXPECT_EQ(errno, 0) << c.what;
      }
    }
    close(fd);
    for (size_t i = 0; i < c.fileSize; ++i)
      ASSERT_EQ(buffer.data()[i], static_cast<uint8_t>(i * 7 + i / 4096)) << c.what << ", byte " << i;
    EXPECT_EQ(std::count(records.begin(), records.end(), 0xA5A5A5A5u), static_cast<long>(records.size())) << c.what;
  }
}

TEST(ReadAhead, AFailingReadSaysWhyAndAStopEndsTheThread) {
  TempDir dir;
  {
    const int fd = open(dir.Path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    LogBuffer buffer(100);
    ReadAhead read(buffer, fd, 0);
    EXPECT_FALSE(read.WaitFor(0, 1));
    EXPECT_FALSE(read.Finish());
    EXPECT_EQ(errno, EISDIR);
    close(fd);
  }
  const std::string path = dir.File("big");
  WriteBytes(path, std::string(8 * ReadAhead::kPiece, 'a'));
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  LogBuffer buffer(8 * ReadAhead::kPiece);
  {
    ReadAhead read(buffer, fd, 0, 2);
    ASSERT_TRUE(read.WaitFor(0, 1));
    read.Stop();  // whatever was still to read is left
  }
  {
    ReadAhead read(buffer, fd, 0, 2);  // left running: its end joins the threads
  }
  close(fd);
}

}  // namespace
