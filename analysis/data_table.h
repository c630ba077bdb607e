#pragma once
// A table as the exports write it: named columns of a known kind and rows of
// cell texts, dates and times in ISO 8601, numbers as they are printed. The
// CSV and JSON writers and the terminal print all take this one form.
#include <string>
#include <vector>

namespace quorvan {

enum class ColumnKind {
  Text,
  Date,     // YYYY-MM-DD
  Time,     // HH:MM:SS
  Number,   // a decimal number
  Integer,  // a whole number (counts, seconds)
};

struct DataColumn {
  std::string header;  // with its unit in parentheses when the column holds a quantity
  ColumnKind kind = ColumnKind::Text;
};

struct DataTable {
  std::string name;  // the file's base name: "drive", "trips", ...
  std::vector<DataColumn> columns;
  std::vector<std::vector<std::string>> rows;  // one text per column; an empty text is no value
};

}  // namespace quorvan
