#pragma once
// A reader of camera logs for the simulator's tests, written apart from the
// project's parser so that the two check each other: unmasks a file, splits it
// at CR LF, checks every line's kind and checksum, and times each pulse second
// by the camera's clock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace logsim_test {

struct Fix {
  char status = 'A';
  double latitude = 0.0;  // degrees
  double longitude = 0.0;
};

struct PulseSecond {
  std::int64_t time = 0;  // camera clock, Japan time read as UTC seconds
  double speed = 0.0;     // km/h
  bool powerOn = false;   // first second of a power-on session
  std::optional<Fix> fix;
};

struct DecodedLog {
  std::vector<PulseSecond> seconds;
  std::vector<std::string> problems;  // every way the file breaks the format, with its line number
  int powerOns = 0;
};

std::string ReadBytes(const std::filesystem::path& path);
DecodedLog DecodeLog(const std::filesystem::path& path, std::uint8_t mask);

// Japan time read as UTC seconds, which is what the clock lines hold.
std::int64_t JapanSeconds(int year, int month, int day, int hour, int minute, int second);

// What the speeds of a log show, found the way the analysis looks at them.
struct SpeedEvents {
  int brakings = 0;       // one-second drops of at least 15 km/h
  int accelerations = 0;  // one-second rises of at least 12 km/h (in single precision)
  double largestOtherStep = 0.0;
  std::vector<int> runsAbove80;  // lengths in seconds of the stretches above 80 km/h
  std::vector<int> stops;        // lengths in seconds of the stretches at speed 0
};
SpeedEvents FindSpeedEvents(const std::vector<PulseSecond>& seconds);

}  // namespace logsim_test
