#include "fuel/db_manager.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/read_error.h"
#include "fuel/sqlite_statement.h"

namespace quorvan {

namespace {

// Files made by every installation carry exactly this table, so it is never
// reworded.
constexpr const char* kCreateOilTable =
    "create table oil (o_id integer primary key, o_carinfo text(10), o_date text(10), o_time text(10), o_qty real, "
    "o_rate real)";

constexpr const char* kRequiredColumns[] = {"o_id", "o_carinfo", "o_date", "o_time", "o_qty", "o_rate"};

constexpr const char* kSelectColumns = "select o_id, o_carinfo, o_date, o_time, o_qty from oil ";
enum SelectColumn { COL_ID = 0, COL_CARINFO, COL_DATE, COL_TIME, COL_QTY };

// Rows are listed with their ids in a load warning up to this many.
constexpr int kMaxListedRows = 10;

using quorvan::IsStorableQuantity;
using quorvan::RoundToCents;

std::string NumberText(double value) { return quorvan::QuantityNumberText(value); }

std::string QuantityRangeText() { return quorvan::LowestQuantityText() + " and " + quorvan::HighestQuantityText(); }

// The economy is a derived value; one that could not be computed (a fill-up
// without fuel) is stored as 0, "no economy known", never as infinity or NaN.
double StoredRate(float rate) { return std::isfinite(rate) ? RoundToCents(rate) : 0.0; }

std::string ToLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A quantity as other programs may have left it in o_qty: a number, or text
// that is wholly a number. Anything else has no usable quantity.
bool ReadQuantity(const SqliteStatement& row, double& quantity, std::string& why) {
  switch (row.Type(COL_QTY)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      quantity = row.Double(COL_QTY);
      break;
    case SQLITE_TEXT: {
      const std::string text = row.Text(COL_QTY);
      std::string_view digits = text;
      while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
      while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
      auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), quantity);
      if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) {
        why = "quantity '" + text + "' is not a number";
        return false;
      }
      break;
    }
    case SQLITE_NULL:
      why = "no quantity";
      return false;
    default:
      why = "quantity is binary data";
      return false;
  }
  if (!std::isfinite(static_cast<float>(quantity))) {
    why = "quantity is not a finite number";
    return false;
  }
  return true;
}

// Rows the store cannot hand out are counted and named so that a caller can
// tell the user; they stay in the file as they are.
struct LeftOutRows {
  int count = 0;
  std::string listed;

  void Add(int64_t id, const std::string& why) {
    ++count;
    if (count > kMaxListedRows) return;
    if (!listed.empty()) listed += ", ";
    listed += "id " + std::to_string(id) + " (" + why + ")";
  }
  std::string Warning() const {
    if (count == 0) return {};
    std::string text = std::to_string(count) + (count == 1 ? " stored fuel record was" : " stored fuel records were") +
                       " left out because they cannot be used: " + listed;
    if (count > kMaxListedRows) text += ", ...";
    return text;
  }
};

// Steps through the rows of a query of kSelectColumns, appending each usable
// row. Returns the final step result (SQLITE_DONE when all rows were read).
int AppendRows(SqliteStatement& query, std::vector<COilInfo>& records, LeftOutRows& leftOut) {
  int result;
  while ((result = query.Step()) == SQLITE_ROW) {
    const int64_t id = query.Int(COL_ID);
    if (id < 1 || id > INT32_MAX) {
      // Updates and deletes address the row by a 32-bit id; a truncated one
      // would hit another row.
      leftOut.Add(id, "id does not fit in 32 bits");
      continue;
    }
    double quantity = 0;
    std::string why;
    if (!ReadQuantity(query, quantity, why)) {
      // Loaded with a made-up quantity, the next save would delete the row.
      leftOut.Add(id, why);
      continue;
    }
    COilInfo record;
    record.state = OIL_STATE_LOADED;
    record.recordId = static_cast<int32_t>(id);
    record.carInfo = query.Text(COL_CARINFO);
    record.fillDate = query.Text(COL_DATE);
    record.fillTime = query.Text(COL_TIME);
    record.quantity = static_cast<float>(quantity);
    record.rate = 0;  // o_rate is the store's output only; each run computes it afresh
    records.push_back(std::move(record));
  }
  return result;
}

