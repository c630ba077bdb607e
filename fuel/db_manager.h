#pragma once
// The fuel fill-up log in SQLite, table "oil". No exception leaves this class.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fuel/oil_info.h"

struct sqlite3;

namespace quorvan {

// One vehicle of the fuel log.
struct FuelCar {
  std::string carInfo;
  int fillUps = 0;
  std::string firstDate, lastDate;
};

class CDBManager {
 public:
  // How long a statement waits for another connection's lock before it fails.
  static constexpr int kDefaultBusyTimeoutMs = 60000;

  CDBManager();
  ~CDBManager();
  CDBManager(const CDBManager&) = delete;
  CDBManager& operator=(const CDBManager&) = delete;

  enum class Access {
    ReadWrite,  // what the window's store does: create what is missing, save
    ReadOnly    // for commands that only read: nothing is created or changed
  };

  // Opens (creating when missing) the database, sets the busy timeout and
  // creates the table "oil" when missing. IsOpen() tells the outcome; when it
  // is false LastError() says why. A file the process may not write is opened
  // read-only: loads work, saves fail and say so. With Access::ReadOnly a
  // missing file, an empty one or one without the table is an error that
  // names what is missing, and the file stays exactly as it was. A name that
  // leads to no regular file (a FIFO, a device) is refused either way.
  void OpenStore(const std::string& path, Access access = Access::ReadWrite);
  bool IsOpen() const { return open_ != 0; }
  bool IsReadOnly() const { return readOnly_; }
  // How the open store was asked to be opened; ReadWrite while none is open.
  Access OpenedAccess() const { return readOnlyAsked_ ? Access::ReadOnly : Access::ReadWrite; }
  // The file of the open store; empty while none is open.
  const std::string& Path() const { return path_; }
  void Close();

  // The wait for other connections' locks; applies to the open connection at
  // once and to later opens. Tests shorten it.
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busyTimeoutMs_; }
  // A test the wait for another connection's lock asks, every few
  // milliseconds, whether to give up: a statement then fails as if the
  // timeout had passed (SQLite's "database is locked"). Null: wait the whole
  // timeout. Applies to the open connection at once and to later opens.
  using StopTest = bool (*)();
  void SetStopTest(StopTest stopped);

  // All return 1 on success, 0 on failure; LastError() says why.
  //
  // Appends the fill-ups of one car whose date text lies between the two
  // dates (both included, text order), ordered by date and time, each in
  // state 0 with rate 0. Rows the store cannot use (no readable quantity, an
  // id beyond 32 bits) are left out and left untouched in the file;
  // LoadWarning() then says how many and why.
  int LoadRecords(const std::string& carInfo, const std::string& fromDate, const std::string& toDate,
                  std::vector<COilInfo>& records);
  // Appends every car text of the store, in text order, with its number of
  // fill-ups and the first and last fill-up date (text order).
  int LoadCars(std::vector<FuelCar>& cars);
  // Appends the fill-up with this id, if there is one (nothing appended, and
  // 1 returned, when there is none).
  int LoadRecordById(int id, std::vector<COilInfo>& records);
  // Quantity and rate are stored rounded to two decimals; a rate that is not
  // a finite number is stored as 0 (no economy known). A quantity that is not
  // finite, or is not 0.01 to 99,999.99 to the cent, is refused.
  int InsertRecord(const std::string& carInfo, const std::string& date, const std::string& time, float quantity,
                   float rate);
  // Fails when no row has this id (the edit would otherwise vanish).
  int UpdateRecord(int id, const std::string& date, const std::string& time, float quantity, float rate);
  // Succeeds when no row has this id: it is gone either way.
  int DeleteRecord(int id);
  // Carries out the change state of every record (1 insert, 16 delete,
  // 256 update; records without date or time are left alone, a quantity of 0
  // or less deletes a stored record and drops a new one) in one transaction.
  // Every record is attempted; 0 when any could not be saved, and LastError()
  // then names the first of them by its date and time, says once why, and how
  // many of the changes were not saved ("the fill-up of 2026-12-14 08:00:00:
  // its quantity 1e+20 is not between 0.01 and 99999.99 (1 of 3 changes not
  // saved)"). States are not reset: callers reload.
  int SaveRecords(std::vector<COilInfo>& records);

  // The row id SQLite gave the last inserted fill-up of this connection.
  long long LastInsertedId() const;

  const std::string& LastError() const { return lastError_; }
  // Empty unless the last load left rows out.
  const std::string& LoadWarning() const { return loadWarning_; }

 private:
  struct SqliteCloser {
    void operator()(sqlite3* db) const;
  };

  bool Fail(const std::string& what);
  bool FailWithSqlite(const std::string& what);
  bool FailNotOpen();
  bool EnsureOilTable(const std::string& path);
  void InstallBusyWait();
  static int BusyWait(void* store, int attempts);

  std::unique_ptr<sqlite3, SqliteCloser> db_;
  int open_ = 0;
  bool readOnly_ = false;
  std::string path_;
  bool readOnlyAsked_ = false;  // opened with Access::ReadOnly
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  StopTest stopped_ = nullptr;
  std::chrono::steady_clock::time_point busySince_;  // when the current wait began
  std::string lastError_;
  std::string openError_;  // why the last OpenStore failed
  std::string loadWarning_;
};

}  // namespace quorvan
