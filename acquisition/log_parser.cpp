#include "acquisition/log_parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "acquisition/log_buffer.h"
#include "acquisition/rmc_reader.h"
#include "base/file_read.h"
#include "base/lenient_numbers.h"
#include "base/local_time.h"
#include "base/run_control.h"

namespace {
constexpr size_t kLongestLine = CMP4TextParser::kLineBuffer - 2;  // room for the line feed and the zero

bool IsLogText(uint8_t c) { return c == '\r' || (c >= 0x20 && c <= 0x7E); }

// A receiver's RMC sentence: "GPRMC", or the same sentence of the other
// talkers a multi-constellation receiver writes.
bool IsRmcTalker(char a, char b) {
  return (a == 'G' && (b == 'P' || b == 'N' || b == 'L' || b == 'A' || b == 'B')) || (a == 'B' && b == 'D');
}

bool ContainsRmc(std::string_view line, bool mayHaveR) {
  // Nearly always the sentence starts the line: "$GPRMC,".
  if (line.size() >= 6 && line[3] == 'R' && line[4] == 'M' && line[5] == 'C' && IsRmcTalker(line[1], line[2]))
    return true;
  if (!mayHaveR) return false;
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

  void Line(std::string_view line, bool mayHaveLowerW, bool mayHaveR) {
    const bool powerOn = mayHaveLowerW && line.find("Power On") != std::string_view::npos;
    if (powerOn) pendingSamplePowerOn = pendingPulsePowerOn = 1;
    if (ContainsRmc(line, mayHaveR)) {
      quorvan::ReadRmcSentence(line, pendingSamplePowerOn, sampleTimes, samples.Samples().emplace_back());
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

// Why a read of a log stopped before the length it had when it was opened:
// a failing call sets errno; without one the file was cut meanwhile (a log
// being rewritten or copied over).
std::string ShortReadText(const std::string& path) {
  if (errno != 0) return ErrnoText(path, "read");
  return "cannot read '" + path + "': the file got shorter while it was read";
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
// Every byte of a log passes through the two loops below, so they work on
// sixteen bytes at a time (the compiler's vector types: SSE2 on x86-64, NEON
// on ARM, plain words elsewhere).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using SignedBytes16 = int8_t __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));

Bytes16 Load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes16 Splat(uint8_t c) { return Bytes16{} + c; }

// Where the first set byte lane is (0-15), or 16 when none is.
unsigned FirstSetLane(Bytes16 lanes) {
  Words2 words;
  std::memcpy(&words, &lanes, sizeof words);
  if (words[0]) return static_cast<unsigned>(__builtin_ctzll(words[0])) / 8;
  if (words[1]) return 8 + static_cast<unsigned>(__builtin_ctzll(words[1])) / 8;
  return 16;
}

bool AnySet(Bytes16 lanes) {
  Words2 words;
  std::memcpy(&words, &lanes, sizeof words);
  return (words[0] | words[1]) != 0;
}

// The bytes are unmasked in blocks a little ahead of the lines being read,
// so that each block is unmasked and then read while it is in the cache.
class UnmaskedLog {
 public:
  UnmaskedLog(uint8_t* data, size_t size, uint8_t mask) : data_(data), size_(size), mask_(mask) {}

  // Makes sure the bytes before `end` (or the end of the log) are unmasked.
  void UnmaskUpTo(size_t end) {
    if (end <= unmasked_) return;
    constexpr size_t kBlock = 16 * 1024;
    end = std::min(size_, std::max(end, unmasked_ + kBlock));
    const Bytes16 wide = Splat(mask_);
    size_t i = unmasked_;
    for (; i + 16 <= end; i += 16) {
      const Bytes16 v = Load16(data_ + i) ^ wide;
      std::memcpy(data_ + i, &v, sizeof v);
    }
    for (; i < end; ++i) data_[i] ^= mask_;
    unmasked_ = end;
  }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_;
  size_t size_;
  uint8_t mask_;
  size_t unmasked_ = 0;
};

// One line of the unmasked data: where it ends, whether it is followed by a
// line feed, and which letters it may hold ("Power On" needs a "w", which
// the receiver's upper-case sentences never have; an RMC sentence an "R").
struct LineScan {
  size_t end = 0;
  bool lineFeed = false;
  bool mayHaveLowerW = false;
  bool mayHaveR = false;
};

LineScan ScanLine(UnmaskedLog& log, size_t pos) {
  const uint8_t* data = log.data();
  const size_t size = log.size();
  LineScan scan;
  Bytes16 w{}, r{};
  size_t i = pos;
  for (;; i += 16) {
    log.UnmaskUpTo(i + 16);
    if (i + 16 > size) break;
    const Bytes16 v = Load16(data + i);
    w |= v == Splat('w');
    r |= v == Splat('R');
    // Not log text: below 0x20 but for the carriage return, or above 0x7E.
    // As signed bytes 0x80 and above are negative, so one comparison finds
    // them with the control characters.
    const SignedBytes16 signedBytes = reinterpret_cast<SignedBytes16>(v);
    const Bytes16 stop = reinterpret_cast<Bytes16>((signedBytes < 0x20) & (signedBytes != '\r')) | (v == Splat(0x7F));
    if (AnySet(stop)) {
      i += FirstSetLane(stop);
      scan.end = i;
      scan.lineFeed = data[i] == '\n';
      scan.mayHaveLowerW = AnySet(w);
      scan.mayHaveR = AnySet(r);
      return scan;
    }
  }
  bool lowerW = AnySet(w), upperR = AnySet(r);
  for (; i < size && IsLogText(data[i]); ++i) {
    lowerW = lowerW || data[i] == 'w';
    upperR = upperR || data[i] == 'R';
  }
  scan.end = i;
  scan.lineFeed = i < size && data[i] == '\n';
  scan.mayHaveLowerW = lowerW;
  scan.mayHaveR = upperR;
  return scan;
}

// The number of RMC sentences (and so of pulses) to expect, extrapolated
// from the first 256 KiB with a tenth to spare; counted on the masked bytes.
size_t ExpectedSentences(const uint8_t* data, size_t size, uint8_t mask) {
  if (size == 0) return 0;
  const std::string_view head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 256 * 1024));
  const char masked[] = {static_cast<char>('R' ^ mask), static_cast<char>('M' ^ mask), static_cast<char>('C' ^ mask),
                         static_cast<char>(',' ^ mask)};
  const std::string_view rmc(masked, sizeof masked);
  size_t count = 0;
  for (size_t at = head.find(rmc); at != std::string_view::npos; at = head.find(rmc, at + 4)) ++count;
  return static_cast<size_t>(static_cast<double>(count) * static_cast<double>(size) / static_cast<double>(head.size()) * 1.1) + 16;
}

// A cancel is seen within this many lines: well under a millisecond of work.
constexpr unsigned kLinesBetweenCancelTests = 16384;
}  // namespace

size_t CMP4TextParser::ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                                   const ParseProgress& progress) const {
  ParseState state{samples, pulses, {}, {}};
  // Room for the records from a count in the first part of the file, so that
  // the arrays of a long log are not copied while they grow.
  const size_t expected = ExpectedSentences(data, size, mask_);
  samples.Samples().reserve(samples.Samples().size() + expected);
  pulses.pulses.reserve(pulses.pulses.size() + expected);
  quorvan::AdviseHugePages(samples.Samples().data(), samples.Samples().capacity() * sizeof(CGps));
  quorvan::AdviseHugePages(pulses.pulses.data(), pulses.pulses.capacity() * sizeof(CPulse));
  UnmaskedLog log(data, size, mask_);
  int lastPercent = -1;
  unsigned lines = 0;
  size_t pos = 0;
  while (pos < size) {
    if (++lines % kLinesBetweenCancelTests == 0 && CancelRequested()) return pos;
    const LineScan line = ScanLine(log, pos);
    // The first byte that is not text ends the useful data; a last line
    // without a line feed still counts as a line.
    if (!line.lineFeed && line.end < size) return line.end;
    const size_t length = line.end - pos;
    if (length > 0 && length <= kLongestLine)
      state.Line(std::string_view(reinterpret_cast<const char*>(data + pos), length), line.mayHaveLowerW,
                 line.mayHaveR);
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
  errno = 0;
  if (pread(fd, &first, 1, 0) != 1) return fail(ShortReadText(path));
  if (!IsLogText(first ^ mask_) && (first ^ mask_) != '\n') return true;
  quorvan::LogBuffer data(size);
  if (!data) return fail("cannot read '" + path + "': not enough memory for " + std::to_string(size) + " bytes");
  if (!data.ReadFrom(fd)) return fail(ShortReadText(path));
  told.textEnd = ParseBuffer(data.data(), size, samples, pulses, progress);
  return true;
}