// A fill-up as its owner knows it: by its date and time.
std::string FillUpLabel(const COilInfo& record) {
  return std::string(record.state == OIL_STATE_NEW ? "the new fill-up of " : "the fill-up of ") + record.fillDate +
         " " + record.fillTime;
}

}  // namespace

void CDBManager::SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

CDBManager::CDBManager() = default;
CDBManager::~CDBManager() { Close(); }

void CDBManager::Close() {
  db_.reset();
  open_ = 0;
  readOnly_ = readOnlyAsked_ = false;
  path_.clear();
}

bool CDBManager::Fail(const std::string& what) {
  lastError_ = what;
  return false;
}

bool CDBManager::FailWithSqlite(const std::string& what) {
  return Fail(what + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "no connection"));
}

bool CDBManager::FailNotOpen() {
  return Fail(openError_.empty() ? "the fuel database is not open"
                                 : "the fuel database is not open (" + openError_ + ")");
}

void CDBManager::SetBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds;
  InstallBusyWait();
}

void CDBManager::SetStopTest(StopTest stopped) {
  stopped_ = stopped;
  InstallBusyWait();
}

void CDBManager::InstallBusyWait() {
  if (!db_) return;
  if (stopped_)
    sqlite3_busy_handler(db_.get(), &CDBManager::BusyWait, this);
  else
    sqlite3_busy_timeout(db_.get(), busyTimeoutMs_);
}

// SQLite's own timed wait, in short naps, asking the stop test before each.
int CDBManager::BusyWait(void* store, int attempts) {
  auto* self = static_cast<CDBManager*>(store);
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) self->busySince_ = now;
  if (self->stopped_ && self->stopped_()) return 0;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - self->busySince_).count();
  if (waited >= self->busyTimeoutMs_) return 0;
  constexpr int kLongestNapMs = 20;  // how soon a stop is seen
  const int nap = static_cast<int>(std::min<long long>({kLongestNapMs, attempts + 1LL, self->busyTimeoutMs_ - waited}));
  sqlite3_sleep(nap);
  return 1;
}

void CDBManager::OpenStore(const std::string& path, Access access) {
  Close();
  lastError_.clear();
  openError_.clear();
  auto refuse = [&](const std::string& why) {
    Fail(why);
    openError_ = lastError_;
  };
  auto unreadable = [&](int error, std::string why) {
    refuse("cannot open the fuel database " + quorvan::ReadErrorText({path, 0, error, false, std::move(why)}));
  };
  if (path.empty()) {
    // SQLite would open a private temporary database, and the user's fill-ups
    // would vanish with it.
    refuse("no fuel database file is named");
    return;
  }
  // SQLite opens whatever the name leads to; a FIFO would hang the open.
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    unreadable(0, S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
    return;
  }
  const bool readOnly = access == Access::ReadOnly;
  if (readOnly && !exists) {
    const int error = errno;
    unreadable(error, error == ENOENT ? std::string("it does not exist") : std::strerror(error));
    return;
  }
  if (readOnly && info.st_size == 0) {
    unreadable(0, "it is an empty file, not a fuel database");
    return;
  }
  sqlite3* raw = nullptr;
  int result = readOnly ? SQLITE_CANTOPEN
                        : sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    const std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result);
    sqlite3_close_v2(raw);
    raw = nullptr;
    // An existing file we may only read still serves the loads.
    result = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    if (result != SQLITE_OK) {
      const std::string readWhy = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result);
      sqlite3_close_v2(raw);
      unreadable(0, readOnly ? readWhy : why);
      return;
    }
  }
  db_.reset(raw);
  InstallBusyWait();
  readOnly_ = sqlite3_db_readonly(raw, "main") == 1;
  readOnlyAsked_ = readOnly;
  if (!EnsureOilTable(path)) {
    openError_ = lastError_;
    db_.reset();
    readOnly_ = readOnlyAsked_ = false;
    return;
  }
  open_ = 1;
  path_ = path;
}

