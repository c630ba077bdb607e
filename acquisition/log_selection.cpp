#include "acquisition/log_selection.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "acquisition/gps_records.h"
#include "acquisition/log_parser.h"
#include "base/file_read.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSniffBytes = 4096;
// A camera writes a clock line about once a minute (some 9 KB of log), and
// pulses count only after one: a block this size holds a clock line and the
// records after it at either end. Every log in the range is read whole after
// its ends, so a larger block would only parse more of it twice.
constexpr size_t kEndBlock = 16 * 1024;

// A log opened for reading its ends: only a regular file, so that a FIFO or
// a device named as a log is passed over at once instead of waiting or never
// ending (the parser then says why it cannot be read).
class LogFile {
 public:
  explicit LogFile(const std::string& path) {
    FileReadProblem unused;
    fd_ = OpenRegularFile(path, size_, unused);
  }
  ~LogFile() {
    if (fd_ >= 0) close(fd_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return static_cast<uint64_t>(size_); }

  // Up to size bytes from offset; false when none could be read.
  bool ReadBlock(uint64_t offset, size_t size, std::string& out) const {
    out.assign(size, '\0');
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out.resize(done);
    return done > 0;
  }

 private:
  int fd_ = -1;
  off_t size_ = 0;
};

bool IsLogText(char c) { return c == '\r' || (c >= 0x20 && c <= 0x7E); }

bool KnownLine(const std::string& line) {
  if (line.rfind("Power On", 0) == 0 || line.rfind("P U", 0) == 0) return true;
  if (line.size() >= 14 && line[0] == 'T' && line[7] == ' ' &&
      std::all_of(line.begin() + 1, line.begin() + 7, [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  return line.find("RMC,") != std::string::npos;
}

// The earliest or latest time among the records of one block.
std::optional<int64_t> BlockTime(const CMP4TextParser& parser, std::string& block, bool earliest) {
  if (block.empty()) return std::nullopt;  // no whole line (and nothing for the parser to size its arrays by)
  CSortGpsArray samples;
  CPulseArray pulses;
  parser.ParseBuffer(reinterpret_cast<uint8_t*>(block.data()), block.size(), samples, pulses);
  std::optional<int64_t> found;
  auto take = [&](int64_t t) {
    if (!found || (earliest ? t < *found : t > *found)) found = t;
  };
  for (const CGps& s : samples.Samples()) take(s.time);
  for (const CPulse& p : pulses.pulses) take(p.time);
  return found;
}

// Only whole lines count: a line cut by the block's edge could read as a
// wrong time. The head ends at its last line feed; the tail starts after its
// first (unless it starts the file).
std::string WholeLines(std::string block, bool head, bool startsFile, bool endsFile, uint8_t mask) {
  const char lineFeed = static_cast<char>('\n' ^ mask);
  if (head && !endsFile) {
    const size_t last = block.rfind(lineFeed);
    block.resize(last == std::string::npos ? 0 : last + 1);
  }
  if (!head && !startsFile) {
    const size_t first = block.find(lineFeed);
    block.erase(0, first == std::string::npos ? block.size() : first + 1);
  }
  return block;
}

}  // namespace

bool LooksLikeLog(const std::string& path, const CMP4TextParser& parser) {
  const LogFile in(path);
  std::string head;
  if (!in.IsOpen() || !in.ReadBlock(0, kSniffBytes, head)) return false;
  for (char& c : head) c = static_cast<char>(c ^ parser.Mask());
  size_t start = 0;
  for (size_t end = head.find('\n'); end != std::string::npos; start = end + 1, end = head.find('\n', start)) {
    std::string line = head.substr(start, end - start);
    if (!std::all_of(line.begin(), line.end(), IsLogText)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (KnownLine(line)) return true;
  }
  return false;
}

LogArguments ExpandLogArguments(const std::vector<std::string>& arguments, const CMP4TextParser& parser) {
  LogArguments result;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (!fs::is_directory(argument, ec)) {
      result.paths.push_back(argument);
      continue;
    }
    std::vector<std::string> logs;
    fs::directory_iterator it(argument, ec);
    if (ec) {
      result.errors.push_back("cannot read the directory '" + argument + "': " + ec.message());
      continue;
    }
    for (const fs::directory_entry& entry : it) {
      std::error_code typeError;
      if (entry.is_regular_file(typeError) && LooksLikeLog(entry.path().string(), parser))
        logs.push_back(entry.path().string());
    }
    if (logs.empty()) result.errors.push_back("the directory '" + argument + "' holds no log");
    std::sort(logs.begin(), logs.end());
    result.paths.insert(result.paths.end(), logs.begin(), logs.end());
  }
  return result;
}

namespace {

// The earliest time of the log's head, or the latest of its tail: a block at
// that end, larger ones while a block holds no record, the whole file last.
std::optional<int64_t> EndTime(const LogFile& in, const CMP4TextParser& parser, bool head) {
  const uint64_t size = in.Size();
  for (uint64_t block = kEndBlock;; block *= 8) {
    const bool whole = block >= size;
    const uint64_t length = whole ? size : block;
    std::string bytes;
    if (!in.ReadBlock(head ? 0 : size - length, static_cast<size_t>(length), bytes)) return std::nullopt;
    std::string lines = WholeLines(std::move(bytes), head, head || whole, !head || whole, parser.Mask());
    if (const std::optional<int64_t> found = BlockTime(parser, lines, head); found || whole) return found;
  }
}

std::optional<int64_t> HeadTime(const LogFile& in, const CMP4TextParser& parser) {
  return in.IsOpen() && in.Size() > 0 ? EndTime(in, parser, true) : std::nullopt;
}

// The span from the head's time and the tail's, read here.
std::optional<LogSpan> SpanFrom(const LogFile& in, const CMP4TextParser& parser, std::optional<int64_t> first) {
  const std::optional<int64_t> last = first ? EndTime(in, parser, false) : std::nullopt;
  if (!first || !last) return std::nullopt;
  return LogSpan{std::min(*first, *last), std::max(*first, *last)};
}

}  // namespace

std::optional<LogSpan> ReadLogEnds(const std::string& path, const CMP4TextParser& parser) {
  const LogFile in(path);
  return SpanFrom(in, parser, HeadTime(in, parser));
}

std::vector<std::optional<LogSpan>> ReadSpansForRange(const std::vector<std::string>& paths,
                                                      const CMP4TextParser& parser, int64_t rangeStart,
                                                      int64_t rangeEnd) {
  std::vector<std::optional<LogSpan>> spans;
  for (const std::string& path : paths) {
    const LogFile in(path);
    const std::optional<int64_t> first = HeadTime(in, parser);
    const bool startsInRange = first && *first >= rangeStart && *first <= rangeEnd;
    spans.push_back(startsInRange ? LogSpan{*first, *first} : SpanFrom(in, parser, first));
  }
  return spans;
}

std::vector<size_t> SelectLogsForRange(const std::vector<std::optional<LogSpan>>& spans, int64_t rangeStart,
                                       int64_t rangeEnd) {
  std::optional<size_t> before, after;
  std::vector<bool> take(spans.size(), false);
  for (size_t i = 0; i < spans.size(); ++i) {
    const std::optional<LogSpan>& s = spans[i];
    if (!s || (s->last >= rangeStart && s->first <= rangeEnd)) {
      take[i] = true;
    } else if (s->last < rangeStart) {
      if (!before || s->last > spans[*before]->last) before = i;
    } else if (!after || s->first < spans[*after]->first) {
      after = i;
    }
  }
  if (before) take[*before] = true;
  if (after) take[*after] = true;
  std::vector<size_t> selected;
  for (size_t i = 0; i < spans.size(); ++i)
    if (take[i]) selected.push_back(i);
  return selected;
}

std::vector<std::string> LogsForRange(const std::vector<std::string>& paths, const CMP4TextParser& parser,
                                      int64_t rangeStart, int64_t rangeEnd) {
  std::vector<std::string> selected;
  for (size_t i : SelectLogsForRange(ReadSpansForRange(paths, parser, rangeStart, rangeEnd), rangeStart, rangeEnd))
    selected.push_back(paths[i]);
  return selected;
}

}  // namespace quorvan
