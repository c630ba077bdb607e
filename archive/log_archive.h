#pragma once
// The log archive: a folder that keeps each vehicle's logs, one folder per
// vehicle and month ("<archive>/<vehicle>/2026-12/<log>", the videos of a
// recording beside its log), and an SQLite index ("index.sqlite" in the
// archive) of every log: its vehicle, path, size, content hash, its first
// and last sample times and the number of its samples. Logs are only ever
// added; the archive's files are named in the index relative to its folder,
// so the archive can be moved whole.
//
// A LogArchive is one connection to the index: use it on one thread. Several
// programs may read one archive while another imports into it.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvan {

class SqliteStatement;

// The key of Config.ini's section "Config" that places the archive: an
// absolute folder as it is, a relative one below Config.ini's directory.
inline constexpr char kArchiveFolderKey[] = "ArchiveFolder";
inline constexpr char kArchiveIndexName[] = "index.sqlite";
// The month folder of logs without a sample.
inline constexpr char kUndatedMonth[] = "undated";

// Where the archive is: the folder given (--archive), else the folder the
// key of the Config.ini at configPath names, else "archive" under the
// user's data folder (config/user_dirs.h).
std::string ArchiveFolderFor(const std::string& configPath, const std::string& given = {});

// A sample time as the index holds it: the local calendar reading
// "YYYY-MM-DD HH:MM:SS", which sorts as the times do.
std::string IndexTimeText(int64_t time);
// Back to seconds (local time); nothing for a text not of that form.
std::optional<int64_t> IndexTimeValue(const std::string& text);

struct ArchivedLog {
  std::string vehicle;
  std::string path;   // absolute
  std::string month;  // "2026-12", or kUndatedMonth
  int64_t bytes = 0;
  std::string hash;                 // content_hash.h
  std::string sourceName;           // the file's name where it came from
  std::string firstText, lastText;  // IndexTimeText of the first and last samples; empty without samples
  int64_t samples = 0;
  std::optional<int64_t> First() const { return IndexTimeValue(firstText); }
  std::optional<int64_t> Last() const { return IndexTimeValue(lastText); }
};

struct ArchivedVideo {
  std::string path;  // absolute
  int64_t bytes = 0;
  std::string hash;
};

// One vehicle's logs of one month, for listings.
struct ArchiveMonth {
  std::string vehicle;
  std::string month;
  int64_t logs = 0;
  std::string firstText, lastText;  // of the month's samples; empty when none has samples
  int64_t bytes = 0;                // of its logs and their videos
  int64_t videos = 0;
};

class LogArchive {
 public:
  enum class Access {
    ReadOnly,  // an archive that is not there is an error
    ReadWrite  // the folder and its index are made when missing
  };

  // Nothing, with why in error, when the archive cannot be opened.
  static std::unique_ptr<LogArchive> Open(const std::string& folder, Access access, std::string& error);
  ~LogArchive();
  LogArchive(const LogArchive&) = delete;
  LogArchive& operator=(const LogArchive&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string IndexPath() const { return folder_ + "/" + kArchiveIndexName; }
  // Why the last call that returned false failed.
  const std::string& Error() const { return error_; }

  // Every vehicle with logs, in name order.
  bool Vehicles(std::vector<std::string>& out);
  // A vehicle's logs in path order (the order of their folders and names).
  bool Logs(const std::string& vehicle, std::vector<ArchivedLog>& out);
  // The logs a run over [from, to] needs: those whose samples overlap it,
  // and the nearest log with samples on either side of it (whose samples
  // next to the range decide the events at its edges); in path order.
  bool LogsForRange(const std::string& vehicle, int64_t from, int64_t to, std::vector<ArchivedLog>& out);
  // Per vehicle and month (one vehicle's, or every vehicle's when vehicle is null).
  bool Months(const std::string* vehicle, std::vector<ArchiveMonth>& out);
  // The log of a vehicle with this content, when archived.
  bool FindLog(const std::string& vehicle, const std::string& hash, std::optional<ArchivedLog>& out);
  // The log with this content under any vehicle (the first in path order).
  bool FindLogByHash(const std::string& hash, std::optional<ArchivedLog>& out);
  // The log archived at this path (absolute), when it is one.
  bool FindLogAt(const std::string& path, std::optional<ArchivedLog>& out);
  bool VideosOf(const ArchivedLog& log, std::vector<ArchivedVideo>& out);

  // Whether the vehicle's imports keep the videos of its recordings:
  // nothing while nobody has been asked.
  bool KeepsVideos(const std::string& vehicle, std::optional<bool>& out);
  bool SetKeepsVideos(const std::string& vehicle, bool keep);

  // For the import, which holds the archive's lock (ImportLock()): the
  // folder of a vehicle's month, made when missing; false for a vehicle name
  // that cannot have one (vehicle_folder.h).
  bool MonthFolder(const std::string& vehicle, const std::string& month, std::string& folder);
  // Records a log copied into the archive with the videos copied beside it,
  // in one transaction.
  bool AddLog(const ArchivedLog& log, const std::vector<ArchivedVideo>& videos);
  // Records videos copied beside a log archived before.
  bool AddVideos(const ArchivedLog& log, const std::vector<ArchivedVideo>& videos);
  // The lock file imports into this archive take, one at a time.
  std::string ImportLock() const { return IndexPath() + ".lock"; }

 private:
  LogArchive(std::string folder, sqlite3* db, bool writable)
      : folder_(std::move(folder)), db_(db), writable_(writable) {}
  bool Fail(const std::string& what);
  bool CreateSchema();
  // Calls row for every row the statement gives; false when a step failed.
  bool ReadRows(SqliteStatement& select, const std::function<void()>& row);
  bool SelectLogs(const char* sql, const std::vector<std::string>& values, std::vector<ArchivedLog>& out);
  bool EnsureVehicle(const std::string& vehicle, std::string* folder);
  bool InsertVideos(const std::string& hash, const std::string& vehicle, const std::vector<ArchivedVideo>& videos);
  // The path in the index of a file of the archive; "" outside it.
  std::string Relative(const std::string& path) const;
  // The file of a path in the index; "" when it leads outside the archive.
  std::string Absolute(const std::string& relative) const;

  std::string folder_;
  sqlite3* db_;
  bool writable_;
  std::string error_;
};

}  // namespace quorvan
