#pragma once
// The fuel fill-up log in SQLite, table "oil". No exception leaves this class.
#include <memory>
#include <string>
#include <vector>

#include "fuel/oil_info.h"

struct sqlite3;

class CDBManager {
 public:
  CDBManager();
  ~CDBManager();
  CDBManager(const CDBManager&) = delete;
  CDBManager& operator=(const CDBManager&) = delete;

  // Opens (creating when missing) the database, sets the busy timeout and
  // creates the table "oil" when missing. IsOpen() tells the outcome.
  void OpenStore(const std::string& path);
  bool IsOpen() const { return open_ != 0; }
  void Close();

  // All return 1 on success, 0 on failure; LastError() says why.
  int LoadRecords(const std::string& carInfo, const std::string& fromDate, const std::string& toDate,
                  std::vector<COilInfo>& records);
  int InsertRecord(const std::string& carInfo, const std::string& date, const std::string& time, float quantity,
                   float rate);
  int UpdateRecord(int id, const std::string& date, const std::string& time, float quantity, float rate);
  int DeleteRecord(int id);
  int SaveRecords(std::vector<COilInfo>& records);

  const std::string& LastError() const { return lastError_; }

 private:
  sqlite3* db_ = nullptr;
  int open_ = 0;
  std::string lastError_;
};
