#include "export/workbook_package.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_read.h"
#include "base/file_replace.h"
#include "export/cell_reference.h"
#include "export/cell_text.h"
#include "export/formula_results.h"
#include "export/package_xml.h"
#include "export/utf8_text.h"
#include "export/zip_library.h"

namespace quorvan {

namespace {

// libzip's functions. Every call below works on an archive, and no archive
// exists before OpenCopyOfWorkbook has bound them.
const quorvan::ZipFunctions& Zip() { return *quorvan::ZipLibrary(); }

// No XML part of a report workbook comes near this, nor a whole workbook
// file; a larger one is refused rather than read into memory.
constexpr zip_uint64_t kPartSizeLimit = zip_uint64_t(512) << 20;
constexpr size_t kWorkbookSizeLimit = size_t(512) << 20;

using quorvan::package_xml::ChildByLocalName;
using quorvan::package_xml::kParseOptions;
using quorvan::package_xml::LocalName;
using quorvan::package_xml::PrefixOf;
using quorvan::package_xml::Serialize;
using quorvan::package_xml::StringWriter;

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Reads a part by name (exactly, else regardless of case, as part names of a
// package are compared); false when it is missing or unreadable.
bool ReadPart(zip_t* archive, const std::string& name, std::string& out, zip_uint64_t* index = nullptr) {
  zip_int64_t found = Zip().zip_name_locate(archive, name.c_str(), 0);
  if (found < 0) found = Zip().zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (found < 0) return false;
  zip_stat_t st;
  Zip().zip_stat_init(&st);
  if (Zip().zip_stat_index(archive, zip_uint64_t(found), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kPartSizeLimit)
    return false;
  zip_file_t* file = Zip().zip_fopen_index(archive, zip_uint64_t(found), 0);
  if (!file) return false;
  out.assign(size_t(st.size), '\0');
  zip_int64_t got = st.size == 0 ? 0 : Zip().zip_fread(file, out.data(), st.size);
  Zip().zip_fclose(file);
  if (got < 0 || zip_uint64_t(got) != st.size) return false;
  if (index) *index = zip_uint64_t(found);
  return true;
}

bool ReadXmlPart(zip_t* archive, const std::string& name, pugi::xml_document& doc, zip_uint64_t* index = nullptr) {
  std::string text;
  if (!ReadPart(archive, name, text, index)) return false;
  return bool(doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8));
}

std::string DirectoryOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships part that belongs to a part: xl/workbook.xml has
// xl/_rels/workbook.xml.rels.
std::string RelationshipsPartOf(const std::string& part) {
  std::string dir = DirectoryOf(part);
  return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

// A relationship's target as a part name: relative to the source part's
// folder unless it starts with "/"; "." and ".." resolved.
std::string ResolveTarget(const std::string& sourceDirectory, std::string_view target) {
  std::string joined =
      !target.empty() && target[0] == '/' ? std::string(target.substr(1)) : sourceDirectory + std::string(target);
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string segment = joined.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& segment : segments) out += (out.empty() ? "" : "/") + segment;
  return out;
}

// The internal relationship of the given type suffix (and id, when given).
pugi::xml_node FindRelationship(const pugi::xml_document& rels, std::string_view typeSuffix, std::string_view id = {}) {
  pugi::xml_node root = rels.document_element();
  if (LocalName(root.name()) != "Relationships") return {};
  for (pugi::xml_node rel = root.first_child(); rel; rel = rel.next_sibling()) {
    if (rel.type() != pugi::node_element || LocalName(rel.name()) != "Relationship") continue;
    if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
    if (!id.empty() && std::string_view(rel.attribute("Id").value()) != id) continue;
    if (EndsWith(rel.attribute("Type").value(), typeSuffix)) return rel;
  }
  return {};
}

// The relationship id attribute (r:id, whatever the prefix is called).
std::string_view RelationshipId(pugi::xml_node sheet) {
  for (pugi::xml_attribute attr = sheet.first_attribute(); attr; attr = attr.next_attribute())
    if (EndsWith(attr.name(), ":id")) return attr.value();
  return {};
}

struct PendingCell {
  int row;
  int column;
  std::string text;
};

}  // namespace

struct WorkbookPackage {
  // The package is read from and written to memory: the file on disk is
  // replaced in one piece only once the whole new package exists.
  zip_source_t* source = nullptr;  // the package read; after a close, the new one
  zip_t* archive = nullptr;
  std::string workbookPart, sheetPart;
  zip_uint64_t workbookIndex = 0, sheetIndex = 0;
  pugi::xml_document workbook, sheet;
  pugi::xml_node sheetData;
  std::string prefix;  // the namespace prefix of the sheet's elements, with its ":"
  std::vector<PendingCell> pending;
  bool formulaReplaced = false;
  bool workbookEdited = false;   // a defined name was given a new formula
  std::string rangeFormulaCell;  // a written cell that holds a formula for others
  // Replacement parts; libzip reads them when the archive is closed.
  std::deque<std::string> newParts;  // deque: elements never move