bool CDBManager::EnsureOilTable(const std::string& path) {
  sqlite3* db = db_.get();
  int tables = 0;
  {
    // The first read of the file: a file that is not a database fails here.
    SqliteStatement probe(db,
                          "select count(*) from sqlite_master where type = 'table' and name = 'oil' collate nocase");
    if (!probe.IsPrepared() || probe.Step() != SQLITE_ROW) return FailWithSqlite(path + " is not a fuel database");
    tables = static_cast<int>(probe.Int(0));
  }
  if (tables == 0) {
    if (readOnlyAsked_) return Fail("the fuel database " + path + " has no table oil, so no fuel records");
    if (readOnly_) return Fail(path + " is read-only and has no table oil");
    SqliteStatement create(db, kCreateOilTable);
    if (!create.IsPrepared() || !create.Run()) return FailWithSqlite("cannot create the table oil in " + path);
  }

  // A table of the same name from some other program: its rows must not be
  // read or changed as fill-ups.
  SqliteStatement columns(db, "pragma table_info(oil)");
  if (!columns.IsPrepared()) return FailWithSqlite("cannot read the columns of the table oil in " + path);
  std::vector<std::string> names;
  bool idIsRowId = false;
  int keyColumns = 0;
  int result;
  while ((result = columns.Step()) == SQLITE_ROW) {
    const std::string name = ToLower(columns.Text(1));
    const int keyPosition = static_cast<int>(columns.Int(5));
    if (keyPosition > 0) ++keyColumns;
    if (name == "o_id") idIsRowId = keyPosition == 1 && ToLower(columns.Text(2)) == "integer";
    names.push_back(name);
  }
  if (result != SQLITE_DONE) return FailWithSqlite("cannot read the columns of the table oil in " + path);
  std::string missing;
  for (const char* required : kRequiredColumns) {
    if (std::find(names.begin(), names.end(), required) != names.end()) continue;
    if (!missing.empty()) missing += ", ";
    missing += required;
  }
  if (!missing.empty())
    return Fail("the table oil in " + path + " is not a fuel record table: it lacks the column(s) " + missing);
  // Deletes address the row id; o_id must be that id.
  if (!idIsRowId || keyColumns != 1)
    return Fail("the table oil in " + path + " is not a fuel record table: o_id is not its integer primary key");
  return true;
}

int CDBManager::LoadRecords(const std::string& carInfo, const std::string& fromDate, const std::string& toDate,
                            std::vector<COilInfo>& records) {
  loadWarning_.clear();
  if (!open_) return FailNotOpen();
  const std::string sql =
      std::string(kSelectColumns) + "where o_carinfo = ?1 and o_date between ?2 and ?3 order by o_date, o_time, o_id";
  SqliteStatement query(db_.get(), sql.c_str());
  if (!query.IsPrepared() || !query.BindText(1, carInfo) || !query.BindText(2, fromDate) || !query.BindText(3, toDate))
    return FailWithSqlite("cannot read the fuel records");
  LeftOutRows leftOut;
  const int result = AppendRows(query, records, leftOut);
  loadWarning_ = leftOut.Warning();
  if (result != SQLITE_DONE) return FailWithSqlite("cannot read the fuel records");
  return 1;
}

int CDBManager::LoadCars(std::vector<FuelCar>& cars) {
  loadWarning_.clear();
  if (!open_) return FailNotOpen();
  SqliteStatement query(db_.get(),
                        "select o_carinfo, count(*), min(o_date), max(o_date) from oil group by o_carinfo "
                        "order by o_carinfo");
  if (!query.IsPrepared()) return FailWithSqlite("cannot read the cars of the fuel records");
  int result;
  while ((result = query.Step()) == SQLITE_ROW)
    cars.push_back({query.Text(0), static_cast<int>(query.Int(1)), query.Text(2), query.Text(3)});
  if (result != SQLITE_DONE) return FailWithSqlite("cannot read the cars of the fuel records");
  return 1;
}

