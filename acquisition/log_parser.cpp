#include "acquisition/log_parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "acquisition/log_buffer.h"
#include "base/file_read.h"
#include "base/lenient_numbers.h"
#include "base/local_time.h"

namespace {
constexpr size_t kLongestLine = CMP4TextParser::kLineBuffer - 2;  // room for the line feed and the zero

bool IsLogText(uint8_t c) { return c == '\r' || (c >= 0x20 && c <= 0x7E); }

// A receiver's RMC sentence: "GPRMC", or the same sentence of the other
// talkers a multi-constellation receiver writes.
bool IsRmcTalker(char a, char b) {
  return (a == 'G' && (b == 'P' || b == 'N' || b == 'L' || b == 'A' || b == 'B')) || (a == 'B' && b == 'D');
}

bool ContainsRmc(std::string_view line) {
  // Nearly always the sentence starts the line: "$GPRMC,".
  if (line.size() >= 6 && line[3] == 'R' && line[4] == 'M' && line[5] == 'C' && IsRmcTalker(line[1], line[2]))
    return true;
  for (size_t at = line.find("RMC"); at != std::string_view::npos; at = line.find("RMC", at + 1)) {
    if (at < 2) continue;
    if (IsRmcTalker(line[at - 2], line[at - 1])) return true;
  }
  return false;
}

std::string_view Chars(std::string_view line, size_t first, size_t count) {
  return first < line.size() ? line.substr(first, count) : std::string_view{};
}

// "TYYMMDD HHMMSS": the camera's own clock, in local time.
int64_t ClockLineTime(std::string_view line, LocalTimeCache& times) {
  const int yy = LenientInt(Chars(line, 1, 2));
  return times.Convert(FullYearFromTwoDigits(yy), LenientInt(Chars(line, 3, 2)), LenientInt(Chars(line, 5, 2)),
                       LenientInt(Chars(line, 8, 2)), LenientInt(Chars(line, 10, 2)), LenientInt(Chars(line, 12, 2)));
}

// The pulse speed is the integer after the first "U", in hundredths of km/h.
double PulseSpeed(std::string_view line) {
  const size_t u = line.find('U');
  if (u == std::string_view::npos) return 0.0;
  std::string_view digits = line.substr(u + 1);
  digits = digits.substr(0, digits.find('U'));
  return LenientInt(digits) / 100.0;
}

struct ParseState {
  CSortGpsArray& samples;
  CPulseArray& pulses;
  LocalTimeCache sampleTimes;
  LocalTimeCache clockTimes;
  int pendingSamplePowerOn = 0;
  int pendingPulsePowerOn = 0;
  bool clockSet = false;  // pulses are timed only once a clock line was seen

  void Line(std::string_view line, bool mayHaveLowerW) {
    const bool powerOn = mayHaveLowerW && line.find("Power On") != std::string_view::npos;
    if (powerOn) pendingSamplePowerOn = pendingPulsePowerOn = 1;
    if (ContainsRmc(line)) {
      samples.Samples().emplace_back();
      samples.Samples().back().Init(line, pendingSamplePowerOn, &sampleTimes);
      pendingSamplePowerOn = 0;
    }
    if (line[0] == 'T') {
      pulses.clock = ClockLineTime(line, clockTimes);
      clockSet = true;
    }
    // A "Power On" line starts with "P" too, but it is an event, not a pulse.
    if (line[0] == 'P' && !powerOn && clockSet) {
      CPulse pulse;
      pulse.time = pulses.clock;
      pulse.speed = PulseSpeed(line);
      pulse.powerOn = pendingPulsePowerOn;
      pulses.clock += pulses.step;
      pulses.Add(pulse);
      pendingPulsePowerOn = 0;
    }
  }
};

std::string ErrnoText(const std::string& path, const char* what) {
  return "cannot " + std::string(what) + " '" + path + "': " + std::strerror(errno);
}
}  // namespace

std::optional<uint8_t> ParseMaskText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || end == text.c_str() + (hex ? 2 : 0) || value < 0 || value > 255)
    return std::nullopt;
  return static_cast<uint8_t>(value);
}

std::optional<uint8_t> LogMaskFromEnvironment(std::string* error) {
  const char* value = std::getenv(kLogMaskVariable);
  if (!value) return kDefaultLogMask;
  const auto mask = ParseMaskText(value);
  if (!mask && error)
    *error = std::string(kLogMaskVariable) + "='" + value + "' " + kNotAMask;
  return mask;
}

namespace {
// The two loops below touch every byte of a log, so they work on eight bytes
// at a time.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t Load8(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

void Unmask(uint8_t* data, size_t size, uint8_t mask) {
  const uint64_t wide = kOnes * mask;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint64_t word = Load8(data + i) ^ wide;
    std::memcpy(data + i, &word, 8);
  }
  for (; i < size; ++i) data[i] ^= mask;
}

