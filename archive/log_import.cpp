/*
 * Finds GPS logs in folders or single files and copies the new ones, with their videos if asked,
 * into the archive. FindLogs gathers the candidates and an Importer takes them one by one: it
 * hashes the bytes, asks the index whether the vehicle has them, reads the sample times, picks the
 * month folder and name, writes the files and records them last. The steps share one result: a
 * problem skips a file, while an error or a stop ends the run. Because the index row comes after
 * the copies, an interrupted import can be run again and picks up what is already in place.
 */
#include "archive/log_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "acquisition/gps_records.h"
#include "acquisition/log_parser.h"
#include "acquisition/log_selection.h"
#include "acquisition/pulse_merge.h"
#include "archive/content_hash.h"
#include "base/file_lock.h"
#include "base/file_read.h"
#include "base/file_replace.h"
#include "base/run_control.h"
#include "config/skin_messages.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// A camera writes logs of 0.1 to 0.4 MB; a file far beyond any log is not
// read into memory.
constexpr size_t kMaxLogBytes = size_t(1) << 30;
// Also the step between two stop checks and two progress reports while a video is copied.
constexpr size_t kCopyBlock = size_t(1) << 20;

// Changes only A to Z, whatever the locale, and leaves the bytes of UTF-8 letters as they are.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Does not follow links, so a link to a file is not regular; nor is a path that cannot be
// examined.
bool IsRegular(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// A file of the source that may be a log: one that can be read and in which
// the parser finds a GPS sample; one that cannot be read is a problem, as it
// may have been one.
void ConsiderFile(const fs::path& path, const CMP4TextParser& parser, SourceScan& scan) {
  const std::string name = path.filename().string();
  if (IsVideoName(name)) return;
  off_t size = 0;
  ReadError problem;
  const int fd = OpenRegularFile(path.string(), size, problem);
  if (fd < 0) {
    scan.problems.push_back("cannot read " + ReadErrorText(problem));
    return;
  }
  // The file was opened to learn its size and to get a clear reason when it cannot be read; the
  // parser's check goes by the path.
  close(fd);
  if (!IsGpsLog(path.string(), parser)) return;
  FoundLog log;
  log.path = path.string();
  log.bytes = size;
  log.videos = VideosBeside(log.path);
  for (const std::string& video : log.videos) {
    std::error_code error;
    const auto bytes = fs::file_size(video, error);
    // A video whose size cannot be read adds nothing to the progress total, but stays in the list.
    if (!error) log.videoBytes += static_cast<int64_t>(bytes);
  }
  scan.logs.push_back(std::move(log));
}

// Walks the tree with its own stack of folders instead of recursion. Links are neither entered nor
// read, so a link back to a parent cannot make a loop. A folder that cannot be opened is noted and
// the search goes on with the rest.
void SearchFolder(const fs::path& top, const CMP4TextParser& parser, SourceScan& scan) {
  std::vector<fs::path> folders{top};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
      scan.problems.push_back("cannot read the folder " + folder.string() + ": " + error.message());
      continue;
    }
    for (const fs::directory_entry& entry : it) {
      std::error_code typeError;
      const fs::file_type type = entry.symlink_status(typeError).type();
      if (type == fs::file_type::directory)
        folders.push_back(entry.path());
      else if (type == fs::file_type::regular)
        ConsiderFile(entry.path(), parser, scan);
    }
  }
}

// "a.b.log" has the stem "a.b"; a name whose only dot comes first, like ".log", is all stem.
// StemOf and ExtensionOf split at the same place, so together they always give the name back.
std::string StemOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// A free name for a log in a month folder: its own name, unless a file of
// other content holds it; then the name with the start of its hash added.
// present tells that the place already holds this very content (an import
// that stopped after the copy, before the index).
bool PlaceFor(const std::string& folder, const std::string& name, const std::string& hash, std::string& target,
              bool& present, std::string& error) {
  const std::string stem = StemOf(name), extension = ExtensionOf(name);
  // For "drive.log" with a hash starting 3fa94c01 the tries are "drive.log", "drive~3fa94c01.log"
  // and the name with all 64 digits.
  for (const std::string& candidate :
       {name, stem + "~" + hash.substr(0, 8) + extension, stem + "~" + hash + extension}) {
    target = folder + "/" + candidate;
    // lstat sees a link itself, so a link to a missing file still counts as holding the name.
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) {
      // For a failure other than a missing file the place is unknown, so the search is given up
      // rather than risk writing over something.
      if (errno != ENOENT) break;
      present = false;
      return true;
    }
    std::string existing;
    if (S_ISREG(info.st_mode) && HashOfFile(target, existing, error) && existing == hash) {
      present = true;
      return true;
    }
  }
  error = "no free name for " + name + " in " + folder;
  return false;
}

