/*
 * Opens the archive's SQLite index, makes its tables in a new one, and turns queries into lists of
 * logs, months and videos. Open hands the connection to a LogArchive, whose methods share it and
 * error_. The lists are read through SelectLogs or ReadRows, while AddLog and AddVideos write
 * their rows in one transaction each. Paths pass through Relative on the way into the index and
 * through Absolute on the way out, so the index holds names below the folder and callers see full
 * paths.
 */
#include "archive/log_archive.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "archive/vehicle_folder.h"
#include "base/local_time.h"
#include "base/read_error.h"
#include "config/ini_file.h"
#include "config/user_dirs.h"
#include "fuel/sqlite_statement.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// The index's layout; a later layout raises it and converts older files.
constexpr int kIndexVersion = 1;

// Run in this order by CreateSchema, tables before the indexes on them. The pair (vehicle, hash)
// is unique, so one content is held once per vehicle but may stand under several vehicles;
// InsertVideos and VideosOf count on the pair to name a single log.
constexpr const char* kSchema[] = {
    "create table vehicles (name text primary key, folder text not null unique, keeps_videos integer)",
    "create table logs (id integer primary key, vehicle text not null references vehicles(name), "
    "path text not null unique, month text not null, bytes integer not null, hash text not null, "
    "source_name text not null, first_sample text, last_sample text, samples integer not null, "
    "unique (vehicle, hash))",
    "create index logs_by_first on logs (vehicle, first_sample)",
    "create index logs_by_hash on logs (hash)",
    "create table videos (id integer primary key, log_id integer not null references logs(id), "
    "path text not null unique, bytes integer not null, hash text not null)",
};

// SelectLogs reads these columns by position, so a change of their order must be made there too.
// The space at the end separates the clause that is appended.
constexpr const char* kLogColumns =
    "select vehicle, path, month, bytes, hash, source_name, first_sample, last_sample, samples from logs ";

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A normalised path keeps a final slash, and with it the prefix Relative builds would end in two
// and match no file: "/data/archive/" becomes "/data/archive". A lone "/" stays.
std::string Trimmed(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// The first source that gives a folder wins. An empty value or "0" counts as not set. With a
// Config.ini in /home/u/q, the value "logs" gives /home/u/q/logs, while "/srv/logs" is taken as it
// is.
std::string ArchiveFolderFor(const std::string& configPath, const std::string& given) {
  if (!given.empty()) return given;
  if (!configPath.empty()) {
    const std::string value = ReadProfileString(configPath, "Config", kArchiveFolderKey, "", 4096);
    if (!value.empty() && value != "0") {
      if (value[0] == '/') return value;
      return (fs::path(configPath).parent_path() / value).string();
    }
  }
  return UserDataDir() + "/archive";
}

std::string IndexTimeText(int64_t time) {
  std::tm fields{};
  if (!LocalCalendarOf(time, fields)) return {};
  // Six numbers of at most 11 characters, five separators and the final zero need 72 bytes, so no
  // value of the fields is cut off.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

// The text must have exactly 19 characters, the length of "2026-12-01 10:20:30", and give exactly
// six numbers. The closing %c catches a leftover: in "2026-12-01 10:20:3x" it reads the x, the
// count becomes 7 and the text is refused.
std::optional<int64_t> IndexTimeValue(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &end) != 6)
    return std::nullopt;
  return LocalTimeFromFields(year, month, day, hour, minute, second);
}

