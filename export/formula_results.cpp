/*
 * Fills the cached values of formula cells in worksheet XML. CacheFormulaResults parses the sheets
 * into DOM trees, hands their plain values and formulas to one WorkbookCalculator, then asks it
 * for each result and writes that back into the same cell nodes. Everything is loaded before the
 * first result is asked for, since a formula may read a cell further down or on another sheet. The
 * two readers above it supply data: ReadSharedStrings gives the list that string cells index into,
 * ReadSheetValues the cells of a sheet without formulas.
 */
#include "export/formula_results.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include "export/cell_reference.h"
#include "export/cell_text.h"
#include "export/formula_evaluator.h"
#include "export/package_xml.h"

namespace quorvan {
namespace {

using package_xml::ChildByLocalName;
using package_xml::kParseOptions;
using package_xml::LocalName;
using package_xml::PrefixOf;

// The text of a string item: its own text, or the text of its runs.
std::string ItemText(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
    // Only direct t and r children count, so other elements in the item, such as phonetic hints,
    // add nothing to the text.
    if (child.type() != pugi::node_element) continue;
    if (LocalName(child.name()) == "t") text += child.text().get();
    if (LocalName(child.name()) == "r") text += ChildByLocalName(child, "t").text().get();
  }
  return text;
}

// The shortest text that reads back as the same double.
std::string NumberXml(double value) {
  char buffer[40];
  // 17 significant digits always bring a finite double back, so the loop ends with a usable text.
  // 0.1 stops at 15 digits as "0.1", while 0.1 + 0.2 needs all 17 and gives "0.30000000000000004".
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

struct Sheet {
  pugi::xml_document doc;
  // Includes the colon when there is one, so that prefix + "v" is the full element name, "x:v" or
  // plain "v".
  std::string prefix;
  // Handles into doc, not copies: they are valid only while doc lives, and writing through them
  // changes it.
  std::vector<pugi::xml_node> formulaCells;
};

FormulaValue CellValueOf(pugi::xml_node cell, const std::string& prefix, const std::vector<std::string>& strings) {
  const std::string_view type = cell.attribute("t").value();
  const pugi::xml_node v = cell.child((prefix + "v").c_str());
  // Must come before the test for v, because an inline string keeps its text in the is element and
  // normally has no v.
  if (type == "inlineStr") return FormulaValue::Str(ItemText(cell.child((prefix + "is").c_str())));
  if (!v) return {};
  const char* text = v.text().get();
  if (type == "s") {
    const long index = std::strtol(text, nullptr, 10);
    // An index outside the shared string list gives an empty value.
    return index >= 0 && static_cast<size_t>(index) < strings.size() ? FormulaValue::Str(strings[size_t(index)])
                                                                     : FormulaValue{};
  }
  if (type == "str") return FormulaValue::Str(text);
  if (type == "b") return FormulaValue::Bool(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
  if (type == "e") return FormulaValue{FormulaValue::Type::Error, 0, text};
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  // Reached for cells with no type or a numeric one. Text that does not start with a number leaves
  // end at text and counts as empty.
  return end != text ? FormulaValue::Num(number) : FormulaValue{};
}

// The old type and value go first, so without a result the cell is left with its formula and no
// stale value.
void WriteResult(pugi::xml_node cell, const std::string& prefix, const std::optional<FormulaValue>& result) {
  cell.remove_attribute("t");
  while (pugi::xml_node old = cell.child((prefix + "v").c_str())) cell.remove_child(old);
  while (pugi::xml_node old = cell.child((prefix + "is").c_str())) cell.remove_child(old);
  if (!result) return;
  std::string text;
  switch (result->type) {
    case FormulaValue::Type::Empty:
    case FormulaValue::Type::Number:
      text = NumberXml(result->number);
      break;
    case FormulaValue::Type::Text:
      // "str" holds the text in the cell itself; "s" would make the reader take it for a shared
      // string index.
      cell.append_attribute("t") = "str";
      text = CellTextForXml(result->text);
      break;
    case FormulaValue::Type::Boolean:
      cell.append_attribute("t") = "b";
      text = result->number != 0 ? "1" : "0";
      break;
    case FormulaValue::Type::Error:
      cell.append_attribute("t") = "e";
      text = result->text;
      break;
  }
  // Appended behind the existing children, because the format wants v after the formula's f.
  pugi::xml_node v = cell.append_child((prefix + "v").c_str());
  if (NeedsSpacePreserve(text)) v.append_attribute("xml:space") = "preserve";
  v.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

// Cells refer to strings by position, so an item without text still takes its place in the list.
// XML that cannot be parsed gives an empty list.
std::vector<std::string> ReadSharedStrings(const std::string& xml) {
  std::vector<std::string> strings;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8)) return strings;
  for (pugi::xml_node item = doc.document_element().first_child(); item; item = item.next_sibling())
    if (item.type() == pugi::node_element && LocalName(item.name()) == "si") strings.push_back(ItemText(item));
  return strings;
}

// Gives up with false at the first formula. By then values may already hold the cells before it,
// so the caller should use the map only when the result is true.
bool ReadSheetValues(const std::string& xml, const std::vector<std::string>& sharedStrings,
                     std::map<std::pair<int, int>, FormulaValue>& values) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8)) return false;
  const std::string prefix = PrefixOf(doc.document_element().name());
  const pugi::xml_node data = ChildByLocalName(doc.document_element(), "sheetData");
  for (pugi::xml_node row = data.child((prefix + "row").c_str()); row; row = row.next_sibling((prefix + "row").c_str()))
    for (pugi::xml_node cell = row.child((prefix + "c").c_str()); cell;
         cell = cell.next_sibling((prefix + "c").c_str())) {
      int r = 0, c = 0;
      if (cell.child((prefix + "f").c_str())) return false;
      if (ParseCellReference(cell.attribute("r").value(), r, c))
        values[{r, c}] = CellValueOf(cell, prefix, sharedStrings);
    }
  return true;
}