// Serves a single run: result_, done_ and swept_ build up over it. The references it keeps, stop_
// and request_ among them, must outlive Run.
class Importer {
 public:
  Importer(LogArchive& archive, const ImportRequest& request, const CMP4TextParser& parser, RunObserver* observer,
           const StopCheck& stop)
      : archive_(archive), request_(request), parser_(parser), observer_(observer), stop_(stop) {}

  ImportResult Run() {
    // Held until Run returns, so it covers the search, the copies and the index rows of the whole
    // import.
    const ExclusiveFileLock lock(archive_.ImportLock());
    if (!lock.Held()) {
      result_.error = "cannot lock the archive " + archive_.Folder() + ": " + lock.Error();
      return result_;
    }
    const SourceScan scan = FindLogs(request_.sources, parser_);
    result_.problems = scan.problems;
    result_.logsFound = static_cast<int>(scan.logs.size());
    // The total is known before the first copy. Videos count only when they are wanted, by the
    // same rule as next below.
    int64_t total = 0;
    for (const FoundLog& log : scan.logs) total += log.bytes + (request_.withVideo ? log.videoBytes : 0);
    if (observer_) {
      observer_->SetStepLine(FillMessage(request_.texts.step, {request_.vehicle}));
      observer_->SetRange(total);
    }
    for (size_t i = 0; i < scan.logs.size() && result_.error.empty(); ++i) {
      if (Stopped()) break;
      const FoundLog& log = scan.logs[i];
      if (observer_ && !request_.texts.status.empty())
        observer_->SetStatusLine(FillMessage(
            request_.texts.status,
            {fs::path(log.path).filename().string(), std::to_string(i + 1), std::to_string(scan.logs.size())}));
      // Worked out before the import, so a log that is skipped, known or failed still moves the
      // progress by its full share: 300000 bytes with 50000000 of video move it by 50300000.
      const int64_t next = done_ + log.bytes + (request_.withVideo ? log.videoBytes : 0);
      ImportOne(log);
      done_ = next;
      if (observer_) observer_->SetPosition(done_);
    }
    return result_;
  }

 private:
  // Once a stop is seen it stays: the check is not asked again, and the steps further out can rely
  // on result_.cancelled. Without a check of its own, the run follows CancelRequested().
  bool Stopped() {
    if (!result_.cancelled) result_.cancelled = stop_ ? stop_() : CancelRequested();
    return result_.cancelled;
  }

  void Problem(const std::string& text) { result_.problems.push_back(text); }

  // What a killed import left of the copies it was making. The archive's
  // lock is held, so no other import is writing into the folder.
  static void SweepTemporaries(const std::string& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (IsReplaceTemporaryName(it->path().filename().string()) && IsRegular(it->path()))
        fs::remove(it->path(), error);
  }

  // Takes one log from source to index. A file that cannot be read, placed or written is a problem
  // of that log alone; a failure of the index or of the month folder is set as the error and ends
  // the run.
  void ImportOne(const FoundLog& found) {
    std::string bytes;
    ReadError problem;
    if (!ReadRegularFile(found.path, kMaxLogBytes, bytes, problem)) {
      Problem("cannot read " + ReadErrorText(problem));
      return;
    }
    // The file is read once, and the same bytes are hashed, parsed and written, so a source that
    // changes meanwhile cannot leave a copy that differs from its hash.
    const std::string hash = HashOfBytes(bytes);
    std::optional<ArchivedLog> known;
    // Asks for this vehicle alone: content archived under another vehicle is imported here as new.
    if (!archive_.FindLog(request_.vehicle, hash, known)) {
      result_.error = archive_.Error();
      return;
    }
    if (known) {
      ++result_.logsKnown;
      if (request_.withVideo) AddMissingVideos(*known, found);
      return;
    }
    ArchivedLog log;
    if (!Describe(bytes, log)) return;
    log.vehicle = request_.vehicle;
    log.hash = hash;
    log.bytes = static_cast<int64_t>(bytes.size());
    log.sourceName = fs::path(found.path).filename().string();
    std::string folder, error;
    if (!archive_.MonthFolder(log.vehicle, log.month, folder)) {
      result_.error = archive_.Error();
      return;
    }
    // Each month folder is swept once per run, before the first copy goes into it.
    if (swept_.insert(folder).second) SweepTemporaries(folder);
    bool present = false;
    if (!PlaceFor(folder, log.sourceName, hash, log.path, present, error)) {
      Problem(error);
      return;
    }
    // A copy left by an import that stopped before its index row is taken as it is and only
    // recorded.
    if (!present) {
      const FileReplaceResult written = ReplaceFileContents(log.path, bytes.data(), bytes.size());
      if (!written.ok()) {
        Problem("cannot write " + log.path + ": " + std::strerror(written.error));
        return;
      }
    }
    std::vector<ArchivedVideo> videos;
    // After a stop the log's copy stays in the folder without a row; the next import finds it
    // through PlaceFor.
    if (request_.withVideo && !CopyVideos(found, log.path, {}, videos)) return;
    if (!archive_.AddLog(log, videos)) {
      result_.error = archive_.Error();
      return;
    }
    ++result_.logsNew;
    result_.bytesCopied += log.bytes;
  }