int CDBManager::LoadRecordById(int id, std::vector<COilInfo>& records) {
  loadWarning_.clear();
  if (!open_) return FailNotOpen();
  const std::string sql = std::string(kSelectColumns) + "where o_id = ?1";
  SqliteStatement query(db_.get(), sql.c_str());
  if (!query.IsPrepared() || !query.BindInt(1, id))
    return FailWithSqlite("cannot read fuel record " + std::to_string(id));
  LeftOutRows leftOut;
  const int result = AppendRows(query, records, leftOut);
  loadWarning_ = leftOut.Warning();
  if (result != SQLITE_DONE) return FailWithSqlite("cannot read fuel record " + std::to_string(id));
  return 1;
}

int CDBManager::InsertRecord(const std::string& carInfo, const std::string& date, const std::string& time,
                             float quantity, float rate) {
  if (!open_) return FailNotOpen();
  if (!std::isfinite(quantity)) return Fail("the quantity of the fill-up is not a finite number");
  if (!IsStorableQuantity(quantity))
    return Fail("the quantity " + NumberText(quantity) + " of the fill-up is not between " + QuantityRangeText());
  SqliteStatement insert(
      db_.get(), "insert into oil (o_id, o_carinfo, o_date, o_time, o_qty, o_rate) values (null, ?1, ?2, ?3, ?4, ?5)");
  if (!insert.IsPrepared() || !insert.BindText(1, carInfo) || !insert.BindText(2, date) || !insert.BindText(3, time) ||
      !insert.BindDouble(4, RoundToCents(quantity)) || !insert.BindDouble(5, StoredRate(rate)) || !insert.Run())
    return FailWithSqlite("cannot add the fill-up");
  return 1;
}

int CDBManager::UpdateRecord(int id, const std::string& date, const std::string& time, float quantity, float rate) {
  if (!open_) return FailNotOpen();
  const std::string what = "cannot change fuel record " + std::to_string(id);
  if (!std::isfinite(quantity)) return Fail(what + ": the quantity is not a finite number");
  if (!IsStorableQuantity(quantity))
    return Fail(what + ": the quantity " + NumberText(quantity) + " is not between " + QuantityRangeText());
  SqliteStatement update(db_.get(), "update oil set o_date = ?1, o_time = ?2, o_qty = ?3, o_rate = ?4 where o_id = ?5");
  if (!update.IsPrepared() || !update.BindText(1, date) || !update.BindText(2, time) ||
      !update.BindDouble(3, RoundToCents(quantity)) || !update.BindDouble(4, StoredRate(rate)) ||
      !update.BindInt(5, id) || !update.Run())
    return FailWithSqlite(what);
  if (sqlite3_changes(db_.get()) == 0) return Fail(what + ": it is no longer in the database");
  return 1;
}

int CDBManager::DeleteRecord(int id) {
  if (!open_) return FailNotOpen();
  SqliteStatement remove(db_.get(), "delete from oil where oid = ?1");
  if (!remove.IsPrepared() || !remove.BindInt(1, id) || !remove.Run())
    return FailWithSqlite("cannot delete fuel record " + std::to_string(id));
  return 1;
}

