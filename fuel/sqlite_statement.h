#pragma once
// A prepared SQLite statement that finalises itself, with the few binding and
// column readers the fuel store needs. Values always travel as bound
// parameters, never as part of the statement text.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace quorvan {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql) { prepareResult_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool IsPrepared() const { return prepareResult_ == SQLITE_OK && stmt_ != nullptr; }

  // Parameters are numbered from 1.
  bool BindText(int index, const std::string& text) {
    return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
  }
  bool BindDouble(int index, double value) { return sqlite3_bind_double(stmt_, index, value) == SQLITE_OK; }
  bool BindInt(int index, int64_t value) { return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }

  // SQLITE_ROW while rows come, SQLITE_DONE at the end, an error code otherwise.
  int Step() { return sqlite3_step(stmt_); }
  // Runs a statement that returns no rows.
  bool Run() { return Step() == SQLITE_DONE; }

  // Columns are numbered from 0.
  int Type(int column) const { return sqlite3_column_type(stmt_, column); }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Double(int column) const { return sqlite3_column_double(stmt_, column); }
  // The column as UTF-8 text; NULL reads as empty.
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int prepareResult_ = SQLITE_ERROR;
};

}  // namespace quorvan
