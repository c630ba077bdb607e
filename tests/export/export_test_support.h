#pragma once
// Helpers of the workbook tests: a fresh directory per test, a notifier that
// records (tests/support), small packages made on the spot, and the independent reader.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/recording_notifier.h"

using namespace quorvan;

// A test that works in its own temporary directory, removed afterwards.
class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The names in the test directory, sorted.
  std::vector<std::string> Files() const;
  std::string dir_;
};

std::string ShippedTemplate();
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// A zip file with the given entries (name, content), deflated, in order.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
// One entry of a zip file; empty when it is missing.
std::string ReadZipEntry(const std::string& path, const std::string& name);
bool ZipHasEntry(const std::string& path, const std::string& name);

// The parts of a minimal workbook whose sheets have the given names and XML
// (sheet i is xl/worksheets/sheet<i+1>.xml).
std::vector<std::pair<std::string, std::string>> WorkbookParts(
    const std::vector<std::pair<std::string, std::string>>& sheets, bool withCalcChain = false);
// A worksheet's XML around the given sheetData content.
std::string SheetXml(const std::string& rows, const std::string& dimension = "A1");

struct CommandResult {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};
CommandResult RunCommand(const std::string& command);
std::string Quoted(const std::string& text);
bool HaveWorkbookReader();

struct ReadCell {
  char kind;  // 's' text, 'n' number, 'f' formula
  std::string value;
  bool operator==(const ReadCell&) const = default;
};
inline void PrintTo(const ReadCell& cell, std::ostream* os) { *os << cell.kind << ':' << cell.value; }
// Every non-empty cell of a sheet, read by the independent reader.
std::map<std::string, ReadCell> ReadSheetCells(const std::string& workbook, const std::string& sheet);
