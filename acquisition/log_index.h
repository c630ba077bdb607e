#pragma once
// What is known of logs without reading them: for each log once read, the
// true first and last times of its records (or that it gives none), kept in
// a small file. An entry is keyed by the log's path, size and modification
// time, and holds a check of its first and last bytes; it is used only while
// all of them are unchanged, and only for the mask it was read with. Times
// are local times, so an index serves one time zone (LogIndexFileName).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "acquisition/log_selection.h"

namespace quorvan {

// How a log looks on disk: what must stay the same for what was read of it
// to hold.
struct LogStamp {
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds
  uint64_t check = 0;    // of its first and last bytes
  bool operator==(const LogStamp&) const = default;
};

// The stamp of the regular file at path; nothing when it cannot be looked
// at (it is then read, and reading tells why).
std::optional<LogStamp> StampOf(const std::string& path);

// What reading a log whole found.
struct LogFacts {
  bool hasSamples = false;
  LogSpan span;  // when it has samples
};

// The name of the index file for the time zone in force (TZ and the zone's
// rules), inside the user's cache folder.
std::string LogIndexFileName();

class LogIndex {
 public:
  // The index kept in file (empty: one that is never read or written).
  explicit LogIndex(std::string file) : file_(std::move(file)) {}

  // Reads the file. A file that is missing, damaged or of another kind
  // leaves the index empty (it only means logs are read again).
  void Load();

  // What was found in the log at path, read with mask, when it looked as it
  // looks now.
  std::optional<LogFacts> Find(const std::string& path, uint8_t mask, const LogStamp& now) const;

  // Keeps what a read of the log found; stamp is how the log looked before it
  // was read.
  void Store(const std::string& path, uint8_t mask, const LogStamp& stamp, const LogFacts& facts);

  // Writes the entries stored since Load into the file, beside those other
  // programs wrote meanwhile, under the file's lock; entries of logs that
  // are gone are left out. Nothing to write is success. false with why in
  // error.
  bool Save(std::string& error);

 private:
  struct Entry {
    LogStamp stamp;
    LogFacts facts;
  };
  using Key = std::pair<std::string, uint8_t>;  // absolute path, mask
  static std::map<Key, Entry> Read(const std::string& file);

  std::string file_;
  std::map<Key, Entry> entries_;
  std::map<Key, Entry> stored_;  // since Load
};

}  // namespace quorvan
