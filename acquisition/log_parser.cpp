#include "acquisition/log_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "acquisition/lenient_numbers.h"
#include "acquisition/local_time.h"

namespace {
CMP4TextParser* theParser = nullptr;

constexpr size_t kLongestLine = CMP4TextParser::kLineBuffer - 2;  // room for the line feed and the zero

bool IsLogText(uint8_t c) { return c == '\r' || (c >= 0x20 && c <= 0x7E); }

// A receiver's RMC sentence: "GPRMC", or the same sentence of the other
// talkers a multi-constellation receiver writes.
bool ContainsRmc(std::string_view line) {
  for (size_t at = line.find("RMC"); at != std::string_view::npos; at = line.find("RMC", at + 1)) {
    if (at < 2) continue;
    const char a = line[at - 2], b = line[at - 1];
    if ((a == 'G' && (b == 'P' || b == 'N' || b == 'L' || b == 'A' || b == 'B')) || (a == 'B' && b == 'D'))
      return true;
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

  void Line(std::string_view line) {
    const bool powerOn = line.find("Power On") != std::string_view::npos;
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

bool ReadWholeFile(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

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

CMP4TextParser* CMP4TextParser::GetInstance() {
  if (!theParser) {
    theParser = new CMP4TextParser;
    if (const char* env = std::getenv("QUORVAN_LOG_MASK"))
      if (const auto mask = ParseMaskText(env)) theParser->mask_ = *mask;
  }
  return theParser;
}

void CMP4TextParser::ReleaseInstance() {
  delete theParser;
  theParser = nullptr;
}

CMP4TextParser* CMP4TextParser::Instance() { return theParser; }

void CMP4TextParser::ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                                 const ParseProgress& progress) {
  ParseState state{samples, pulses, {}, {}};
  const uint8_t mask = mask_;
  int lastPercent = -1;
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    bool textEnds = false;
    for (; end < size; ++end) {
      const uint8_t c = data[end] ^= mask;
      if (c == '\n') break;
      if (!IsLogText(c)) {
        textEnds = true;
        break;
      }
    }
    // The first byte that is not text ends the useful data; a last line
    // without a line feed still counts as a line.
    if (textEnds) break;
    const size_t length = end - pos;
    if (length > 0 && length <= kLongestLine)
      state.Line(std::string_view(reinterpret_cast<const char*>(data + pos), length));
    pos = end + 1;
    if (progress) {
      const int percent = static_cast<int>((std::min(pos, size) * 100) / size);
      if (percent != lastPercent) progress(lastPercent = percent);
    }
  }
}

bool CMP4TextParser::ParseFile(const std::string& path, CSortGpsArray& samples, CPulseArray& pulses,
                               const ParseProgress& progress, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(ErrnoText(path, "open"));
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0) return fail(ErrnoText(path, "read"));
  if (S_ISDIR(info.st_mode)) return fail("cannot read '" + path + "': it is a directory");
  if (!S_ISREG(info.st_mode)) return fail("cannot read '" + path + "': not a regular file");
  const size_t size = static_cast<size_t>(info.st_size);
  if (size == 0) return true;
  // A file that does not start with log text (a video, an unmasked file) holds
  // no records: look at its first byte before reading all of it.
  uint8_t first = 0;
  if (pread(fd, &first, 1, 0) != 1) return fail(ErrnoText(path, "read"));
  if (!IsLogText(first ^ mask_) && (first ^ mask_) != '\n') return true;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
  if (!data) return fail("cannot read '" + path + "': not enough memory for " + std::to_string(size) + " bytes");
  if (!ReadWholeFile(fd, data.get(), size)) return fail(ErrnoText(path, "read"));
  ParseBuffer(data.get(), size, samples, pulses, progress);
  return true;
}
