// quorvan_make_logs: writes simulated camera logs (the shipped sample, or logs
// for the benchmarks) and prints where their events lie.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/logsim/logsim.h"

using namespace quorvan;

namespace {

// Goes to stdout for --help and to stderr after the message of a bad argument. Option names and
// defaults are written out by hand, so a change to the parsing in main has to be repeated here.
constexpr const char* kUsage =
    "Usage: quorvan_make_logs [--out DIR] [--mask 0xNN] [--seed N] MODE\n"
    "Writes simulated, masked camera GPS logs of drives through central Tokyo.\n"
    "\n"
    "Modes (exactly one):\n"
    "  --sample                     the shipped sample: nine drives on 2026-12-14..16,\n"
    "                               one file per drive named YYYYMMDD_HHMMSS.gog\n"
    "  --bench-files N --bench-samples M\n"
    "                               N logs holding together M one-second samples\n"
    "  --bench-bytes BYTES          one log of about BYTES bytes\n"
    "  --days N [--start YYYY-MM-DD]\n"
    "                               N calendar days of a delivery van's work from\n"
    "                               --start (default 2027-01-04): on weekdays five\n"
    "                               to seven drives between clients from the depot and\n"
    "                               back, parked overnight; one file per drive\n"
    "\n"
    "Options:\n"
    "  --out DIR     directory for the logs (created when missing; default: .)\n"
    "  --mask 0xNN   byte every log byte is combined with by exclusive-or (default 0x5A)\n"
    "  --seed N      seed of the simulation; the same seed gives the same bytes (default 1)\n"
    "  --help        show this text\n"
    "\n"
    "Exit codes: 0 written, 1 a file could not be written, 2 bad arguments.\n";

// Gives a value only when the whole text is a number no greater than max. Base 0 also reads a
// leading 0 as octal, so "010" gives 8. errno is cleared first because strtoull sets it on
// overflow but never resets it.
std::optional<unsigned long long> ParseNumber(const char* text, unsigned long long max) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);  // decimal, or hex with 0x
  // end == text catches a text without digits, *end one with something after them ("12x").
  // strtoull takes a minus sign and wraps the value round, so "-1" is refused by its first
  // character.
  if (errno != 0 || end == text || *end != '\0' || *text == '-' || value > max) return std::nullopt;
  return value;
}

