/*
 * Turns one simulated second into the camera's text lines and writes such text to disk with each
 * byte XORed with a one-byte mask. SessionSecondLines assembles the lines: clock lines in Japan
 * time, receiver sentences in UTC, the latter passing through a shared checksum step.
 * MaskedLogFile keeps the first error it meets; after that Append does nothing, so a caller can
 * write on and look at the outcome once, from Close.
 */
#include "tools/logsim/log_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace quorvan {

namespace logsim {
namespace {

std::string Format(const char* format, auto... args) {
  char buffer[256];
  // A negative n means the conversion failed and yields an empty string.
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, static_cast<std::size_t>(n < 0 ? 0 : n));
}

std::string NmeaTime(const CivilTime& utc) { return Format("%02d%02d%02d.00", utc.hour, utc.minute, utc.second); }
std::string NmeaDate(const CivilTime& utc) { return Format("%02d%02d%02d", utc.day, utc.month, utc.year % 100); }

std::string Position(const DriveSecond& s) {
  return NmeaCoordinate(s.latitude, 2) + ",N," + NmeaCoordinate(s.longitude, 3) + ",E";
}

}  // namespace

std::string NmeaChecksum(std::string_view body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return Format("%02X", sum);
}

std::string NmeaSentence(std::string_view body) {
  std::string s = "$";
  s += body;
  s += '*';
  s += NmeaChecksum(body);
  return s;
}

std::string NmeaCoordinate(double degrees, int degreeDigits) {
  // Whole ten-thousandths of a minute first, so 59.99996' never prints as 60.0000'.
  const long long units = std::llround(degrees * 600000.0);
  // 35.6581 degrees is 21394860 units: 35 whole degrees leave 394860, which is 39 minutes and
  // 4860, printed as 3539.4860.
  const long long minutes = units % 600000;
  return Format("%0*lld%02lld.%04lld", degreeDigits, units / 600000, minutes / 10000, minutes % 10000);
}

std::string RmcSentence(const CivilTime& utc, const DriveSecond& second, const DriveSecond& lastFix) {
  // FixKind::None would fall through to the status A sentence, so the caller must filter it out,
  // as SessionSecondLines does.
  if (second.fix == FixKind::Invalid)
    return NmeaSentence("GPRMC," + NmeaTime(utc) + ",V," + Position(lastFix) + ",,," + NmeaDate(utc) + ",,,N");
  return NmeaSentence("GPRMC," + NmeaTime(utc) + ",A," + Position(second) +
                      Format(",%.2f,%.1f,", second.gpsKnots, second.course) + NmeaDate(utc) + ",,,A");
}

std::string GgaSentence(const CivilTime& utc, const DriveSecond& second, int k) {
  if (second.fix == FixKind::Invalid) return NmeaSentence("GPGGA," + NmeaTime(utc) + ",,,,,0,00,99.99,,,,,,");
  // Satellites, dilution and height wander slowly, as they do on a real receiver.
  const int satellites = 7 + (k / 53) % 5;
  // The integer division comes first, so the values move in steps: k = 100 gives 8 satellites,
  // dilution 1.1 and height 22.5.
  const double hdop = 0.8 + (k / 31) % 6 * 0.1;
  const double height = 20.0 + (k / 17) % 30 * 0.5;
  return NmeaSentence("GPGGA," + NmeaTime(utc) + "," + Position(second) +
                      Format(",1,%02d,%.1f,%.1f,M,39.4,M,,", satellites, hdop, height));
}

std::string ClockLine(const CivilTime& japan) {
  return Format("T%02d%02d%02d %02d%02d%02d", japan.year % 100, japan.month, japan.day, japan.hour, japan.minute,
                japan.second);
}

std::string PulseLine(double kmh) { return Format("P U%lld", std::llround(kmh * 100.0)); }

std::string SessionSecondLines(int k, std::int64_t utc, const DriveSecond& second, const DriveSecond& lastFix) {
  std::string lines;
  if (k == 0) lines += "Power On\r\n";
  // Second 0 passes this test too, so a clock line directly follows "Power On".
  if (k % 60 == 0) lines += ClockLine(JapanTimeFromUtc(utc)) + "\r\n";
  lines += PulseLine(second.speedKmh) + "\r\n";
  if (second.fix != FixKind::None) {
    const CivilTime t = CivilFromSeconds(utc);
    lines += RmcSentence(t, second, lastFix) + "\r\n";
    lines += GgaSentence(t, second, k) + "\r\n";
  }
  return lines;
}

MaskedLogFile::MaskedLogFile(const std::filesystem::path& path, std::uint8_t mask)
    : path_(path), mask_(mask), file_(std::fopen(path.c_str(), "wb")) {
  if (!file_) error_ = "cannot create " + path_.string() + ": " + std::strerror(errno);
}

void MaskedLogFile::Append(std::string& text) {
  if (!Ok()) return;
  // This overwrites the caller's string, which is no longer plain text afterwards.
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ mask_);
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size())
    error_ = "cannot write " + path_.string() + ": " + std::strerror(errno);
  bytes_ += static_cast<std::int64_t>(text.size());
}

bool MaskedLogFile::Close() {
  if (file_) {
    // Releasing first keeps the smart pointer from closing the file a second time. fclose flushes
    // buffered bytes, so a full disk may show up only here.
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0 && Ok()) error_ = "cannot write " + path_.string() + ": " + std::strerror(errno);
  }
  return Ok();
}

}  // namespace logsim

}  // namespace quorvan
