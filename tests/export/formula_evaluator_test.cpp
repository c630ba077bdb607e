// The results the workbook calculator gives are the spreadsheet programs'
// (checked by hand against LibreOffice): how empty cells, texts, numbers and
// errors meet in operators and the functions the report templates use, how
// shared formulas move, and that a result it cannot know is none at all.
#include "export/formula_evaluator.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

using quorvan::FormulaValue;
using quorvan::WorkbookCalculator;
using Type = FormulaValue::Type;

std::string Shown(const std::optional<FormulaValue>& v) {
  if (!v) return "(unknown)";
  switch (v->type) {
    case Type::Empty:
      return "(empty)";
    case Type::Number:
      return "n:" + quorvan::GeneralNumberText(v->number);
    case Type::Text:
      return "s:" + v->text;
    case Type::Boolean:
      return v->number != 0 ? "b:TRUE" : "b:FALSE";
    case Type::Error:
      return "e:" + v->text;
  }
  return "?";
}

// A sheet "Data" with A1 = 25.3, A2 = "0012", A3 empty, A4 = "東京a", A5 = "",
// B1..B5 = 0, 3, "", 7, 12 (for MATCH), and a second sheet "Report" where the
// formulas go.
class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = book_.AddSheet("Data");
    report_ = book_.AddSheet("Report");
    book_.SetValue(data_, 0, 0, FormulaValue::Num(25.3));
    book_.SetValue(data_, 1, 0, FormulaValue::Str("0012"));
    book_.SetValue(data_, 3, 0, FormulaValue::Str("東京a"));
    book_.SetValue(data_, 4, 0, FormulaValue::Str(""));
    const FormulaValue starts[] = {FormulaValue::Num(0), FormulaValue::Num(3), FormulaValue::Str(""),
                                   FormulaValue::Num(7), FormulaValue::Num(12)};
    for (int r = 0; r < 5; ++r) book_.SetValue(data_, r, 1, starts[r]);
  }
  std::string Eval(const std::string& formula) {
    book_.SetFormula(report_, row_, 0, formula);
    return Shown(book_.Result(report_, row_++, 0));
  }
  WorkbookCalculator book_;
  int data_ = 0, report_ = 0, row_ = 0;
};

TEST_F(FormulaTest, OperatorsAndFunctionsGiveTheSpreadsheetsResults) {
  const struct {
    const char* formula;
    const char* result;
  } cases[] = {
      // Empty cells: "" to texts, 0 to numbers, and a formula showing one shows 0.
      {"Data!A3&\"\"", "s:"},
      {"Data!A3=\"\"", "b:TRUE"},
      {"Data!A3=0", "b:TRUE"},
      {"Data!A3", "n:0"},
      {"Data!A5=\"\"", "b:TRUE"},
      {"Data!A5+1", "e:#VALUE!"},
      // Numbers and texts.
      {"Data!A1&\"\"", "s:25.3"},
      {"Data!A2+1", "n:13"},
      {"Data!A2&\"\"", "s:0012"},
      {"ISNUMBER(Data!A2)", "b:FALSE"},
      {"\"a\"=\"A\"", "b:TRUE"},
      {"1<\"0\"", "b:TRUE"},
      {"-2^2", "n:4"},
      {"1/0", "e:#DIV/0!"},
      {"IFERROR(1/0,\"none\")", "s:none"},
      {"FIXED(Data!A1,2,TRUE)", "s:25.30"},
      {"FIXED(1234.5,1)", "s:1,234.5"},
      {"FIXED(2.675,2,TRUE)", "s:2.68"},
      {"TRIM(\"  a   b \")", "s:a b"},
      // Texts count characters; LENB counts the wide ones twice.
      {"LEN(Data!A4)", "n:3"},
      {"LENB(Data!A4)", "n:5"},
      {"MID(Data!A4,2,5)", "s:京a"},
      {"LEFT(\"abc\")", "s:a"},
      {"RIGHT(\"abc\",2)", "s:bc"},
      {"FIND(\"b\",\"abcb\",3)", "n:4"},
      {"FIND(\"B\",\"abc\")", "e:#VALUE!"},
      {"SUBSTITUTE(\"a-b-c\",\"-\",\"\")", "s:abc"},
      {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", "s:a-b+c"},
      {"CHAR(65)&CHAR(10)", "s:A\n"},
      {"INT(-1.5)", "n:-2"},
      {"MOD(-7,3)", "n:2"},
      {"ROUNDUP(2.1,0)", "n:3"},
      {"N(\"x\")+N(Data!A1)", "n:25.3"},
      {"MAX(0,Data!A2,-1)", "n:0"},
      // Lookups: a sorted search skips values of the other kind.
      {"MATCH(8,Data!$B$1:$B$5,1)", "n:4"},
      {"MATCH(-1,Data!$B$1:$B$5,1)", "e:#N/A"},
      {"MATCH(12,Data!B1:B5,0)", "n:5"},
      {"INDEX(Data!$A:$BZ,1,1)", "n:25.3"},
      {"INDEX(Data!$B$1:$B$5,4)", "n:7"},
      {"INDEX(Data!$B$1:$B$5,9)", "e:#REF!"},
      {"CHOOSE(2,\"a\",\"b\")", "s:b"},
      {"CHOOSE(0,\"a\")", "e:#VALUE!"},
      {"IF(\"x\",1,2)", "e:#VALUE!"},
      {"IF(0,1)", "b:FALSE"},
      {"AND(1,TRUE,OR(0,1))", "b:TRUE"},
      {"ROW()+COLUMN(Data!C9)", "n:"},  // filled in below: the row depends on the case
      // What it cannot know, it does not guess.
      {"VLOOKUP(1,Data!A1:B2,2)", "(unknown)"},
      {"1+", "(unknown)"},
      {"1e308*10", "e:#NUM!"},
      {"0x10", "(unknown)"},
      {"MID(\"abc\",1,1e300)&SUBSTITUTE(\"a\",\"a\",\"b\",1e300)", "s:abca"},
      {"FIXED(1,1e300)", "(unknown)"},
      {"MATCH()", "(unknown)"},
      {"Nowhere!A1", "e:#REF!"},
  };
  for (const auto& c : cases) {
    std::string expected = c.result;
    if (expected == "n:") expected = "n:" + std::to_string(row_ + 1 + 3);
    EXPECT_EQ(Eval(c.formula), expected) << c.formula;
  }
}

TEST_F(FormulaTest, SharedFormulasMoveTheirRelativeReferences) {
  // R1: =ROW(), shared down to R4; S1..S4: =$R1*10+R1 shared.
  for (int r = 0; r < 4; ++r) {
    book_.SetSharedFormula(report_, r, 17, 0, r == 0 ? "ROW()" : "");
    book_.SetSharedFormula(report_, r, 18, 1, r == 0 ? "$R1*10+R1" : "");
  }
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Shown(book_.Result(report_, r, 18)), "n:" + std::to_string((r + 1) * 11));
  // A cell of a group whose first cell is missing has no result.
  book_.SetSharedFormula(report_, 9, 0, 7, "");
  EXPECT_EQ(Shown(book_.Result(report_, 9, 0)), "(unknown)");
}

