#pragma once
// Reads a receiver's RMC sentence into a sample in one pass over the line.
#include <string_view>

#include "acquisition/gps_records.h"

namespace quorvan {

class LocalTimeCache;

// Fills sample exactly as CGps::Init(line, powerOnFlag, &times) does. The
// usual shape of the sentence (a time hhmmss.ss, plain decimal numbers, a
// date ddmmyy) is read while the line is split; a line of any other shape
// is left to CGps::Init.
void ReadRmcSentence(std::string_view line, int powerOnFlag, LocalTimeCache& times, CGps& sample);

}  // namespace quorvan
