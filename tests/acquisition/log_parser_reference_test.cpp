// The parser reads sixteen bytes at a time and reads the usual RMC sentence
// in one pass; what it gives must be what the straightforward reading gives:
// byte by byte, line by line, every RMC line through CGps::Init, every time
// through mktime. Logs of every kind of line, at random, are read both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "acquisition/log_parser.h"
#include "base/lenient_numbers.h"
#include "base/local_time.h"
#include "base/run_control.h"
#include "tests/support/scoped_time_zone.h"

using namespace quorvan;

namespace {

// What a reading yields, in one form for both readings. clock is the time the next pulse would
// get; textEnd is the offset of the byte that ended the log, or the log's size if none did.
struct Parsed {
  std::vector<CGps> samples;
  std::vector<CPulse> pulses;
  int64_t clock = 0;
  size_t textEnd = 0;
};

// The line feed is left out because the caller treats it as the end of a line, not as text.
bool IsText(unsigned char c) { return c == '\r' || (c >= 0x20 && c <= 0x7E); }

// A field that starts past the end of a short line reads as 0; the size test also keeps substr
// from throwing.
int Int(const std::string& line, size_t first, size_t count) {
  return first < line.size() ? LenientInt(std::string_view(line).substr(first, count)) : 0;
}

// The straightforward reading of an unmasked log.
Parsed ReferenceParse(const std::string& text) {
  Parsed out;
  int pendingSample = 0, pendingPulse = 0;
  bool clockSet = false;
  size_t pos = 0;
  out.textEnd = text.size();
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && IsText(static_cast<unsigned char>(text[end]))) ++end;
    // A stray byte ends the log at its own offset, and the line it stands in is dropped even if
    // its start would read as a pulse or a fix.
    if (end < text.size() && text[end] != '\n') {
      out.textEnd = end;
      break;
    }
    const std::string line = text.substr(pos, end - pos);
    // Steps over the line feed. After a last line without one, pos passes the size and the loop
    // ends.
    pos = end + 1;
    // The length counts a carriage return. A line that is too long is skipped before the search
    // for "Power On", so it sets no mark.
    if (line.empty() || line.size() > CMP4TextParser::kLineBuffer - 2) continue;
    const bool powerOn = line.find("Power On") != std::string::npos;
    // There are two marks because the next sample and the next pulse each use up their own. They
    // are set before the fix is read, so a line holding both the event and a fix marks its own
    // sample.
    if (powerOn) pendingSample = pendingPulse = 1;
    bool rmc = false;
    for (const char* tag : {"GPRMC", "GNRMC", "GLRMC", "GARMC", "GBRMC", "BDRMC"})
      rmc = rmc || line.find(tag) != std::string::npos;
    if (rmc) {
      CGps sample;
      sample.Init(line, pendingSample);
      out.samples.push_back(sample);
      pendingSample = 0;
    }
    // This is no else branch: a line such as "T $GLRMC,..." gives a sample and sets the clock as
    // well. The fields stand at fixed places and the separator at place 7 is passed over: "T270104
    // 060000" gives 27, 01, 04 and then 06, 00, 00.
    if (line[0] == 'T') {
      out.clock = LocalTimeFromFields(FullYearFromTwoDigits(Int(line, 1, 2)), Int(line, 3, 2), Int(line, 5, 2),
                                      Int(line, 8, 2), Int(line, 10, 2), Int(line, 12, 2));
      clockSet = true;
    }
    // "Power On" starts with 'P' too, hence the test for it. A pulse before the first clock line
    // is dropped without using up the pending mark.
    if (line[0] == 'P' && !powerOn && clockSet) {
      CPulse pulse;
      // A pulse line carries no time of its own: it takes the clock as it stands and moves it on
      // by one second.
      pulse.time = out.clock++;
      const size_t u = line.find('U');
      if (u != std::string::npos) {
        const std::string digits = line.substr(u + 1);
        // The digits run from the first 'U' to the next one or to the end of the line and count
        // hundredths: "P U7U9" gives 7 / 100 = 0.07. Without a 'U' the speed keeps its default.
        pulse.speed = LenientInt(digits.substr(0, digits.find('U'))) / 100.0;
      }
      pulse.powerOn = pendingPulse;
      pendingPulse = 0;
      out.pulses.push_back(pulse);
    }
  }
  return out;
}

