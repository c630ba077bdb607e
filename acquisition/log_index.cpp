/*
 * Remembers the time span found in each log, so that an unchanged log need not be read again.
 * StampOf condenses a log's present look into a stamp, and Find answers only when that stamp
 * equals the stored one. Store feeds two maps: one serves later lookups, the other collects what
 * Save still has to write. Save merges that second map into a fresh read of the index file, so
 * Load, which empties it, belongs before the first Store.
 */
#include "acquisition/log_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/file_lock.h"
#include "base/file_read.h"
#include "base/file_replace.h"

namespace quorvan {
namespace {

// What an index file starts with; a file of another version is not read.
constexpr char kHeader[] = "quorvan log index 1";
// The bytes at each end of a log that its check covers.
constexpr size_t kCheckedBytes = 4096;

// FNV-1a, 64 bits.
uint64_t Hash(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
  // Passing an earlier result as hash continues it, so several pieces hash as if they were joined.
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Makes different spellings of a path share one key: /logs/a/../b.log becomes /logs/b.log. This
// works on the text alone, so symbolic links are not resolved.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// The rules of the time zone in force: TZ as it is set, and the zone file
// it names (the system's own when TZ is not set).
std::string ZoneRules() {
  const char* tz = std::getenv("TZ");
  std::string rules = tz ? std::string("TZ=") + tz : std::string("TZ unset");
  std::string name = tz ? tz : "/etc/localtime";
  // A leading colon is dropped and a relative name is sought in the zone folder: ":Asia/Tokyo"
  // reads /usr/share/zoneinfo/Asia/Tokyo when TZDIR is unset. If no file can be read, the TZ text
  // stands alone.
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  if (!name.empty() && name[0] != '/') {
    const char* dir = std::getenv("TZDIR");
    name = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  }
  std::string contents;
  ReadError unused;
  if (!name.empty() && ReadRegularFile(name, 1u << 20, contents, unused)) rules += "\n" + contents;
  return rules;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

}  // namespace

std::optional<LogStamp> StampOf(const std::string& path) {
  off_t size = 0;
  ReadError unused;
  const int fd = OpenRegularFile(path, size, unused);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  LogStamp stamp;
  bool read = fstat(fd, &info) == 0;
  if (read) {
    stamp.size = static_cast<uint64_t>(size);
    stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // The two ranges overlap in a log under 8192 bytes: with 5000 bytes, head covers 0-4095 and
    // tail 904-4999.
    const size_t end = static_cast<size_t>(std::min<uint64_t>(stamp.size, kCheckedBytes));
    char head[kCheckedBytes], tail[kCheckedBytes];
    read = ReadFileAt(fd, head, end, 0) == end && ReadFileAt(fd, tail, end, stamp.size - end) == end;
    stamp.check = Hash(tail, end, Hash(head, end, Hash(&stamp.size, sizeof stamp.size)));
  }
  close(fd);
  if (!read) return std::nullopt;
  return stamp;
}

std::string LogIndexFileName() {
  const std::string rules = ZoneRules();
  // Changed zone rules change the hash and so the name, which leaves times computed under the old
  // rules in another file.
  return "logs-" + Hex(Hash(rules.data(), rules.size())) + ".index";
}

std::map<LogIndex::Key, LogIndex::Entry> LogIndex::Read(const std::string& file) {
  std::map<Key, Entry> entries;
  std::string text;
  ReadError unused;
  if (file.empty() || !ReadRegularFile(file, 256u << 20, text, unused)) return entries;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return entries;
  while (std::getline(lines, line)) {
    // mask, size, modified, check, first, last (or "-" twice: no sample), path
    unsigned mask = 0;
    uint64_t size = 0, check = 0;
    int64_t modified = 0;
    char first[24] = {}, last[24] = {};
    int used = 0;
    // The final %n gives the offset where the path starts; the path is the rest of the line, so it
    // may contain spaces or tabs. A line that does not fit is skipped alone.
    if (std::sscanf(line.c_str(), "%2x\t%" SCNu64 "\t%" SCNd64 "\t%16" SCNx64 "\t%23[-0-9]\t%23[-0-9]\t%n", &mask,
                    &size, &modified, &check, first, last, &used) != 6 ||
        used <= 0 || static_cast<size_t>(used) >= line.size())
      continue;
    Entry entry{{size, modified, check}, {}};
    // The whole text is compared because a time before 1970 also starts with a minus sign.
    if (std::strcmp(first, "-") != 0) {
      char* end = nullptr;
      entry.facts.span.first = std::strtoll(first, &end, 10);
      entry.facts.span.last = std::strtoll(last, &end, 10);
      entry.facts.hasSamples = true;
    } else if (std::strcmp(last, "-") != 0) {
      continue;
    }
    entries[{line.substr(static_cast<size_t>(used)), static_cast<uint8_t>(mask)}] = entry;
  }
  return entries;
}

void LogIndex::Load() {
  entries_ = Read(file_);
  stored_.clear();
}

std::optional<LogFacts> LogIndex::Find(const std::string& path, uint8_t mask, const LogStamp& now) const {
  const auto found = entries_.find({Absolute(path), mask});
  if (found == entries_.end() || !(found->second.stamp == now)) return std::nullopt;
  return found->second.facts;
}

void LogIndex::Store(const std::string& path, uint8_t mask, const LogStamp& stamp, const LogFacts& facts) {
  const std::string absolute = Absolute(path);
  if (absolute.find('\n') != std::string::npos) return;  // a name no line can hold is read every time
  // Find sees the entry at once through entries_, while stored_ marks it for the next Save.
  entries_[{absolute, mask}] = stored_[{absolute, mask}] = {stamp, facts};
}

bool LogIndex::Save(std::string& error) {
  if (file_.empty() || stored_.empty()) return true;
  // Held until return, so no other holder of the lock can write between the read and the
  // replacement below.
  const ExclusiveFileLock lock(LockFileFor(file_));
  if (!lock.Held()) {
    error = lock.Error();
    return false;
  }
  std::map<Key, Entry> all = Read(file_);
  for (const auto& [key, entry] : stored_) all[key] = entry;
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, entry] : all) {
    struct stat info {};
    // Only a missing log loses its entry; one that cannot be examined for another reason, such as
    // denied access, keeps it.
    if (stat(key.first.c_str(), &info) != 0 && errno == ENOENT) continue;
    char fields[160];
    const LogFacts& f = entry.facts;
    // The fields before the times need at most 62 characters; the path, whose length has no such
    // bound, is appended separately.
    std::snprintf(fields, sizeof fields, "%02x\t%" PRIu64 "\t%" PRId64 "\t%s\t", key.second, entry.stamp.size,
                  entry.stamp.modified, Hex(entry.stamp.check).c_str());
    text += fields;
    text += f.hasSamples ? std::to_string(f.span.first) + "\t" + std::to_string(f.span.last) : std::string("-\t-");
    text += "\t" + key.first + "\n";
  }
  const FileReplaceResult written = ReplaceFileContents(file_, text.data(), text.size());
  if (!written.ok()) {
    error = std::strerror(written.error);
    return false;
  }
  // Reached only after a successful write, so a failed Save keeps its entries for another attempt.
  stored_.clear();
  return true;
}

}  // namespace quorvan
