/*
 * Turns tables into CSV, JSON or workbook bytes, and either hands back a set of named files in
 * memory or saves one table to a path. TableSetFiles and WriteTableFile send a workbook to
 * TableWorkbook and the text formats through TableText to TableCsv or TableJson. A table's CSV
 * records end with the context columns, less those whose key the table already has;
 * ContextColumnsOf and ContextValuesOf apply the same test, which keeps headings and values
 * paired. Totals stay out of a table's CSV and go to TotalsCsv, while JSON carries them beside the
 * rows.
 */
#include "export/table_files.h"

#include "export/cell_text.h"
#include "export/export_file.h"
#include "export/json_writer.h"
#include "export/table_workbook.h"
#include "export/utf8_text.h"

namespace quorvan {
namespace {

// RFC 4180: a field holding a separator, a quote or a line break is quoted,
// its quotes doubled.
void AppendCsvField(std::string& out, const std::string& raw) {
  // Quoting is decided after both conversions, on the text that is really written. If that text is
  // say "hi", the field becomes "say ""hi""".
  const std::string text = SpreadsheetText(CleanUtf8(raw));
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    // An empty field still gets its comma, so the fields after it keep their columns.
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

// The columns every CSV file ends with.
const DataColumn kContextColumns[] = {{"vehicle", ColumnKind::Text, "", "Vehicle"},
                                      {"range_from", ColumnKind::DateTime, "", "Range from"},
                                      {"range_to", ColumnKind::DateTime, "", "Range to"}};

std::vector<std::string> ContextFields(const ExportContext& context) {
  // The order must be that of kContextColumns, because ContextValuesOf pairs the two by index.
  return {context.vehicle, context.rangeFrom, context.rangeTo};
}

bool IsNumeric(ColumnKind kind) { return kind == ColumnKind::Number || kind == ColumnKind::Integer; }

void OptionalText(JsonWriter& json, const std::string& text) {
  if (text.empty()) return json.Null();
  json.String(text);
}

const std::string& CellOf(const std::vector<std::string>& row, size_t column) {
  // Static because a reference to it is returned and must outlive the call. A row or totals list
  // shorter than the columns reads as empty cells.
  static const std::string kEmpty;
  return column < row.size() ? row[column] : kEmpty;
}

}  // namespace

const char* TableFormatExtension(TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return "csv";
    case TableFormat::Json:
      return "json";
    case TableFormat::Xlsx:
      return "xlsx";
  }
  return "";
}

// The extension doubles as the format's name and is matched exactly, so "CSV" is refused. format
// is left as it was when nothing matches.
bool ParseTableFormat(const std::string& name, TableFormat& format) {
  for (const TableFormat f : {TableFormat::Csv, TableFormat::Json, TableFormat::Xlsx})
    if (name == TableFormatExtension(f)) {
      format = f;
      return true;
    }
  return false;
}

bool HasColumn(const DataTable& table, const std::string& key) {
  for (const DataColumn& c : table.columns)
    if (c.key == key) return true;
  return false;
}

std::vector<DataColumn> ContextColumnsOf(const DataTable& table) {
  std::vector<DataColumn> columns;
  // A table with a vehicle column of its own gets just range_from and range_to, so no heading
  // appears twice.
  for (const DataColumn& c : kContextColumns)
    if (!HasColumn(table, c.key)) columns.push_back(c);
  return columns;
}

std::vector<std::string> ContextValuesOf(const DataTable& table, const ExportContext& context) {
  const std::vector<std::string> all = ContextFields(context);
  std::vector<std::string> values;
  for (size_t i = 0; i < std::size(kContextColumns); ++i)
    if (!HasColumn(table, kContextColumns[i].key)) values.push_back(all[i]);
  return values;
}

void WriteJsonCell(JsonWriter& json, ColumnKind kind, const std::string& text) {
  // Tested before the kind, so an unknown number becomes null and NumberText is not handed an
  // empty text.
  if (text.empty()) return json.Null();
  if (IsNumeric(kind)) return json.NumberText(text);
  json.String(text);
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  AppendCsvRecord(out, fields);
  return out;
}

const char* ColumnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text:
      return "text";
    case ColumnKind::DateTime:
      return "datetime";
    case ColumnKind::Number:
      return "number";
    case ColumnKind::Integer:
      return "integer";
  }
  return "text";
}

std::string TableCsv(const DataTable& table, const ExportContext& context) {
  std::string out;
  std::vector<std::string> fields;
  for (const DataColumn& c : table.columns) fields.push_back(c.key);
  for (const DataColumn& c : ContextColumnsOf(table)) fields.push_back(c.key);
  AppendCsvRecord(out, fields);
  const std::vector<std::string> contextFields = ContextValuesOf(table, context);
  for (const std::vector<std::string>& row : table.rows) {
    fields = row;
    // Brings the row to the table's width before the context is added: with 5 columns and a row of
    // 3 cells, the vehicle would otherwise land under the fourth heading.
    fields.resize(table.columns.size());
    fields.insert(fields.end(), contextFields.begin(), contextFields.end());
    AppendCsvRecord(out, fields);
  }
  return out;
}