// Masks a copy, because ParseBuffer works on the bytes in place and the same text still goes to
// ReferenceParse.
Parsed ParserParse(const std::string& text, uint8_t mask) {
  std::string masked = text;
  for (char& c : masked) c = static_cast<char>(static_cast<uint8_t>(c) ^ mask);
  const CMP4TextParser parser(mask);
  CSortGpsArray samples;
  CPulseArray pulses;
  Parsed out;
  out.textEnd = parser.ParseBuffer(reinterpret_cast<uint8_t*>(masked.data()), masked.size(), samples, pulses);
  out.samples = samples.Samples();
  out.pulses = pulses.pulses;
  out.clock = pulses.clock;
  return out;
}

// Bits are compared instead of values, so that a NaN equals the same NaN and 0.0 differs from
// -0.0.
uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The counts are compared before the loops, which index want by the length of got. A failed ASSERT
// leaves just this function, so a caller that loops has to test HasFailure() itself.
void ExpectSame(const Parsed& got, const Parsed& want, const std::string& what) {
  ASSERT_EQ(got.textEnd, want.textEnd) << what;
  ASSERT_EQ(got.clock, want.clock) << what;
  ASSERT_EQ(got.samples.size(), want.samples.size()) << what;
  ASSERT_EQ(got.pulses.size(), want.pulses.size()) << what;
  for (size_t i = 0; i < got.samples.size(); ++i) {
    const CGps& a = got.samples[i];
    const CGps& b = want.samples[i];
    const std::string at = what + ", sample " + std::to_string(i);
    ASSERT_EQ(a.time, b.time) << at;
    ASSERT_EQ(std::vector<int>({a.year, a.month, a.day, a.hour, a.minute, a.second, a.valid, a.powerOn}),
              std::vector<int>({b.year, b.month, b.day, b.hour, b.minute, b.second, b.valid, b.powerOn}))
        << at;
    ASSERT_EQ(std::vector<uint32_t>({Bits(a.latitude), Bits(a.longitude), Bits(a.speed), Bits(a.course)}),
              std::vector<uint32_t>({Bits(b.latitude), Bits(b.longitude), Bits(b.speed), Bits(b.course)}))
        << at;
    // These fields are held against zero on the parser's side, not against the reference. Taking
    // the bits makes even a -0.0 fail.
    ASSERT_EQ(a.flags + a.addressSet + Bits(a.distance) + Bits(a.fuelEconomy), 0u) << at;
  }
  for (size_t i = 0; i < got.pulses.size(); ++i) {
    const CPulse& a = got.pulses[i];
    const CPulse& b = want.pulses[i];
    ASSERT_EQ(a.time, b.time) << what << ", pulse " << i;
    ASSERT_EQ(Bits(a.speed), Bits(b.speed)) << what << ", pulse " << i;
    ASSERT_EQ(a.powerOn, b.powerOn) << what << ", pulse " << i;
  }
}

// Lines of every kind a log may hold, and damaged ones.
class LineMaker {
 public:
  // In one build the same seed draws the same lines, so a log that fails comes back on the next
  // run.
  explicit LineMaker(uint32_t seed) : random_(seed) {}

  std::string Line() {
    // Four of the fourteen draws give a usual sentence; the default case is reached by 13 alone.
    switch (Pick(14)) {
      case 0:
      case 1:
      case 2:
      case 3:
        return UsualRmc();
      case 4:
        return OddRmc();
      case 5:
        return "$GPGGA," + Time() + ",3539.5711,N,13942.1798,E,1,07,0.8,20.0,M,39.4,M,,*5E";
      case 6:
      case 7:
        return "P U" + std::to_string(Pick(20000)) + (Pick(4) == 0 ? "U12" : "");
      case 8:
        return Pick(2) ? "P" : "P x" + std::to_string(Pick(99));
      case 9:
        // One draw in three puts the event and a sentence tag into one line, whose sample must
        // then take the mark of that very line.
        return Pick(3) ? "Power On" : "xxPower Onyy $GPRMC,";
      case 10:
        return Clock();
      case 11:
        // One character repeated, either 1015 to 1029 times, around the longest line that is still
        // read, or 0 to 39 times. If it is 'P' or 'T', a short one reads as a pulse or a clock
        // line.
        return std::string(Pick(2) ? 1015 + Pick(15) : Pick(40), static_cast<char>('!' + Pick(90)));
      case 12:
        return Pick(2) ? "" : "\r";
      default:
        return Junk();
    }
  }