// Returns false when a sheet's XML cannot be parsed. That happens before any write, so the
// caller's sheets are then all unchanged.
bool CacheFormulaResults(std::vector<SheetXml>& sheets, const std::vector<std::string>& sharedStrings) {
  WorkbookCalculator calculator;
  std::vector<std::unique_ptr<Sheet>> parsed;
  for (const SheetXml& part : sheets) {
    auto sheet = std::make_unique<Sheet>();
    const int index = calculator.AddSheet(part.name);
    if (part.values) {
      calculator.SetValueSource(index, part.values);
      // The empty entry keeps parsed in step with sheets, as the loops below use one index for
      // both and for the calculator's sheet number.
      parsed.push_back(std::move(sheet));
      continue;
    }
    if (!sheet->doc.load_buffer(part.xml.data(), part.xml.size(), kParseOptions, pugi::encoding_utf8)) return false;
    sheet->prefix = PrefixOf(sheet->doc.document_element().name());
    parsed.push_back(std::move(sheet));
  }
  for (size_t s = 0; s < parsed.size(); ++s) {
    Sheet& sheet = *parsed[s];
    const std::string& prefix = sheet.prefix;
    if (sheets[s].values) continue;
    const pugi::xml_node data = ChildByLocalName(sheet.doc.document_element(), "sheetData");
    for (pugi::xml_node row = data.child((prefix + "row").c_str()); row;
         row = row.next_sibling((prefix + "row").c_str()))
      for (pugi::xml_node cell = row.child((prefix + "c").c_str()); cell;
           cell = cell.next_sibling((prefix + "c").c_str())) {
        int r = 0, c = 0;
        if (!ParseCellReference(cell.attribute("r").value(), r, c)) continue;
        const int index = static_cast<int>(s);
        if (const pugi::xml_node f = cell.child((prefix + "f").c_str())) {
          const std::string_view kind = f.attribute("t").value();
          // Cells of one group share the si number. Those after the first usually have an empty f,
          // and that empty text is passed on as it is.
          if (kind == "shared" && f.attribute("si"))
            calculator.SetSharedFormula(index, r, c, f.attribute("si").as_int(), f.text().get());
          else if (kind.empty() || kind == "normal")
            calculator.SetFormula(index, r, c, f.text().get());
          else
            calculator.SetFormula(index, r, c, "");  // an array or a data table: not worked out here
          // The cell's old cached value is not given to the calculator, and WriteResult later
          // replaces or removes it, whichever kind of formula it is.
          sheet.formulaCells.push_back(cell);
          continue;
        }
        calculator.SetValue(index, r, c, CellValueOf(cell, prefix, sharedStrings));
      }
  }
  for (size_t s = 0; s < parsed.size(); ++s) {
    Sheet& sheet = *parsed[s];
    // A sheet without formulas, or one read through a value source, keeps its XML as it was and is
    // not marked as changed.
    if (sheet.formulaCells.empty()) continue;
    for (pugi::xml_node cell : sheet.formulaCells) {
      int r = 0, c = 0;
      // Cannot fail here: only cells whose reference was parsed above are in the list.
      ParseCellReference(cell.attribute("r").value(), r, c);
      WriteResult(cell, sheet.prefix, calculator.Result(static_cast<int>(s), r, c));
    }
    sheets[s].xml = package_xml::Serialize(sheet.doc);
    sheets[s].changed = true;
  }
  return true;
}

}  // namespace quorvan