std::unique_ptr<LogArchive> LogArchive::Open(const std::string& given, Access access, std::string& error) {
  std::error_code ec;
  // The folder is made absolute and normalised once, as Relative later compares paths with it as
  // plain text.
  const std::string folder = Trimmed(fs::absolute(given, ec).lexically_normal().string());
  if (ec) {
    error = "cannot use the archive folder " + given + ": " + ec.message();
    return nullptr;
  }
  const std::string index = folder + "/" + kArchiveIndexName;
  int flags = SQLITE_OPEN_READONLY;
  if (access == Access::ReadWrite) {
    if (!MakeUserDir(folder, error)) {
      error = "cannot make the archive folder " + folder + ": " + error;
      return nullptr;
    }
    flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  } else {
    struct stat info {};
    // Looked at first so that a wrong folder gets a message naming it rather than SQLite's general
    // one.
    if (stat(index.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "no log archive at " + folder + " (it has no " + kArchiveIndexName + ")";
      return nullptr;
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(index.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually leaves a handle even when opening fails: it carries the message and must
    // still be closed. It is null only when memory ran out, and closing null does nothing.
    error = "cannot open the archive index " +
            ReadErrorText({index, 0, 0, false, db ? sqlite3_errmsg(db) : "out of memory"});
    sqlite3_close(db);
    return nullptr;
  }
  // A statement that meets another connection's lock waits up to 10 seconds before it fails as
  // busy.
  sqlite3_busy_timeout(db, 10000);  // an import writes one log at a time
  // From here the archive owns the connection, so a failure in CreateSchema closes it through the
  // destructor.
  std::unique_ptr<LogArchive> archive(new LogArchive(folder, db, access == Access::ReadWrite));
  if (!archive->CreateSchema()) {
    error = archive->Error();
    return nullptr;
  }
  return archive;
}

// sqlite3_close refuses while statements are still open; the methods keep theirs as locals, so
// none outlives its call.
LogArchive::~LogArchive() { sqlite3_close(db_); }

// Takes SQLite's message for the latest call on the connection, so it must come before a further
// call such as a rollback. It returns false so that callers can end with "return Fail(...)" or "||
// Fail(...)".
bool LogArchive::Fail(const std::string& what) {
  error_ = what + " (" + IndexPath() + "): " + sqlite3_errmsg(db_);
  return false;
}

// Tells the state of the file by its user_version, which SQLite sets to 0 in a new database.
// Version 1 is ready to use, a higher one is refused since its layout is unknown here, and a lower
// one gets the tables when the connection may write.
bool LogArchive::CreateSchema() {
  // The block ends the statement's life before the write transaction below begins.
  int version = -1;
  {
    SqliteStatement read(db_, "pragma user_version");
    if (!read.IsPrepared() || read.Step() != SQLITE_ROW) return Fail("cannot read the archive index");
    version = static_cast<int>(read.Int(0));
  }
  if (version > kIndexVersion) {
    error_ = "the archive index " + IndexPath() + " was made by a newer version of the program";
    return false;
  }
  if (version == kIndexVersion) return true;
  if (!writable_) {
    error_ = IndexPath() + " is not an archive index";
    return false;
  }
  // Takes the write lock at once rather than at the first change.
  if (!Exec(db_, "begin immediate")) return Fail("cannot write the archive index");
  bool made = true;
  for (const char* sql : kSchema) made = made && Exec(db_, sql);
  made = made && Exec(db_, ("pragma user_version = " + std::to_string(kIndexVersion)).c_str());
  if (!made || !Exec(db_, "commit")) {
    // The message is kept before the rollback replaces it.
    Fail("cannot make the archive index");
    Exec(db_, "rollback");
    return false;
  }
  return true;
}

// Compares text only, so the path must be spelled as folder_ is. The slash in the prefix keeps a
// neighbour out: with the folder /a/arch, "/a/arch/Van/2026-12/x.log" gives "Van/2026-12/x.log",
// but "/a/arch2/x.log" gives "".
std::string LogArchive::Relative(const std::string& path) const {
  const std::string prefix = folder_ + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : std::string();
}

std::string LogArchive::Absolute(const std::string& relative) const {
  // The index is a file like any other: a path in it that would lead out of
  // the archive is never followed.
  if (relative.empty() || relative[0] == '/') return {};
  // An empty part comes from a slash at the end, so "Van/" is refused just as "Van/../../x" is.
  for (const fs::path& part : fs::path(relative))
    if (part == ".." || part == "." || part.empty()) return {};
  return folder_ + "/" + relative;
}

// Runs a fixed clause after kLogColumns; the values are bound, never joined into the text. When a
// step fails, out may already hold the rows before it, so callers must not use it after false.
bool LogArchive::SelectLogs(const char* sql, const std::vector<std::string>& values, std::vector<ArchivedLog>& out) {
  out.clear();
  SqliteStatement select(db_, (std::string(kLogColumns) + sql).c_str());
  if (!select.IsPrepared()) return Fail("cannot read the archive index");
  // SQLite numbers parameters from 1: values[0] is ?1. A clause may use one number several times,
  // as LogsForRange does.
  for (size_t i = 0; i < values.size(); ++i) select.BindText(static_cast<int>(i + 1), values[i]);
  return ReadRows(select, [&] {
    ArchivedLog log;
    log.vehicle = select.Text(0);
    log.path = Absolute(select.Text(1));
    // A row whose path Absolute refuses is left out, without an error.
    if (log.path.empty()) return;
    log.month = select.Text(2);
    log.bytes = select.Int(3);
    log.hash = select.Text(4);
    log.sourceName = select.Text(5);
    log.firstText = select.Text(6);
    log.lastText = select.Text(7);
    log.samples = select.Int(8);
    out.push_back(std::move(log));
  });
}

// Any end other than SQLITE_DONE, such as a lock held too long, is a failure, so a list cut short
// is not taken for a full one.
bool LogArchive::ReadRows(SqliteStatement& select, const std::function<void()>& row) {
  int step;
  while ((step = select.Step()) == SQLITE_ROW) row();
  return step == SQLITE_DONE || Fail("cannot read the archive index");
}

// Asks the logs and not the vehicles table, because SetKeepsVideos can add a vehicle that has no
// log yet.
bool LogArchive::Vehicles(std::vector<std::string>& out) {
  out.clear();
  SqliteStatement select(db_, "select distinct vehicle from logs order by vehicle");
  if (!select.IsPrepared()) return Fail("cannot read the archive index");
  return ReadRows(select, [&] { out.push_back(select.Text(0)); });
}

bool LogArchive::Logs(const std::string& vehicle, std::vector<ArchivedLog>& out) {
  return SelectLogs("where vehicle = ?1 order by path", {vehicle}, out);
}

// Times are compared as text, which works because the fields run from year to second at fixed
// widths. With logs at 08:00-09:00, 10:00-11:00, 12:00-13:00 and 14:00-15:00, the range
// 10:30-10:45 gives the first three: the second overlaps, the others are its neighbours. A log
// that ends exactly at from counts as overlapping. Logs without samples take no part.
bool LogArchive::LogsForRange(const std::string& vehicle, int64_t from, int64_t to, std::vector<ArchivedLog>& out) {
  // The nearest log before is the one that ends last (the first in path
  // order among equals), the nearest after the one that starts first.
  return SelectLogs(
      "where vehicle = ?1 and samples > 0 and ((first_sample <= ?3 and last_sample >= ?2) "
      "or id = (select id from logs where vehicle = ?1 and samples > 0 and last_sample < ?2 "
      "order by last_sample desc, path limit 1) "
      "or id = (select id from logs where vehicle = ?1 and samples > 0 and first_sample > ?3 "
      "order by first_sample, path limit 1)) order by path",
      {vehicle, IndexTimeText(from), IndexTimeText(to)}, out);
}

// Videos are summed per log in subqueries, because a join would repeat the log's row for each
// video: a log of 300 bytes with two videos would count as 600. The coalesce is needed as a sum
// over no rows is null, and null added to bytes would lose the log's own size.
bool LogArchive::Months(const std::string* vehicle, std::vector<ArchiveMonth>& out) {
  out.clear();
  SqliteStatement select(db_,
                         "select vehicle, month, count(*), min(first_sample), max(last_sample), "
                         "sum(bytes + video_bytes), sum(videos) from (select vehicle, month, bytes, "
                         "first_sample, last_sample, "
                         "(select coalesce(sum(v.bytes), 0) from videos v where v.log_id = logs.id) as video_bytes, "
                         "(select count(*) from videos v where v.log_id = logs.id) as videos "
                         "from logs where ?2 = 0 or vehicle = ?1) group by vehicle, month order by vehicle, month");
  if (!select.IsPrepared()) return Fail("cannot read the archive index");
  // With the flag ?2 at 0 the condition holds for every row and ?1 has no effect.
  select.BindText(1, vehicle ? *vehicle : std::string());
  select.BindInt(2, vehicle ? 1 : 0);
  return ReadRows(select, [&] {
    ArchiveMonth month;
    month.vehicle = select.Text(0);
    month.month = select.Text(1);
    month.logs = select.Int(2);
    month.firstText = select.Text(3);
    month.lastText = select.Text(4);
    month.bytes = select.Int(5);
    month.videos = select.Int(6);
    out.push_back(std::move(month));
  });
}

// At most one row can match, as the pair is unique. On false, out keeps what it held before; on
// true, an empty out means the content is not archived for this vehicle.
bool LogArchive::FindLog(const std::string& vehicle, const std::string& hash, std::optional<ArchivedLog>& out) {
  std::vector<ArchivedLog> found;
  if (!SelectLogs("where vehicle = ?1 and hash = ?2", {vehicle, hash}, found)) return false;
  out = found.empty() ? std::nullopt : std::optional<ArchivedLog>(std::move(found.front()));
  return true;
}

bool LogArchive::FindLogByHash(const std::string& hash, std::optional<ArchivedLog>& out) {
  std::vector<ArchivedLog> found;
  if (!SelectLogs("where hash = ?1 order by path limit 1", {hash}, found)) return false;
  out = found.empty() ? std::nullopt : std::optional<ArchivedLog>(std::move(found.front()));
  return true;
}

bool LogArchive::FindLogAt(const std::string& path, std::optional<ArchivedLog>& out) {
  out.reset();
  const std::string relative = Relative(path);
  // A path outside the archive is no error, just not an archived log.
  if (relative.empty()) return true;
  std::vector<ArchivedLog> found;
  if (!SelectLogs("where path = ?1", {relative}, found)) return false;
  if (!found.empty()) out = std::move(found.front());
  return true;
}

// ArchivedLog carries no row id, so the log is found again by its vehicle and hash.
bool LogArchive::VideosOf(const ArchivedLog& log, std::vector<ArchivedVideo>& out) {
  out.clear();
  SqliteStatement select(db_,
                         "select v.path, v.bytes, v.hash from videos v join logs l on v.log_id = l.id "
                         "where l.vehicle = ?1 and l.hash = ?2 order by v.path");
  if (!select.IsPrepared()) return Fail("cannot read the archive index");
  select.BindText(1, log.vehicle);
  select.BindText(2, log.hash);
  return ReadRows(select, [&] {
    ArchivedVideo video{Absolute(select.Text(0)), select.Int(1), select.Text(2)};
    if (!video.path.empty()) out.push_back(std::move(video));
  });
}

// A vehicle without a row and one whose keeps_videos is null both give nothing: EnsureVehicle adds
// rows without an answer, and SetKeepsVideos fills it in.
bool LogArchive::KeepsVideos(const std::string& vehicle, std::optional<bool>& out) {
  out.reset();
  SqliteStatement select(db_, "select keeps_videos from vehicles where name = ?1");
  if (!select.IsPrepared()) return Fail("cannot read the archive index");
  select.BindText(1, vehicle);
  const int step = select.Step();
  if (step == SQLITE_ROW && select.Type(0) != SQLITE_NULL) out = select.Int(0) != 0;
  return step == SQLITE_ROW || step == SQLITE_DONE || Fail("cannot read the archive index");
}

// Adds the vehicle's row when it has none. An existing row is left alone, so a stored keeps_videos
// answer survives later imports. The folder argument may be null.
bool LogArchive::EnsureVehicle(const std::string& vehicle, std::string* folder) {
  const std::optional<std::string> name = VehicleFolderName(vehicle, &error_);
  if (!name) return false;
  if (folder) *folder = *name;
  SqliteStatement insert(db_, "insert or ignore into vehicles (name, folder) values (?1, ?2)");
  return (insert.IsPrepared() && insert.BindText(1, vehicle) && insert.BindText(2, *name) && insert.Run()) ||
         Fail("cannot write the archive index");
}

bool LogArchive::SetKeepsVideos(const std::string& vehicle, bool keep) {
  // The row must be there first: an update that matches no row succeeds and would lose the answer
  // without a word.
  if (!EnsureVehicle(vehicle, nullptr)) return false;
  SqliteStatement update(db_, "update vehicles set keeps_videos = ?2 where name = ?1");
  return (update.IsPrepared() && update.BindText(1, vehicle) && update.BindInt(2, keep ? 1 : 0) && update.Run()) ||
         Fail("cannot write the archive index");
}

// Makes the folder on disk and leaves the index untouched; the vehicle's row comes with AddLog.
bool LogArchive::MonthFolder(const std::string& vehicle, const std::string& month, std::string& folder) {
  const std::optional<std::string> name = VehicleFolderName(vehicle, &error_);
  if (!name) return false;
  folder = folder_ + "/" + *name + "/" + month;
  if (!MakeUserDir(folder, error_)) {
    error_ = "cannot make the folder " + folder + ": " + error_;
    return false;
  }
  return true;
}

// Must run inside the caller's transaction, which the caller rolls back on false. The select finds
// the log's id, so the log's row must be inserted first; without it the statement would add
// nothing and still succeed.
bool LogArchive::InsertVideos(const std::string& hash, const std::string& vehicle,
                              const std::vector<ArchivedVideo>& videos) {
  for (const ArchivedVideo& video : videos) {
    SqliteStatement insert(db_,
                           "insert into videos (log_id, path, bytes, hash) select id, ?3, ?4, ?5 from logs "
                           "where vehicle = ?1 and hash = ?2");
    const std::string relative = Relative(video.path);
    if (relative.empty()) {
      error_ = video.path + " is not inside the archive " + folder_;
      return false;
    }
    if (!insert.IsPrepared() || !insert.BindText(1, vehicle) || !insert.BindText(2, hash) ||
        !insert.BindText(3, relative) || !insert.BindInt(4, video.bytes) || !insert.BindText(5, video.hash) ||
        !insert.Run())
      return Fail("cannot write the archive index");
  }
  return true;
}

// Vehicle, log and videos are recorded together or not at all. Content already held for the
// vehicle, or a path already in the index, breaks a unique rule and undoes the whole call. The
// path is checked before the transaction starts, so that failure has nothing to roll back.
bool LogArchive::AddLog(const ArchivedLog& log, const std::vector<ArchivedVideo>& videos) {
  const std::string relative = Relative(log.path);
  if (relative.empty()) {
    error_ = log.path + " is not inside the archive " + folder_;
    return false;
  }
  if (!Exec(db_, "begin immediate")) return Fail("cannot write the archive index");
  bool done = EnsureVehicle(log.vehicle, nullptr);
  if (done) {
    // Empty times are stored as null, which min and max in Months pass over; an empty text would
    // sort before every real time.
    SqliteStatement insert(db_,
                           "insert into logs (vehicle, path, month, bytes, hash, source_name, first_sample, "
                           "last_sample, samples) values (?1, ?2, ?3, ?4, ?5, ?6, nullif(?7, ''), nullif(?8, ''), ?9)");
    done = (insert.IsPrepared() && insert.BindText(1, log.vehicle) && insert.BindText(2, relative) &&
            insert.BindText(3, log.month) && insert.BindInt(4, log.bytes) && insert.BindText(5, log.hash) &&
            insert.BindText(6, log.sourceName) && insert.BindText(7, log.firstText) &&
            insert.BindText(8, log.lastText) && insert.BindInt(9, log.samples) && insert.Run()) ||
           Fail("cannot write the archive index");
  }
  done = done && InsertVideos(log.hash, log.vehicle, videos);
  if (done && Exec(db_, "commit")) return true;
  // Reached with done still true only when the commit failed; an earlier step has already set its
  // own message.
  if (done) Fail("cannot write the archive index");
  Exec(db_, "rollback");
  return false;
}

// A failure at one video also takes back those inserted before it.
bool LogArchive::AddVideos(const ArchivedLog& log, const std::vector<ArchivedVideo>& videos) {
  if (!Exec(db_, "begin immediate")) return Fail("cannot write the archive index");
  if (InsertVideos(log.hash, log.vehicle, videos) && Exec(db_, "commit")) return true;
  Exec(db_, "rollback");
  return false;
}

}  // namespace quorvan