  // n must not be 0, as it is the divisor.
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

 private:
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
    return s;
  }
  // Gives 00 to limit - 1 in two digits. The callers' limits let in values no calendar has, such
  // as second 60, hour 24, month 00 and day 00, which both readings must treat alike.
  std::string Two(int limit) {
    const uint32_t v = Pick(static_cast<uint32_t>(limit));
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
  }
  std::string Time() { return Two(24) + Two(60) + Two(61) + "." + Digits(2); }
  std::string Date() { return Two(32) + Two(13) + Two(100); }
  // The extra 9 on one line in five lies behind the last field and must not change the time.
  std::string Clock() {
    return "T" + Two(100) + Two(13) + Two(32) + (Pick(2) ? " " : "_") + Two(25) + Two(60) + Two(60) +
           (Pick(5) == 0 ? "9" : "");
  }
  std::string Decimal(int before, int after) {
    std::string s = Digits(before);
    if (after >= 0) s += "." + Digits(after);
    return s;
  }
  std::string UsualRmc() {
    return std::string(Pick(8) == 0 ? "$GNRMC," : "$GPRMC,") + Time() + "," + (Pick(5) ? "A" : "V") + "," +
           Decimal(4, 4) + "," + (Pick(6) ? "N" : "S") + "," + Decimal(5, 4) + "," + (Pick(6) ? "E" : "W") + "," +
           Decimal(1 + static_cast<int>(Pick(3)), 2) + "," + Decimal(1 + static_cast<int>(Pick(3)), 1) + "," + Date() +
           ",,,A*" + Digits(2);
  }
  // One field of a usual sentence replaced by a shape of its own.
  std::string OddRmc() {
    // Shapes on which a quick number reader and a lenient one could part: signs, exponents,
    // hexadecimal, infinities, missing digits, more digits than an int holds, and times and dates
    // that are too short or too long.
    static const char* const kFields[] = {"",
                                          " 12.5",
                                          "-3.25",
                                          "+7",
                                          "1e3",
                                          "0x1A",
                                          "inf",
                                          "nan",
                                          ".5",
                                          "5.",
                                          ".",
                                          "1.2.3",
                                          "12a",
                                          "1234567890123456.5",
                                          "123456789012345",
                                          "0.0000000000001",
                                          "99999999999999999999",
                                          "A",
                                          "210006",
                                          "210006.0",
                                          "2100",
                                          "2",
                                          "035960.60",
                                          "0301",
                                          "03012",
                                          "030127x"};
    // The tag "T $GLRMC" also makes the line a clock line, with the clock read from whatever
    // stands at the fixed places.
    std::vector<std::string> f = {Pick(6) ? "$GPRMC" : "T $GLRMC",
                                  Time(),
                                  "A",
                                  Decimal(4, 4),
                                  "N",
                                  Decimal(5, 4),
                                  "E",
                                  Decimal(1, 2),
                                  Decimal(2, 1),
                                  Date(),
                                  "",
                                  "",
                                  "A*00"};
    // Indexes 1 to 9 are the time through the date, so the tag and the tail stay as they are. One
    // line in four gets a second replacement, which may hit the same field.
    f[1 + Pick(9)] = kFields[Pick(sizeof kFields / sizeof kFields[0])];
    if (Pick(4) == 0) f[1 + Pick(9)] = kFields[Pick(sizeof kFields / sizeof kFields[0])];
    // One line in five is cut to its first 1 to 13 fields.
    const size_t kept = Pick(5) == 0 ? 1 + Pick(static_cast<uint32_t>(f.size())) : f.size();
    std::string line;
    for (size_t i = 0; i < kept; ++i) line += (i ? "," : "") + f[i];
    return line;
  }
  std::string Junk() {
    std::string s;
    const uint32_t n = Pick(60);
    // 0x20 + 0 to 94 spans 0x20 to 0x7E, so junk alone does not end the log.
    for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(0x20 + Pick(95));
    return s;
  }

  std::mt19937 random_;
};