// Returns the exit code, so that main can report and leave in one statement.
int BadArguments(const std::string& why) {
  std::fprintf(stderr, "quorvan_make_logs: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

// The clock time k seconds into the drive. Going through a count of seconds carries into minutes,
// hours and the next day: 15 seconds after 23:59:50 is 00:00:05.
std::string JapanClock(const logsim::DriveSpec& drive, int k) {
  const logsim::CivilTime t = logsim::JapanTimeFromUtc(logsim::UtcFromJapanTime(drive.start) + k);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

// A negative first means there was no such stretch. Both ends belong to it, hence the + 1: seconds
// 10 to 14 last 5 s.
std::string Stretch(const logsim::DriveSpec& drive, int first, int last) {
  if (first < 0) return "-";
  return JapanClock(drive, first) + "-" + JapanClock(drive, last) + " (" + std::to_string(last - first + 1) + " s)";
}

// drives and events run in parallel: events[i] counts its seconds from the start of drives[i], so
// the two must be read with the same index.
void PrintEvents(const logsim::WrittenLog& log) {
  for (std::size_t i = 0; i < log.drives.size(); ++i) {
    const logsim::DriveSpec& d = log.drives[i];
    const logsim::DriveEvents& e = log.events[i];
    std::string brakings;
    for (int k : e.suddenBrakings) brakings += (brakings.empty() ? "" : " ") + JapanClock(d, k);
    // The strings returned by JapanClock and Stretch are temporaries that live until the end of
    // this statement, which is why their c_str() can be passed directly.
    std::printf("%s  braking %s | acceleration %s | over 80 km/h %s | stop %s\n", log.path.filename().c_str(),
                brakings.empty() ? "-" : brakings.c_str(),
                e.suddenAcceleration < 0 ? "-" : JapanClock(d, e.suddenAcceleration).c_str(),
                Stretch(d, e.overSpeedFirst, e.overSpeedLast).c_str(),
                Stretch(d, e.parkingFirst, e.parkingLast).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".";
  std::uint8_t mask = logsim::kDefaultMask;
  std::uint64_t seed = 1;
  bool sample = false;
  // Optional, so that a 0 that was given can be told from an option left out and get its own
  // message below.
  std::optional<unsigned long long> benchFiles, benchSamples, benchBytes, days;
  logsim::CivilTime start{2027, 1, 4, 0, 0, 0};
  // Needed because start has a default: giving that same date without --days must still be
  // refused.
  bool startGiven = false;

  // Only single arguments are judged in this loop; combinations wait until all are read, so
  // options may come in any order. A repeated option overrides the earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--sample") {
      sample = true;
      continue;
    }
    const bool takesValue = arg == "--out" || arg == "--mask" || arg == "--seed" || arg == "--bench-files" ||
                            arg == "--bench-samples" || arg == "--bench-bytes" || arg == "--days" || arg == "--start";
    if (!takesValue) return BadArguments("unknown argument '" + std::string(arg) + "'");
    if (i + 1 >= argc) return BadArguments(std::string(arg) + " needs a value");
    // Steps past the value, whatever it looks like: "--out --sample" names a directory and does
    // not choose the mode.
    const char* value = argv[++i];
    if (arg == "--out") {
      out = value;
      continue;
    }
    if (arg == "--start") {
      int y = 0, m = 0, d = 0;
      char end = 0;
      // The extra %c catches trailing text: "2027-01-04" fills three fields, "2027-01-04x" four.
      const bool read = std::sscanf(value, "%4d-%2d-%2d%c", &y, &m, &d, &end) == 3;
      const logsim::CivilTime given{y, m, d, 0, 0, 0};
      // A real date comes back unchanged from the calendar arithmetic.
      const logsim::CivilTime back = logsim::CivilFromSeconds(logsim::SecondsFromCivil(given));
      // 2027-02-30 comes back as 2 March, so its month differs and it is refused.
      if (!read || y < 1970 || y > 2099 || back.month != m || back.day != d)
        return BadArguments("bad date '" + std::string(value) + "' for --start (give YYYY-MM-DD)");
      start = given;
      startGiven = true;
      continue;
    }
    // The ceilings also keep the later casts lossless: a mask fits a byte, files and days fit an
    // int, and 2^50 fits a signed 64-bit count.
    const unsigned long long max = arg == "--mask"          ? 0xFF
                                   : arg == "--bench-files" ? 100000
                                   : arg == "--days"        ? 3660
                                                            : 1ull << 50;
    const auto number = ParseNumber(value, max);
    if (!number) return BadArguments("bad value '" + std::string(value) + "' for " + std::string(arg));
    if (arg == "--mask") mask = static_cast<std::uint8_t>(*number);
    if (arg == "--seed") seed = *number;
    if (arg == "--bench-files") benchFiles = number;
    if (arg == "--bench-samples") benchSamples = number;
    if (arg == "--bench-bytes") benchBytes = number;
    if (arg == "--days") days = number;
  }

  // The two bench options count as one mode, so that either of them alone passes here and gets the
  // more exact message about the pair below.
  const int modes = (sample ? 1 : 0) + (benchFiles || benchSamples ? 1 : 0) + (benchBytes ? 1 : 0) + (days ? 1 : 0);
  if (modes != 1)
    return BadArguments("give exactly one of --sample, --bench-files/--bench-samples, --bench-bytes, --days");
  if (startGiven && !days) return BadArguments("--start goes with --days");
  if (days && *days == 0) return BadArguments("--days needs at least one day");
  if ((benchFiles || benchSamples) && !(benchFiles && benchSamples))
    return BadArguments("--bench-files and --bench-samples go together");
  // *benchSamples may be read here only because the check before has made sure that both are
  // present.
  if (benchFiles && (*benchFiles == 0 || *benchSamples < *benchFiles))
    return BadArguments("need at least one file and one sample per file");
  if (benchBytes && *benchBytes == 0) return BadArguments("--bench-bytes needs at least one byte");

  logsim::LogResult result;
  if (sample) {
    result = logsim::WriteSampleLogs(out, mask, seed);
  } else if (days) {
    result = logsim::WriteWorkingDays(out, start, static_cast<int>(*days), mask, seed);
  } else if (benchFiles) {
    result = logsim::WriteBenchLogs(out, static_cast<int>(*benchFiles), static_cast<std::int64_t>(*benchSamples), mask,
                                    seed);
  } else {
    // With exactly one mode chosen, only --bench-bytes is left. WriteBigLog is given a file path,
    // so the directory is made here; the error_code overload reports a filesystem error without
    // throwing.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Named by the size asked for, not the size written: 1000000 gives big_1000000.gog.
    const std::filesystem::path path = std::filesystem::path(out) / ("big_" + std::to_string(*benchBytes) + ".gog");
    result = logsim::WriteBigLog(path, static_cast<std::int64_t>(*benchBytes), mask, seed);
  }
  if (!result.ok) {
    std::fprintf(stderr, "quorvan_make_logs: %s\n", result.error.c_str());
    return 1;
  }

  std::int64_t seconds = 0, bytes = 0;
  for (const logsim::WrittenLog& log : result.logs) {
    seconds += log.seconds;
    bytes += log.bytes;
    if (sample) PrintEvents(log);
  }
  // std::int64_t may be long or long long depending on the platform, so the casts make the
  // arguments fit %lld.
  std::printf("%zu log(s), %lld one-second samples, %lld bytes, in %s\n", result.logs.size(),
              static_cast<long long>(seconds), static_cast<long long>(bytes), out.c_str());
  return 0;
}
