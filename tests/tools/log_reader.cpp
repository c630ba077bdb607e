/*
 * Turns a masked log into one record per pulse second and a list of format problems, then finds
 * driving events in those records. DecodeLog unmasks the whole file and walks its CR LF lines
 * once, carrying the clock, the pulse count and the power-on flag from line to line. A position
 * line attaches to the newest pulse second, so line order matters. Format breaks are noted and the
 * walk goes on, except when the last CR LF is missing. FindSpeedEvents needs only the decoded
 * seconds, in order, with their power-on marks.
 */
#include "tests/tools/log_reader.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace logsim_test {
namespace {

// Degrees and minutes are run together in NMEA text: 3541.1300 with two degree digits is 35 +
// 41.13 / 60 = 35.6855.
double Degrees(const std::string& nmea, int degreeDigits) {
  return std::stod(nmea.substr(0, degreeDigits)) + std::stod(nmea.substr(degreeDigits)) / 60.0;
}

// XORs the characters between the leading $ and the last *, then compares the sum as two
// upper-case hex digits. Callers pass only lines their regex matched, so the star is there.
bool ChecksumMatches(const std::string& line) {
  const std::size_t star = line.rfind('*');
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sum);
  return line.substr(star + 1) == hex;
}

int Field(const std::smatch& m, int i) { return std::stoi(m[i].str()); }

}  // namespace

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t JapanSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC, so the machine's time zone has no effect, as it would with
  // mktime.
  return static_cast<std::int64_t>(timegm(&tm));
}

DecodedLog DecodeLog(const std::filesystem::path& path, std::uint8_t mask) {
  static const std::regex clockLine(R"(T(\d\d)(\d\d)(\d\d) (\d\d)(\d\d)(\d\d))");
  static const std::regex pulseLine(R"(P U(\d+))");
  static const std::regex rmc(
      R"(\$GPRMC,(\d\d)(\d\d)(\d\d)\.00,([AV]),(\d{4}\.\d{4}),N,(\d{5}\.\d{4}),E,([\d.]*),([\d.]*),(\d\d)(\d\d)(\d\d),,,[AN]\*[0-9A-F]{2})");
  static const std::regex gga(R"(\$GPGGA,(\d\d)(\d\d)(\d\d)\.00,[^*]*\*[0-9A-F]{2})");

  DecodedLog log;
  std::string text = ReadBytes(path);
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ mask);
  if (text.empty()) log.problems.push_back("empty file");

  bool clockSet = false;   // a clock line was seen in this session
  std::int64_t clock = 0;  // time the next pulse line gets
  int pulsesSinceClock = 0;
  bool powerOnPending = false;
  std::size_t pos = 0;
  for (int number = 1; pos < text.size(); ++number) {
    const std::size_t end = text.find("\r\n", pos);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (end == std::string::npos) {
      log.problems.push_back(where + "no CR LF at the end of the file");
      break;
    }
    const std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (std::any_of(line.begin(), line.end(), [](char c) { return c < 0x20 || c > 0x7E; })) {
      log.problems.push_back(where + "byte that is not printable text");
      continue;
    }
    std::smatch m;
    if (line == "Power On") {
      ++log.powerOns;
      powerOnPending = true;
      clockSet = false;
    } else if (std::regex_match(line, m, clockLine)) {
      const std::int64_t t =
          JapanSeconds(2000 + Field(m, 1), Field(m, 2), Field(m, 3), Field(m, 4), Field(m, 5), Field(m, 6));
      // After 12:00:00 and 60 pulses the line must read 12:01:00. The new time is taken even on a
      // mismatch, so one slip is not reported again at later clock lines.
      if (clockSet && (pulsesSinceClock != 60 || t != clock))
        log.problems.push_back(where + "clock line after " + std::to_string(pulsesSinceClock) +
                               " pulses disagrees with the counted clock");
      clock = t;
      clockSet = true;
      pulsesSinceClock = 0;
    } else if (std::regex_match(line, m, pulseLine)) {
      if (!clockSet) {
        log.problems.push_back(where + "pulse line before any clock line of its session");
        continue;
      }
      // Equality reports a missing clock line once, at the 61st pulse.
      if (pulsesSinceClock == 60) log.problems.push_back(where + "60 s without a clock line");
      // The pulse line holds hundredths of km/h: 4550 becomes 45.5.
      log.seconds.push_back(PulseSecond{clock++, std::stoi(m[1].str()) / 100.0, powerOnPending, std::nullopt});
      powerOnPending = false;
      ++pulsesSinceClock;
    } else if (std::regex_match(line, m, rmc)) {
      if (!ChecksumMatches(line)) log.problems.push_back(where + "wrong checksum");
      // The RMC day is the UTC day, which the +9 hours may move on.
      const std::int64_t japan =
          JapanSeconds(2000 + Field(m, 11), Field(m, 10), Field(m, 9), Field(m, 1), Field(m, 2), Field(m, 3)) +
          9 * 3600;
      // A second RMC for the same pulse second lands here too, since the fix is already set.
      if (log.seconds.empty() || log.seconds.back().time != japan || log.seconds.back().fix)
        log.problems.push_back(where + "RMC time is not that of the pulse second before it");
      else
        log.seconds.back().fix = Fix{m[4].str()[0], Degrees(m[5].str(), 2), Degrees(m[6].str(), 3)};
    } else if (std::regex_match(line, m, gga)) {
      if (!ChecksumMatches(line)) log.problems.push_back(where + "wrong checksum");
    } else {
      log.problems.push_back(where + "unknown line '" + line + "'");
    }
  }
  return log;
}

SpeedEvents FindSpeedEvents(const std::vector<PulseSecond>& seconds) {
  SpeedEvents events;
  int above = 0, still = 0;
  // Ends both open runs at a power-on and at the end of the log, so no run spans two sessions.
  auto closeRuns = [&] {
    if (above > 0) events.runsAbove80.push_back(above);
    if (still > 0) events.stops.push_back(still);
    above = still = 0;
  };
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    const PulseSecond& s = seconds[i];
    if (s.powerOn) closeRuns();
    if (i > 0 && !s.powerOn) {
      // Both speeds are narrowed to float before subtracting. From 60 to 45 is -15, a braking;
      // from 60 to 45.5 is -14.5 and only feeds largestOtherStep.
      const float step = static_cast<float>(s.speed) - static_cast<float>(seconds[i - 1].speed);
      if (step <= -15.0f)
        ++events.brakings;
      else if (step >= 12.0f)
        ++events.accelerations;
      else
        events.largestOtherStep = std::max(events.largestOtherStep, std::fabs(static_cast<double>(step)));
    }
    if (s.speed > 80.0) {
      ++above;
    } else if (above > 0) {
      events.runsAbove80.push_back(above);
      above = 0;
    }
    if (s.speed == 0.0) {
      ++still;
    } else if (still > 0) {
      events.stops.push_back(still);
      still = 0;
    }
  }
  closeRuns();
  return events;
}

}  // namespace logsim_test
