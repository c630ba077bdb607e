#pragma once
// From an event of a run to the recording of it: the log the event's sample
// came from, that recording's video (beside the log, or in the log archive
// where the log is archived) and the second of the video the event is at,
// counted from the log's first clock line, where the camera's recording
// starts. And the player's command line that opens the video at that second.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvan {

class CMP4TextParser;

// The time the first clock line of a log sets; nothing when its first
// megabyte holds none (or the file cannot be read).
std::optional<int64_t> FirstClockTime(const std::string& logPath, const CMP4TextParser& parser);

struct EventRecording {
  std::string log;
  std::string video;   // empty when none is at hand
  int64_t offset = 0;  // seconds into the recording, 0 or more
};

// Of a run's logs, the one whose samples span the moment (the one that
// started last, when several do), with its video: a video beside the log
// first, else one the archive at archiveFolder keeps with the log (found by
// the log's path in it, or by its content). Nothing when no log spans it.
std::optional<EventRecording> FindEventRecording(const std::vector<std::string>& logs, int64_t time,
                                                 const CMP4TextParser& parser, const std::string& archiveFolder);

// The players that can be told where to start, by their program's name.
enum class PlayerKind {
  Mpv,    // mpv and programs named after it: --start=SECONDS
  Vlc,    // vlc, cvlc, qvlc: --start-time=SECONDS
  Other,  // given the file only
};
PlayerKind PlayerKindOf(const std::string& program);

// The arguments after the program: the start option its kind takes (for an
// offset above 0), then the video. The video is given as an absolute path,
// so no player reads it as an option. A list of arguments, never a shell
// command: no character of a file name means anything to anyone.
std::vector<std::string> PlayerArguments(const std::string& program, const std::string& video, int64_t offset);

}  // namespace quorvan
