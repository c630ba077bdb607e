/*
 * Checks how a skin's ini text becomes places, texts, tips and messages, and that the ini files
 * under the data folder hold the keys and formats the tests ask for. The earlier tests write small
 * skins into a scratch folder through Loaded, which points a CSkinManager at the file, loads it
 * and hands it back for queries. The later ones load Config.ini first, since it names the image
 * folder and the default skin, then read one skin twice: raw through an IniDocument and parsed
 * through a CSkinManager. Conversions reduces a printf text to its argument kinds so that the
 * parsed texts can be compared with a table.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "config/config_setup.h"
#include "config/ini_file.h"
#include "config/skin_manager.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

// ------------------------------------------------------------ entry parsing

struct EntryCase {
  // Also used as the test's name suffix, so it must be unique in the list and hold only ASCII
  // letters and digits.
  const char* name;
  std::string value;
  int x, y, width, height;
  std::string text;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EntryCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ParseEntryTest : public ::testing::TestWithParam<EntryCase> {};

// ParseEntry is static, so the value is parsed with no skin file or manager behind it.
TEST_P(ParseEntryTest, ReadsFiveFields) {
  const EntryCase& c = GetParam();
  SkinEntry e = CSkinManager::ParseEntry(c.value);
  EXPECT_EQ(e.x, c.x);
  EXPECT_EQ(e.y, c.y);
  EXPECT_EQ(e.width, c.width);
  EXPECT_EQ(e.height, c.height);
  EXPECT_EQ(e.text, c.text);
}

// Each case is a value, its four numbers and its text. In " 7, 8 ,x9,10px,t" leading blanks are
// skipped and a number ends at the first other character, so the fields give 7, 8, 0 (no digit
// comes first in "x9") and 10. The text is not trimmed, and only the two characters "\n" are
// turned into a line break; "\t" and a final backslash stay as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEntryTest,
    ::testing::Values(EntryCase{"FiveFields", "10,20,30,40,word", 10, 20, 30, 40, "word"},
                      EntryCase{"SixthFieldIsDropped", "1,2,3,4,first,second", 1, 2, 3, 4, "first"},
                      EntryCase{"FewerFieldsGiveZeroAndNoText", "5,6", 5, 6, 0, 0, ""},
                      EntryCase{"EmptyValue", "", 0, 0, 0, 0, ""}, EntryCase{"EmptyText", "1,2,3,4,", 1, 2, 3, 4, ""},
                      EntryCase{"BackslashNIsALineBreak", "0,0,0,0,two\\nlines\\n", 0, 0, 0, 0, "two\nlines\n"},
                      EntryCase{"OtherBackslashesStay", "0,0,0,0,a\\tb\\", 0, 0, 0, 0, "a\\tb\\"},
                      EntryCase{"NumbersStopAtTheFirstOtherCharacter", " 7, 8 ,x9,10px,t", 7, 8, 0, 10, "t"},
                      EntryCase{"SignedNumbers", "-5,+6,0,0,a", -5, 6, 0, 0, "a"},
                      EntryCase{"HugeNumbersSaturate", "99999999999,0,0,0,a", INT_MAX, 0, 0, 0, "a"},
                      EntryCase{"TextKeepsItsBlanksAndUtf8", "0,0,0,0, 品川 ", 0, 0, 0, 0, " 品川 "}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- skin lookups

class SkinManagerTest : public ScratchDirTest {
 protected:
  // Returns a manager that has read the given text. The path must be set before LoadSkin, which
  // reads it. Every call uses the same skin.ini in the scratch folder, so a later call in one test
  // replaces the content of an earlier one.
  CSkinManager Loaded(const std::string& content) {
    WriteFile("skin.ini", content);
    CSkinManager skin;
    skin.SetSkinFile(Path("skin.ini"));
    skin.LoadSkin();
    return skin;
  }
};

TEST_F(SkinManagerTest, LooksUpEntriesBySectionAndIndex) {
  // Section and key names differ in case from the enum names on purpose: "ui_image" and "bg_main"
  // must still be found. ProgramTitle and BG_Main each stand in both sections, so a lookup that
  // ignored the section would return the wrong entry.
  CSkinManager skin = Loaded(
      "[ui_image]\nbg_main = 0,0,800,600,main.bmp\nProgramTitle=1,1,1,1,from the image section\n"
      "[UI_TEXT]\nProgramTitle=10,20,30,40,Quorvan\nBG_Main=9,9,9,9,from the text section\n"
      "DriveCol1=0,0,120,0,Date\n");
  skin.SetImageFolder("/opt/quorvan/skin/images");

  EXPECT_EQ(skin.GetText(TXT_ProgramTitle), "Quorvan");
  // A rectangle holds edges, not sizes: x 10 plus width 30 gives right 40, and y 20 plus height 40
  // gives bottom 60. The 800 by 600 background is large enough that nothing is cut here.
  SkinRect r = skin.GetRect(SKIN_TEXT, TXT_ProgramTitle);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(skin.GetWidth(SKIN_TEXT, TXT_DriveCol1), 120);
  EXPECT_EQ(skin.GetEntry(SKIN_IMAGE, IMG_BG_Main).width, 800);
  EXPECT_EQ(skin.GetImagePath(IMG_BG_Main), "/opt/quorvan/skin/images/main.bmp");
}

TEST_F(SkinManagerTest, AbsentKeysAndBadIndexesAreEmptyEntries) {
  CSkinManager skin = Loaded("[UI_TEXT]\nProgramTitle=10,20,30,40,Quorvan\n");
  // The first two pairs are valid keys that the file lacks; the others have an index just outside
  // its range or a section that is neither image nor text. All must behave alike, so callers need
  // no check of their own before a lookup.
  for (auto [section, index] : std::vector<std::pair<int, int>>{{SKIN_IMAGE, IMG_Close_Main},
                                                                {SKIN_TEXT, TXT_Sun},
                                                                {SKIN_IMAGE, -1},
                                                                {SKIN_IMAGE, IMG_KEY_COUNT},
                                                                {SKIN_TEXT, TXT_KEY_COUNT},
                                                                {2, 0},
                                                                {-1, 0}}) {
    SkinEntry e = skin.GetEntry(section, index);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 0);
    EXPECT_EQ(e.text, "");
    // Only the size is compared, so an empty entry may be placed anywhere as long as it covers
    // nothing.
    SkinRect r = skin.GetRect(section, index);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
  }
  // With no file name in the entry the path is the bare folder, here the default "./". A caller
  // therefore can't take a non-empty path as a sign that an image is named.
  EXPECT_EQ(skin.GetImagePath(IMG_Close_Main), "./");
}

// Loading a path that does not exist leaves a manager that can still be queried: every text is
// empty and the image folder works as usual.
TEST_F(SkinManagerTest, MissingSkinFileLeavesEveryEntryEmpty) {
  CSkinManager skin;
  skin.SetSkinFile(Path("none.ini"));
  skin.LoadSkin();
  for (int i = 0; i < TXT_KEY_COUNT; ++i) EXPECT_EQ(skin.GetText(i), "") << SkinTextKeyName(i);
  skin.SetImageFolder("/images/");
  EXPECT_EQ(skin.GetImagePath(IMG_BG_Main), "/images/");
}

TEST_F(SkinManagerTest, ASkinThatIsNoFileIsRefusedAtOnce) {
  // A skin named /dev/zero once grew without end.
  CSkinManager skin;
  skin.SetSkinFile("/dev/zero");
  skin.LoadSkin();
  // The error text is the path, a colon and the reason; a successful load gives an empty text, as
  // the last check shows.
  EXPECT_EQ(ReadErrorText(skin.LoadError()), "/dev/zero: it is not a regular file");
  EXPECT_EQ(skin.GetText(TXT_ProgramTitle), "");
  EXPECT_EQ(ReadErrorText(Loaded("[UI_TEXT]\nProgramTitle=0,0,0,0,Quorvan\n").LoadError()), "");
}

TEST_F(SkinManagerTest, ValuesAreCutAt2047Characters) {
  // The cut counts the whole value, its four position fields included.
  CSkinManager skin = Loaded("[UI_TEXT]\nInternetError=0,0,0,0," + std::string(3000, 'x') + "\n");
  // The prefix "0,0,0,0," takes 8 of the 2047 characters, so 2039 of the 3000 x's remain.
  EXPECT_EQ(skin.GetText(TXT_InternetError), std::string(2047 - 8, 'x'));
}

// Whatever numbers a skin holds, every place it gives lies inside its window
// (a map 30000 pixels wide once brought the window down at start).
TEST_F(SkinManagerTest, RectanglesAreCutToTheirWindow) {
  // BG_Main sets the main window to 1280 by 800 and BG_Setting the settings dialog to 640 by 528;
  // the other entries are cut to one of these two. The extreme numbers are the limits of int,
  // where a plain x + width would overflow: GridList starts at 2147483647 and has a width of 5.
  CSkinManager skin = Loaded(
      "[UI_IMAGE]\nBG_Main=0,0,1280,800,bg.bmp\nBG_Setting=5,5,640,528,s.bmp\nPlay_Main=1270,790,40,40,p.bmp\n"
      "Save_Setting=-20,500,100,100,s.bmp\n"
      "[UI_TEXT]\nGoogleMap=944,168,30000,30000,\nGridList=2147483647,0,5,-5,\nTITLEURL=-2147483648,-10,20,30,x\n"
      "SettingEcoTime=600,500,80,30,\nDriveCol1=0,0,2147483647,0,Date\nParkCol1=0,0,-40,0,Date\n");
  struct Case {
    int section, key;
    SkinRect rect;
  };
  // The edges are cut, not the sizes. TITLEURL has y -10 and height 30, so its bottom is 20 and
  // its top is raised to 0. Save_Setting has x -20 and width 100, so it runs from 0 to 80, and its
  // bottom of 600 drops to 528. BG_Setting itself is cut to the main window: its right edge of 645
  // and bottom of 533 would not fit the dialog's own 640 by 528.
  const Case cases[] = {
      {SKIN_TEXT, TXT_GoogleMap, {944, 168, 1280, 800}},
      {SKIN_TEXT, TXT_GridList, {1280, 0, 1280, 0}},
      {SKIN_TEXT, TXT_TITLEURL, {0, 0, 0, 20}},
      {SKIN_IMAGE, IMG_Play_Main, {1270, 790, 1280, 800}},
      // The settings dialog's own places lie in the dialog.
      {SKIN_IMAGE, IMG_Save_Setting, {0, 500, 80, 528}},
      {SKIN_TEXT, TXT_SettingEcoTime, {600, 500, 640, 528}},
      {SKIN_IMAGE, IMG_BG_Setting, {5, 5, 645, 533}},
  };
  for (const Case& c : cases) {
    const SkinRect r = skin.GetRect(c.section, c.key);
    // Tying the four edges compares them in one step, and the key name in the message tells which
    // entry of the list failed.
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom),
              std::tie(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom))
        << (c.section == SKIN_TEXT ? SkinTextKeyName(c.key) : SkinImageKeyName(c.key));
  }
  // Column widths are no places: only their size is bounded.
  EXPECT_EQ(skin.GetWidth(SKIN_TEXT, TXT_DriveCol1), CSkinManager::kMaxWindowSide);
  // A negative width becomes 0, so a column never gets a size below nothing.
  EXPECT_EQ(skin.GetWidth(SKIN_TEXT, TXT_ParkCol1), 0);
  EXPECT_EQ(skin.GetText(TXT_DriveCol1), "Date");

  // The window size comes from the skin too, so it needs a bound of its own: 99999 is held to
  // kMaxWindowSide and -3 becomes 0. A place in that window is then cut to the bounded width, not
  // to the number in the file.
  CSkinManager huge = Loaded("[UI_IMAGE]\nBG_Main=0,0,99999,-3,bg.bmp\n[UI_TEXT]\nGoogleMap=10,10,99999,99999,\n");
  EXPECT_EQ(huge.GetEntry(SKIN_IMAGE, IMG_BG_Main).width, CSkinManager::kMaxWindowSide);
  EXPECT_EQ(huge.GetEntry(SKIN_IMAGE, IMG_BG_Main).height, 0);
  EXPECT_EQ(huge.GetRect(SKIN_TEXT, TXT_GoogleMap).right, CSkinManager::kMaxWindowSide);
}

// A skin file that holds no skin is said to be so, as a Config.ini is.
TEST_F(SkinManagerTest, ASkinThatIsNoTextOrEmptyIsRefusedWithItsReason) {
  // The binary cases pass their length, 41 and 8 bytes, because a string built from a plain
  // literal would end at the first zero byte. The literal is split before "binary" since "\x01b"
  // would be read as one longer hex escape. The bytes FF FE are the UTF-16 little-endian byte
  // order mark.
  const std::pair<std::string, std::string> cases[] = {
      {"", "it is empty"},
      {"; only a comment\n\n", "it is empty"},
      {std::string("[UI_TEXT]\nProgramTitle=0,0,0,0,Q\0\0\x01"
                   "binary",
                   41),
       "it is not a text file"},
      {std::string("\xFF\xFE[\0U\0I\0", 8), "it is UTF-16 text, not UTF-8"},
  };
  for (const auto& [bytes, why] : cases) {
    const CSkinManager skin = Loaded(bytes);
    EXPECT_EQ(ReadErrorText(skin.LoadError()), Path("skin.ini") + ": " + why);
    // A refused file must leave no entry behind, even when a readable ProgramTitle line stands
    // before the binary bytes.
    EXPECT_EQ(skin.GetText(TXT_ProgramTitle), "");
  }
}

// Tips are looked up by section: a button's by its image key, a field's by
// the text key that places it; a name of the other section is not taken.
TEST_F(SkinManagerTest, TipsBelongToTheirSection) {
  // The empty ProgramTitle tip must look the same to a caller as a missing one.
  CSkinManager skin = Loaded("[UI_TIP]\nPlay_Main=Analyse the logs\nCarInfoEdit=The vehicle\nProgramTitle=\n");
  // The form with one argument looks in the image section, so it must agree with the two-argument
  // call below.
  EXPECT_EQ(skin.GetTip(IMG_Play_Main), "Analyse the logs");
  EXPECT_EQ(skin.GetTip(SKIN_IMAGE, IMG_Play_Main), "Analyse the logs");
  EXPECT_EQ(skin.GetTip(SKIN_TEXT, TXT_CarInfoEdit), "The vehicle");
  // Covers an empty tip, a key with no tip, an index past the end, an unknown section and a
  // negative index; each gives an empty text.
  for (auto [section, index] : std::vector<std::pair<int, int>>{{SKIN_TEXT, TXT_ProgramTitle},
                                                                {SKIN_IMAGE, IMG_Close_Main},
                                                                {SKIN_TEXT, TXT_KEY_COUNT},
                                                                {2, 0},
                                                                {SKIN_IMAGE, -1}})
    EXPECT_EQ(skin.GetTip(section, index), "") << section << " " << index;
}

// The skin names its language for what the program takes from elsewhere
// (Qt's own buttons and dialogs); English when it names none.
TEST_F(SkinManagerTest, LanguageIsTheSkinsOrEnglish) {
  // Blanks around the value are dropped, and a key with nothing after the equals sign counts as no
  // language, so it gives "en" just as a missing section does.
  const std::pair<const char*, const char*> cases[] = {
      {"[UI_SKIN]\nLanguage=ja\n", "ja"},
      {"[UI_SKIN]\nLanguage = pt_BR \n", "pt_BR"},
      {"[UI_SKIN]\nLanguage=\n", "en"},
      {"[UI_TEXT]\nProgramTitle=0,0,0,0,Quorvan\n", "en"},
  };
  for (const auto& [file, language] : cases) EXPECT_EQ(Loaded(file).Language(), language) << file;
  CSkinManager missing;
  missing.SetSkinFile(Path("none.ini"));
  missing.LoadSkin();
  EXPECT_EQ(missing.Language(), "en");
}

// The window's own texts: the skin's words where it has them and they keep
// every placeholder of the English, else the English.
TEST_F(SkinManagerTest, MessagesFallBackToEnglishUnlessTheSkinKeepsTheirPlaceholders) {
  // PlayerNotStarted lacks the %1 of its English text and PlayerNotStored adds a %2, so both are
  // passed over and the English is used. FuelNotLoaded keeps its %1, and its "\n" becomes a real
  // line break. An empty entry such as FormTooLong counts as not translated.
  CSkinManager skin = Loaded(
      "[UI_MESSAGE]\n"
      "FormStartHour=開始時刻の時\n"
      "FormIntegerRange=%1には %2 から %3 までの整数を入力してください。\n"
      "PlayerNotStarted=The player could not be started.\n"  // lost the program's name
      "PlayerNotStored=Saved to %1 and %2.\n"                // added one
      "FuelNotLoaded=Not loaded:\\n%1\n"
      "FormTooLong=\n");
  EXPECT_EQ(skin.GetMessage(MSG_FormStartHour), "開始時刻の時");
  // The first value fills %1, the second %2 and so on. A message can itself be a value, as the
  // field's name is here.
  EXPECT_EQ(skin.Message(MSG_FormIntegerRange, {skin.GetMessage(MSG_FormStartHour), "0", "23"}),
            "開始時刻の時には 0 から 23 までの整数を入力してください。");
  EXPECT_EQ(skin.Message(MSG_PlayerNotStarted, {"/opt/player"}), "The player /opt/player could not be started.");
  EXPECT_EQ(skin.Message(MSG_PlayerNotStored, {"/x/Config.ini"}),
            "The player's path could not be saved to /x/Config.ini.");
  EXPECT_EQ(skin.Message(MSG_FuelNotLoaded, {"disk I/O error"}), "Not loaded:\ndisk I/O error");
  EXPECT_EQ(skin.GetMessage(MSG_FormTooLong), "%1: please enter no more than %2 characters.");
  // A key out of range has no English text to fall back on, so it gives an empty one.
  EXPECT_EQ(skin.GetMessage(MSG_KEY_COUNT), "");
  // With no skin at all, each key must give its built-in English text unchanged.
  for (int key = 0; key < MSG_KEY_COUNT; ++key)
    EXPECT_EQ(NoSkin().GetMessage(key), SkinMessageFallback(key)) << SkinMessageKeyName(key);
}

// Filled values are not scanned again: "100%2" put in for %1 keeps its "%2", although a second
// value exists. Otherwise a path or an error text with a percent sign could be altered. A
// placeholder without a value stays in the text, and "%%" is not shortened as printf would do.
TEST(FillMessageTest, FillsEachPlaceholderOnceAndLeavesTheRest) {
  struct Case {
    const char* text;
    std::vector<std::string_view> values;
    const char* filled;
  };
  const Case cases[] = {
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"a value that holds %2 stays: %1 / %2", {"100%2", "x"}, "a value that holds x stays: 100%2 / x"},
      {"%3 has no value, %% and 50% stay", {"a"}, "%3 has no value, %% and 50% stay"},
      {"ends in %", {}, "ends in %"},
      {"%1%1", {"ab"}, "abab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quorvan::FillMessage(c.text, c.values), c.filled) << c.text;
  }
  // Placeholder n sets bit n - 1, so %3 and %1 give binary 101. The order in the text does not
  // matter, and the last "%" has no digit after it and sets nothing.
  EXPECT_EQ(quorvan::PlaceholdersOf("%3, %1 and 100%"), 0b101u);
}

// Image paths are made by appending the file name to the folder, so exactly one slash must stand
// at its end whether or not the caller gave it.
TEST(SkinImageFolderTest, AddsOneTrailingSlash) {
  CSkinManager skin;
  EXPECT_EQ(skin.ImageFolder(), "./");
  skin.SetImageFolder("/base/skin/images");
  EXPECT_EQ(skin.ImageFolder(), "/base/skin/images/");
  skin.SetImageFolder("/base/skin/images/");
  EXPECT_EQ(skin.ImageFolder(), "/base/skin/images/");
}

// ------------------------------------------------------------ shipped data

// The printf conversions of a format text, one letter each: d for an int, f
// for a double, s for a string; '?' for any conversion the report code never
// passes an argument for (which would read memory it does not own).
char ConversionKind(char c) {
  // %d and %i both take an int, so they share a letter. The '\0' that Conversions passes when a
  // text ends inside a conversion matches no case and ends as '?'.
  if (c == 'd' || c == 'i') return 'd';
  if (c != '\0' && std::string_view("fFeEgG").find(c) != std::string_view::npos) return 'f';
  if (c == 's') return 's';
  return '?';
}

// Walks the text and adds one letter for each conversion, in the order in which printf would take
// its arguments. Flags, width and precision are skipped, so "%02d" gives "d" and "%.1f" gives "f".
std::string Conversions(const std::string& format) {
  std::string kinds;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // The increment takes effect whatever the comparison gives: afterwards i stands on the
    // character behind the '%', or at the end of the text. Later reads therefore check the bound
    // again. A doubled "%%" takes no argument and is left out.
    if (++i < format.size() && format[i] == '%') continue;
    auto isDigit = [&](size_t at) { return at < format.size() && format[at] >= '0' && format[at] <= '9'; };
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
    while (isDigit(i)) ++i;
    if (i < format.size() && format[i] == '.')
      for (++i; isDigit(i);) ++i;
    // Length modifiers and '*' are not skipped, so "%ld" and "%*d" give '?'. Both would change
    // what is read from the argument list, and a '?' matches no entry of the expected table.
    kinds += ConversionKind(i < format.size() ? format[i] : '\0');
  }
  return kinds;
}

TEST(ConversionsTest, ClassifiesEachConversion) {
  EXPECT_EQ(Conversions("Parking %.1f %s for %d min %02d s (100%%)"), "fsdd");
  EXPECT_EQ(Conversions("no conversions"), "");
  // In order: an unsupported letter, a length modifier, %n, a width taken from an argument, and a
  // lone '%' at the end.
  EXPECT_EQ(Conversions("%x %ld %n %*d %"), "?????");
}

// The shipped Config.ini and a skin: the one it names (SetUp), or another
// of the shipped skins (the parameter of ShippedSkinTest).
class ShippedDataTest : public ::testing::Test {
 protected:
  // QUORVAN_SOURCE_DIR has to be a string literal, as it is joined to "/data" at compile time.
  static std::string Base() { return QUORVAN_SOURCE_DIR "/data"; }
  void SetUp() override { LoadSkin(""); }
  // Config.ini is read first because it gives the image folder and, when skinPath is empty, the
  // skin. The ASSERT macros only leave this function, but GoogleTest does not run a test's body
  // after a fatal failure in SetUp.
  void LoadSkin(const std::string& skinPath) {
    config_.SetFilePath(Base() + "/Config.ini");
    ASSERT_TRUE(config_.ReadAll());
    // No slash is put between the parts, so the configured path and the parameter must both begin
    // with one.
    skinPath_ = Base() + (skinPath.empty() ? config_.GetValue(CFG_SkinPath) : skinPath);
    ASSERT_TRUE(skinFile_.Load(skinPath_)) << skinFile_.Error().reason;
    skin_.SetSkinFile(skinPath_);
    skin_.SetImageFolder(Base() + config_.GetValue(CFG_ImagePath));
    skin_.LoadSkin();
  }
  CIniConfigSetup config_;
  std::string skinPath_;
  // The same skin file as skin_, but with raw values. It lets a test tell a missing key from an
  // empty one and see commas that parsing would drop.
  IniDocument skinFile_;
  CSkinManager skin_;
};

// What every shipped skin must hold, English (the default) and Japanese.
class ShippedSkinTest : public ShippedDataTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Replaces the base SetUp, so the skin named by Config.ini is not loaded first.
  void SetUp() override { LoadSkin(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinTest, ::testing::Values("/skin/English.ini", "/skin/Japanese.ini"),
                         [](const auto& info) {
                           // A test name can't hold slashes or dots, so the 6 characters of
                           // "/skin/" and the 4 of ".ini" are cut off. "/skin/English.ini" has 17
                           // characters, and 17 - 10 leaves the 7 of "English".
                           std::string name = info.param;
                           return name.substr(6, name.size() - 10);
                         });

TEST_F(ShippedDataTest, ConfigHoldsEveryKeyWithSensibleValues) {
  // Read raw, with "absent" as the fallback, so that a key left out of the file is noticed while
  // an empty value is accepted.
  IniDocument file;
  ASSERT_TRUE(file.Load(Base() + "/Config.ini"));
  for (int i = 0; i < CFG_KEY_COUNT; ++i)
    EXPECT_NE(file.Get("Config", ConfigKeyName(i), "absent", 1023), "absent") << ConfigKeyName(i);
  EXPECT_EQ(config_.GetValue(CFG_UnitOfSpeed), "Km/h");
  for (int key : {CFG_ParkingSpeed, CFG_ParkingMinTime, CFG_AccelSpeed, CFG_BrakeSpeed, CFG_EcoSpeed, CFG_EcoTime,
                  CFG_SpeedInterval, CFG_MainFontSize, CFG_SettingFontSize})
    EXPECT_GT(LeadingNumber(config_.GetValue(key)), 0) << ConfigKeyName(key);
  // These values must start with a slash; LoadSkin, for one, appends the skin and image paths
  // straight to the base folder.
  for (int key : {CFG_ImagePath, CFG_DefCfgPath, CFG_SkinPath, CFG_HtmlPath, CFG_Database, CFG_ReportSrc, CFG_GIS,
                  CFG_SDCardPath})
    EXPECT_EQ(config_.GetValue(key).rfind('/', 0), 0u) << ConfigKeyName(key) << " must begin with /";
  EXPECT_EQ(config_.GetValue(CFG_LastRunDay).size(), 8u);
}

TEST_P(ShippedSkinTest, SkinHoldsEveryTextKeyAndNoTextHoldsAComma) {
  for (int i = 0; i < TXT_KEY_COUNT; ++i) {
    // The limit of 2047 is the one at which the skin manager cuts a value, so the commas are
    // counted in the part it would use.
    std::string raw = skinFile_.Get("UI_TEXT", SkinTextKeyName(i), "absent", 2047);
    ASSERT_NE(raw, "absent") << SkinTextKeyName(i);
    // A comma in the text would silently cut it.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), ','), 4) << SkinTextKeyName(i) << " = " << raw;
  }
}

TEST_P(ShippedSkinTest, EveryFormatTextTakesExactlyTheArgumentsItIsGiven) {
  const std::string period = "ssss";  // start date and day name, end date and day name, as the tables write them
  // One letter stands for each argument, in order: "fsdd" is a double, a string and two ints. An
  // empty entry takes no argument but is still treated as a format, so it may hold "%%", which a
  // text outside this table may not. Changing the arguments of a report text means changing its
  // entry here and every skin.
  const std::map<int, std::string> formats = {{TXT_RuleDrive1, "dd"},       {TXT_RulePark1, "fsdd"},
                                              {TXT_RuleAcc1, "fs"},         {TXT_RuleBrake1, "fs"},
                                              {TXT_RuleOverSpeed1, "fsd"},  {TXT_RuleOil1, ""},
                                              {TXT_RuleSummary1, ""},       {TXT_RuleDrive2, period},
                                              {TXT_RulePark2, period},      {TXT_RuleAcc2, period},
                                              {TXT_RuleBrake2, period},     {TXT_RuleOverSpeed2, period},
                                              {TXT_RuleOil2, period},       {TXT_RuleSummary2, period},
                                              {TXT_DriveCol4, "s"},         {TXT_AccCol4, "s"},
                                              {TXT_BrakeCol4, "s"},         {TXT_OverSpeedCol4, "s"},
                                              {TXT_SummaryCol2, "s"},       {TXT_SummaryCol5, "s"},
                                              {TXT_SummaryCol8, "s"},       {TXT_SummaryCol9, "s"},
                                              {TXT_OilCol4, "s"},           {TXT_OverSpeedCol6, "s"},
                                              {TXT_SettingPark1, "s"},      {TXT_SettingPark4, "fsdd"},
                                              {TXT_SettingAcc1, "s"},       {TXT_SettingAcc2, "fs"},
                                              {TXT_SettingBrake1, "s"},     {TXT_SettingBrake2, "fs"},
                                              {TXT_SettingOverSpeed1, "s"}, {TXT_SettingOverSpeed3, "fsd"}};
  for (int i = 0; i < TXT_KEY_COUNT; ++i) {
    auto format = formats.find(i);
    std::string text = skin_.GetText(i);
    if (format != formats.end()) {
      // Number, order and kinds must all match; a swapped %d and %s in a translation would make
      // printf misread its arguments.
      EXPECT_EQ(Conversions(text), format->second) << SkinTextKeyName(i) << " = " << text;
    } else {
      // Shown as it is: a "%" would appear literally.
      EXPECT_EQ(text.find('%'), std::string::npos) << SkinTextKeyName(i) << " = " << text;
    }
  }
}

TEST_P(ShippedSkinTest, TablesHaveTheirColumnsWithHeadersAndWidths) {
  struct Table {
    int countKey, firstHeader, columns;
  };
  // The header keys of a table are reached by counting up from its first one, so they must stay
  // consecutive in the enum. TXT_SummaryCol1 with 9 columns, for example, covers that key and the
  // 8 after it.
  for (Table t : {Table{TXT_DriveColCount, TXT_DriveCol1, 4}, Table{TXT_ParkColCount, TXT_ParkCol1, 5},
                  Table{TXT_ACCColCount, TXT_AccCol1, 4}, Table{TXT_BrakeColCount, TXT_BrakeCol1, 4},
                  Table{TXT_OverSpeedColCount, TXT_OverSpeedCol1, 6}, Table{TXT_OilColCount, TXT_OilCol1, 4},
                  Table{TXT_SummaryColCount, TXT_SummaryCol1, 9}, Table{TXT_SpeedColCount, TXT_SpeedCol1, 4}}) {
    // The column count is itself a text in the skin, so it has to agree with the number of columns
    // given here.
    EXPECT_EQ(LeadingInteger(skin_.GetText(t.countKey)), t.columns) << SkinTextKeyName(t.countKey);
    for (int i = t.firstHeader; i < t.firstHeader + t.columns; ++i) {
      EXPECT_GT(skin_.GetWidth(SKIN_TEXT, i), 0) << SkinTextKeyName(i);
      EXPECT_FALSE(skin_.GetText(i).empty()) << SkinTextKeyName(i);
    }
  }
  // These two headers are only asked to have a text; their width is not checked.
  EXPECT_FALSE(skin_.GetText(TXT_DriveCol2_2).empty());
  EXPECT_FALSE(skin_.GetText(TXT_OverSpeedCol2_2).empty());
}

TEST_F(ShippedDataTest, FixedTextsOfTheReports) {
  // The expected words are English, so this test runs only on the skin that Config.ini names and
  // fails if that becomes another language.
  const std::map<int, std::string> expected = {{TXT_ProgramTitle, "Quorvan Analysis"},
                                               {TXT_Sun, "Sun"},
                                               {TXT_Mon, "Mon"},
                                               {TXT_Tue, "Tue"},
                                               {TXT_Wed, "Wed"},
                                               {TXT_Thu, "Thu"},
                                               {TXT_Fri, "Fri"},
                                               {TXT_Sat, "Sat"},
                                               {TXT_TimeHour, ":"},  // durations as 00:05:02
                                               {TXT_TimeMinute, ":"},
                                               {TXT_TimeSecond, ""},
                                               {TXT_SystemFormat, "1"},
                                               {TXT_CustomDate, "-"},
                                               {TXT_CustomTime, ":"},
                                               {TXT_WaitForAddress, "Looking up address..."}};
  for (const auto& [key, text] : expected) EXPECT_EQ(skin_.GetText(key), text) << SkinTextKeyName(key);
  // For these keys the wording is free, but an empty text would leave a message, file name or
  // heading blank.
  for (int key : {TXT_WaitForLoading,
                  TXT_SelectionDateError,
                  TXT_InternetError,
                  TXT_XlsTimeError,
                  TXT_DriveRow2,
                  TXT_SummaryRow1,
                  TXT_OilRow1,
                  TXT_FileOpenLog,
                  TXT_FileOpenExcel,
                  TXT_FileOpenEXE,
                  TXT_FileOpenXlsm,
                  TXT_PrintHeaderReport,
                  TXT_PrintHeaderPark,
                  TXT_PrintHeaderAcc,
                  TXT_PrintHeaderBrake,
                  TXT_PrintHeaderSummary,
                  TXT_PrintHeaderEco,
                  TXT_PrintHeaderOil,
                  TXT_PrintHeaderSpeed,
                  TXT_TITLEURL,
                  TXT_URL})
    EXPECT_FALSE(skin_.GetText(key).empty()) << SkinTextKeyName(key);
  // The text must start with a number above zero, as this key holds a length limit.
  EXPECT_GT(LeadingInteger(skin_.GetText(TXT_CarInfoEditMaxLength)), 0);
}

}  // namespace
