/*
 * Walks the text once, character by character; whether it is inside quotes decides if commas and
 * line ends separate or are data.
 */
#pragma once
// The records of an RFC 4180 text, fields unquoted, for tests that read
// back what a CSV writer wrote.
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Tested before the closing quote, so "a""b" gives a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    any = true;
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      // CRLF ends one record, not two; a blank line still gives a row with one empty field.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
    }
  }
  // Keeps a last record without a line end: "a," gives "a" and an empty field.
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}
