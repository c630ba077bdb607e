#pragma once
// Tables as files for spreadsheets and scripts: CSV by RFC 4180 in UTF-8 (one
// header row, no preamble, CR LF line ends, no trailing separator) and JSON.
// Both carry the vehicle and the analysed range: the CSV as three last
// columns, the JSON as members beside the rows.
#include <string>
#include <vector>

#include "analysis/data_table.h"

namespace quorvan {

enum class TableFormat { Csv, Json };

// The vehicle and the range of the analysis, as written into every file.
struct ExportContext {
  std::string vehicle;
  std::string rangeFrom;  // ISO 8601 local date and time, YYYY-MM-DDTHH:MM:SS
  std::string rangeTo;
};

const char* TableFormatExtension(TableFormat format);  // "csv", "json"

// "text", "date", "time", "number", "integer".
const char* ColumnKindName(ColumnKind kind);

// One CSV record of RFC 4180: the fields cleaned to UTF-8, quoted where they
// hold a separator, a quote or a line break, and the CR LF that ends it.
std::string CsvRecord(const std::vector<std::string>& fields);

// A cell's value in JSON: null when unknown (empty), a number for the
// numeric kinds, else a string.
class JsonWriter;
void WriteJsonCell(JsonWriter& json, ColumnKind kind, const std::string& text);

std::string TableCsv(const DataTable& table, const ExportContext& context);
std::string TableJson(const DataTable& table, const ExportContext& context);
std::string TableText(const DataTable& table, const ExportContext& context, TableFormat format);

// Writes the table in the format into path, replacing the file only once the
// new one is complete. False, with the reason in error, when it cannot.
bool WriteTableFile(const std::string& path, const DataTable& table, const ExportContext& context, TableFormat format,
                    std::string* error);

}  // namespace quorvan