int CDBManager::SaveRecords(std::vector<COilInfo>& records) {
  if (!open_) return FailNotOpen();
  lastError_.clear();

  // The state rules first, so that a save with nothing to do needs no write
  // access at all.
  std::vector<size_t> pending;
  int failed = 0;
  std::string firstReason;
  auto noteFailure = [&](const std::string& why) {
    if (failed++ == 0) firstReason = why;
  };
  auto isChange = [](const COilInfo& r) {
    return r.state == OIL_STATE_NEW || r.state == OIL_STATE_DELETE || r.state == OIL_STATE_MODIFIED;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    COilInfo& record = records[i];
    if (record.fillDate.empty() || record.fillTime.empty()) continue;
    if (!std::isfinite(record.quantity)) {
      // Neither a quantity to store nor a request to delete.
      if (isChange(record)) noteFailure(FillUpLabel(record) + ": its quantity is not a finite number");
      continue;
    }
    if (record.quantity <= 0) {
      if (record.state == OIL_STATE_NEW) continue;  // a new fill-up without fuel is dropped
      record.state = OIL_STATE_DELETE;
    }
    if (record.state != OIL_STATE_DELETE && isChange(record) && !IsStorableQuantity(record.quantity)) {
      noteFailure(FillUpLabel(record) + ": its quantity " + NumberText(record.quantity) + " is not between " +
                  QuantityRangeText());
      continue;
    }
    if (isChange(record)) pending.push_back(i);
  }
  const int total = failed + static_cast<int>(pending.size());

  // One transaction: one wait for a lock held elsewhere instead of one per
  // record, and one write to disk.
  if (!pending.empty()) {
    SqliteStatement begin(db_.get(), "begin immediate");
    if (!begin.IsPrepared() || !begin.Run()) {
      noteFailure(std::string("cannot write to the fuel database: ") + sqlite3_errmsg(db_.get()));
      failed = total;
    } else {
      bool transactionLost = false;
      std::vector<size_t> savedNow;
      std::vector<long long> insertedIds;
      for (size_t index : pending) {
        COilInfo& record = records[index];
        int saved = 0;
        switch (record.state) {
          case OIL_STATE_NEW:
            saved = InsertRecord(record.carInfo, record.fillDate, record.fillTime, record.quantity, record.rate);
            break;
          case OIL_STATE_DELETE:
            saved = DeleteRecord(record.recordId);
            break;
          case OIL_STATE_MODIFIED:
            saved = UpdateRecord(record.recordId, record.fillDate, record.fillTime, record.quantity, record.rate);
            break;
        }
        if (saved) {
          savedNow.push_back(index);
          if (record.state == OIL_STATE_NEW) insertedIds.push_back(LastInsertedId());
          continue;
        }
        noteFailure(FillUpLabel(record) + ": " + lastError_);
        if (sqlite3_get_autocommit(db_.get())) {
          // SQLite rolled the transaction back (disk full, I/O error): the
          // changes made so far are gone too.
          transactionLost = true;
          break;
        }
      }
      if (transactionLost) {
        failed = total;
      } else {
        SqliteStatement commit(db_.get(), "commit");
        if (!commit.IsPrepared() || !commit.Run()) {
          noteFailure(std::string("cannot write to the fuel database: ") + sqlite3_errmsg(db_.get()));
          failed = total;
          SqliteStatement rollback(db_.get(), "rollback");
          if (rollback.IsPrepared()) rollback.Run();
        } else if (failed > 0) {
          // The caller keeps the records to save them again after a failure:
          // what is stored now must not be inserted or updated twice.
          size_t nextId = 0;
          for (size_t index : savedNow) {
            COilInfo& record = records[index];
            if (record.state == OIL_STATE_NEW) record.recordId = static_cast<int32_t>(insertedIds[nextId++]);
            if (record.state != OIL_STATE_DELETE) record.state = OIL_STATE_LOADED;
          }
        }
      }
    }
  }

  if (failed == 0) {
    lastError_.clear();
    return 1;
  }
  // The first reason once, and how many of the changes it stands for.
  lastError_ = firstReason;
  if (total > 1) lastError_ += " (" + std::to_string(failed) + " of " + std::to_string(total) + " changes not saved)";
  return 0;
}

long long CDBManager::LastInsertedId() const { return db_ ? sqlite3_last_insert_rowid(db_.get()) : 0; }

}  // namespace quorvan