std::string RandomLog(LineMaker& maker, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += maker.Line();
    // One line in ten ends in a bare line feed.
    text += maker.Pick(10) ? "\r\n" : "\n";
  }
  // Now and then the log ends early at a stray byte, or its last line has no line feed.
  const uint32_t ending = maker.Pick(6);
  // With at least one line, the text holds at least a line feed, so Pick is not given 0 here.
  if (ending == 0)
    text.insert(maker.Pick(static_cast<uint32_t>(text.size())), 1, static_cast<char>(0x80 + maker.Pick(0x80)));
  // The range 0x00 to 0x1F takes in CR and LF, which do not end the log; an LF merely splits a
  // line.
  if (ending == 1) text.insert(maker.Pick(static_cast<uint32_t>(text.size())), 1, static_cast<char>(maker.Pick(0x20)));
  if (ending == 2 && !text.empty()) text.pop_back();
  return text;
}

TEST(LogParserReference, RandomLogsReadAsTheStraightforwardReadingDoes) {
  // Berlin has summer time and Tokyo has not, so local times that are skipped or come twice are
  // drawn as well.
  for (const char* zone : {"Asia/Tokyo", "Europe/Berlin"}) {
    ScopedTimeZone tz(zone);
    LineMaker maker(7);
    for (int k = 0; k < 500; ++k) {
      const std::string text = RandomLog(maker, 1 + static_cast<int>(maker.Pick(400)));
      // The mask goes to the parser alone; the reference reads the plain text, so no mask may
      // change the result.
      const uint8_t mask = k % 3 == 0 ? 0x5A : static_cast<uint8_t>(maker.Pick(256));
      ExpectSame(ParserParse(text, mask), ReferenceParse(text), std::string(zone) + ", log " + std::to_string(k));
      if (HasFailure()) return;
    }
  }
}

// A log long enough to cross the parser's blocks and its tests for a cancel.
TEST(LogParserReference, ALongLogReadsAsTheStraightforwardReadingDoes) {
  ScopedTimeZone tz("Asia/Tokyo");
  LineMaker maker(11);
  const std::string text = RandomLog(maker, 60000);
  ExpectSame(ParserParse(text, 0x5A), ReferenceParse(text), "long log");
}

// Pulse speeds of every shape: the plain digits the parser reads itself,
// and the rest it leaves to the lenient reading.
TEST(LogParserReference, PulseSpeedsOfEveryShapeReadAsTheStraightforwardReadingDoes) {
  // Without a clock line first, both readings would drop the pulses and there would be nothing to
  // compare.
  std::string text = "T270104 060000\n";
  // Nine digits fit an int whatever they are (999999999 is below 2147483647); ten may not, and
  // fourteen nines do not. The shapes stand on both sides of that border, with and without a
  // second 'U' or a carriage return.
  for (const char* pulse : {"P U0",
                            "P U",
                            "P UU",
                            "P U12U3",
                            "P U999999999",
                            "P U999999999U1",
                            "P U1234567890",
                            "P U2147483647",
                            "P U99999999999999",
                            "P U-5",
                            "P U+5",
                            "P U 7",
                            "P U12x",
                            "P U1 ",
                            "PU5",
                            "P x U5",
                            "P U007",
                            "P U\r",
                            "P U12\r",
                            "P U1234567890\r",
                            "P U3 4",
                            "P Ux"})
    text += std::string(pulse) + "\n";
  ExpectSame(ParserParse(text, 0x5A), ReferenceParse(text), "pulses");
}

