// Real receivers' recordings, wrapped into the camera's format: every RMC
// sentence up to the first byte that is not text must become a sample with
// the sentence's time and position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acquisition/log_parser.h"
#include "base/local_time.h"
#include "tests/acquisition/log_fixture.h"

using namespace quorvan;

namespace {

namespace fs = std::filesystem;

// Set at configure time; empty when the build found no corpus.
const fs::path kCorpusDir = QUORVAN_NMEA_CORPUS;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsText(unsigned char c) { return c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E); }

struct ExpectedFix {
  int64_t time;
  float latitude, longitude;
};

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream s(line);
  std::string field;
  while (std::getline(s, field, ',')) fields.push_back(field);
  return fields;
}

// An independent reading of the RMC sentences: lines up to the first byte
// that is not text, talkers GP/GN/GL/GA/GB/BD.
std::vector<ExpectedFix> ExpectedFixes(const std::string& text) {
  std::vector<ExpectedFix> fixes;
  size_t end = 0;
  while (end < text.size() && IsText(static_cast<unsigned char>(text[end]))) ++end;
  std::string usable = text.substr(0, end);
  if (end < text.size()) usable.resize(usable.rfind('\n') + 1);  // a line cut by the first non-text byte is lost
  std::stringstream lines(usable);
  std::string line;
  while (std::getline(lines, line)) {
    bool rmc = false;
    for (const char* talker : {"GPRMC", "GNRMC", "GLRMC", "GARMC", "GBRMC", "BDRMC"})
      rmc = rmc || line.find(talker) != std::string::npos;
    if (!rmc) continue;
    if (line.size() + 1 > CMP4TextParser::kLineBuffer - 1) continue;  // overlong lines are skipped
    std::vector<std::string> f = SplitFields(line);
    f.resize(10);
    const int hh = std::atoi(f[1].substr(0, 2).c_str());
    const int mm = f[1].size() < 3 ? 0 : std::atoi(f[1].substr(2, 2).c_str());
    const int ss = f[1].size() < 5 ? 0 : static_cast<int>(std::strtod(f[1].substr(4, 5).c_str(), nullptr) + 0.5);
    const int day = std::atoi(f[9].substr(0, 2).c_str());
    const int month = f[9].size() < 3 ? 0 : std::atoi(f[9].substr(2, 2).c_str());
    const int yy = f[9].size() < 5 ? 0 : std::atoi(f[9].substr(4, 2).c_str());
    float lat = static_cast<float>(std::strtod(f[3].c_str(), nullptr));
    if (f[4].empty() || f[4][0] != 'N') lat = -lat;
    float lon = static_cast<float>(std::strtod(f[5].c_str(), nullptr));
    if (f[6].empty() || f[6][0] != 'E') lon = -lon;
    fixes.push_back({LocalTimeFromFields(FullYearFromTwoDigits(yy), month, day, hh + 9, mm, ss), lat, lon});
  }
  return fixes;
}

class NmeaCorpus : public testing::TestWithParam<std::string> {};

TEST_P(NmeaCorpus, EveryRmcBecomesASample) {
  if (kCorpusDir.empty()) GTEST_SKIP() << "the build found no NMEA corpus (QUORVAN_NMEA_CORPUS)";
  const fs::path file = kCorpusDir / GetParam();
  ASSERT_TRUE(fs::is_regular_file(file)) << file << " is missing from the corpus the build was given";
  const std::string original = ReadFile(file);
  const std::vector<ExpectedFix> expected = ExpectedFixes(original);
  // The u-blox capture has binary noise before its first RMC, which ends the log.
  if (GetParam() != "gpsd_ublox-8.log") {
    ASSERT_FALSE(expected.empty());
  }

  // The camera's own lines come first, so the recording is unchanged after them.
  TempDir dir;
  const std::string wrapped = "Power On\r\nT261214 081000\r\nP U1000\r\n" + original;
  const ParsedLog log = ParseLogBytes(dir, wrapped, 0xA7);
  ASSERT_TRUE(log.ok) << quorvan::ReadErrorText(log.error);
  ASSERT_EQ(log.samples.GetSize(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const CGps& s = log.samples[static_cast<int>(i)];
    ASSERT_EQ(s.time, expected[i].time) << "fix " << i;
    ASSERT_EQ(s.latitude, expected[i].latitude) << "fix " << i;
    ASSERT_EQ(s.longitude, expected[i].longitude) << "fix " << i;
  }
  if (!expected.empty()) {
    EXPECT_EQ(log.samples[0].powerOn, 1);
  }
  ASSERT_GE(log.pulses.GetSize(), 1);
  EXPECT_EQ(log.pulses[0].powerOn, 1);
}

INSTANTIATE_TEST_SUITE_P(Receivers, NmeaCorpus,
                         testing::Values("aerorust_nmea1.log", "gpsbabel_track.nmea", "gpsd_nmea-rtk.log",
                                         "gpsd_quectel-l76k-nmea.log", "gpsd_rx210.log", "gpsd_telit-he910.log",
                                         "gpsd_ublox-8.log", "marineapi_garmin-gps15h.txt",
                                         "qtpositioning_satelliteinfo-nmealog.txt", "signalk_gps.log"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