  ~WorkbookPackage() {
    if (archive) Zip().zip_discard(archive);
    if (source) Zip().zip_source_free(source);
  }

  std::string Name(const char* local) const { return prefix + local; }
};

namespace {

using Package = WorkbookPackage;

int CellColumn(pugi::xml_node cell) {
  int row = 0, column = -1;
  return ParseCellReference(cell.attribute("r").value(), row, column) ? column : -1;
}

int RowNumber(pugi::xml_node row) { return row.attribute("r").as_int(0); }

// Gives every row and cell its explicit position ("r" may be left out, and
// then means the one after the previous), so that writes can find them.
// False when the positions are not in ascending order.
bool NormalizePositions(const Package& p) {
  int lastRow = 0;
  for (pugi::xml_node row = p.sheetData.child(p.Name("row").c_str()); row;
       row = row.next_sibling(p.Name("row").c_str())) {
    if (!row.attribute("r")) row.append_attribute("r") = lastRow + 1;
    int number = RowNumber(row);
    if (number <= lastRow || number > kSheetRowLimit) return false;
    lastRow = number;
    int lastColumn = -1;
    for (pugi::xml_node cell = row.child(p.Name("c").c_str()); cell; cell = cell.next_sibling(p.Name("c").c_str())) {
      if (!cell.attribute("r")) {
        std::string ref = CellReference(number - 1, lastColumn + 1);
        if (ref.empty()) return false;
        cell.append_attribute("r") = ref.c_str();
      }
      int column = CellColumn(cell);
      int cellRow = 0, ignored = 0;
      ParseCellReference(cell.attribute("r").value(), cellRow, ignored);
      if (column <= lastColumn || cellRow != number - 1) return false;
      lastColumn = column;
    }
  }
  return true;
}

// Replaces what a cell holds (value, formula, text) with the text; its
// position and style stay.
void SetCellContent(Package& p, pugi::xml_node cell, const std::string& text) {
  for (pugi::xml_attribute attr = cell.first_attribute(); attr;) {
    pugi::xml_attribute next = attr.next_attribute();
    std::string_view name = attr.name();
    if (name != "r" && name != "s") cell.remove_attribute(attr);
    attr = next;
  }
  if (pugi::xml_node formula = cell.child(p.Name("f").c_str())) {
    p.formulaReplaced = true;
    // The first cell of a shared or array formula holds it for a whole
    // range; replacing it would take the formula from the other cells too.
    std::string_view type = formula.attribute("t").value();
    if ((type == "shared" || type == "array") && std::strchr(formula.attribute("ref").value(), ':') &&
        p.rangeFormulaCell.empty())
      p.rangeFormulaCell = cell.attribute("r").value();
  }
  while (cell.first_child()) cell.remove_child(cell.first_child());
  if (text.empty()) return;
  if (IsPlainDecimalNumber(text)) {
    cell.append_child(p.Name("v").c_str()).text().set(text.c_str());
    return;
  }
  std::string safe = CellTextForXml(text);
  cell.append_attribute("t") = "inlineStr";
  pugi::xml_node t = cell.append_child(p.Name("is").c_str()).append_child(p.Name("t").c_str());
  if (NeedsSpacePreserve(safe)) t.append_attribute("xml:space") = "preserve";
  t.append_child(pugi::node_pcdata).set_value(safe.c_str());
}

// Writes pending cells of one row into that row's existing element.
void MergeIntoRow(Package& p, pugi::xml_node row, const PendingCell* begin, const PendingCell* end) {
  const std::string cellName = p.Name("c");
  pugi::xml_node cursor = row.first_child();
  auto skipToCell = [&](int column) {
    while (cursor && cursor.type() == pugi::node_element && cellName == cursor.name() && CellColumn(cursor) < column)
      cursor = cursor.next_sibling();
  };
  for (const PendingCell* cell = begin; cell != end; ++cell) {
    skipToCell(cell->column);
    bool isCell = cursor && cursor.type() == pugi::node_element && cellName == cursor.name();
    if (isCell && CellColumn(cursor) == cell->column) {
      SetCellContent(p, cursor, cell->text);
      continue;
    }
    if (cell->text.empty()) continue;
    pugi::xml_node added =
        cursor ? row.insert_child_before(cellName.c_str(), cursor) : row.append_child(cellName.c_str());
    added.append_attribute("r") = CellReference(cell->row, cell->column).c_str();
    SetCellContent(p, added, cell->text);
  }
  // The span hint may no longer cover the row's cells.
  row.remove_attribute("spans");
}

// Appends a row that the sheet did not have, written directly as text: a
// report table can be large, and text is far smaller than a DOM of it.
void AppendNewRow(std::string& out, const std::string& prefix, const PendingCell* begin, const PendingCell* end) {
  if (std::all_of(begin, end, [](const PendingCell& c) { return c.text.empty(); })) return;
  out += '<' + prefix + "row r=\"" + std::to_string(begin->row + 1) + "\">";
  for (const PendingCell* cell = begin; cell != end; ++cell) {
    if (cell->text.empty()) continue;
    out += '<' + prefix + "c r=\"" + CellReference(cell->row, cell->column) + '"';
    if (IsPlainDecimalNumber(cell->text)) {
      out += "><" + prefix + "v>" + cell->text + "</" + prefix + "v></" + prefix + "c>";
      continue;
    }
    std::string safe = CellTextForXml(cell->text);
    out += " t=\"inlineStr\"><" + prefix + "is><" + prefix + 't';
    if (NeedsSpacePreserve(safe)) out += " xml:space=\"preserve\"";
    out += '>';
    AppendXmlEscaped(out, safe);
    out += "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
  }
  out += "</" + prefix + "row>";
}

// Widens the sheet's recorded used range to the written cells.
void UpdateDimension(Package& p) {
  pugi::xml_node dimension = ChildByLocalName(p.sheet.document_element(), "dimension");
  if (!dimension || p.pending.empty()) return;
  int top = kSheetRowLimit, left = kSheetColumnLimit, bottom = -1, right = -1;
  std::string_view ref = dimension.attribute("ref").value();
  size_t colon = ref.find(':');
  int r1, c1, r2, c2;
  if (ParseCellReference(ref.substr(0, colon), r1, c1) &&
      ParseCellReference(colon == std::string_view::npos ? ref : ref.substr(colon + 1), r2, c2)) {
    // A sheet without cells records "A1"; that is no cell to keep in range.
    bool emptySheet = !p.sheetData.child(p.Name("row").c_str());
    if (!emptySheet) top = r1, left = c1, bottom = r2, right = c2;
  }
  for (const PendingCell& cell : p.pending) {
    if (cell.text.empty()) continue;
    top = std::min(top, cell.row), bottom = std::max(bottom, cell.row);
    left = std::min(left, cell.column), right = std::max(right, cell.column);
  }
  if (bottom < 0) return;
  std::string range = CellReference(top, left);
  if (bottom != top || right != left) range += ':' + CellReference(bottom, right);
  if (!dimension.attribute("ref")) dimension.append_attribute("ref");
  dimension.attribute("ref").set_value(range.c_str());
}

// The sheet's XML with the pending cells in place: rows ordered by number,
// cells by column; the last write to a cell wins.
std::string BuildSheetXml(Package& p) {
  auto& pending = p.pending;
  auto before = [](const PendingCell& a, const PendingCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  // Reports write in order; sorting is for writes that come back to a cell.
  if (!std::is_sorted(pending.begin(), pending.end(), before)) std::stable_sort(pending.begin(), pending.end(), before);
  size_t kept = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (i + 1 < pending.size() && pending[i + 1].row == pending[i].row && pending[i + 1].column == pending[i].column)
      continue;
    if (kept != i) pending[kept] = std::move(pending[i]);
    ++kept;
  }
  pending.resize(kept);
  UpdateDimension(p);

  // Lift the rows out and print the rest of the sheet around a marker where
  // they go back.
  pugi::xml_node holder = p.sheet.append_child("rows");
  while (pugi::xml_node row = p.sheetData.child(p.Name("row").c_str())) holder.append_move(row);
  std::string marker = "QUORVAN-SHEET-ROWS";
  std::string frame;
  for (int attempt = 0;; ++attempt) {
    std::string candidate = marker + std::to_string(attempt);
    pugi::xml_node mark = p.sheetData.prepend_child(pugi::node_pcdata);
    mark.set_value(candidate.c_str());
    frame.clear();
    StringWriter frameWriter(frame);
    for (pugi::xml_node node = p.sheet.first_child(); node; node = node.next_sibling())
      if (node != holder) node.print(frameWriter, "", pugi::format_raw, pugi::encoding_utf8);
    p.sheetData.remove_child(mark);
    size_t first = frame.find(candidate);
    if (first != std::string::npos && frame.find(candidate, first + 1) == std::string::npos) {
      marker = candidate;
      break;
    }
  }
  size_t at = frame.find(marker);

  std::string out;
  out.reserve(frame.size() + pending.size() * 48);
  out.append(frame, 0, at);
  StringWriter writer(out);
  const PendingCell* next = pending.data();
  const PendingCell* last = pending.data() + pending.size();
  auto rowEnd = [&](const PendingCell* from) {
    const PendingCell* to = from;
    while (to != last && to->row == from->row) ++to;
    return to;
  };
  for (pugi::xml_node row = holder.first_child(); row; row = row.next_sibling()) {
    int index = RowNumber(row) - 1;
    while (next != last && next->row < index) {
      const PendingCell* end = rowEnd(next);
      AppendNewRow(out, p.prefix, next, end);
      next = end;
    }
    if (next != last && next->row == index) {
      const PendingCell* end = rowEnd(next);
      MergeIntoRow(p, row, next, end);
      next = end;
    }
    row.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  }
  while (next != last) {
    const PendingCell* end = rowEnd(next);
    AppendNewRow(out, p.prefix, next, end);
    next = end;
  }
  out.append(frame, at + marker.size(), std::string::npos);
  // The rows now live in the text; the in-memory sheet is not used again.
  p.sheet.remove_child(holder);
  return out;
}

// The report data changes every formula that reads it, so the workbook asks
// for a full recalculation when it is opened; cached results of the template
// would show stale numbers otherwise. False when the workbook part is unchanged.
bool RequestFullCalculation(Package& p) {
  pugi::xml_node root = p.workbook.document_element();
  pugi::xml_node calc = ChildByLocalName(root, "calcPr");
  if (calc) {
    std::string_view value = calc.attribute("fullCalcOnLoad").value();
    if (value == "1" || value == "true") return false;
    if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
    calc.attribute("fullCalcOnLoad").set_value("1");
    return true;
  }
  static const std::string_view kAfterCalc[] = {"oleSize",        "customWorkbookViews", "pivotCaches",
                                                "smartTagPr",     "smartTagTypes",       "webPublishing",
                                                "fileRecoveryPr", "webPublishObjects",   "extLst"};
  pugi::xml_node before;
  for (pugi::xml_node child = root.first_child(); child && !before; child = child.next_sibling())
    for (std::string_view name : kAfterCalc)
      if (child.type() == pugi::node_element && LocalName(child.name()) == name) before = child;
  std::string name = PrefixOf(root.name()) + "calcPr";
  calc = before ? root.insert_child_before(name.c_str(), before) : root.append_child(name.c_str());
  calc.append_attribute("fullCalcOnLoad") = "1";
  return true;
}

bool ReplacePart(Package& p, zip_uint64_t index, std::string text) {
  p.newParts.push_back(std::move(text));
  const std::string& data = p.newParts.back();
  zip_source_t* source = Zip().zip_source_buffer(p.archive, data.data(), data.size(), 0);
  if (!source) return false;
  if (Zip().zip_file_replace(p.archive, index, source, ZIP_FL_ENC_UTF_8) != 0) {
    Zip().zip_source_free(source);
    return false;
  }
  // zlib's usual level: libzip would take the slowest one, which costs a
  // large report several times the time for a few per cent of size. (Asked
  // for as the default method: libzip drops a level given with the method
  // the entry already has.)
  return Zip().zip_set_file_compression(p.archive, index, ZIP_CM_DEFAULT, 6) == 0;
}

// A formula cell that became a value must leave the calculation chain, which
// lists formula cells only; the chain is optional, so it is dropped along with
// its relationship and content type, and the spreadsheet program rebuilds it.
bool DropCalculationChain(Package& p) {
  pugi::xml_document rels, types;
  zip_uint64_t relsIndex = 0, typesIndex = 0;
  if (!ReadXmlPart(p.archive, RelationshipsPartOf(p.workbookPart), rels, &relsIndex)) return true;
  pugi::xml_node rel = FindRelationship(rels, "/calcChain");
  if (!rel) return true;
  std::string chainPart = ResolveTarget(DirectoryOf(p.workbookPart), rel.attribute("Target").value());
  rel.parent().remove_child(rel);
  if (!ReplacePart(p, relsIndex, Serialize(rels))) return false;
  zip_int64_t chainIndex = Zip().zip_name_locate(p.archive, chainPart.c_str(), ZIP_FL_NOCASE);
  if (chainIndex >= 0 && Zip().zip_delete(p.archive, zip_uint64_t(chainIndex)) != 0) return false;
  if (ReadXmlPart(p.archive, "[Content_Types].xml", types, &typesIndex)) {
    std::string partName = "/" + chainPart;
    for (pugi::xml_node node : types.document_element().children())
      if (LocalName(node.name()) == "Override" &&
          strcasecmp(node.attribute("PartName").value(), partName.c_str()) == 0) {
        types.document_element().remove_child(node);
        return ReplacePart(p, typesIndex, Serialize(types));
      }
  }
  return true;
}

// Finds the data sheet; the reason for a failure is always the same message.
bool LocateDataSheet(Package& p) {
  pugi::xml_document rootRels;
  p.workbookPart = "xl/workbook.xml";
  if (ReadXmlPart(p.archive, "_rels/.rels", rootRels))
    if (pugi::xml_node rel = FindRelationship(rootRels, "/officeDocument"))
      p.workbookPart = ResolveTarget("", rel.attribute("Target").value());
  if (!ReadXmlPart(p.archive, p.workbookPart, p.workbook, &p.workbookIndex)) return false;
  pugi::xml_node root = p.workbook.document_element();
  if (LocalName(root.name()) != "workbook") return false;
  std::string_view id;
  for (pugi::xml_node sheet : ChildByLocalName(root, "sheets").children())
    if (LocalName(sheet.name()) == "sheet" &&
        std::string_view(sheet.attribute("name").value()) == kReportDataSheetName) {
      id = RelationshipId(sheet);
      break;
    }
  if (id.empty()) return false;
  pugi::xml_document rels;
  if (!ReadXmlPart(p.archive, RelationshipsPartOf(p.workbookPart), rels)) return false;
  pugi::xml_node rel = FindRelationship(rels, "/worksheet", id);
  if (!rel) return false;
  p.sheetPart = ResolveTarget(DirectoryOf(p.workbookPart), rel.attribute("Target").value());
  if (!ReadXmlPart(p.archive, p.sheetPart, p.sheet, &p.sheetIndex)) return false;
  pugi::xml_node worksheet = p.sheet.document_element();
  if (LocalName(worksheet.name()) != "worksheet") return false;
  p.prefix = PrefixOf(worksheet.name());
  p.sheetData = worksheet.child(p.Name("sheetData").c_str());
  return p.sheetData && NormalizePositions(p);
}

// The defined name of the given name (compared regardless of case, as
// names are), global or local to the named sheet.
pugi::xml_node FindDefinedName(const Package& p, std::string_view name, std::string_view sheet) {
  pugi::xml_node root = p.workbook.document_element();
  std::string localId;
  if (!sheet.empty()) {
    int index = 0;
    for (pugi::xml_node node : ChildByLocalName(root, "sheets").children()) {
      if (LocalName(node.name()) != "sheet") continue;
      if (std::string_view(node.attribute("name").value()) == sheet) {
        localId = std::to_string(index);
        break;
      }
      ++index;
    }
    if (localId.empty()) return {};
  }
  for (pugi::xml_node node : ChildByLocalName(root, "definedNames").children()) {
    if (LocalName(node.name()) != "definedName") continue;
    std::string_view nodeName = node.attribute("name").value();
    if (nodeName.size() != name.size() || strncasecmp(nodeName.data(), name.data(), name.size()) != 0) continue;
    if (std::string_view(node.attribute("localSheetId").value()) == localId) return node;
  }
  return {};
}

// Every sheet of the workbook with its part, in the workbook's order.
struct SheetEntry {
  std::string name, part;
};

std::vector<SheetEntry> WorkbookSheets(const Package& p, pugi::xml_document& rels) {
  std::vector<SheetEntry> sheets;
  pugi::xml_node root = p.workbook.document_element();
  for (pugi::xml_node sheet : ChildByLocalName(root, "sheets").children()) {
    if (LocalName(sheet.name()) != "sheet") continue;
    pugi::xml_node rel = FindRelationship(rels, "/worksheet", RelationshipId(sheet));
    if (!rel) continue;  // a chart sheet or a dialog sheet holds no cells
    sheets.push_back(
        {sheet.attribute("name").value(), ResolveTarget(DirectoryOf(p.workbookPart), rel.attribute("Target").value())});
  }
  return sheets;
}

// Stages the written data sheet, and every sheet whose formulas read it
// with their results cached, so that readers that do not compute see what
// the workbook shows (a spreadsheet program computes them again on opening).
bool StageSheets(Package& p, std::string dataSheet) {
  pugi::xml_document rels;
  if (!ReadXmlPart(p.archive, RelationshipsPartOf(p.workbookPart), rels))
    return ReplacePart(p, p.sheetIndex, dataSheet);
  std::vector<quorvan::SheetXml> sheets;
  std::vector<zip_uint64_t> indexes;
  std::vector<std::string> strings;
  if (pugi::xml_node rel = FindRelationship(rels, "/sharedStrings")) {
    std::string xml;
    if (ReadPart(p.archive, ResolveTarget(DirectoryOf(p.workbookPart), rel.attribute("Target").value()), xml))
      strings = quorvan::ReadSharedStrings(xml);
  }
  // The data sheet's values are the cells written (in order by now) over
  // the template's own; its XML, as large as the report, is not read again
  // unless the template put formulas in it.
  std::map<std::pair<int, int>, quorvan::FormulaValue> templateValues;
  std::string templateSheet;
  const bool dataWithoutFormulas = ReadPart(p.archive, p.sheetPart, templateSheet) &&
                                   quorvan::ReadSheetValues(templateSheet, strings, templateValues);
  const std::vector<PendingCell>& written = p.pending;
  auto dataValue = [&written, &templateValues](int row, int column) {
    const auto at = std::lower_bound(written.begin(), written.end(), std::pair{row, column},
                                     [](const PendingCell& c, const std::pair<int, int>& key) {
                                       return std::pair{c.row, c.column} < key;
                                     });
    if (at != written.end() && at->row == row && at->column == column) {
      if (at->text.empty()) return quorvan::FormulaValue{};
      if (IsPlainDecimalNumber(at->text)) return quorvan::FormulaValue::Num(std::strtod(at->text.c_str(), nullptr));
      return quorvan::FormulaValue::Str(quorvan::CleanUtf8(at->text));
    }
    const auto kept = templateValues.find({row, column});
    return kept == templateValues.end() ? quorvan::FormulaValue{} : kept->second;
  };
  for (const SheetEntry& entry : WorkbookSheets(p, rels)) {
    std::string xml;
    zip_uint64_t index = 0;
    if (entry.part == p.sheetPart) {
      index = p.sheetIndex;
      sheets.push_back({entry.name, dataWithoutFormulas ? std::string() : dataSheet, false,
                        dataWithoutFormulas ? dataValue : quorvan::WorkbookCalculator::ValueSource()});
      indexes.push_back(index);
      continue;
    }
    if (!ReadPart(p.archive, entry.part, xml, &index)) continue;
    sheets.push_back({entry.name, std::move(xml), false, {}});
    indexes.push_back(index);
  }
  // A workbook whose sheets do not read is written as it comes, without
  // cached results.
  if (!quorvan::CacheFormulaResults(sheets, strings)) return ReplacePart(p, p.sheetIndex, dataSheet);
  bool staged = true, dataStaged = false;
  for (size_t i = 0; i < sheets.size() && staged; ++i) {
    if (indexes[i] == p.sheetIndex) {
      staged = ReplacePart(p, p.sheetIndex, sheets[i].changed ? std::move(sheets[i].xml) : std::move(dataSheet));
      dataStaged = true;
    } else if (sheets[i].changed) {
      staged = ReplacePart(p, indexes[i], std::move(sheets[i].xml));
    }
  }
  return staged && (dataStaged || ReplacePart(p, p.sheetIndex, dataSheet));
}

}  // namespace

ExcelAutomation::ExcelAutomation(Notifier& notifier) : notifier_(notifier) {}

ExcelAutomation::~ExcelAutomation() { ReleaseExcel(); }

bool ExcelAutomation::SheetFound() const { return package_ && package_->archive; }

bool ExcelAutomation::OpenWorkbook(const std::string& path, bool visible) {
  return OpenCopyOfWorkbook(path, path, visible);
}

bool ExcelAutomation::OpenCopyOfWorkbook(const std::string& sourcePath, const std::string& path, bool visible) {
  ReleaseExcel();
  path_ = path;
  visible_ = visible;
  auto package = std::make_unique<WorkbookPackage>();
  std::string bytes;
  quorvan::ReadError problem;
  if (!quorvan::ReadRegularFile(sourcePath, kWorkbookSizeLimit, bytes, problem)) {
    notifier_.ShowMessage("Cannot open the workbook file " + quorvan::ReadErrorText(problem), MessageIcon::Error);
    return false;
  }
  std::string unbound;
  if (!quorvan::ZipLibrary(&unbound)) {
    notifier_.ShowMessage("Cannot open the workbook file " + sourcePath + ": " + unbound, MessageIcon::Error);
    return false;
  }
  // The source owns its copy: when the package is written, libzip shares
  // the unchanged start of it with the new package and frees it with that.
  // (An empty file has nothing to own, and is no package.)
  void* owned = bytes.empty() ? nullptr : std::malloc(bytes.size());
  if (!bytes.empty() && !owned) {
    notifier_.ShowMessage("Cannot open the workbook file " + sourcePath + ": not enough memory", MessageIcon::Error);
    return false;
  }
  if (owned) std::memcpy(owned, bytes.data(), bytes.size());
  zip_error_t error;
  Zip().zip_error_init(&error);
  package->source = Zip().zip_source_buffer_create(owned, bytes.size(), owned != nullptr, &error);
  if (!package->source) std::free(owned);
  if (package->source) {
    package->archive = Zip().zip_open_from_source(package->source, ZIP_CHECKCONS, &error);
    // The archive owns one reference; this one keeps the source, and the
    // package written into it, after the archive is closed.
    if (package->archive) Zip().zip_source_keep(package->source);
  }
  Zip().zip_error_fini(&error);
  if (!package->archive || !LocateDataSheet(*package)) {
    notifier_.ShowMessage(kLoadingWorkbookFailed, MessageIcon::Error);
    return false;
  }
  package_ = std::move(package);
  return true;
}

bool ExcelAutomation::WriteCell(int row, int column, const std::string& text) {
  if (!SheetFound() || row < 0 || row >= kSheetRowLimit || column < 0 || column >= kSheetColumnLimit) return false;
  package_->pending.push_back({row, column, text});
  return true;
}

namespace {

// The whole package a closed archive left in its source.
bool ReadSource(zip_source_t* source, std::string& bytes) {
  if (Zip().zip_source_open(source) != 0) return false;
  bool ok = Zip().zip_source_seek(source, 0, SEEK_END) == 0;
  const zip_int64_t size = ok ? Zip().zip_source_tell(source) : -1;
  ok = size >= 0 && Zip().zip_source_seek(source, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = size == 0 || Zip().zip_source_read(source, bytes.data(), zip_uint64_t(size)) == size;
  }
  Zip().zip_source_close(source);
  return ok;
}

}  // namespace

bool ExcelAutomation::SaveToBytes(std::string& bytes) {
  if (!SheetFound()) return false;
  Package& p = *package_;
  bool staged = StageSheets(p, BuildSheetXml(p));
  if (!p.rangeFormulaCell.empty()) {
    notifier_.ShowMessage("Cannot write cell " + p.rangeFormulaCell + " of the sheet " + kReportDataSheetName +
                              ": it holds a formula that other cells share.",
                          MessageIcon::Error);
    ReleaseExcel();
    return false;
  }
  bool calculationRequested = staged && RequestFullCalculation(p);
  if (staged && (calculationRequested || p.workbookEdited))
    staged = ReplacePart(p, p.workbookIndex, Serialize(p.workbook));
  if (staged && p.formulaReplaced) staged = DropCalculationChain(p);
  // Entries that were not replaced are copied with their compressed data as
  // they are.
  if (!staged || Zip().zip_close(p.archive) != 0) {
    notifier_.ShowMessage("Cannot save the workbook file " + path_ + ": " + Zip().zip_strerror(p.archive),
                          MessageIcon::Error);
    ReleaseExcel();
    return false;
  }
  p.archive = nullptr;
  const bool read = ReadSource(p.source, bytes);
  package_.reset();
  if (!read) {
    notifier_.ShowMessage("Cannot save the workbook file " + path_ + ": the new package cannot be read back",
                          MessageIcon::Error);
    return false;
  }
  return true;
}

bool ExcelAutomation::SaveAndShow(const WorkbookOpener& opener) {
  std::string bytes;
  if (!SaveToBytes(bytes)) return false;
  // A link at the path is replaced, never followed.
  const FileReplaceResult written = ReplaceFileContents(path_, bytes.data(), bytes.size());
  if (!written.ok()) {
    notifier_.ShowMessage("Cannot save the workbook file " + path_ + ": " + std::strerror(written.error),
                          MessageIcon::Error);
    return false;
  }
  visible_ = true;
  if (opener) opener(path_);
  return true;
}

std::optional<std::string> ExcelAutomation::DefinedName(std::string_view name, std::string_view sheet) const {
  if (!SheetFound()) return std::nullopt;
  pugi::xml_node node = FindDefinedName(*package_, name, sheet);
  if (!node) return std::nullopt;
  return std::string(node.text().get());
}

bool ExcelAutomation::SetDefinedName(std::string_view name, std::string_view sheet, const std::string& formula) {
  if (!SheetFound()) return false;
  pugi::xml_node node = FindDefinedName(*package_, name, sheet);
  if (!node) return false;
  while (node.first_child()) node.remove_child(node.first_child());
  node.append_child(pugi::node_pcdata).set_value(formula.c_str());
  package_->workbookEdited = true;
  return true;
}

void ExcelAutomation::ReleaseExcel() { package_.reset(); }

bool BuildPackage(const std::vector<PackagePart>& parts, std::string& bytes, std::string& error) {
  if (!ZipLibrary(&error)) return false;
  zip_error_t zipError;
  Zip().zip_error_init(&zipError);
  zip_source_t* source = Zip().zip_source_buffer_create(nullptr, 0, 0, &zipError);
  zip_t* archive = source ? Zip().zip_open_from_source(source, ZIP_TRUNCATE, &zipError) : nullptr;
  if (!archive) {
    error = "cannot make a package";
    Zip().zip_error_fini(&zipError);
    if (source) Zip().zip_source_free(source);
    return false;
  }
  Zip().zip_error_fini(&zipError);
  // The archive owns one reference; this one keeps the package it writes.
  Zip().zip_source_keep(source);
  // 2000-01-01 12:00 UTC: a zip entry holds a local time, and this one is a
  // time that every zone can write.
  constexpr time_t kPartTime = 946728000;
  bool added = true;
  for (const PackagePart& part : parts) {
    zip_source_t* data = Zip().zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    const zip_int64_t index = data ? Zip().zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (data) Zip().zip_source_free(data);
      added = false;
      break;
    }
    added = Zip().zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) == 0 &&
            Zip().zip_file_set_mtime(archive, zip_uint64_t(index), kPartTime, 0) == 0;
    if (!added) break;
  }
  if (!added || Zip().zip_close(archive) != 0) {
    error = std::string("cannot make a package: ") + Zip().zip_strerror(archive);
    Zip().zip_discard(archive);
    Zip().zip_source_free(source);
    return false;
  }
  const bool read = ReadSource(source, bytes);
  Zip().zip_source_free(source);
  if (!read) error = "cannot read the package back";
  return read;
}

}  // namespace quorvan
