#include "acquisition/log_parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "acquisition/log_buffer.h"
#include "acquisition/rmc_reader.h"
#include "base/file_read.h"
#include "base/lenient_numbers.h"
#include "base/local_time.h"
#include "base/run_control.h"

namespace quorvan {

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
  // The "U" is nearly always the third character, and plain digits follow
  // it: calls to find and LenientInt would cost more than the look. A number
  // is its leading digits, so whatever follows them ends it; a field that
  // starts with anything else (a sign, a blank) or holds more digits than an
  // int takes goes to LenientInt.
  size_t u = 0;
  while (u < line.size() && line[u] != 'U') ++u;
  if (u == line.size()) return 0.0;
  const size_t first = u + 1;
  constexpr size_t kDigitsThatFit = 9;
  const auto digitAt = [&line](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(line[at]) - '0'); };
  size_t i = first;
  int value = 0;
  for (; i < line.size() && i - first < kDigitsThatFit && digitAt(i) <= 9; ++i)
    value = value * 10 + static_cast<int>(digitAt(i));
  const bool ended = i == line.size() || (i > first ? digitAt(i) > 9 : line[i] == 'U');
  if (ended) return value / 100.0;
  std::string_view digits = line.substr(first);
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

// Why a read of a log stopped before the length it had when it was opened:
// a failing call sets errno; without one the file was cut meanwhile (a log
// being rewritten or copied over).
quorvan::ReadError ShortRead(const std::string& path) {
  if (errno != 0) return {path, 0, errno, false, std::strerror(errno)};
  return {path, 0, 0, false, "the file got shorter while it was read"};
}
}  // namespace

int64_t ClockLineTimeOf(std::string_view line) {
  LocalTimeCache times;
  return ClockLineTime(line, times);
}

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
  if (!mask && error) *error = std::string(kLogMaskVariable) + "='" + value + "' " + kNotAMask;
  return mask;
}

namespace {
// Every byte of a log passes through the loop below, so it works on sixteen
// bytes at a time (the compiler's vector types: SSE2 on x86-64, NEON on ARM,
// plain words elsewhere).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using SignedBytes16 = int8_t __attribute__((vector_size(16)));

Bytes16 Load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes16 Splat(uint8_t c) { return Bytes16{} + c; }

// A bit for each set byte lane (all ones or all zeros), lane 0 the lowest.
uint64_t LaneBits(Bytes16 lanes) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
  uint64_t words[2];
  std::memcpy(words, &lanes, sizeof words);
  // The top bit of each byte gathered into the top byte of the product.
  constexpr uint64_t kTopBits = 0x8080808080808080ull, kGather = 0x0002040810204081ull;
  return (((words[0] & kTopBits) * kGather) >> 56) | ((((words[1] & kTopBits) * kGather) >> 56) << 8);
#endif
}

// Where a line of the unmasked data ends, whether a line feed ends it, and
// which letters it may hold ("Power On" needs a "w", which the receiver's
// upper-case sentences never have; an RMC sentence an "R").
struct LineScan {
  size_t end = 0;
  bool lineFeed = false;
  bool mayHaveLowerW = false;
  bool mayHaveR = false;
};

// The log is unmasked in place a block at a time, and while each block is
// unmasked a bit is set for each of its bytes that ends a line (a line feed
// or any other byte that is not log text), that is a "w" or that is an "R":
// every byte is loaded once, and a line is then found from the bits alone.
class ClassifiedLog {
 public:
  ClassifiedLog(uint8_t* data, size_t size, uint8_t mask) : data_(data), size_(size), mask_(mask) {}

  // The line that starts at pos (lines are asked for in order).
  LineScan ScanLine(size_t pos) {
    uint64_t w = 0, r = 0;
    for (;;) {
      if (pos >= end_) {
        if (end_ >= size_) return Scan(size_, w, r);  // the last line has no line feed
        Classify(end_);
      }
      const size_t offset = pos - begin_;
      const size_t words = (end_ - begin_ + 63) / 64;
      uint64_t from = ~uint64_t{0} << (offset % 64);
      for (size_t k = offset / 64; k < words; ++k, from = ~uint64_t{0}) {
        const uint64_t stops = stops_[k] & from;
        if (stops) {
          const uint64_t before = from & ((stops & (0 - stops)) - 1);
          return Scan(begin_ + k * 64 + static_cast<size_t>(__builtin_ctzll(stops)), w | (w_[k] & before),
                      r | (r_[k] & before));
        }
        w |= w_[k] & from;
        r |= r_[k] & from;
      }
      pos = end_;
    }
  }

  // Unmasks the bytes not yet looked at, which the parse will not reach.
  void UnmaskTheRest() {
    for (size_t i = end_; i < size_; ++i) data_[i] ^= mask_;
    begin_ = end_ = size_;
  }

 private:
  static constexpr size_t kBlock = 16 * 1024;
  static constexpr size_t kWords = kBlock / 64;

  LineScan Scan(size_t end, uint64_t w, uint64_t r) const {
    return {end, end < size_ && data_[end] == '\n', w != 0, r != 0};
  }

