#pragma once
// Tables as files for scripts and spreadsheets: CSV by RFC 4180 in UTF-8 (one
// header row of the columns' names, no preamble, CR LF line ends), JSON, and
// a workbook of typed cells (see table_workbook.h). Every file carries the
// vehicle and the analysed range: the CSV as three last columns, the JSON as
// members beside the rows. A text a spreadsheet would take for a formula is
// written with a leading apostrophe in CSV; JSON holds every text as it is.
#include <string>
#include <vector>

#include "analysis/data_table.h"

namespace quorvan {

enum class TableFormat { Csv, Json, Xlsx };

// One setting of the run, as the workbook's settings sheet lists it.
struct ExportSetting {
  std::string key;  // snake_case, like the columns
  std::string value;
  std::string unit;
  bool number = false;  // the value is a number
};

// The vehicle and the range of the analysis, as written into every file, and
// the settings the run used.
struct ExportContext {
  std::string vehicle;
  std::string rangeFrom;  // ISO 8601 local date and time, YYYY-MM-DDTHH:MM:SS
  std::string rangeTo;
  std::vector<ExportSetting> settings;
};

// "csv", "json", "xlsx"; and the format named so, if any.
const char* TableFormatExtension(TableFormat format);
bool ParseTableFormat(const std::string& name, TableFormat& format);

// "text", "datetime", "number", "integer".
const char* ColumnKindName(ColumnKind kind);

// The columns every row of a table's file ends with (vehicle, range_from,
// range_to), but for those the table has of its own: a fleet's table names
// the vehicle of each row. Their values from the context, in that order.
bool HasColumn(const DataTable& table, const std::string& key);
std::vector<DataColumn> ContextColumnsOf(const DataTable& table);
std::vector<std::string> ContextValuesOf(const DataTable& table, const ExportContext& context);

// One CSV record of RFC 4180: the fields cleaned to UTF-8, quoted where they
// hold a separator, a quote or a line break, and the CR LF that ends it.
std::string CsvRecord(const std::vector<std::string>& fields);

// A cell's value in JSON: null when unknown (empty), a number for the
// numeric kinds, else a string.
class JsonWriter;
void WriteJsonCell(JsonWriter& json, ColumnKind kind, const std::string& text);

std::string TableCsv(const DataTable& table, const ExportContext& context);
std::string TableJson(const DataTable& table, const ExportContext& context);
// CSV or JSON of one table.
std::string TableText(const DataTable& table, const ExportContext& context, TableFormat format);

// The totals of the tables in the long form, one row per total: the table,
// the column, the value and its unit (then the vehicle and the range).
std::string TotalsCsv(const std::vector<DataTable>& tables, const ExportContext& context);
// What every column of the tables is: the table, the column's name, its
// kind, its unit and its heading in the skin's words.
std::string ColumnsCsv(const std::vector<DataTable>& tables);

// The files of a set of tables in the format, by name: a file per table
// (NAME.csv, NAME.json) with totals.csv and columns.csv beside the CSV ones,
// or one workbook, tables.xlsx.
struct NamedFile {
  std::string name;
  std::string bytes;
};
// False, with why in error, when the workbook cannot be made.
bool TableSetFiles(const std::vector<DataTable>& tables, const ExportContext& context, TableFormat format,
                   std::vector<NamedFile>& files, std::string* error);
// The names TableSetFiles gives, whatever the tables hold.
std::vector<std::string> TableSetFileNames(const std::vector<std::string>& tableNames, TableFormat format);

// Writes one table in the format into path, replacing the file only once
// the new one is complete. False, with the reason in error, when it cannot.
bool WriteTableFile(const std::string& path, const DataTable& table, const ExportContext& context, TableFormat format,
                    std::string* error);

}  // namespace quorvan
