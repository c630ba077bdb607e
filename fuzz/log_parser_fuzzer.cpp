// The log parser on any bytes with any mask: the first byte is the mask, the
// rest the log. The log must end exactly at the first byte that is not log
// text, as a plain byte-by-byte scan finds it, and no line may give more
// than one sample and one pulse record.
#include <algorithm>
#include <vector>

#include "acquisition/log_parser.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

namespace {
bool IsLogByte(uint8_t c) { return c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const uint8_t mask = input.Byte();
  const std::string_view log = input.Rest();
  std::vector<uint8_t> bytes(log.begin(), log.end());

  CSortGpsArray samples;
  CPulseArray pulses;
  std::vector<int> percents;
  const CMP4TextParser parser(mask);
  const size_t end = parser.ParseBuffer(bytes.data(), bytes.size(), samples, pulses,
                                        [&](int percent) { percents.push_back(percent); });

  // The buffer now holds the unmasked bytes.
  size_t expectedEnd = 0;
  while (expectedEnd < bytes.size() && IsLogByte(bytes[expectedEnd])) ++expectedEnd;
  FUZZ_CHECK(end == expectedEnd);
  for (size_t i = 0; i < bytes.size(); ++i) FUZZ_CHECK(bytes[i] == static_cast<uint8_t>(log[i] ^ mask));

  const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + end, '\n')) + 1;
  FUZZ_CHECK(samples.Samples().size() <= lines);
  FUZZ_CHECK(pulses.pulses.size() <= lines);
  for (const CGps& s : samples.Samples()) {
    FUZZ_CHECK(s.valid == 0 || s.valid == 1);
    FUZZ_CHECK(s.powerOn == 0 || s.powerOn == 1);
    FUZZ_CHECK(s.flags == 0);
  }
  for (const CPulse& p : pulses.pulses) FUZZ_CHECK(p.powerOn == 0 || p.powerOn == 1);
  FUZZ_CHECK(std::is_sorted(percents.begin(), percents.end()));
  FUZZ_CHECK(percents.empty() || (percents.front() >= 0 && percents.back() <= 100));
  return 0;
}