  void Classify(size_t begin) {
    begin_ = begin;
    end_ = std::min(size_, begin + kBlock);
    const Bytes16 wide = Splat(mask_);
    size_t i = begin;
    size_t k = 0;
    for (; i + 64 <= end_; i += 64, ++k) {
      uint64_t stops = 0, w = 0, r = 0;
      for (int lane = 0; lane < 4; ++lane) {
        uint8_t* p = data_ + i + 16 * lane;
        const Bytes16 v = Load16(p) ^ wide;
        std::memcpy(p, &v, sizeof v);
        // Not log text: below 0x20 but for the carriage return, or above
        // 0x7E. As signed bytes 0x80 and above are negative, so one
        // comparison finds them with the control characters.
        const SignedBytes16 signedBytes = reinterpret_cast<SignedBytes16>(v);
        const Bytes16 stop =
            reinterpret_cast<Bytes16>((signedBytes < 0x20) & (signedBytes != '\r')) | (v == Splat(0x7F));
        stops |= LaneBits(stop) << (16 * lane);
        w |= LaneBits(v == Splat('w')) << (16 * lane);
        r |= LaneBits(v == Splat('R')) << (16 * lane);
      }
      stops_[k] = stops;
      w_[k] = w;
      r_[k] = r;
    }
    if (i < end_) {
      uint64_t stops = 0, w = 0, r = 0;
      for (unsigned bit = 0; i < end_; ++i, ++bit) {
        const uint8_t c = data_[i] ^= mask_;
        stops |= uint64_t{!IsLogText(c)} << bit;
        w |= uint64_t{c == 'w'} << bit;
        r |= uint64_t{c == 'R'} << bit;
      }
      stops_[k] = stops;
      w_[k] = w;
      r_[k] = r;
    }
  }

  uint8_t* data_;
  size_t size_;
  uint8_t mask_;
  size_t begin_ = 0, end_ = 0;  // the block classified last
  uint64_t stops_[kWords] = {}, w_[kWords] = {}, r_[kWords] = {};
};

// A cancel is seen within this many lines: well under a millisecond of work.
constexpr unsigned kLinesBetweenCancelTests = 16384;

// Parses the lines of the log in data into the state's arrays, unmasking the
// bytes in place; returns the offset of the byte that ended the log, or
// where a cancel stopped the parse.
size_t ParseLines(uint8_t* data, size_t size, uint8_t mask, ParseState& state, const ParseProgress& progress) {
  ClassifiedLog log(data, size, mask);
  int lastPercent = -1;
  unsigned lines = 0;
  size_t pos = 0;
  while (pos < size) {
    if (++lines % kLinesBetweenCancelTests == 0 && CancelRequested()) return pos;
    const LineScan line = log.ScanLine(pos);
    // The first byte that is not text ends the useful data; a last line
    // without a line feed still counts as a line.
    if (!line.lineFeed && line.end < size) {
      log.UnmaskTheRest();
      return line.end;
    }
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

// The first bytes of a file, looked at before the rest is read: nearly every
// file that is not a log (a video, a picture, an unmasked text) shows a byte
// that is not log text among them.
constexpr size_t kFirstLook = 4096;

// Whether a byte of the masked bytes is not log text (nor a line feed).
bool EndsLogText(const uint8_t* data, size_t size, uint8_t mask) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i] ^ mask;
    if (c != '\n' && !IsLogText(c)) return true;
  }
  return false;
}
}  // namespace

size_t CMP4TextParser::ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                                   const ParseProgress& progress) const {
  ParseState state{samples, pulses, {}, {}};
  return ParseLines(data, size, mask_, state, progress);
}

bool CMP4TextParser::ParseFile(const std::string& path, CSortGpsArray& samples, CPulseArray& pulses,
                               const ParseProgress& progress, quorvan::ReadError* error, LogTextExtent* extent) const {
  auto fail = [&](quorvan::ReadError problem) {
    if (error) *error = std::move(problem);
    return false;
  };
  off_t fileSize = 0;
  quorvan::ReadError problem;
  const int fd = quorvan::OpenRegularFile(path, fileSize, problem);
  if (fd < 0) return fail(problem);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  const size_t size = static_cast<size_t>(fileSize);
  LogTextExtent unused;
  LogTextExtent& told = extent ? *extent : unused;
  told = {size, 0};
  if (size == 0) return true;
  // A file whose text ends in its first bytes holds no more than those: the
  // rest is not read (the parse would stop at the same byte).
  uint8_t first[kFirstLook];
  const size_t look = std::min(size, kFirstLook);
  if (quorvan::ReadFileAt(fd, first, look, 0) != look) return fail(ShortRead(path));
  if (look < size && EndsLogText(first, look, mask_)) {
    told.textEnd = ParseBuffer(first, look, samples, pulses, progress);
    return true;
  }
  quorvan::LogBuffer data(size);
  if (!data) return fail({path, 0, ENOMEM, false, "not enough memory for " + std::to_string(size) + " bytes"});
  std::memcpy(data.data(), first, look);
  errno = 0;
  if (!data.ReadFrom(fd, look, size)) return fail(ShortRead(path));
  told.textEnd = ParseBuffer(data.data(), size, samples, pulses, progress);
  return true;
}

}  // namespace quorvan
