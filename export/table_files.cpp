#include "export/table_files.h"

#include "export/export_file.h"
#include "export/json_writer.h"
#include "export/utf8_text.h"

namespace quorvan {
namespace {

// RFC 4180: a field holding a separator, a quote or a line break is quoted,
// its quotes doubled.
void AppendCsvField(std::string& out, const std::string& raw) {
  const std::string text = CleanUtf8(raw);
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
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace

void WriteJsonCell(JsonWriter& json, ColumnKind kind, const std::string& text) {
  if (text.empty()) return json.Null();
  if (kind == ColumnKind::Number || kind == ColumnKind::Integer) return json.NumberText(text);
  json.String(text);
}

const char* ColumnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text:
      return "text";
    case ColumnKind::Date:
      return "date";
    case ColumnKind::Time:
      return "time";
    case ColumnKind::Number:
      return "number";
    case ColumnKind::Integer:
      return "integer";
  }
  return "text";
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  AppendCsvRecord(out, fields);
  return out;
}

const char* TableFormatExtension(TableFormat format) { return format == TableFormat::Csv ? "csv" : "json"; }

std::string TableCsv(const DataTable& table, const ExportContext& context) {
  std::string out;
  std::vector<std::string> fields;
  for (const DataColumn& c : table.columns) fields.push_back(c.header);
  fields.insert(fields.end(), {"Vehicle", "Range from", "Range to"});
  AppendCsvRecord(out, fields);
  for (const std::vector<std::string>& row : table.rows) {
    fields = row;
    fields.resize(table.columns.size());
    fields.insert(fields.end(), {context.vehicle, context.rangeFrom, context.rangeTo});
    AppendCsvRecord(out, fields);
  }
  return out;
}

std::string TableJson(const DataTable& table, const ExportContext& context) {
  JsonWriter json;
  json.BeginObject();
  json.Member("table", table.name);
  json.Member("vehicle", context.vehicle);
  json.Key("range");
  json.BeginObject();
  json.Member("from", context.rangeFrom);
  json.Member("to", context.rangeTo);
  json.EndObject();
  json.Key("columns");
  json.BeginArray();
  for (const DataColumn& c : table.columns) {
    json.BeginObject();
    json.Member("name", c.header);
    json.Member("kind", ColumnKindName(c.kind));
    json.EndObject();
  }
  json.EndArray();
  json.Key("rows");
  json.BeginArray();
  for (const std::vector<std::string>& row : table.rows) {
    json.BeginObject();
    for (size_t c = 0; c < table.columns.size(); ++c) {
      json.Key(table.columns[c].header);
      WriteJsonCell(json, table.columns[c].kind, c < row.size() ? row[c] : std::string());
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Text() += '\n';
  return json.Text();
}

std::string TableText(const DataTable& table, const ExportContext& context, TableFormat format) {
  return format == TableFormat::Csv ? TableCsv(table, context) : TableJson(table, context);
}

bool WriteTableFile(const std::string& path, const DataTable& table, const ExportContext& context, TableFormat format,
                    std::string* error) {
  return SaveExportFile(path, TableText(table, context, format), error);
}

}  // namespace quorvan
