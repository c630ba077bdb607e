#pragma once
// Copying a camera's logs into the archive. Every log on the source that
// the archive does not hold yet for the vehicle (by its content, whatever
// its name) is copied into the vehicle's folder of the month of its first
// sample, through a synced temporary file renamed into place, and then
// recorded in the index; the videos of its recording (the files of the same
// name stem beside it: .mp4, .mov, .avi in either case) go with it when
// asked. The source is only read. An import that was stopped (a kill, a
// full disk, Cancel) leaves every log it recorded whole, and the next import
// of the same source goes on where it stopped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/log_archive.h"

namespace quorvan {

class CMP4TextParser;
class RunObserver;

// A log found on the source, with the videos of its recording.
struct FoundLog {
  std::string path;
  int64_t bytes = 0;
  std::vector<std::string> videos;
  int64_t videoBytes = 0;
};

struct SourceScan {
  std::vector<FoundLog> logs;         // in path order
  std::vector<std::string> problems;  // files and folders that could not be read, with why
};

// Whether a file name is a video's (.mp4, .mov, .avi in either case).
bool IsVideoName(const std::string& name);

// Every log below the sources (folders are searched all the way down,
// symbolic links are not followed; a file is taken as it is), known by its
// content with the parser's mask.
SourceScan FindLogs(const std::vector<std::string>& sources, const CMP4TextParser& parser);

// The videos beside a log: regular files of its folder with its name stem
// and a video's extension, in name order.
std::vector<std::string> VideosBeside(const std::string& logPath);

// What an import says; the progress dialog and the command line word it.
struct ImportTexts {
  std::string step = "Importing the recordings of vehicle %1";
  std::string status = "%1 (%2 of %3)";  // the log's name, which of how many; empty: not told
};

struct ImportRequest {
  std::string vehicle;
  std::vector<std::string> sources;
  bool withVideo = false;
  ImportTexts texts;
};

struct ImportResult {
  int logsFound = 0;
  int logsNew = 0;    // copied by this import
  int logsKnown = 0;  // the archive held them already
  int videosCopied = 0;
  int64_t bytesCopied = 0;
  std::vector<std::string> problems;  // what could not be read or copied; the rest was imported
  std::string error;                  // the archive itself could not be used: nothing was imported
  bool cancelled = false;
};

// Stops the import between two files (and within a video's copy) when it
// returns true; by default, the run's cancel flag.
using StopCheck = std::function<bool()>;

// Imports the logs of the sources as above. The archive's import lock is
// held throughout, so two imports into one archive take turns. Progress
// (bytes of the logs and videos to copy) goes to the observer, whose End()
// this does not call.
ImportResult ImportLogs(LogArchive& archive, const ImportRequest& request, const CMP4TextParser& parser,
                        RunObserver* observer = nullptr, const StopCheck& stop = {});

// How many logs of a scan the archive does not hold yet for the vehicle
// (each one's content is read); -1 when stopped or the archive cannot be read.
int CountNewLogs(LogArchive& archive, const std::string& vehicle, const SourceScan& scan, const StopCheck& stop = {});

}  // namespace quorvan