  // The log's samples as a run's track holds them: its fixes and pulses
  // merged, in time order.
  bool Describe(std::string bytes, ArchivedLog& log) {
    CSortGpsArray samples;
    CPulseArray pulses;
    parser_.ParseBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), samples, pulses);
    std::vector<CGps> merged;
    // A merge that returns false is treated as a stop, not as a fault of the log.
    if (!MergeLogIntoTrack(samples.Samples(), pulses, merged)) {
      result_.cancelled = true;
      return false;
    }
    log.samples = static_cast<int64_t>(merged.size());
    if (merged.empty()) {
      log.month = kUndatedMonth;
      return true;
    }
    log.firstText = IndexTimeText(merged.front().time);
    log.lastText = IndexTimeText(merged.back().time);
    // The first seven characters of "2026-12-05 08:15:00" are "2026-12". A log running past the
    // end of a month belongs to the month it starts in; a time without a calendar reading goes to
    // the undated folder.
    log.month = log.firstText.empty() ? kUndatedMonth : log.firstText.substr(0, 7);
    return true;
  }

  // For a log archived earlier, perhaps without its videos. When the run is stopped between two
  // videos, the finished ones are not recorded, and a later import copies them again to the same
  // names.
  void AddMissingVideos(const ArchivedLog& known, const FoundLog& found) {
    std::vector<ArchivedVideo> archived, added;
    if (!archive_.VideosOf(known, archived)) {
      result_.error = archive_.Error();
      return;
    }
    if (!CopyVideos(found, known.path, archived, added) || added.empty()) return;
    if (!archive_.AddVideos(known, added)) result_.error = archive_.Error();
  }

  // Copies the log's videos not among archived beside the archived log at
  // logPath, under its name stem; false when stopped.
  bool CopyVideos(const FoundLog& found, const std::string& logPath, const std::vector<ArchivedVideo>& archived,
                  std::vector<ArchivedVideo>& copied) {
    const fs::path archivedLog(logPath);
    // Taken from the archived name, not the source's: beside "drive~3fa94c01.log" the video
    // becomes "drive~3fa94c01.mp4", so the pair still shares its stem.
    const std::string stem = StemOf(archivedLog.filename().string());
    for (const std::string& source : found.videos) {
      const std::string target =
          (archivedLog.parent_path() / (stem + ExtensionOf(fs::path(source).filename().string()))).string();
      if (std::any_of(archived.begin(), archived.end(), [&](const ArchivedVideo& v) { return v.path == target; }))
        continue;
      ArchivedVideo video;
      video.path = target;
      // A video that fails has been noted by CopyVideo and is passed over, so the log is still
      // archived without it; only a stop gives up the whole list.
      if (!CopyVideo(source, video)) {
        if (result_.cancelled) return false;
        continue;
      }
      ++result_.videosCopied;
      result_.bytesCopied += video.bytes;
      copied.push_back(std::move(video));
    }
    return true;
  }

  // A video is too large to hold: it is copied in blocks into the
  // temporary file, hashed on the way.
  bool CopyVideo(const std::string& source, ArchivedVideo& video) {
    off_t size = 0;
    ReadError problem;
    const int in = OpenRegularFile(source, size, problem);
    if (in < 0) {
      Problem("cannot read " + ReadErrorText(problem));
      return false;
    }
    ContentHash hash;
    int64_t copied = 0;
    const int64_t start = done_;
    ReadError readError;
    // The writer returns 0 when the copy is complete and an errno value otherwise, which makes the
    // replacement fail.
    const FileReplaceResult written = ReplaceFileFromWriter(video.path, [&](int out) {
      std::vector<char> block(kCopyBlock);
      for (;;) {
        if (Stopped()) return ECANCELED;
        const ssize_t n = read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          // Kept apart so that the message below blames the source; the EIO returned only ends the
          // copy.
          readError = {source, 0, errno, false, std::strerror(errno)};
          return EIO;
        }
        if (n == 0) return 0;
        hash.Add(block.data(), static_cast<size_t>(n));
        // write may take fewer bytes than asked: if 1000000 of 1048576 are taken, the next turn
        // sends the other 48576.
        for (ssize_t at = 0; at < n;) {
          const ssize_t w = write(out, block.data() + at, static_cast<size_t>(n - at));
          if (w < 0 && errno == EINTR) continue;
          if (w < 0) return errno;
          at += w;
        }
        copied += n;
        if (observer_) observer_->SetPosition(start + copied);
      }
    });
    close(in);
    if (!written.ok()) {
      // A stop also arrives here as a failure, ECANCELED, but is not reported as a problem.
      if (!result_.cancelled)
        Problem(readError.Empty() ? "cannot write " + video.path + ": " + std::strerror(written.error)
                                  : "cannot read " + ReadErrorText(readError));
      return false;
    }
    // The bytes that were copied and hashed, not the size seen at opening, as the file may have
    // changed since.
    video.bytes = copied;
    video.hash = hash.Hex();
    return true;
  }

  LogArchive& archive_;
  const ImportRequest& request_;
  const CMP4TextParser& parser_;
  RunObserver* observer_;
  const StopCheck& stop_;
  ImportResult result_;
  int64_t done_ = 0;
  std::set<std::string> swept_;
};

}  // namespace

