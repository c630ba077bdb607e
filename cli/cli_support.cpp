/*
 * Helpers that subcommands share: reading and checking Config.ini, settling the log mask, and
 * turning grids and export tables into rows of text. GridRows and DataTableRows both produce
 * TextRows, which AlignedText lays out in columns and PrintAligned writes to standard output.
 */
#include "cli/cli_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "acquisition/log_parser.h"
#include "analysis/data_table.h"
#include "analysis/report_grid.h"
#include "base/read_error.h"
#include "export/utf8_text.h"

namespace quorvan {

namespace cli {

// Reads the file again on each call and does not report a failure itself; the error stays in the
// returned object, where RefuseUnusableConfig looks for it.
CIniConfigSetup ReadConfig(const Invocation& invocation) {
  CIniConfigSetup config;
  config.SetFilePath(invocation.ConfigPath());
  config.ReadAll();
  return config;
}

int RefuseUnusableConfig(const Invocation& invocation) {
  const CIniConfigSetup config = ReadConfig(invocation);
  if (config.ReadError().Empty()) return kExitDone;
  return invocation.Failure("cannot use " + quorvan::ReadErrorText(config.ReadError()));
}

std::optional<uint8_t> ResolveLogMask(const Invocation& invocation) {
  // Once --mask is given the environment is not asked, even when the text is no mask.
  if (const std::optional<std::string> given = invocation.Options().Value(kMaskOption.name)) {
    const auto mask = ParseMaskText(*given);
    if (!mask) invocation.UsageError("'" + *given + "' " + kNotAMask);
    return mask;
  }
  std::string error;
  const auto mask = LogMaskFromEnvironment(&error);
  if (!mask) invocation.UsageError(error);
  return mask;
}

TextRows GridRows(const ReportGrid& grid) {
  TextRows rows;
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < grid.GetColumnCount(); ++c) rows.back().push_back(grid.GetItemText(r, c));
  }
  return rows;
}

TextRows DataTableRows(const quorvan::DataTable& table, bool forPeople) {
  TextRows rows(1);
  for (const quorvan::DataColumn& c : table.columns) rows[0].push_back(forPeople ? c.label : c.key);
  for (const std::vector<std::string>& row : table.rows) {
    rows.push_back(row);
    if (!forPeople) continue;
    // "2026-12-14 08:10:00" reads better than the ISO form's "T".
    for (size_t c = 0; c < row.size() && c < table.columns.size(); ++c)
      if (table.columns[c].kind == quorvan::ColumnKind::DateTime && row[c].size() > 10 && row[c][10] == 'T')
        rows.back()[c][10] = ' ';
  }
  return rows;
}

// Widths are measured over all rows before any is written. In a column 4 wide, "ab" is followed by
// 4 - 2 + 2 = 4 blanks.
std::string AlignedText(const TextRows& rows) {
  std::string text;
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], quorvan::DisplayWidth(row[c]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - quorvan::DisplayWidth(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

void PrintAligned(const TextRows& rows) {
  const std::string text = AlignedText(rows);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace cli

}  // namespace quorvan