TEST_F(FormulaTest, AResultThatCannotBeKnownLeavesEveryFormulaThatReadsIt) {
  book_.SetFormula(report_, 0, 0, "VLOOKUP(1,Data!A1:B2,2)");
  book_.SetFormula(report_, 1, 0, "A1&\"x\"");
  book_.SetFormula(report_, 2, 0, "IF(TRUE,1,A1)");  // never reads it
  // A cycle has no result either.
  book_.SetFormula(report_, 3, 0, "A5+1");
  book_.SetFormula(report_, 4, 0, "A4+1");
  EXPECT_EQ(Shown(book_.Result(report_, 1, 0)), "(unknown)");
  EXPECT_EQ(Shown(book_.Result(report_, 2, 0)), "n:1");
  EXPECT_EQ(Shown(book_.Result(report_, 3, 0)), "(unknown)");
  EXPECT_EQ(Shown(book_.Result(report_, 0, 1)), "(unknown)");  // no formula there
  // Nesting no person writes is refused rather than followed down the stack.
  book_.SetFormula(report_, 5, 0, std::string(100000, '(') + "1" + std::string(100000, ')'));
  book_.SetFormula(report_, 6, 0, std::string(100000, '-') + "1");
  EXPECT_EQ(Shown(book_.Result(report_, 5, 0)), "(unknown)");
  EXPECT_EQ(Shown(book_.Result(report_, 6, 0)), "(unknown)");
  book_.SetFormula(report_, 7, 0, std::string(50, '(') + "1" + std::string(50, ')'));
  EXPECT_EQ(Shown(book_.Result(report_, 7, 0)), "n:1");
  // Many such formulas, each reading the next, are not followed to the end.
  std::string nested = "B%d+1";
  for (int k = 0; k < 50; ++k) nested = "-(" + nested + ")";
  for (int r = 0; r < 150; ++r) {
    char formula[400];
    std::snprintf(formula, sizeof formula, nested.c_str(), r + 2);
    book_.SetFormula(report_, r, 1, formula);
  }
  EXPECT_EQ(Shown(book_.Result(report_, 0, 1)), "(unknown)");
  EXPECT_EQ(Shown(book_.Result(report_, 149, 1)), "n:1");
}

}  // namespace
