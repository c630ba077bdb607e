#pragma once
// The camera's log lines and the masked file they go into.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/logsim/drive_model.h"
#include "tools/logsim/sim_time.h"

namespace quorvan {

namespace logsim {

constexpr std::uint8_t kDefaultMask = 0x5A;

// Two upper-case hex digits: the exclusive-or of every byte between "$" and "*".
std::string NmeaChecksum(std::string_view body);
// "$" body "*" checksum.
std::string NmeaSentence(std::string_view body);
// ddmm.mmmm (two degree digits) or dddmm.mmmm (three), of a positive angle.
std::string NmeaCoordinate(double degrees, int degreeDigits);

std::string RmcSentence(const CivilTime& utc, const DriveSecond& second, const DriveSecond& lastFix);
std::string GgaSentence(const CivilTime& utc, const DriveSecond& second, int k);
std::string ClockLine(const CivilTime& japan);  // "TYYMMDD HHMMSS"
std::string PulseLine(double kmh);              // "P U<hundredths of km/h>"

// Every line the camera writes in second k of a power-on session, each ended
// by CR LF: "Power On" and a clock line at power on, a clock line every 60 s,
// the pulse line, then the receiver's RMC and GGA sentences when it sent any.
// A lost fix (status V) repeats the position of lastFix, as the receiver holds it.
std::string SessionSecondLines(int k, std::int64_t utc, const DriveSecond& second, const DriveSecond& lastFix);

// A log file being written: every byte goes out combined with the mask.
class MaskedLogFile {
 public:
  MaskedLogFile(const std::filesystem::path& path, std::uint8_t mask);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  std::int64_t Bytes() const { return bytes_; }

  // Masks the text in place and writes it.
  void Append(std::string& text);
  // Flushes and closes; false (with Error) when anything failed to reach the disk.
  bool Close();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::filesystem::path path_;
  std::uint8_t mask_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::string error_;
  std::int64_t bytes_ = 0;
};

}  // namespace logsim

}  // namespace quorvan
