// The workbook calculator on any formulas: a sheet of three formula cells
// (the third shared down two rows) over a few values, each result asked for
// twice. Whatever the texts, it gives a result or none, the same both times,
// and a text result of UTF-8 texts is whole UTF-8 (the workbook's XML holds
// no other).
#include "export/formula_evaluator.h"
#include "export/utf8_text.h"
#include "fuzz/fuzz_support.h"

using namespace quorvan;

namespace {
std::string Describe(const std::optional<quorvan::FormulaValue>& v) {
  if (!v) return "none";
  return std::to_string(static_cast<int>(v->type)) + ":" + std::to_string(v->number) + ":" + v->text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  quorvan::WorkbookCalculator book;
  const int dataSheet = book.AddSheet("EMS_DATA");
  const int sheet = book.AddSheet("Report");
  book.SetValue(dataSheet, 0, 0, quorvan::FormulaValue::Num(25.3));
  book.SetValue(dataSheet, 1, 0, quorvan::FormulaValue::Str("東京都a"));
  book.SetValue(dataSheet, 2, 0, quorvan::FormulaValue::Str(quorvan::CleanUtf8(input.Piece())));
  book.SetFormula(sheet, 0, 0, quorvan::CleanUtf8(input.Piece()));
  book.SetFormula(sheet, 0, 1, quorvan::CleanUtf8(input.Piece()));
  const std::string shared = quorvan::CleanUtf8(input.Piece());
  book.SetSharedFormula(sheet, 1, 2, 0, shared);
  book.SetSharedFormula(sheet, 2, 2, 0, "");
  for (const auto& [row, column] : {std::pair{0, 0}, {0, 1}, {1, 2}, {2, 2}}) {
    const std::optional<quorvan::FormulaValue> first = book.Result(sheet, row, column);
    FUZZ_CHECK(Describe(first) == Describe(book.Result(sheet, row, column)));
    if (first && first->type == quorvan::FormulaValue::Type::Text)
      FUZZ_CHECK(quorvan::CleanUtf8(first->text) == first->text);
  }
  return 0;
}
