#pragma once
// Reads one camera GPS log: masked text lines holding the receiver's RMC
// sentences, the camera's clock, one speed pulse per second and power-on events.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/gps_records.h"
#include "base/read_error.h"

namespace quorvan {

constexpr uint8_t kDefaultLogMask = 0x5A;

// Reads a mask written as 0xNN (hexadecimal) or as a decimal number 0-255.
std::optional<uint8_t> ParseMaskText(const std::string& text);
// What follows a quoted text that ParseMaskText refuses, in every message.
inline constexpr char kNotAMask[] = "is not a mask (give 0x00 to 0xFF or 0 to 255)";

// The environment variable that names the mask of the logs.
inline constexpr char kLogMaskVariable[] = "QUORVAN_LOG_MASK";

// The mask the environment asks for, by the one rule every program follows:
// the default mask when QUORVAN_LOG_MASK is not set, its value when it reads
// as a mask, and nothing when it is set to anything else (error, when given,
// then says what is wrong, naming the variable and its value).
std::optional<uint8_t> LogMaskFromEnvironment(std::string* error = nullptr);

// The time a clock line "TYYMMDD HHMMSS" (any line that starts with "T",
// unmasked) sets: the camera's own clock, in local time, as the parser times
// the pulses that follow it.
int64_t ClockLineTimeOf(std::string_view line);

// How much of a log was text: the first byte that is neither text nor a line
// feed ends a log, and what follows it is not read.
struct LogTextExtent {
  size_t fileSize = 0;
  size_t textEnd = 0;  // offset of the byte that ended the log, or fileSize
  bool EndedEarly() const { return textEnd < fileSize; }
};

// Percentage of the file consumed so far; called when it changes.
using ParseProgress = std::function<void(int percent)>;

class CMP4TextParser {
 public:
  // The longest line kept, line feed and terminating zero included; longer
  // lines are skipped whole.
  static constexpr size_t kLineBuffer = 1024;

  // A parser of logs masked with this byte. A parser holds nothing else, so
  // a run takes its own copy.
  explicit CMP4TextParser(uint8_t mask = kDefaultLogMask) : mask_(mask) {}

  uint8_t Mask() const { return mask_; }

  // Appends the samples and pulse records of the file to the arrays, samples
  // in file order, and tells how far the file was text. Returns false (and
  // says why in error) when the file cannot be opened or read; such a file
  // contributes nothing (error ENOMEM when that was for want of memory). A
  // file whose text ends in its first few kilobytes (a video, a file of
  // another kind) is not read any further.
  bool ParseFile(const std::string& path, CSortGpsArray& samples, CPulseArray& pulses,
                 const ParseProgress& progress = {}, quorvan::ReadError* error = nullptr,
                 LogTextExtent* extent = nullptr) const;

  // The same over bytes already in memory. Every byte of them is unmasked in
  // place, those after the byte that ended the log too (unless the run was
  // cancelled meanwhile, which stops the parse where it is). Returns the
  // offset of the byte that ended the log, or size.
  size_t ParseBuffer(uint8_t* data, size_t size, CSortGpsArray& samples, CPulseArray& pulses,
                     const ParseProgress& progress = {}) const;

 private:
  uint8_t mask_;
};

}  // namespace quorvan
