/*
 * Tests the settings from the bottom up: single keys in INI text and files, then CIniConfigSetup,
 * which keeps a value for each key in memory, then the report counter and last selection stored
 * through it, and last the number readers. The file tests work in a scratch folder and compare
 * whole texts, so that a lost comment or a changed line end counts as a failure. A configuration
 * gets its path first, then ReadAll fills its values, SetValue changes them in memory, and the
 * write calls bring them to the file. Missing keys have two readings to keep apart: the INI
 * functions return the caller's fallback, and CIniConfigSetup gives "0".
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "config/config_setup.h"
#include "config/ini_file.h"
#include "config/last_selection.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

// ---------------------------------------------------------------- INI writes

struct WriteCase {
  // Becomes part of the test's name, so it may hold just letters, digits and underscores and must
  // be unique in its table.
  const char* name;
  std::optional<std::string> before;  // nullopt: no file yet
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already has its test base; TestWithParam
// would bring in a second one.
class IniWriteTest : public ScratchDirTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, WritesTheValueAndKeepsEveryOtherLine) {
  const WriteCase& c = GetParam();
  if (c.before) WriteFile("test.ini", *c.before);
  ASSERT_TRUE(WriteProfileString(Path("test.ini"), c.section, c.key, c.value));
  EXPECT_EQ(ReadFile("test.ini"), c.after);
  // The folder must hold the one file and nothing else, which would show a temporary file that was
  // not renamed or removed.
  EXPECT_EQ(Entries(), std::vector<std::string>{"test.ini"}) << "a temporary file was left behind";
  // Reading back with the names as the case gives them, "b" for a line that says "B", also checks
  // that reads and writes find the same line.
  EXPECT_EQ(ReadProfileString(Path("test.ini"), c.section, c.key, "missing", 1023), c.value);
}

// A replaced value keeps the file's spelling and blanks: writing 42 to "b" turns "B = 2" into "B =
// 42". A new key goes right after the section's last entry, before blank lines and comments that
// lead to the next section. A new section is set off by a blank line. Where the last line ends in
// a lone carriage return, the line end added is "\r\n", as a bare "\n" would make that return part
// of the line end and lose it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesInPlaceKeepingCommentsBlanksAndOtherSections",
                  "; head\n[Config]\nA=1\n; note\nB = 2\n\n[Other]\nB=9\n", "Config", "b", "42",
                  "; head\n[Config]\nA=1\n; note\nB = 42\n\n[Other]\nB=9\n"},
        WriteCase{"MatchesSectionAndKeyWithoutCase", "[CONFIG]\nparkingspeed=3\n", "Config", "ParkingSpeed", "5",
                  "[CONFIG]\nparkingspeed=5\n"},
        WriteCase{"KeepsCrLfLineEnds", "[Config]\r\nA=1\r\nB=2\r\n", "Config", "A", "7", "[Config]\r\nA=7\r\nB=2\r\n"},
        WriteCase{"AddsKeyWithTheFilesLineEnd", "[Config]\r\nA=1\r\n", "Config", "C", "3",
                  "[Config]\r\nA=1\r\nC=3\r\n"},
        WriteCase{"AddsKeyAfterTheSectionsLastEntry", "[Config]\nA=1\n\n; paths\n[Other]\nX=1\n", "Config", "B", "2",
                  "[Config]\nA=1\nB=2\n\n; paths\n[Other]\nX=1\n"},
        WriteCase{"AddsKeyToAnEmptySection", "[Config]\n[Other]\nX=1\n", "Config", "A", "1",
                  "[Config]\nA=1\n[Other]\nX=1\n"},
        WriteCase{"AddsSectionAtTheEnd", "[Other]\nX=1", "Config", "A", "1", "[Other]\nX=1\n\n[Config]\nA=1\n"},
        WriteCase{"KeepsACarriageReturnThatEndsTheLastLine", "[Config]\nA=1\r", "Config", "B", "2",
                  "[Config]\nA=1\r\r\nB=2\n"},
        WriteCase{"KeepsTheByteOrderMark", "\xEF\xBB\xBF[Config]\nA=1\n", "Config", "A", "2",
                  "\xEF\xBB\xBF[Config]\nA=2\n"},
        WriteCase{"ReplacesOnlyTheFirstOfTwoEqualKeys", "[Config]\nA=1\nA=2\n", "Config", "A", "3",
                  "[Config]\nA=3\nA=2\n"},
        WriteCase{"WritesAnEmptyValue", "[Config]\nPlayerURL=/usr/bin/player\n", "Config", "PlayerURL", "",
                  "[Config]\nPlayerURL=\n"},
        WriteCase{"KeepsUtf8Text", "[Config]\nCompanyName=x\n", "Config", "CompanyName", "品川 300 あ",
                  "[Config]\nCompanyName=品川 300 あ\n"},
        WriteCase{"CreatesTheFile", std::nullopt, "Config", "EcoSpeed", "80", "[Config]\nEcoSpeed=80\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- INI reads

struct ReadCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string expected;  // "fallback" when the key must not be found
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public ScratchDirTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsLikeAProfileFile) {
  const ReadCase& c = GetParam();
  WriteFile("test.ini", c.content);
  // The fallback differs from every stored value in the table, so a key that is missing can be
  // told from one that is there and empty.
  EXPECT_EQ(ReadProfileString(Path("test.ini"), c.section, c.key, "fallback", 1023), c.expected);
}

// Blanks are dropped around the name and the value but kept inside, so "  80 km " reads "80 km".
// The first equals sign ends the key and later ones belong to the value. A key counts just within
// its section, and of two sections with the same name the first one is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"BlanksAroundTheEqualsSign", "[Config]\n  EcoSpeed \t=  80 km \n", "Config", "EcoSpeed", "80 km"},
        ReadCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBF[Config]\r\nEcoTime=10\r\n", "Config", "EcoTime", "10"},
        ReadCase{"NamesWithoutCase", "[config]\nECOTIME=10\n", "CONFIG", "ecotime", "10"},
        ReadCase{"CommentLineIsNoKey", "[Config]\n;EcoTime=10\n", "Config", "EcoTime", "fallback"},
        ReadCase{"EqualsSignInsideTheValue", "[Config]\nURL=a=b\n", "Config", "URL", "a=b"},
        ReadCase{"EmptyValueIsNotMissing", "[Config]\nPlayerURL=\n", "Config", "PlayerURL", ""},
        ReadCase{"MissingKey", "[Config]\nA=1\n", "Config", "B", "fallback"},
        ReadCase{"KeyOfAnotherSection", "[Other]\nA=1\n[Config]\n", "Config", "A", "fallback"},
        ReadCase{"KeyBeforeAnySection", "A=1\n[Config]\n", "Config", "A", "fallback"},
        ReadCase{"MissingSection", "[Other]\nA=1\n", "Config", "A", "fallback"},
        ReadCase{"FirstOfTwoEqualSections", "[Config]\nA=1\n[Config]\nA=2\nB=3\n", "Config", "A", "1"},
        ReadCase{"LastLineWithoutLineEnd", "[Config]\nA=1", "Config", "A", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Works on one document in memory, with no file and no reload between the writes. If the document
// keeps positions of its lines, they have to follow each insertion.
TEST(IniDocumentTest, ReadsWhatItsOwnWritesMovedOrAdded) {
  IniDocument document;
  document.SetText("[A]\nx=1\n\n[B]\ny=2\n[A]\nz=3\n");
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each write shifts the lines after it: a new key in the first section,
  // a new section at the end, a new value in place.
  const Write writes[] = {{"a", "w", "4"}, {"C", "v", "5"}, {"B", "Y", "6"}, {"A", "x", "7"}, {"c", "u", "8"}};
  // The names are given in another case on purpose: "a" must find [A], and "c" the [C] that the
  // second write added, not make new sections.
  for (const Write& w : writes) ASSERT_TRUE(document.Set(w.section, w.key, w.value)) << w.key;
  struct Read {
    const char* section;
    const char* key;
    const char* value;
  };
  const Read reads[] = {{"A", "x", "7"}, {"A", "w", "4"},   {"B", "y", "6"}, {"C", "v", "5"},
                        {"C", "u", "8"}, {"A", "z", "none"}};  // z is in the second [A], which never counts
  for (const Read& r : reads) EXPECT_EQ(document.Get(r.section, r.key, "none", 1023), r.value) << r.key;
  // The new w stands after x and before the blank line, and u follows v in the added section. The
  // second [A] keeps its line untouched.
  EXPECT_EQ(document.Text(), "[A]\nx=7\nw=4\n\n[B]\ny=6\n[A]\nz=3\n\n[C]\nv=5\nu=8\n");
}

class IniFileTest : public ScratchDirTest {};

// A read gives one answer for a missing file, a folder and a missing parent folder; a caller who
// needs the reason has to load an IniDocument and ask for its error.
TEST_F(IniFileTest, MissingFileOrDirectoryGivesTheFallback) {
  EXPECT_EQ(ReadProfileString(Path("none.ini"), "Config", "A", "0", 1023), "0");
  EXPECT_EQ(ReadProfileString(dir_, "Config", "A", "0", 1023), "0");
  EXPECT_EQ(ReadProfileString(Path("none/deeper.ini"), "Config", "A", "0", 1023), "0");
}

// A FIFO would wait for a writer forever and /dev/zero never ends; a file
// far larger than any settings file is not read into memory either.
TEST_F(IniFileTest, SpecialAndHugeFilesAreRefusedWithTheReason) {
  StuckReaderGuard fifo(Path("fifo.ini"));
  WriteFile("huge.ini", "[Config]\nA=1\n");
  // Extends the file to 64 MiB without writing the data, so it takes hardly any disk space. The
  // cast comes before the shift so that the size is computed in off_t. The start still holds A=1,
  // so the fallback below means that the file was refused and not that the key was missing.
  ASSERT_EQ(truncate(Path("huge.ini").c_str(), off_t(64) << 20), 0);
  struct Case {
    std::string path, error;
  };
  for (const Case& c : {Case{fifo.Path(), fifo.Path() + ": it is not a regular file"},
                        Case{"/dev/zero", "/dev/zero: it is not a regular file"},
                        Case{Path("huge.ini"), Path("huge.ini") + ": it is larger than 4 MiB"}}) {
    IniDocument document;
    EXPECT_FALSE(document.Load(c.path));
    EXPECT_EQ(ReadErrorText(document.Error()), c.error);
    EXPECT_EQ(ReadProfileString(c.path, "Config", "A", "fallback", 1023), "fallback");
    // A write has to keep the other lines and so needs the old text; where that cannot be read, it
    // must fail and not replace the file.
    EXPECT_FALSE(WriteProfileString(c.path, "Config", "A", "2"));
  }
  EXPECT_FALSE(fifo.Rescued()) << "the read waited on the FIFO";
}

TEST_F(IniFileTest, CutsAtTheCharacterLimitWithoutSplittingASequence) {
  // 1030 characters of two bytes each: the cut keeps 1023 whole characters.
  std::string longText;
  for (int i = 0; i < 1030; ++i) longText += "é";
  WriteFile("test.ini", "[Config]\nCompanyName=" + longText + "\n");
  std::string value = ReadProfileString(Path("test.ini"), "Config", "CompanyName", "", 1023);
  // The limit counts characters and not bytes: of 2060 bytes, 2046 stay.
  EXPECT_EQ(value.size(), 2u * 1023);
  EXPECT_EQ(value, longText.substr(0, 2 * 1023));

  // The third character takes three bytes, so three characters here are five bytes. Cutting by
  // bytes would end inside it and leave text that is no longer UTF-8.
  EXPECT_EQ(CutToCharacters("ab品c", 3), "ab品");
  EXPECT_EQ(CutToCharacters("ab品c", 2), "ab");
  EXPECT_EQ(CutToCharacters("abc", 3), "abc");
  EXPECT_EQ(CutToCharacters("abc", 0), "");
}

// Each refused text would read back as something else. A line end in the value starts a new line,
// here even a new section. "Eco=Speed" would be read as the key Eco, a bracket would end the
// section's name early, and an empty key could not be found again.
TEST_F(IniFileTest, RefusesWhatWouldBreakTheLineAndKeepsTheFile) {
  const std::string before = "[Config]\nCompanyName=old\n";
  WriteFile("test.ini", before);
  EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Config", "CompanyName", "a\n[Config]\nEcoSpeed=999"));
  EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Config", "CompanyName", "a\rb"));
  EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Config", "Eco=Speed", "1"));
  EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Con]fig", "A", "1"));
  EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Config", "", "1"));
  EXPECT_EQ(ReadFile("test.ini"), before);
}

// A write may create the file but not the folder it belongs in, and a path that is itself a folder
// is refused.
TEST_F(IniFileTest, FailedWriteReportsFalseAndCreatesNothing) {
  EXPECT_FALSE(WriteProfileString(Path("missing/test.ini"), "Config", "A", "1"));
  EXPECT_FALSE(WriteProfileString(dir_, "Config", "A", "1"));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string before = "; settings\n[Config]\nCompanyName=old\nEcoSpeed=80\n";
  WriteFile("test.ini", before);
  {
    // The old text has 48 bytes and the new one would have 245, so the write runs into the limit
    // of 64 partway. The block ends the limit before the checks.
    FileSizeLimit limit(64);
    EXPECT_FALSE(WriteProfileString(Path("test.ini"), "Config", "CompanyName", std::string(200, 'x')));
  }
  EXPECT_EQ(ReadFile("test.ini"), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{"test.ini"}) << "a temporary file was left behind";
}

// Writing a new file and renaming it over the old one would lose both: the new file has its own
// permissions, and the rename would replace the link. The write must therefore go to the link's
// target and carry its mode over.
TEST_F(IniFileTest, ReplacingKeepsPermissionsAndSymbolicLinks) {
  WriteFile("real.ini", "[Config]\nA=1\n");
  ASSERT_EQ(chmod(Path("real.ini").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.ini", Path("link.ini").c_str()), 0);

  ASSERT_TRUE(WriteProfileString(Path("link.ini"), "Config", "A", "2"));

  struct stat st;
  // lstat looks at the link itself, while stat below would follow one.
  ASSERT_EQ(lstat(Path("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(stat(Path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile("real.ini"), "[Config]\nA=2\n");
}

// ---------------------------------------------------------- CIniConfigSetup

class ConfigSetupTest : public ScratchDirTest {
 protected:
  // A missing or unreadable file still makes ReadAll return true, as the tests below depend on, so
  // callers ask ReadError for the reason. ASSERT_TRUE cannot stand here because it returns from a
  // void function.
  CIniConfigSetup Loaded() const {
    CIniConfigSetup config;
    config.SetFilePath(Path("Config.ini"));
    EXPECT_TRUE(config.ReadAll());
    return config;
  }
};

TEST_F(ConfigSetupTest, KeyNamesByIndex) {
  EXPECT_STREQ(ConfigKeyName(CFG_DriveSecTime), "DriveSecTime");
  EXPECT_STREQ(ConfigKeyName(CFG_UnitOfSpeed), "UnitOfSpeed");
  EXPECT_STREQ(ConfigKeyName(CFG_SpeedInterval), "SpeedInterval");
  EXPECT_STREQ(ConfigKeyName(CFG_LastReportNum), "LastReportNum");
  EXPECT_STREQ(ConfigKeyName(CFG_GIS), "GIS");
  // An index out of range at either end gives an empty name, not a null pointer.
  EXPECT_STREQ(ConfigKeyName(-1), "");
  EXPECT_STREQ(ConfigKeyName(CFG_KEY_COUNT), "");
}

TEST_F(ConfigSetupTest, MissingFileOrSectionReadsZeroForEveryKey) {
  for (const char* content : {"", "[Other]\nEcoSpeed=80\n"}) {
    // For the empty text no file is written, so the first round tests a missing file and the
    // second one without the section.
    if (*content) WriteFile("Config.ini", content);
    CIniConfigSetup config = Loaded();
    for (int i = 0; i < CFG_KEY_COUNT; ++i) EXPECT_EQ(config.GetValue(i), "0") << ConfigKeyName(i);
  }
}

TEST_F(ConfigSetupTest, ReadsPresentKeysAndZeroForTheOthers) {
  WriteFile("Config.ini", "[config]\nunitofspeed = mph\nPlayerURL=\nEcoSpeed=80\n");
  CIniConfigSetup config = Loaded();
  EXPECT_EQ(config.GetValue(CFG_UnitOfSpeed), "mph");
  // An empty value is kept as empty and does not turn into the "0" of a missing key.
  EXPECT_EQ(config.GetValue(CFG_PlayerURL), "");
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "80");
  EXPECT_EQ(config.GetValue(CFG_EcoTime), "0");
}

TEST_F(ConfigSetupTest, AFileThatCannotBeReadSaysWhyAndReadsZero) {
  // A folder of that name exists but cannot be read as a file, which also holds for a superuser.
  ASSERT_EQ(mkdir(Path("Config.ini").c_str(), 0755), 0);
  CIniConfigSetup config = Loaded();
  EXPECT_EQ(ReadErrorText(config.ReadError()), Path("Config.ini") + ": it is a directory");
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "0");
  ASSERT_EQ(rmdir(Path("Config.ini").c_str()), 0);
  EXPECT_EQ(ReadErrorText(Loaded().ReadError()), "") << "a missing file is no error";
}

// A Config.ini that is no configuration is said to be what it is before any
// of its keys is looked at; every key then reads "0", and a write leaves a
// file that is no text as it was.
TEST_F(ConfigSetupTest, AFileThatIsNoConfigurationSaysWhatItIs) {
  // Starts with the byte order mark of little-endian UTF-16; each ASCII character is then followed
  // by a zero byte. The braces build a string of two characters, so the zero is kept.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("[Config]\r\nEcoSpeed=80\r\n")) utf16 += std::string{c, '\0'};
  std::string utf16NoMark;
  for (char c : std::string("[Config]\nEcoSpeed=80\n")) utf16NoMark += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string bytes, why;
    // Files that are text can take the key, with the section added where it is missing. UTF-16 and
    // binary files must stay byte for byte as they are.
    bool writable;  // a write may fill it in
  };
  // The length of 31 in the last row is needed because the text contains zero bytes, at which a
  // plain literal would end: 10 bytes of binary, then 21 of a section that looks valid. The
  // literal is split after \x7F because the E that follows would be read as another hex digit.
  const Case cases[] = {
      {"empty", "", "it is empty", true},
      {"blank and comments", "\n  \n; nothing here\n", "it is empty", true},
      {"no section", "EcoSpeed=80\nUnitOfSpeed=Km/h\n", "it has no [Config] section", true},
      {"another section", "[Other]\nEcoSpeed=80\n", "it has no [Config] section", true},
      {"UTF-16", utf16, "it is UTF-16 text, not UTF-8", false},
      {"UTF-16 without a mark", utf16NoMark, "it is UTF-16 text, not UTF-8", false},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0[Config]\nEcoSpeed=80\n",
                   31),
       "it is not a text file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("Config.ini", c.bytes);
    CIniConfigSetup config = Loaded();
    EXPECT_EQ(ReadErrorText(config.ReadError()), Path("Config.ini") + ": " + c.why);
    EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "0");
    // GetValue gives "0" both for a stored zero and for a missing key; HasValue is how to tell
    // them apart.
    EXPECT_FALSE(config.HasValue(CFG_EcoSpeed));
    config.SetValue(CFG_PlayerURL, "/usr/bin/mpv");
    EXPECT_EQ(config.WriteValue(CFG_PlayerURL), c.writable);
    if (!c.writable) {
      EXPECT_EQ(ReadFile("Config.ini"), c.bytes) << "nothing is added to a file that is no text";
    }
  }
  WriteFile("Config.ini", "; comment\n[Config]\nEcoSpeed=80\n");
  EXPECT_EQ(ReadErrorText(Loaded().ReadError()), "");
  EXPECT_TRUE(Loaded().HasValue(CFG_EcoSpeed));
  EXPECT_FALSE(Loaded().HasValue(CFG_EcoTime));
}

TEST_F(ConfigSetupTest, ValuesAreCutAt1023Characters) {
  WriteFile("Config.ini", "[Config]\nCompanyName=" + std::string(1500, 'x') + "\n");
  EXPECT_EQ(Loaded().GetValue(CFG_CompanyName), std::string(1023, 'x'));
}

TEST_F(ConfigSetupTest, WriteAllStoresEveryKeyAndKeepsComments) {
  WriteFile("Config.ini", "; settings\n[Config]\nEcoSpeed=80\n");
  CIniConfigSetup config = Loaded();
  config.SetValue(CFG_ParkingSpeed, "5.00");
  config.SetValue(CFG_CompanyName, "品川 運送");
  ASSERT_TRUE(config.WriteAll());

  std::string text = ReadFile("Config.ini");
  // A search from the end that may start no later than position 0 is a test for the beginning of
  // the text. The lines already there must keep their place before the added keys.
  EXPECT_EQ(text.rfind("; settings\n[Config]\nEcoSpeed=80\n", 0), 0u) << text;
  // None of the values contains an equals sign, so their number is the number of keys. One more
  // would mean that EcoSpeed was added again and not replaced.
  EXPECT_EQ(std::count(text.begin(), text.end(), '='), CFG_KEY_COUNT) << text;
  CIniConfigSetup again = Loaded();
  for (int i = 0; i < CFG_KEY_COUNT; ++i) EXPECT_EQ(again.GetValue(i), config.GetValue(i)) << ConfigKeyName(i);
  EXPECT_EQ(again.GetValue(CFG_DriveSecTime), "0");  // a key missing before is written as "0"
}

// WriteAll goes through the keys in the order of their indexes and is not all or nothing: the keys
// before the company name are in the file when it returns false, and those after it are not tried.
TEST_F(ConfigSetupTest, WriteAllStopsAtTheFirstValueThatCannotBeStored) {
  WriteFile("Config.ini", "[Config]\n");
  CIniConfigSetup config = Loaded();
  for (int i = 0; i < CFG_KEY_COUNT; ++i) config.SetValue(i, std::to_string(i));
  config.SetValue(CFG_CompanyName, "two\nlines");
  EXPECT_FALSE(config.WriteAll());
  for (int i = 0; i < CFG_KEY_COUNT; ++i) {
    std::string stored = ReadProfileString(Path("Config.ini"), "Config", ConfigKeyName(i), "absent", 1023);
    // The value of each key is its own index, so a value stored under the wrong key would show.
    EXPECT_EQ(stored, i < CFG_CompanyName ? std::to_string(i) : "absent") << ConfigKeyName(i);
  }
}

TEST_F(ConfigSetupTest, SetValueReachesTheFileOnlyThroughWriteValue) {
  WriteFile("Config.ini", "[Config]\nPlayerURL=old\nEcoTime=10\n");
  CIniConfigSetup config = Loaded();
  config.SetValue(CFG_PlayerURL, "/usr/bin/mpv");
  config.SetValue(CFG_EcoTime, "99");
  EXPECT_EQ(ReadFile("Config.ini"), "[Config]\nPlayerURL=old\nEcoTime=10\n");
  ASSERT_TRUE(config.WriteValue(CFG_PlayerURL));
  // EcoTime is 99 in memory by now, but writing one key must not take other changed values along.
  EXPECT_EQ(ReadFile("Config.ini"), "[Config]\nPlayerURL=/usr/bin/mpv\nEcoTime=10\n");
  EXPECT_FALSE(config.WriteValue(CFG_KEY_COUNT));
}

TEST_F(ConfigSetupTest, WritesFailWhenTheDirectoryIsMissing) {
  CIniConfigSetup config;
  config.SetFilePath(Path("missing/Config.ini"));
  // Reading is no failure even where the folder is missing; just the writes report it.
  EXPECT_TRUE(config.ReadAll());
  EXPECT_FALSE(config.WriteValue(CFG_LastRunDay));
  EXPECT_FALSE(config.WriteAll());
}

// ------------------------------------------------------ start-of-day counter

struct DayCase {
  const char* name;
  const char* lastRunDay;
  const char* lastReportNum;
  // The day is passed in, so these tests do not depend on the clock.
  const char* today;
  const char* expectedDay;
  int expectedCounter;
  const char* expectedNumber;
};
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

// Needs no scratch folder: the values are set in memory and no file is written.
class StartOfDayTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(StartOfDayTest, ResetsTheCounterOnANewDay) {
  const DayCase& c = GetParam();
  CIniConfigSetup config;
  config.SetValue(CFG_LastRunDay, c.lastRunDay);
  config.SetValue(CFG_LastReportNum, c.lastReportNum);
  ReportCounter counter = StartOfDayBookkeeping(config, c.today);
  EXPECT_EQ(counter.lastRunDay, c.expectedDay);
  EXPECT_EQ(counter.reportCounter, c.expectedCounter);
  // The number is a W, the day and the counter plus one, filled up to three digits: counter 7 on
  // 20121106 gives W20121106008.
  EXPECT_EQ(NextReportNumber(counter), c.expectedNumber);
}

// The counter goes on when the stored day is today and starts at 0 on any other, where a missing
// day's "0" counts as another. Text is read as a number and cut to an int: "2.9" gives 2 and
// "1e30" gives INT_MAX. The next number after that, 2147483648, no longer fits an int, so the sum
// must be made in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartOfDayTest,
    ::testing::Values(
        DayCase{"SameDayKeepsTheCounter", "20121106", "7", "20121106", "20121106", 7, "W20121106008"},
        DayCase{"NewDayResetsEvenAHighCounter", "20121105", "950", "20121106", "20121106", 0, "W20121106001"},
        DayCase{"CounterIsTruncated", "20121106", "2.9", "20121106", "20121106", 2, "W20121106003"},
        DayCase{"MissingKeysStartAFreshDay", "0", "0", "20261214", "20261214", 0, "W20261214001"},
        DayCase{"ThreeDigitsAreAMinimumNotALimit", "20261214", "999", "20261214", "20261214", 999, "W202612141000"},
        DayCase{"HugeCounterSaturates", "20261214", "1e30", "20261214", "20261214", INT_MAX, "W202612142147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a closing window stores against what another program stored meanwhile.
struct LastRunCase {
  const char* name;
  // The stored pair is what the file holds when the window closes, and the window pair is what the
  // window counted itself.
  const char* storedDay;
  const char* storedCounter;
  const char* windowDay;
  int windowCounter;
  const char* expectedDay;
  const char* expectedCounter;
};
void PrintTo(const LastRunCase& c, std::ostream* os) { *os << c.name; }

class LastRunKeysTest : public ScratchDirTest, public ::testing::WithParamInterface<LastRunCase> {};

// The later day wins together with its counter, and on the same day the higher counter wins.
// Storing a lower one would give out report numbers that are already used.
TEST_P(LastRunKeysTest, NeverLowersACounterStoredMeanwhile) {
  const LastRunCase& c = GetParam();
  WriteFile("Config.ini", std::string("[Config]\nLastRunDay=") + c.storedDay + "\nLastReportNum=" + c.storedCounter +
                              "\nFontName=Kept\n");
  CIniConfigSetup config;
  // There is no ReadAll before the store, so the day and the counter in the file have to be looked
  // up by StoreLastRunKeys itself; the values in memory may be out of date.
  config.SetFilePath(Path("Config.ini"));
  ASSERT_TRUE(StoreLastRunKeys(config, ReportCounter{c.windowDay, c.windowCounter}, "Co", "Br"));
  CIniConfigSetup reread;
  reread.SetFilePath(Path("Config.ini"));
  reread.ReadAll();
  EXPECT_EQ(reread.GetValue(CFG_LastRunDay), c.expectedDay);
  EXPECT_EQ(reread.GetValue(CFG_LastReportNum), c.expectedCounter);
  EXPECT_EQ(reread.GetValue(CFG_CompanyName), "Co");
  EXPECT_EQ(reread.GetValue(CFG_BranchName), "Br");
  // The object holds no font name, so this also shows that just the last-run keys are written and
  // not everything in memory.
  EXPECT_EQ(reread.GetValue(CFG_FontName), "Kept");
}

// With 5 stored and 3 in the window on one day, 5 stays. With 20261215 and 1 stored, a window from
// the 14th with 4 changes neither, since a higher counter of an older day does not count. A stored
// day of "0" is older than any real one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastRunKeysTest,
    ::testing::Values(LastRunCase{"WindowAheadIsStored", "20261214", "2", "20261214", 3, "20261214", "3"},
                      LastRunCase{"ReportsMadeMeanwhileStay", "20261214", "5", "20261214", 3, "20261214", "5"},
                      LastRunCase{"ANewDayReplacesAnOldOne", "20261213", "9", "20261214", 0, "20261214", "0"},
                      LastRunCase{"ALaterDayStoredMeanwhileStays", "20261215", "1", "20261214", 4, "20261215", "1"},
                      LastRunCase{"NothingStoredYet", "0", "0", "20261214", 2, "20261214", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's last folder, period and vehicle go beside the last-run keys
// and come back as they were; a file without them reads empty, a value that
// would break its line is refused with the file left as it was.
class LastSelectionTest : public ScratchDirTest {};

TEST_F(LastSelectionTest, ComesBackAsStoredAndKeepsEveryOtherLine) {
  WriteFile("Config.ini", "[Config]\nLastRunDay=20261214\n; a comment\nFontName=Kept\n");
  CIniConfigSetup config;
  config.SetFilePath(Path("Config.ini"));
  // Missing keys come back as empty text here, not as the "0" that GetValue would give.
  EXPECT_EQ(quorvan::ReadLastSelection(config), quorvan::LastSelection{});
  const quorvan::LastSelection last{"/media/card/DCIM/GPS", "2026-12-14", "2026-12-16", "品川 500 あ 12-34"};
  ASSERT_TRUE(quorvan::StoreLastSelection(config, last));
  EXPECT_EQ(quorvan::ReadLastSelection(config), last);
  const std::string stored = ReadFile("Config.ini");
  EXPECT_NE(stored.find("; a comment\nFontName=Kept\n"), std::string::npos) << stored;
  // The line end is in the first field, and the check below shows that the valid empty ones after
  // it were not stored either.
  EXPECT_FALSE(quorvan::StoreLastSelection(config, {"a\nb", "", "", ""}));
  EXPECT_EQ(ReadFile("Config.ini"), stored);
  config.SetFilePath(Path("missing/Config.ini"));
  // Changing the path is enough, without ReadAll, to get an empty selection: nothing read from the
  // former file is carried over.
  EXPECT_EQ(quorvan::ReadLastSelection(config), quorvan::LastSelection{});
}

TEST(TodayTextTest, IsTheLocalDateInEightDigits) {
  std::string today = TodayText();
  ASSERT_EQ(today.size(), 8u);
  EXPECT_TRUE(std::all_of(today.begin(), today.end(), [](char c) { return c >= '0' && c <= '9'; }));
  std::tm local{};
  const time_t now = time(nullptr);
  ASSERT_TRUE(localtime_r(&now, &local));
  char expected[32];
  // tm_year counts from 1900 and tm_mon from 0, and the zeros that fill up the fields keep the
  // text at eight digits.
  std::snprintf(expected, sizeof expected, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // Midnight may pass between the two readings.
  if (today != expected) {
    // The expected text was taken later than the first reading, so if the day changed in between,
    // a fresh reading must agree with it.
    EXPECT_EQ(TodayText(), expected);
  }
}

// ---------------------------------------------------------- number reading

TEST(LeadingNumberTest, ReadsTheLongestLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double expected;
  };
  // The number ends where the text stops being one: "1e" gives 1 because an exponent needs digits,
  // and "5,5" gives 5 because a comma is no decimal point. Unlike strtod, this reads neither
  // infinities, NaN nor hexadecimal, so "0x10" is 0. Text without a leading number gives 0, the
  // same as a real zero.
  for (const Case& c : std::vector<Case>{{"5", 5},
                                         {"  12.5km", 12.5},
                                         {"-3", -3},
                                         {"+4", 4},
                                         {"1e2", 100},
                                         {"1e", 1},
                                         {"2.5E-1x", 0.25},
                                         {".5", 0.5},
                                         {"7.", 7},
                                         {"5,5", 5},
                                         {"abc", 0},
                                         {"", 0},
                                         {"-", 0},
                                         {".", 0},
                                         {"inf", 0},
                                         {"nan", 0},
                                         {"0x10", 0},
                                         {"\t80", 80}}) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(LeadingIntegerTest, ReadsTheLeadingDigitsAndSaturates) {
  struct Case {
    const char* text;
    int expected;
  };
  // Reading stops at the first character that is no digit, so "3.9" gives 3 without rounding.
  // Values beyond the range stop at its ends, while -2147483648 is still exact; building it as a
  // positive number first would overflow.
  for (const Case& c : std::vector<Case>{{" 42abc", 42},
                                         {"-7", -7},
                                         {"+9", 9},
                                         {"3.9", 3},
                                         {"x1", 0},
                                         {"", 0},
                                         {"99999999999999999999", INT_MAX},
                                         {"-2147483648", INT_MIN},
                                         {"-99999999999", INT_MIN}}) {
    EXPECT_EQ(LeadingInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TruncateToIntTest, TruncatesTowardsZeroAndSaturates) {
  EXPECT_EQ(TruncateToInt(2.9), 2);
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  // Converting a double outside the range of int is undefined in C++, so the limits have to be
  // checked before the cast. NaN compares false with both limits and needs a case of its own.
  EXPECT_EQ(TruncateToInt(1e300), INT_MAX);
  EXPECT_EQ(TruncateToInt(-1e300), INT_MIN);
  EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

}  // namespace
