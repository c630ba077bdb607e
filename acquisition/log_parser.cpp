#include "acquisition/log_parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // What a later part of a log, parsed into arrays of its own before the
  // part ahead of it is done, needs to be joined to that part.
  bool sawClock = false;
  size_t leadingPulses = 0;         // the pulses before its first clock line
  bool powerOnBeforeClock = false;  // a power-on up to its first clock line

  void Line(std::string_view line, bool mayHaveLowerW, bool mayHaveR) {
    const bool powerOn = mayHaveLowerW && line.find("Power On") != std::string_view::npos;
    if (powerOn) {
      pendingSamplePowerOn = pendingPulsePowerOn = 1;
      powerOnBeforeClock = powerOnBeforeClock || !sawClock;
    }
    if (ContainsRmc(line, mayHaveR)) {
      quorvan::ReadRmcSentence(line, pendingSamplePowerOn, sampleTimes, samples.Samples().emplace_back());
      pendingSamplePowerOn = 0;
    }
    if (line[0] == 'T') {
      if (!sawClock) leadingPulses = pulses.pulses.size();
      sawClock = true;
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
  bool cut = false;  // the read of the log ended before the line's bytes came
};

// The log is unmasked in place a block at a time, and while each block is
// unmasked a bit is set for each of its bytes that ends a line (a line feed
// or any other byte that is not log text), that is a "w" or that is an "R":
// every byte is loaded once, and a line is then found from the bits alone.
// A log still being read is classified a block at a time as its bytes come,
// and they come unmasked.
class ClassifiedLog {
 public:
  // The log's bytes from `from` on, up to size.
  ClassifiedLog(uint8_t* data, size_t from, size_t size, uint8_t mask, quorvan::ReadAhead* arriving)
      : data_(data), size_(size), mask_(mask), arriving_(arriving), begin_(from), end_(from) {}

  // The line that starts at pos (lines are asked for in order).
  LineScan ScanLine(size_t pos) {
    uint64_t w = 0, r = 0;
    for (;;) {
      if (pos >= end_) {
        if (end_ >= size_) return Scan(size_, w, r);  // the last line has no line feed
        if (arriving_ && !arriving_->WaitFor(end_, std::min(size_, end_ + kBlock)))
          return {pos, false, false, false, true};
        if (arriving_)
          Classify<false>(end_);
        else
          Classify<true>(end_);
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

 private:
  static constexpr size_t kBlock = 16 * 1024;
  static constexpr size_t kWords = kBlock / 64;

  LineScan Scan(size_t end, uint64_t w, uint64_t r) const {
    return {end, end < size_ && data_[end] == '\n', w != 0, r != 0};
  }

  template <bool kUnmask>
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
        Bytes16 v = Load16(p);
        if constexpr (kUnmask) {
          v ^= wide;
          std::memcpy(p, &v, sizeof v);
        }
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
        const uint8_t c = kUnmask ? data_[i] ^= mask_ : data_[i];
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
  quorvan::ReadAhead* arriving_;
  size_t begin_, end_;  // the block classified last
  uint64_t stops_[kWords] = {}, w_[kWords] = {}, r_[kWords] = {};
};

// The number of RMC sentences (and so of pulses) to expect, extrapolated
// from the head of the log with a tenth to spare; counted on the masked bytes.
constexpr size_t kCountedHead = 256 * 1024;
constexpr double kWithSpare = 1.1;
size_t ExpectedSentences(const uint8_t* data, size_t size, uint8_t mask) {
  if (size == 0) return 0;
  const std::string_view head(reinterpret_cast<const char*>(data), std::min(size, kCountedHead));
  const char masked[] = {static_cast<char>('R' ^ mask), static_cast<char>('M' ^ mask), static_cast<char>('C' ^ mask),
                         static_cast<char>(',' ^ mask)};
  const std::string_view rmc(masked, sizeof masked);
  size_t count = 0;
  for (size_t at = head.find(rmc); at != std::string_view::npos; at = head.find(rmc, at + 4)) ++count;
  return static_cast<size_t>(static_cast<double>(count) * static_cast<double>(size) / static_cast<double>(head.size()) *
                             kWithSpare) +
         16;
}

// A cancel is seen within this many lines: well under a millisecond of work.
constexpr unsigned kLinesBetweenCancelTests = 16384;

// Asks `arriving` to fault in the free room of an array beside its read:
// the share from `first` up to `last` (fractions of the room) with the part
// that holds the offset `at`. The room's spare is left to be faulted in if
// it is ever written.
template <typename T>
void FaultInRoom(quorvan::ReadAhead& arriving, size_t at, std::vector<T>& array, double first, double last,
                 quorvan::ReadAhead::When when) {
  const size_t room = static_cast<size_t>(static_cast<double>(array.capacity() - array.size()) / kWithSpare);
  const size_t begin = static_cast<size_t>(first * static_cast<double>(room));
  const size_t end = static_cast<size_t>(last * static_cast<double>(room));
  if (end > begin) arriving.FaultInBeside(at, array.data() + array.size() + begin, (end - begin) * sizeof(T), when);
}

// Room in the state's arrays for the records of the log's bytes from `from`
// on, from a count in their first part, so that the arrays of a long log are
// not copied while they grow; false when `arriving` could not read that part.
bool MakeRoom(uint8_t* data, size_t size, size_t from, uint8_t mask, quorvan::ReadAhead* arriving, ParseState& state) {
  if (arriving && !arriving->WaitFor(from, from + std::min(size - from, kCountedHead))) return false;
  std::vector<CGps>& samples = state.samples.Samples();
  std::vector<CPulse>& pulses = state.pulses.pulses;
  const size_t expected = ExpectedSentences(data + from, size - from, arriving ? 0 : mask);  // what arrives is unmasked
  samples.reserve(samples.size() + expected);
  pulses.reserve(pulses.size() + expected);
  quorvan::AdviseHugePages(samples.data(), samples.capacity() * sizeof(CGps));
  quorvan::AdviseHugePages(pulses.data(), pulses.capacity() * sizeof(CPulse));
  return true;
}

// The room of both arrays, or the share of it from first to last, to fault in.
void FaultInRooms(quorvan::ReadAhead& arriving, size_t at, ParseState& state, double first, double last,
                  quorvan::ReadAhead::When when) {
  FaultInRoom(arriving, at, state.samples.Samples(), first, last, when);
  FaultInRoom(arriving, at, state.pulses.pulses, first, last, when);
}

// Parses the lines of the log in data that start from `from` up to
// lastStart into the state's arrays, unmasking them in place unless they
// come unmasked from `arriving`, which reads them in; returns the offset of
// the byte that ended the log, where the line after lastStart starts, or
// where a cancel or a read that ended early stopped the parse.
size_t ParseLines(uint8_t* data, size_t size, size_t from, size_t lastStart, uint8_t mask, quorvan::ReadAhead* arriving,
                  ParseState& state, const ParseProgress& progress) {
  ClassifiedLog log(data, from, size, mask, arriving);
  int lastPercent = -1;
  unsigned lines = 0;
  size_t pos = from;
  while (pos < size && pos <= lastStart) {
    if (++lines % kLinesBetweenCancelTests == 0 && CancelRequested()) return pos;
    const LineScan line = log.ScanLine(pos);
    if (line.cut) return pos;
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
  return std::min(pos, size);
}

// The same, with room made for the records from `from` on, which the part of
// `arriving` that reads them faults in as it goes.
size_t ParseLog(uint8_t* data, size_t size, size_t from, size_t lastStart, uint8_t mask, quorvan::ReadAhead* arriving,
                ParseState& state, const ParseProgress& progress) {
  if (!MakeRoom(data, size, from, mask, arriving, state)) return from;
  if (arriving) FaultInRooms(*arriving, from, state, 0, 1, quorvan::ReadAhead::When::kInStep);
  return ParseLines(data, size, from, lastStart, mask, arriving, state, progress);
}

// The later part of a log, parsed on a thread of its own from the line after
// the first line end at or past its start, while the part before it is.
// Until that part is done its state is not known: the later part counts its
// pulses before its first clock line from zero, and is joined to it after.
class LaterPart {
 public:
  LaterPart(uint8_t* data, size_t size, size_t start, uint8_t mask, quorvan::ReadAhead& arriving, int64_t step)
      : state_{samples_, pulses_, {}, {}} {
    pulses_.step = step;
    state_.clockSet = true;  // for now: the part before tells whether it was
    try {
      thread_ = std::thread([=, this, &arriving] { Parse(data, size, start, mask, arriving); });
    } catch (const std::system_error&) {
      failed_ = true;
    }
  }
  ~LaterPart() {
    if (thread_.joinable()) thread_.join();
  }
  LaterPart(const LaterPart&) = delete;
  LaterPart& operator=(const LaterPart&) = delete;

  enum class Outcome {
    kParsed,   // from first to end (as ParseLog tells)
    kNoLines,  // the line end after its start is not a line feed, or there is none
    kFailed,   // it could not be parsed apart
  };
  struct Result {
    Outcome outcome;
    size_t first = 0, end = 0;
  };
  Result Wait() {
    if (thread_.joinable()) thread_.join();
    if (failed_) return {Outcome::kFailed};
    if (!first_) return {Outcome::kNoLines};
    return {Outcome::kParsed, *first_, end_};
  }

  // Appends the part's records to those of the part before it, which ended
  // in `before`, as a parse of the whole log in one pass gives them.
  void JoinTo(ParseState& before) {
    std::vector<CGps>& samples = before.samples.Samples();
    std::vector<CPulse>& pulses = before.pulses.pulses;
    if (before.pendingSamplePowerOn && !samples_.IsEmpty()) samples_[0].powerOn = 1;
    const size_t leading = state_.sawClock ? state_.leadingPulses : pulses_.pulses.size();
    std::vector<CPulse>& later = pulses_.pulses;
    size_t kept = 0;
    if (before.clockSet) {
      for (size_t k = 0; k < leading; ++k) later[k].time += before.pulses.clock;
      if (!state_.sawClock) pulses_.clock += before.pulses.clock;
      if (before.pendingPulsePowerOn && !later.empty()) later[0].powerOn = 1;
    } else {
      // Pulses before any clock line are dropped; a power-on before them
      // stays pending for the first pulse that is kept.
      kept = leading;
      if (!state_.sawClock) pulses_.clock = before.pulses.clock;
      if ((before.pendingPulsePowerOn || state_.powerOnBeforeClock) && kept < later.size()) later[kept].powerOn = 1;
    }
    samples.insert(samples.end(), std::make_move_iterator(samples_.Samples().begin()),
                   std::make_move_iterator(samples_.Samples().end()));
    pulses.insert(pulses.end(), later.begin() + static_cast<ptrdiff_t>(kept), later.end());
    before.pulses.clock = pulses_.clock;
  }

 private:
  void Parse(uint8_t* data, size_t size, size_t start, uint8_t mask, quorvan::ReadAhead& arriving) {
    try {
      // The part's first line is the one after the first line end at or
      // past its start: a line the part before reads to its end.
      ClassifiedLog log(data, start, size, mask, &arriving);
      const LineScan scan = log.ScanLine(start);
      if (scan.cut || !scan.lineFeed) return;
      first_ = scan.end + 1;
      end_ = ParseLog(data, size, *first_, size, mask, &arriving, state_, {});
    } catch (const std::bad_alloc&) {
      failed_ = true;  // the part before reads on through this part itself
    }
  }

  CSortGpsArray samples_;
  CPulseArray pulses_;
  ParseState state_;
  std::optional<size_t> first_;
  size_t end_ = 0;
  bool failed_ = false;
  std::thread thread_;
};

// The log in a block that `arriving` reads in two parts, parsed in two parts
// at once; returns what ParseLog over the whole returns.
size_t ParseInTwoParts(uint8_t* data, size_t size, uint8_t mask, quorvan::ReadAhead& arriving, ParseState& state) {
  const size_t middle = arriving.PartStart(1);
  LaterPart later(data, size, middle, mask, arriving, state.pulses.step);
  // The arrays are given room for the whole log: the share the first part
  // fills is faulted in beside its read, the rest (the later part's records,
  // joined at the end) half by each reader once its part is read.
  if (!MakeRoom(data, size, 0, mask, &arriving, state)) return 0;
  const double share = static_cast<double>(middle) / static_cast<double>(size);
  const double restSplit = (1 + share) / 2;
  FaultInRooms(arriving, 0, state, 0, share, quorvan::ReadAhead::When::kInStep);
  FaultInRooms(arriving, 0, state, share, restSplit, quorvan::ReadAhead::When::kOnceRead);
  FaultInRooms(arriving, middle, state, restSplit, 1, quorvan::ReadAhead::When::kOnceRead);
  const size_t end = ParseLines(data, size, 0, middle, mask, &arriving, state, {});
  const LaterPart::Result part = later.Wait();
  if (CancelRequested()) return end;
  switch (part.outcome) {
    case LaterPart::Outcome::kParsed:
      if (part.first != end) return end;  // the part before ended the log (or stopped) ahead of it
      later.JoinTo(state);
      return part.end;
    case LaterPart::Outcome::kNoLines:
      return end;  // the part before read on to the log's end
    case LaterPart::Outcome::kFailed:
      break;
  }
  return end > middle && end < size ? ParseLog(data, size, end, size, mask, &arriving, state, {}) : end;
}
}  // namespace

size_t CMP4TextParser::ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                                   const ParseProgress& progress) const {
  ParseState state{samples, pulses, {}, {}};
  return ParseLog(data, size, 0, size, mask_, nullptr, state, progress);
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
  if (size < bytesWorthReadAhead_) {
    if (!data.ReadFrom(fd)) return fail(ShortReadText(path));
    told.textEnd = ParseBuffer(data.data(), size, samples, pulses, progress);
    return true;
  }
  // The parse follows the read; a read that fails takes back what the parse
  // added, so that such a file still contributes nothing. Unless it is to
  // tell its progress, percent by percent, or was asked to read in one part,
  // the log is read and parsed in two parts at once.
  const size_t samplesBefore = samples.Samples().size(), pulsesBefore = pulses.pulses.size();
  const int64_t clockBefore = pulses.clock;
  quorvan::ReadAhead read(data, fd, mask_, progress ? 1 : partsAtOnce_);
  ParseState state{samples, pulses, {}, {}};
  const size_t end = read.Parts() == 2 ? ParseInTwoParts(data.data(), size, mask_, read, state)
                                       : ParseLog(data.data(), size, 0, size, mask_, &read, state, progress);
  if (CancelRequested()) {
    read.Stop();
  } else if (!read.Finish()) {
    samples.Samples().resize(samplesBefore);
    pulses.pulses.resize(pulsesBefore);
    pulses.clock = clockBefore;
    return fail(ShortReadText(path));
  }
  told.textEnd = end;
  return true;
}
