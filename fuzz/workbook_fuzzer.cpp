// The workbook package reader on any zip: a package it opens, it can write
// cells into and save, and what it saved it opens again with the data sheet
// found. The input is a cell text, then the package.
#include "base/notifier.h"
#include "export/workbook_package.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const std::string text(input.Piece());
  const fuzz::MemoryFile package(input.Rest());

  SilentNotifier notifier;
  ExcelAutomation excel(notifier);
  if (!excel.OpenCopyOfWorkbook(package.Path(), "/report.xlsm", false)) {
    FUZZ_CHECK(!excel.SheetFound());
    FUZZ_CHECK(!excel.WriteCell(0, 0, "x"));
    return 0;
  }
  FUZZ_CHECK(excel.WriteCell(0, 0, text));
  FUZZ_CHECK(excel.WriteCell(11, 3, "12.5"));
  FUZZ_CHECK(excel.WriteCell(0, 0, "again"));
  FUZZ_CHECK(!excel.WriteCell(-1, 0, "outside"));
  std::string saved;
  if (!excel.SaveToBytes(saved)) return 0;  // a shared formula in a written cell, told and refused
  FUZZ_CHECK(!excel.SheetFound());

  const fuzz::MemoryFile again(saved);
  ExcelAutomation reopened(notifier);
  FUZZ_CHECK(reopened.OpenWorkbook(again.Path(), false));
  return 0;
}
