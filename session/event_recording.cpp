/*
 * Locates the recording behind an event and builds the player arguments that open it there.
 * FindEventRecording picks a log by its sample span, measures the event's offset from the log's
 * first clock line, then looks for a video beside the log before asking the archive.
 * PlayerArguments turns a video path and an offset into arguments suited to the player's kind.
 * Nothing is kept between calls, and a missing log, clock or video shows as an empty result.
 */
#include "session/event_recording.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "acquisition/log_parser.h"
#include "acquisition/log_selection.h"
#include "archive/content_hash.h"
#include "archive/log_archive.h"
#include "archive/log_import.h"
#include "base/file_read.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// A camera writes its clock at the start of a recording; a head this long
// holds the first clock line of any log that has one near its start.
constexpr size_t kHeadBytes = size_t(1) << 20;

std::string ReadHead(const std::string& path) {
  off_t size = 0;
  ReadError problem;
  const int fd = OpenRegularFile(path, size, problem);
  if (fd < 0) return {};
  std::string head(std::min<size_t>(kHeadBytes, static_cast<size_t>(size)), '\0');
  // Cuts the buffer to the count read, so no filler zeros reach the line search.
  head.resize(ReadFileAt(fd, head.data(), head.size(), 0));
  close(fd);
  return head;
}

// The video the archive keeps with the log, when it keeps the log.
std::string VideoInArchive(const std::string& log, const std::string& archiveFolder) {
  std::string error;
  const std::unique_ptr<LogArchive> archive = LogArchive::Open(archiveFolder, LogArchive::Access::ReadOnly, error);
  if (!archive) return {};
  std::optional<ArchivedLog> archived;
  if (!archive->FindLogAt(fs::absolute(log).lexically_normal().string(), archived)) return {};
  std::string hash;
  // The hash is computed only when the path lookup found no entry. If hashing fails, archived
  // stays empty and the next check returns.
  if (!archived && HashOfFile(log, hash, error) && !archive->FindLogByHash(hash, archived)) return {};
  std::vector<ArchivedVideo> videos;
  if (!archived || !archive->VideosOf(*archived, videos)) return {};
  for (const ArchivedVideo& video : videos) {
    std::error_code ec;
    if (fs::is_regular_file(video.path, ec)) return video.path;
  }
  return {};
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string SecondsText(int64_t seconds) { return std::to_string(std::max<int64_t>(0, seconds)); }

}  // namespace

std::optional<int64_t> FirstClockTime(const std::string& logPath, const CMP4TextParser& parser) {
  std::string head = ReadHead(logPath);
  // Unmasks the whole head first, because line ends can be found only in the plain text.
  for (char& c : head) c = static_cast<char>(c ^ parser.Mask());
  for (size_t start = 0; start < head.size();) {
    size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    std::string_view line(head.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first line that starts with T and fits the parser's buffer ends the search, whatever
    // ClockLineTimeOf makes of it.
    if (!line.empty() && line[0] == 'T' && line.size() < CMP4TextParser::kLineBuffer) return ClockLineTimeOf(line);
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<EventRecording> FindEventRecording(const std::vector<std::string>& logs, int64_t time,
                                                 const CMP4TextParser& parser, const std::string& archiveFolder) {
  std::optional<EventRecording> found;
  std::optional<int64_t> foundStart;
  for (const std::string& log : logs) {
    const std::optional<LogSpan> span = ReadLogSpan(log, parser);
    if (!span || time < span->first || time > span->last) continue;
    // On equal starts the later log in the list wins, since only an earlier start is skipped.
    if (foundStart && span->first < *foundStart) continue;
    foundStart = span->first;
    // With a first clock of 1000, a first sample at 1005 and an event at 1012, the offset is 12;
    // without a clock line it is 7.
    found = EventRecording{log, {}, time - FirstClockTime(log, parser).value_or(span->first)};
  }
  if (!found) return std::nullopt;
  // A first clock line later than the event would give a negative offset, which becomes 0.
  found->offset = std::max<int64_t>(0, found->offset);
  const std::vector<std::string> beside = VideosBeside(found->log);
  found->video = beside.empty() ? VideoInArchive(found->log, archiveFolder) : beside.front();
  return found;
}

PlayerKind PlayerKindOf(const std::string& program) {
  // Only the file name counts, so a folder called vlc does not decide the kind.
  const std::string name = LowerAscii(fs::path(program).filename().string());
  if (name.find("mpv") != std::string::npos) return PlayerKind::Mpv;
  if (name.find("vlc") != std::string::npos) return PlayerKind::Vlc;
  return PlayerKind::Other;
}

std::vector<std::string> PlayerArguments(const std::string& program, const std::string& video, int64_t offset) {
  std::vector<std::string> arguments;
  if (offset > 0) {
    switch (PlayerKindOf(program)) {
      case PlayerKind::Mpv:
        arguments.push_back("--start=" + SecondsText(offset));
        break;
      case PlayerKind::Vlc:
        arguments.push_back("--start-time=" + SecondsText(offset));
        break;
      case PlayerKind::Other:
        break;
    }
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(video, error);
  arguments.push_back(error ? video : absolute.lexically_normal().string());
  return arguments;
}

}  // namespace quorvan