// The case of the extension does not matter: "A.MP4" counts. The contents are not looked at.
bool IsVideoName(const std::string& name) {
  const std::string extension = LowerAscii(ExtensionOf(name));
  return extension == ".mp4" || extension == ".mov" || extension == ".avi";
}

// A source given by the user is followed when it is a link, unlike the links found inside folders.
// A source that is neither folder nor file is noted and the others are still searched.
SourceScan FindLogs(const std::vector<std::string>& sources, const CMP4TextParser& parser) {
  SourceScan scan;
  for (const std::string& source : sources) {
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (status.type() == fs::file_type::directory)
      SearchFolder(source, parser, scan);
    else if (status.type() == fs::file_type::regular)
      ConsiderFile(source, parser, scan);
    else
      scan.problems.push_back("cannot read " + source + ": " +
                              (error ? error.message() : std::string("it is not a folder or a file")));
  }
  // Folders are listed in no fixed order; sorting makes runs over the same files take them in the
  // same order.
  std::sort(scan.logs.begin(), scan.logs.end(), [](const FoundLog& a, const FoundLog& b) { return a.path < b.path; });
  return scan;
}

// The stem must match exactly, case included, while the extension's case is free: "drive.log"
// pairs with "drive.MP4" but not with "Drive.mp4". A folder that cannot be read gives an empty
// list.
std::vector<std::string> VideosBeside(const std::string& logPath) {
  const fs::path log(logPath);
  const std::string stem = StemOf(log.filename().string());
  std::vector<std::string> videos;
  std::error_code error;
  // A bare file name has no parent path, so the current folder is searched for it.
  for (fs::directory_iterator it(log.parent_path().empty() ? fs::path(".") : log.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsVideoName(name) && StemOf(name) == stem && IsRegular(it->path())) videos.push_back(it->path().string());
  }
  std::sort(videos.begin(), videos.end());
  return videos;
}

ImportResult ImportLogs(LogArchive& archive, const ImportRequest& request, const CMP4TextParser& parser,
                        RunObserver* observer, const StopCheck& stop) {
  return Importer(archive, request, parser, observer, stop).Run();
}

// Tells beforehand how many of the found logs the vehicle does not have, by hashing each file
// without copying it. -1 means stopped or an index that could not be read; for the latter the
// archive's Error() says why.
int CountNewLogs(LogArchive& archive, const std::string& vehicle, const SourceScan& scan, const StopCheck& stop) {
  int count = 0;
  for (const FoundLog& log : scan.logs) {
    if (stop && stop()) return -1;
    std::string hash, error;
    if (!HashOfFile(log.path, hash, error)) continue;  // the import will tell
    std::optional<ArchivedLog> known;
    if (!archive.FindLog(vehicle, hash, known)) return -1;
    if (!known) ++count;
  }
  return count;
}

}  // namespace quorvan