// The parser works through the log in blocks of 16 KiB: lines and stray
// bytes that fall on a block's edges, a line longer than a block, and logs
// that end on an edge read as the straightforward reading does.
TEST(LogParserReference, LinesAcrossTheParsersBlocksReadAsTheStraightforwardReadingDoes) {
  ScopedTimeZone tz("Asia/Tokyo");
  constexpr size_t kBlock = 16 * 1024;
  const std::string fix = "$GPRMC,210006.00,A,3539.5711,N,13942.1798,E,12.50,98.0,030127,,,A*59";
  std::string filler;  // up to the first edge, less a few bytes
  while (filler.size() + fix.size() + 1 < kBlock - 40) filler += fix + "\n";
  // These 32 bytes fit in the 40 kept free, so the filler ends before the edge. The pulse uses up
  // its mark, but the sample's mark and the running clock are still pending when the edge is
  // crossed.
  filler += "Power On\nT270104 060000\nP U1250\n";
  for (size_t near : {size_t{0}, size_t{1}, size_t{2}, size_t{15}, size_t{16}, size_t{63}, size_t{64}}) {
    // The filler is 236 sentences of 69 bytes and the 32 bytes above, 16316 in all, which leaves
    // 68 to the edge. With near at 64 the pad is 4 bytes, so the next piece starts 64 bytes before
    // the edge.
    const size_t toEdge = kBlock - filler.size();
    const std::string pad(toEdge > near ? toEdge - near : 0, 'x');
    struct Case {
      const char* what;
      std::string text;
    };
    // Where near 'y's follow the pad, the text is exactly 16384 bytes long at that point, so the
    // next byte is the first of the second block. In the first two cases the line itself starts
    // before the edge or just behind it, depending on near.
    const Case cases[] = {
        {"a fix across the edge", filler + pad + "\n" + fix + "\n" + fix + "\n"},
        {"an event and a fix in one line across the edge", filler + pad + "\nxxPower On " + fix + "\nP U5\n"},
        {"a line feed on the edge", filler + pad + std::string(near, 'y') + "\n" + fix + "\nP U300\n"},
        {"a stray byte on the edge", filler + pad + std::string(near, 'y') + "\x01" + fix + "\n"},
        {"the log ending on the edge without a line feed", filler + pad + std::string(near, 'y')},
        {"a line longer than a block", filler + std::string(kBlock + near, 'w') + "R\n" + fix + "\nP U7\n"},
        {"a fix longer than a block",
         filler + fix + std::string(2 * kBlock + near, '0') + "\nxxPower On\n" + fix + "\n"},
    };
    for (const Case& c : cases) {
      ExpectSame(ParserParse(c.text, 0x5A), ReferenceParse(c.text), std::string(c.what) + ", " + std::to_string(near));
      if (HasFailure()) return;
    }
  }
}

// A cancel during a parse stops it within a bounded number of lines: the
// parse of a long log sees it long before its end.
TEST(LogParserReference, ACancelStopsTheParseWithinAFewThousandLines) {
  std::string text;
  // That makes 400000 lines and 200000 pulses, far more than the bound at the end allows after a
  // cancel at ten percent.
  for (int i = 0; i < 200000; ++i) text += "T270104 060000\r\nP U100\r\n";
  std::string masked = text;
  for (char& c : masked) c = static_cast<char>(static_cast<uint8_t>(c) ^ kDefaultLogMask);
  const CMP4TextParser parser;
  CSortGpsArray samples;
  CPulseArray pulses;
  // -1 means the callback has not yet been told 10 percent. It keeps the count from being taken
  // twice and, checked below, proves that the cancel was really asked for.
  int pulsesAtCancel = -1;
  const size_t end =
      parser.ParseBuffer(reinterpret_cast<uint8_t*>(masked.data()), masked.size(), samples, pulses, [&](int percent) {
        if (percent == 10 && pulsesAtCancel < 0) {
          pulsesAtCancel = pulses.GetSize();
          cancelRequested = 1;
        }
      });
  // The flag is shared by the whole process, so it is cleared before the first ASSERT, which could
  // leave the test and cancel the parses of later ones.
  cancelRequested = 0;
  ASSERT_GE(pulsesAtCancel, 0);
  EXPECT_LT(end, masked.size());
  // The bound counts pulses, and there is a clock line to each, so up to about twice as many lines
  // may pass after the cancel.
  EXPECT_LE(pulses.GetSize() - pulsesAtCancel, 16384);
}

}  // namespace