std::string TableJson(const DataTable& table, const ExportContext& context) {
  JsonWriter json;
  json.BeginObject();
  json.Member("table", table.name);
  // Given once for the whole table unless it has a vehicle column; the range is written in either
  // case.
  if (!HasColumn(table, "vehicle")) json.Member("vehicle", context.vehicle);
  json.Key("range");
  json.BeginObject();
  json.Member("from", context.rangeFrom);
  json.Member("to", context.rangeTo);
  json.EndObject();
  json.Key("columns");
  json.BeginArray();
  for (const DataColumn& c : table.columns) {
    json.BeginObject();
    json.Member("name", c.key);
    json.Member("kind", ColumnKindName(c.kind));
    json.Key("unit");
    OptionalText(json, c.unit);
    json.Member("label", c.label);
    json.EndObject();
  }
  json.EndArray();
  json.Key("rows");
  json.BeginArray();
  for (const std::vector<std::string>& row : table.rows) {
    json.BeginObject();
    for (size_t c = 0; c < table.columns.size(); ++c) {
      json.Key(table.columns[c].key);
      WriteJsonCell(json, table.columns[c].kind, CellOf(row, c));
    }
    json.EndObject();
  }
  json.EndArray();
  // The totals apart from the rows: only the columns that have one.
  json.Key("totals");
  json.BeginObject();
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (CellOf(table.totals, c).empty()) continue;
    json.Key(table.columns[c].key);
    // Direct indexing is in range here, since CellOf gives an empty text past the end and such
    // columns were skipped.
    WriteJsonCell(json, table.columns[c].kind, table.totals[c]);
  }
  json.EndObject();
  json.EndObject();
  json.Text() += '\n';
  return json.Text();
}

std::string TableText(const DataTable& table, const ExportContext& context, TableFormat format) {
  // Xlsx would come out as CSV here, so callers must handle it first, as TableSetFiles and
  // WriteTableFile do.
  return format == TableFormat::Json ? TableJson(table, context) : TableCsv(table, context);
}

// Writes one record per known total, with the column's key as a value, so tables of different
// columns fit in one file. The context is not filtered as in TableCsv, because one heading record
// serves every table: 4 + 3 = 7 fields.
std::string TotalsCsv(const std::vector<DataTable>& tables, const ExportContext& context) {
  std::string out;
  std::vector<std::string> fields = {"table", "column", "value", "unit"};
  for (const DataColumn& c : kContextColumns) fields.push_back(c.key);
  AppendCsvRecord(out, fields);
  const std::vector<std::string> contextFields = ContextFields(context);
  for (const DataTable& table : tables)
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (CellOf(table.totals, c).empty()) continue;
      fields = {table.name, table.columns[c].key, table.totals[c], table.columns[c].unit};
      fields.insert(fields.end(), contextFields.begin(), contextFields.end());
      AppendCsvRecord(out, fields);
    }
  return out;
}

std::string ColumnsCsv(const std::vector<DataTable>& tables) {
  std::string out;
  AppendCsvRecord(out, {"table", "column", "kind", "unit", "label"});
  for (const DataTable& table : tables) {
    for (const DataColumn& c : table.columns)
      AppendCsvRecord(out, {table.name, c.key, ColumnKindName(c.kind), c.unit, c.label});
    // Listed after the table's own columns, in the order of TableCsv's heading record.
    for (const DataColumn& c : ContextColumnsOf(table))
      AppendCsvRecord(out, {table.name, c.key, ColumnKindName(c.kind), c.unit, c.label});
  }
  return out;
}

namespace {
constexpr char kTotalsName[] = "totals";
constexpr char kColumnsName[] = "columns";
constexpr char kWorkbookName[] = "tables";
}  // namespace

// TableSetFiles relies on this order. Tables "drive" and "fuel" give drive.csv, fuel.csv,
// totals.csv and columns.csv, or just drive.json and fuel.json; a workbook is one file whatever
// the tables.
std::vector<std::string> TableSetFileNames(const std::vector<std::string>& tableNames, TableFormat format) {
  const std::string extension = std::string(".") + TableFormatExtension(format);
  if (format == TableFormat::Xlsx) return {kWorkbookName + extension};
  std::vector<std::string> names;
  for (const std::string& name : tableNames) names.push_back(name + extension);
  if (format == TableFormat::Csv) {
    names.push_back(kTotalsName + extension);
    names.push_back(kColumnsName + extension);
  }
  return names;
}

bool TableSetFiles(const std::vector<DataTable>& tables, const ExportContext& context, TableFormat format,
                   std::vector<NamedFile>& files, std::string* error) {
  std::vector<std::string> tableNames;
  for (const DataTable& table : tables) tableNames.push_back(table.name);
  const std::vector<std::string> names = TableSetFileNames(tableNames, format);
  // Emptied before anything can fail, so a failed workbook leaves no files from an earlier call.
  files.clear();
  if (format == TableFormat::Xlsx) {
    std::string bytes;
    if (!TableWorkbook(tables, context, bytes, error)) return false;
    files.push_back({names[0], std::move(bytes)});
    return true;
  }
  for (size_t i = 0; i < tables.size(); ++i) files.push_back({names[i], TableText(tables[i], context, format)});
  if (format == TableFormat::Csv) {
    // With 8 tables, names 0 to 7 are theirs, 8 is the totals' and 9 the column list's.
    files.push_back({names[tables.size()], TotalsCsv(tables, context)});
    files.push_back({names[tables.size() + 1], ColumnsCsv(tables)});
  }
  return true;
}

bool WriteTableFile(const std::string& path, const DataTable& table, const ExportContext& context, TableFormat format,
                    std::string* error) {
  if (format != TableFormat::Xlsx) return SaveExportFile(path, TableText(table, context, format), error);
  std::string bytes;
  // The workbook is built in memory first; if that fails, SaveExportFile is not called.
  if (!TableWorkbook({table}, context, bytes, error)) return false;
  return SaveExportFile(path, bytes, error);
}

}  // namespace quorvan