// High bit set in every byte of the word that is not log text: not printable
// ASCII (0x20-0x7E) and not a carriage return. Each byte is worked out on its
// own seven low bits, so no carry crosses into the next byte.
uint64_t NonTextBytes(uint64_t x) {
  const uint64_t high = x & kHighBits;                         // 0x80 and above
  const uint64_t low7 = x & ~kHighBits;
  const uint64_t control = ~(low7 + kOnes * 0x60) & kHighBits;  // below 0x20
  const uint64_t del = (low7 + kOnes) & kHighBits;              // 0x7F
  const uint64_t cr = x ^ (kOnes * '\r');
  const uint64_t isCr = ~(((cr & ~kHighBits) + ~kHighBits) | cr) & kHighBits;
  return (high | control | del) & ~isCr;
}

// High bit set in every byte of the word equal to c.
uint64_t BytesEqual(uint64_t x, uint8_t c) {
  const uint64_t y = x ^ (kOnes * c);
  return ~(((y & ~kHighBits) + ~kHighBits) | y) & kHighBits;
}

// One line of the unmasked data: where it ends, whether it is followed by a
// line feed, and whether it may hold lower-case letters ("Power On" needs a
// "w"; the receiver's sentences are all upper case).
struct LineScan {
  size_t end = 0;
  bool lineFeed = false;
  bool mayHaveLowerW = false;
};

LineScan ScanLine(const uint8_t* data, size_t pos, size_t size) {
  LineScan scan;
  uint64_t w = 0;
  size_t i = pos;
  for (; i + 8 <= size; i += 8) {
    const uint64_t word = Load8(data + i);
    w |= BytesEqual(word, 'w');
    if (const uint64_t stop = NonTextBytes(word)) {
      i += static_cast<size_t>(__builtin_ctzll(stop)) / 8;
      scan.end = i;
      scan.lineFeed = data[i] == '\n';
      scan.mayHaveLowerW = w != 0;
      return scan;
    }
  }
  for (; i < size && IsLogText(data[i]); ++i) w |= data[i] == 'w';
  scan.end = i;
  scan.lineFeed = i < size && data[i] == '\n';
  scan.mayHaveLowerW = w != 0;
  return scan;
}
// The number of RMC sentences (and so of pulses) to expect, extrapolated
// from the first 256 KiB with a tenth to spare.
size_t ExpectedSentences(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 256 * 1024));
  size_t count = 0;
  for (size_t at = head.find("RMC,"); at != std::string_view::npos; at = head.find("RMC,", at + 4)) ++count;
  return static_cast<size_t>(static_cast<double>(count) * static_cast<double>(size) / static_cast<double>(head.size()) * 1.1) + 16;
}
}  // namespace

size_t CMP4TextParser::ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                                   const ParseProgress& progress) const {
  ParseState state{samples, pulses, {}, {}};
  Unmask(data, size, mask_);
  // Room for the records from a count in the first part of the file, so that
  // the arrays of a long log are not copied while they grow.
  const size_t expected = ExpectedSentences(data, size);
  samples.Samples().reserve(samples.Samples().size() + expected);
  pulses.pulses.reserve(pulses.pulses.size() + expected);
  int lastPercent = -1;
  size_t pos = 0;
  while (pos < size) {
    const LineScan line = ScanLine(data, pos, size);
    // The first byte that is not text ends the useful data; a last line
    // without a line feed still counts as a line.
    if (!line.lineFeed && line.end < size) return line.end;
    const size_t length = line.end - pos;
    if (length > 0 && length <= kLongestLine)
      state.Line(std::string_view(reinterpret_cast<const char*>(data + pos), length), line.mayHaveLowerW);
    pos = line.end + 1;
    if (progress) {
      const int percent = static_cast<int>((std::min(pos, size) * 100) / size);
      if (percent != lastPercent) progress(lastPercent = percent);
    }
  }
  return size;
}

bool CMP4TextParser::ParseFile(const std::string& path, CSortGpsArray& samples, CPulseArray& pulses,
                               const ParseProgress& progress, std::string* error, LogTextExtent* extent) const {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  off_t fileSize = 0;
  quorvan::FileReadProblem problem;
  const int fd = quorvan::OpenRegularFile(path, fileSize, problem);
  if (fd < 0) return fail("cannot read '" + path + "': " + problem.why);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  const size_t size = static_cast<size_t>(fileSize);
  LogTextExtent unused;
  LogTextExtent& told = extent ? *extent : unused;
  told = {size, 0};
  if (size == 0) return true;
  // A file that does not start with log text (a video, an unmasked file) holds
  // no records: look at its first byte before reading all of it.
  uint8_t first = 0;
  if (pread(fd, &first, 1, 0) != 1) return fail(ErrnoText(path, "read"));
  if (!IsLogText(first ^ mask_) && (first ^ mask_) != '\n') return true;
  quorvan::LogBuffer data(size);
  if (!data) return fail("cannot read '" + path + "': not enough memory for " + std::to_string(size) + " bytes");
  if (!data.ReadFrom(fd)) return fail(ErrnoText(path, "read"));
  told.textEnd = ParseBuffer(data.data(), size, samples, pulses, progress);
  return true;
}
