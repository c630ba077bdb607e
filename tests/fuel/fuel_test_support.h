#pragma once
// What the fuel tests share: a fresh temporary directory per test and a
// plain SQLite connection that prepares and inspects database files behind
// the store's back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuel/sqlite_statement.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

// One row of the table oil as it is stored.
struct StoredOilRow {
  long long id = 0;
  std::string carInfo, date, time;
  double quantity = 0;
  double rate = 0;
  std::string rateType;  // SQLite's type of o_rate: "real", "null", ...

  bool operator==(const StoredOilRow&) const = default;
};

inline void PrintTo(const StoredOilRow& row, std::ostream* os) {
  *os << "{" << row.id << ", '" << row.carInfo << "', '" << row.date << "', '" << row.time << "', " << row.quantity
      << ", " << row.rate << " (" << row.rateType << ")}";
}

class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
  ~RawDatabase() { sqlite3_close_v2(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  // Runs statements that return no rows; the failure text, empty on success.
  std::string Execute(const std::string& sql) {
    if (!db_) return "no connection";
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    return text;
  }

  std::vector<StoredOilRow> Rows() {
    std::vector<StoredOilRow> rows;
    if (!db_) return rows;
    SqliteStatement query(
        db_, "select o_id, o_carinfo, o_date, o_time, o_qty, o_rate, typeof(o_rate) from oil order by o_id");
    if (!query.IsPrepared()) return rows;
    while (query.Step() == SQLITE_ROW)
      rows.push_back(
          {query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Double(4), query.Double(5), query.Text(6)});
    return rows;
  }

  std::string TableStatement() {
    if (!db_) return {};
    SqliteStatement query(db_, "select sql from sqlite_master where type = 'table' and name = 'oil'");
    return query.IsPrepared() && query.Step() == SQLITE_ROW ? query.Text(0) : std::string();
  }

 private:
  sqlite3* db_ = nullptr;
};

inline const char* kOilTableStatement =
    "create table oil (o_id integer primary key, o_carinfo text(10), o_date text(10), o_time text(10), o_qty real, "
    "o_rate real)";
