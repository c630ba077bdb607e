/*
 * Builds and inspects the files that workbook tests work on: a temporary directory per test, plain
 * files, zip packages and small hand-written spreadsheets. Sheet XML goes through WorkbookParts,
 * which returns name and content pairs in the shape WriteZip takes, so a test can alter a part
 * before it is packed. Reading back goes two ways: single zip entries through libzip, or cell
 * values through a Python script run by RunCommand, whose tab-separated output ReadSheetCells
 * parses. Failures in the void writers and in ReadSheetCells are reported as test failures, while
 * the other readers return an empty or false result.
 */
#include "tests/export/export_test_support.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_bytes.h"

using namespace quorvan;

void WorkbookTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "workbook_test.XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and dir_ may be set only
  // after it succeeds.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void WorkbookTest::TearDown() {
  std::error_code ignored;
  // Deleting entries needs write and search permission on the directory, so the owner's rights are
  // added back in case a test took them away. Both calls take an error code, so a failed cleanup
  // does not throw.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> WorkbookTest::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order; sorting lets tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShippedTemplate() { return std::string(QUORVAN_SOURCE_DIR) + "/data/template/report_template.xlsm"; }

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // A fatal assertion here returns from this helper only; the calling test runs on unless it
  // checks for the failure itself.
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, content] : entries) {
    // The last argument 0 leaves the buffer with the caller: libzip does not copy it and reads it
    // when the archive is closed, so the strings in entries must stay alive and unchanged until
    // zip_close returns.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  // The archive is written to disk here, so write errors show up at this call rather than when
  // entries are added.
  ASSERT_EQ(zip_close(archive), 0);
}

std::string ReadZipEntry(const std::string& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return {};
  std::string out;
  zip_stat_t st;
  if (zip_stat(archive, name.c_str(), 0, &st) == 0) {
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
      // st.size is the uncompressed size, so one read can take the whole entry.
      out.resize(st.size);
      zip_int64_t got = zip_fread(file, out.data(), st.size);
      if (got < 0) out.clear();
      zip_fclose(file);
    }
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return out;
}

// Tells a missing entry from an empty one, which ReadZipEntry cannot. A file that does not open as
// a zip gives false.
bool ZipHasEntry(const std::string& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return false;
  bool found = zip_name_locate(archive, name.c_str(), 0) >= 0;
  zip_discard(archive);
  return found;
}

namespace {
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kRelsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kOfficeRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
}  // namespace

// Both arguments are inserted as they are: rows must already be valid XML, and dimension is not
// worked out from them.
std::string SheetXml(const std::string& rows, const std::string& dimension) {
  return std::string(kDeclaration) +
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + kOfficeRel +
         "\"><dimension ref=\"" + dimension + "\"/><sheetData>" + rows +
         "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>";
}

std::vector<std::pair<std::string, std::string>> WorkbookParts(
    const std::vector<std::pair<std::string, std::string>>& sheets, bool withCalcChain) {
  std::string types =
      std::string(kDeclaration) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  std::string sheetList, rels = std::string(kDeclaration) + "<Relationships xmlns=\"" + kRelsNs + "\">";
  for (size_t i = 0; i < sheets.size(); ++i) {
    // One number ties a sheet together: for i = 0, n is "1", giving sheet1.xml, sheetId 1 and rId1
    // in the content types, sheet list and relationships alike. Sheet names go in unescaped, so
    // the caller must escape XML characters.
    std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sheetList += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kOfficeRel + "/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
  }
  // The ids rIdS and rIdC end in letters, so they cannot collide with the numbered sheet ids.
  rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + kOfficeRel + "/styles\" Target=\"styles.xml\"/>";
  // The calculation chain needs its content type, its relationship and, further down, the part
  // itself; all three depend on the same flag.
  if (withCalcChain) {
    types +=
        "<Override PartName=\"/xl/calcChain.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
    rels += std::string("<Relationship Id=\"rIdC\" Type=\"") + kOfficeRel + "/calcChain\" Target=\"calcChain.xml\"/>";
  }
  types += "</Types>";
  rels += "</Relationships>";
  // The style sheet defines three cell formats, so rows given to SheetXml may use s="0" to s="2";
  // 1 and 2 select number formats 2 and 10.
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", std::string(kDeclaration) + "<Relationships xmlns=\"" + kRelsNs +
                          "\"><Relationship Id=\"rId1\" Type=\"" + kOfficeRel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       std::string(kDeclaration) +
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + kOfficeRel +
           "\"><sheets>" + sheetList + "</sheets><calcPr calcId=\"191029\"/></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels},
      {"xl/styles.xml",
       std::string(kDeclaration) +
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>"},
  };
  for (size_t i = 0; i < sheets.size(); ++i)
    parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].second});
  // The chain lists just B1 of sheet 1, so it matches a workbook whose first sheet has a formula
  // there.
  if (withCalcChain)
    parts.push_back(
        {"xl/calcChain.xml", std::string(kDeclaration) +
                                 "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<c r=\"B1\" i=\"1\"/></calcChain>"});
  return parts;
}

// Standard output and standard error are kept apart: tools such as openpyxl
// print harmless warnings on standard error, which must not reach what a test
// parses.
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  char errorsPath[] = "/tmp/quorvan-command-XXXXXX";
  const int errorsFile = mkstemp(errorsPath);
  // Returning early leaves status at its default of -1, as does a failed popen.
  if (errorsFile < 0) return result;
  close(errorsFile);
  // The redirection is appended as text, so in a pipeline or list it covers the last command only.
  FILE* pipe = popen((command + " 2>" + Quoted(errorsPath)).c_str(), "r");
  if (pipe) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.errors = ReadWholeFile(errorsPath);
  std::remove(errorsPath);
  return result;
}

// Makes text one shell word. Nothing is special inside single quotes except the quote itself,
// which is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Python exits with a nonzero status when the import fails, so this also covers a missing
// interpreter.
bool HaveWorkbookReader() { return RunCommand("/usr/bin/python3 -c 'import openpyxl'").status == 0; }

namespace {
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // Taking the escaped character in the same pass keeps a doubled backslash from starting a new
    // escape: \\t gives a backslash and t, not a tab.
    char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}
}  // namespace

std::map<std::string, ReadCell> ReadSheetCells(const std::string& workbook, const std::string& sheet) {
  std::map<std::string, ReadCell> cells;
  CommandResult result = RunCommand("/usr/bin/python3 " + Quoted(QUORVAN_WORKBOOK_READER) + " cells " +
                                    Quoted(workbook) + " " + Quoted(sheet));
  // Not fatal: whatever lines the reader printed are still parsed.
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    // Without a first tab, tab1 + 1 wraps to 0 and the second search fails too, so the check below
    // catches both cases.
    size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) {
      ADD_FAILURE() << "reader: " << line;
      continue;
    }
    // For B2, tab, n, tab, 25.3 the tabs are at 2 and 4: the key is B2, the kind n and the value
    // 25.3. A later line for the same cell replaces the earlier one.
    cells[line.substr(0, tab1)] = ReadCell{line[tab1 + 1], Unescaped(line.substr(tab2 + 1))};
  }
  return cells;
}
