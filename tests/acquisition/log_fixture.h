/*
 * Turns log text into a parse result by way of a real file: the text is masked, written into a
 * scratch directory and read back by a parser made with the same mask.
 */
#pragma once
// Writes camera logs for tests: lines joined with CR LF, every byte masked.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/log_parser.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

// XOR with the same mask undoes itself, so this both masks and unmasks.
inline std::string MaskBytes(const std::string& text, uint8_t mask) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ mask);
  return out;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

using TempDir = ScratchDirectory;

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// parser opens it.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ParsedLog {
  CSortGpsArray samples;
  CPulseArray pulses;
  bool ok = false;
  quorvan::ReadError error;
};

// The file name is fixed, so a second call with the same directory overwrites the first log.
inline ParsedLog ParseLogBytes(const TempDir& dir, const std::string& rawText, uint8_t mask = kDefaultLogMask) {
  const std::string path = dir.File("log.gog");
  WriteBytes(path, MaskBytes(rawText, mask));
  ParsedLog result;
  const CMP4TextParser parser(mask);
  result.ok = parser.ParseFile(path, result.samples, result.pulses, {}, &result.error);
  return result;
}
