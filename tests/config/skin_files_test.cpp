// The shipped skins as the window and the settings dialog use them: every
// key present, every bitmap there in its entry's size, and a layout in which
// nothing leaves the window or covers anything else on any tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/skin_manager.h"
#include "tests/support/file_bytes.h"

using namespace quorvan;

namespace {

const std::string kData = QUORVAN_SOURCE_DIR "/data";
const char* const kSkins[] = {"English", "Japanese"};

struct Area {
  std::string name;
  int x, y, w, h;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};
void PrintTo(const Area& a, std::ostream* os) {
  *os << a.name << " (" << a.x << ", " << a.y << ", " << a.w << " x " << a.h << ")";
}

bool Overlap(const Area& a, const Area& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
bool Inside(const Area& inner, const Area& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

// A bitmap file's size and its pixels, read from its header and rows
// (uncompressed 24- and 32-bit bitmaps, the form the generator writes).
struct Bitmap {
  int width = 0, height = 0, bits = 0;
  std::string bytes;
  size_t pixelOffset = 0;
  bool read = false;

  explicit Bitmap(const std::string& path) : bytes(ReadWholeFile(path)) {
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return;
    auto le = [&](size_t at, int size) {
      uint32_t v = 0;
      for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    pixelOffset = le(10, 4);
    width = static_cast<int32_t>(le(18, 4));
    height = static_cast<int32_t>(le(22, 4));
    bits = static_cast<int>(le(28, 2));
    const bool uncompressed = le(30, 4) == 0;
    height = height < 0 ? -height : height;
    read = uncompressed && (bits == 24 || bits == 32) && pixelOffset + RowBytes() * height <= bytes.size();
  }
  size_t RowBytes() const { return (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4; }
  // Red, green, blue of a pixel; rows are stored bottom-up.
  void Pixel(int x, int y, int& r, int& g, int& b) const {
    const size_t at = pixelOffset + RowBytes() * (height - 1 - y) + static_cast<size_t>(x) * bits / 8;
    b = static_cast<unsigned char>(bytes[at]);
    g = static_cast<unsigned char>(bytes[at + 1]);
    r = static_cast<unsigned char>(bytes[at + 2]);
  }
};

bool IsButton(int key) {
  switch (key) {
    case IMG_Minimize_Main:
    case IMG_Close_Main:
    case IMG_Print_Main:
    case IMG_Excel_Main:
    case IMG_Setting_Main:
    case IMG_Viewer_Main:
    case IMG_Report_Main:
    case IMG_Browse_Main:
    case IMG_Play_Main:
    case IMG_Cancel_Setting:
    case IMG_Close_Setting:
    case IMG_Save_Setting:
    case IMG_Save_Oil:
      return true;
    default:
      return false;
  }
}
bool IsTab(int key) { return key >= IMG_DriveS_Main && key <= IMG_SummaryS_Main; }
bool InSettingDialog(int imageKey) { return imageKey >= IMG_BG_Setting && imageKey <= IMG_Save_Setting; }

class ShippedSkinFilesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    path_ = kData + "/skin/" + GetParam() + ".ini";
    ASSERT_TRUE(file_.Load(path_)) << file_.Error().reason;
    skin_.SetSkinFile(path_);
    skin_.SetImageFolder(kData + "/skin/images");
    skin_.LoadSkin();
  }
  Area Image(int key) const {
    SkinEntry e = skin_.GetEntry(SKIN_IMAGE, key);
    return {SkinImageKeyName(key), e.x, e.y, e.width, e.height};
  }
  Area Text(int key) const {
    SkinEntry e = skin_.GetEntry(SKIN_TEXT, key);
    return {SkinTextKeyName(key), e.x, e.y, e.width, e.height};
  }
  static Area Moved(Area a, const std::string& what, int dx, int dy) {
    return {a.name + " " + what, a.x + dx, a.y + dy, a.w, a.h};
  }
  // What the window shows on a tab besides what every tab shows.
  std::vector<Area> TabAreas(int tab) const {
    std::vector<Area> areas = {Image(IMG_DriveL_Main + tab)};
    const Area dot = Image(IMG_Dot1_Main);
    if (tab <= 4) {
      for (int key : {TXT_GridList, TXT_GoogleMap}) areas.push_back(Text(key));
      const int rules[5] = {TXT_RuleDrive1, TXT_RulePark1, TXT_RuleAcc1, TXT_RuleBrake1, TXT_RuleOverSpeed1};
      areas.push_back(Text(rules[tab]));
      areas.push_back(Text(rules[tab] + 1));
      areas.push_back(dot);
      areas.push_back(Image(IMG_Dot2_Main));
    } else if (tab == 5) {
      for (Area a : {Text(TXT_GridListOil), Image(IMG_Eco_Start), Image(IMG_Eco_Main), Image(IMG_Save_Oil),
                     Image(IMG_DotEco1_Main), Text(TXT_RuleOil1)})
        areas.push_back(a);
    } else if (tab == 7) {
      for (Area a : {Text(TXT_GridListEco), Image(IMG_DotEco2_Main), Text(TXT_RuleSummary2)}) areas.push_back(a);
    } else {
      // The report form, painted as the window paints it: each label's
      // bullet and its text moved right past the bullet, the dates right of
      // the time labels, the units right of the time fields, the name
      // captions above the driver's fields.
      areas.push_back(Image(IMG_Report_Main));
      for (int key = TXT_XlsCompanyEdit; key <= TXT_XlsPassengerFirstEdit; ++key) areas.push_back(Text(key));
      for (int key = TXT_XlsCompanyName; key <= TXT_XlsPassengerName; ++key) {
        const Area label = Text(key);
        areas.push_back({label.name + " bullet", label.x, label.y + 10, dot.w, dot.h});
        areas.push_back(Moved(label, "text", dot.w + 10, 0));
      }
      for (int key : {TXT_XlsStartTime, TXT_XlsEndTime}) areas.push_back(Moved(Text(key), "date", Text(key).w + 30, 0));
      for (int key : {TXT_XlsStartHourEdit, TXT_XlsStartMinuteEdit, TXT_XlsEndHourEdit, TXT_XlsEndMinuteEdit})
        areas.push_back(Moved(Text(key), "unit", Text(key).w + 10, 0));
      for (int key : {TXT_XlsDriverLastEdit, TXT_XlsDriverFirstEdit})
        areas.push_back(Moved(Text(key), "caption", 0, -Text(key).h - 10));
    }
    return areas;
  }
  std::vector<Area> EveryTabAreas() const {
    std::vector<Area> areas;
    for (int key : {IMG_Minimize_Main, IMG_Close_Main, IMG_Print_Main, IMG_Excel_Main, IMG_Setting_Main,
                    IMG_Viewer_Main, IMG_SelDrvRecFileBG_Main, IMG_SelDrvRecTimeBG_Main})
      areas.push_back(Image(key));
    for (int tab = 0; tab < 8; ++tab) areas.push_back(Image(IMG_DriveS_Main + tab));
    areas.push_back(Text(TXT_TITLEURL));
    return areas;
  }

  std::string path_;
  IniDocument file_;
  CSkinManager skin_;
};

TEST_P(ShippedSkinFilesTest, HoldsEveryImageAndTextKey) {
  for (int i = 0; i < IMG_KEY_COUNT; ++i)
    EXPECT_NE(file_.Get("UI_IMAGE", SkinImageKeyName(i), "absent", 2047), "absent") << SkinImageKeyName(i);
  for (int i = 0; i < TXT_KEY_COUNT; ++i)
    EXPECT_NE(file_.Get("UI_TEXT", SkinTextKeyName(i), "absent", 2047), "absent") << SkinTextKeyName(i);
}

TEST_P(ShippedSkinFilesTest, EveryBitmapIsThereInItsEntrysSize) {
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    SCOPED_TRACE(SkinImageKeyName(key));
    const Area a = Image(key);
    const Bitmap bitmap(skin_.GetImagePath(key));
    ASSERT_TRUE(bitmap.read) << skin_.GetImagePath(key);
    ASSERT_GT(a.w, 0);
    ASSERT_GT(a.h, 0);
    EXPECT_EQ(bitmap.width, IsButton(key) ? 3 * a.w : a.w);
    EXPECT_EQ(bitmap.height, a.h);
  }
}

// Antialiased edges are blended with what lies under them, never with the
// cut-away magenta: a blend would show as a pink fringe.
TEST_P(ShippedSkinFilesTest, OutlinesAreCutCleanly) {
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    SCOPED_TRACE(SkinImageKeyName(key));
    const Bitmap bitmap(skin_.GetImagePath(key));
    ASSERT_TRUE(bitmap.read);
    int magenta = 0, fringe = 0;
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x) {
        int r, g, b;
        bitmap.Pixel(x, y, r, g, b);
        if (r == 255 && g == 0 && b == 255)
          ++magenta;
        else if (r > 150 && b > 150 && g + 60 < std::min(r, b))
          ++fringe;
      }
    EXPECT_EQ(fringe, 0);
    if (key == IMG_BG_Main || key == IMG_BG_Setting || IsButton(key)) {
      // Soft corners: each corner pixel is cut away, the middle is not.
      const int frames = IsButton(key) ? 3 : 1, w = bitmap.width / frames;
      for (int f = 0; f < frames; ++f)
        for (auto [x, y] : {std::pair{f * w, 0}, std::pair{f * w + w - 1, 0}, std::pair{f * w, bitmap.height - 1},
                            std::pair{f * w + w - 1, bitmap.height - 1}}) {
          int r, g, b;
          bitmap.Pixel(x, y, r, g, b);
          EXPECT_TRUE(r == 255 && g == 0 && b == 255) << "corner " << x << "," << y;
        }
      int r, g, b;
      bitmap.Pixel(bitmap.width / 2, bitmap.height / 2, r, g, b);
      EXPECT_FALSE(r == 255 && g == 0 && b == 255);
    } else {
      EXPECT_EQ(magenta, 0);
    }
  }
}

TEST_P(ShippedSkinFilesTest, ButtonFramesDiffer) {
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    if (!IsButton(key)) continue;
    SCOPED_TRACE(SkinImageKeyName(key));
    const Bitmap bitmap(skin_.GetImagePath(key));
    ASSERT_TRUE(bitmap.read);
    const int w = bitmap.width / 3;
    for (auto [first, second] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
      int differing = 0;
      for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < w; ++x) {
          int r1, g1, b1, r2, g2, b2;
          bitmap.Pixel(first * w + x, y, r1, g1, b1);
          bitmap.Pixel(second * w + x, y, r2, g2, b2);
          differing += (std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2)) > 24;
        }
      EXPECT_GT(differing, w * bitmap.height / 4) << "frames " << first << " and " << second;
    }
  }
}

// Every button and tab says what it does, in its own words: the tooltip and
// the name screen readers say. Nothing else has a tip.
TEST_P(ShippedSkinFilesTest, EveryButtonAndTabSaysWhatItDoes) {
  std::map<std::string, std::string> seen;  // tip -> key
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    SCOPED_TRACE(SkinImageKeyName(key));
    const std::string tip = skin_.GetTip(key);
    if (!IsButton(key) && !IsTab(key)) {
      EXPECT_EQ(tip, "");
      continue;
    }
    EXPECT_GE(tip.size(), 10u) << tip;
    EXPECT_EQ(tip.find(SkinImageKeyName(key)), std::string::npos) << tip;
    const auto [at, fresh] = seen.emplace(tip, SkinImageKeyName(key));
    EXPECT_TRUE(fresh) << "the same tip as " << at->second << ": " << tip;
  }
}

// A field's tip says what goes into it: tips of text keys sit on entries
// that only place something (a field), each its own, and the skin names its
// language for Qt's words.
TEST_P(ShippedSkinFilesTest, FieldTipsSayWhatGoesIntoEachField) {
  std::map<std::string, std::string> seen;  // tip -> key
  for (int key = 0; key < TXT_KEY_COUNT; ++key) {
    SCOPED_TRACE(SkinTextKeyName(key));
    const std::string tip = skin_.GetTip(SKIN_TEXT, key);
    if (tip.empty()) continue;
    EXPECT_EQ(skin_.GetText(key), "") << "a tip on an entry that is not a field";
    EXPECT_GE(tip.size(), 10u) << tip;
    const auto [at, fresh] = seen.emplace(tip, SkinTextKeyName(key));
    EXPECT_TRUE(fresh) << "the same tip as " << at->second << ": " << tip;
  }
  EXPECT_GE(seen.size(), 27u);
  EXPECT_EQ(skin_.Language(), std::string(GetParam()) == "English" ? "en" : "ja");
}

// Every text of the window's own is in the skin's words and used as written:
// English as the program's fallback says it, Japanese in its own words.
TEST_P(ShippedSkinFilesTest, WordsEveryMessageOfTheWindow) {
  const bool english = std::string(GetParam()) == "English";
  for (int key = 0; key < MSG_KEY_COUNT; ++key) {
    SCOPED_TRACE(SkinMessageKeyName(key));
    const std::string written = file_.Get("UI_MESSAGE", SkinMessageKeyName(key), "", 2047);
    ASSERT_FALSE(written.empty());
    const std::string& shown = skin_.GetMessage(key);
    EXPECT_EQ(quorvan::PlaceholdersOf(shown), quorvan::PlaceholdersOf(SkinMessageFallback(key)));
    if (english) {
      EXPECT_EQ(shown, SkinMessageFallback(key));
    } else if (key != MSG_DialogOk) {
      EXPECT_NE(shown, SkinMessageFallback(key)) << "the skin's own text was not taken: " << written;
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
          << shown;
    }
  }
}

TEST_P(ShippedSkinFilesTest, MainWindowAreasStayInsideTheWindow) {
  const Area window = Image(IMG_BG_Main);
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);
  EXPECT_LE(window.w, 1366);
  EXPECT_LE(window.h, 768 - 40);  // a laptop screen with its task bar
  // Inset past the soft corners.
  const Area usable{"window", 8, 8, window.w - 16, window.h - 16};
  std::vector<Area> all = EveryTabAreas();
  for (int tab = 0; tab < 8; ++tab)
    for (const Area& a : TabAreas(tab)) all.push_back(a);
  for (int key :
       {TXT_ProgramTitle, TXT_SelDrvFileEdit, TXT_CarInfoEdit, TXT_SelDrvTimeStart, TXT_SelDrvTimeEnd, TXT_GridListEco})
    all.push_back(Text(key));
  for (int key = TXT_RuleDrive1; key <= TXT_RuleSpeed2; ++key) all.push_back(Text(key));
  for (int key = IMG_BG_Main + 1; key < IMG_KEY_COUNT; ++key)
    if (!InSettingDialog(key)) all.push_back(Image(key));
  for (const Area& a : all) {
    EXPECT_GT(a.w, 0) << testing::PrintToString(a);
    EXPECT_GT(a.h, 0) << testing::PrintToString(a);
    EXPECT_TRUE(Inside(a, usable)) << testing::PrintToString(a);
  }
}

TEST_P(ShippedSkinFilesTest, NothingOverlapsOnAnyTab) {
  // The left column's fields and buttons sit on their cards.
  const Area files = Image(IMG_SelDrvRecFileBG_Main), period = Image(IMG_SelDrvRecTimeBG_Main);
  for (Area a : {Text(TXT_SelDrvFileEdit), Image(IMG_Browse_Main), Text(TXT_CarInfoEdit)})
    EXPECT_TRUE(Inside(a, files)) << testing::PrintToString(a);
  for (Area a : {Text(TXT_SelDrvTimeStart), Text(TXT_SelDrvTimeEnd), Image(IMG_Play_Main)})
    EXPECT_TRUE(Inside(a, period)) << testing::PrintToString(a);
  // The title link holds the title.
  EXPECT_TRUE(Inside(Text(TXT_ProgramTitle), Text(TXT_TITLEURL)));

  for (int tab = 0; tab < 8; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    std::vector<Area> shown = EveryTabAreas();
    for (const Area& a : TabAreas(tab)) shown.push_back(a);
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        // The selected tab is drawn over its own normal image.
        if (shown[j].name == SkinImageKeyName(IMG_DriveL_Main + tab) &&
            shown[i].name == SkinImageKeyName(IMG_DriveS_Main + tab))
          continue;
        EXPECT_FALSE(Overlap(shown[i], shown[j]))
            << testing::PrintToString(shown[i]) << " and " << testing::PrintToString(shown[j]);
      }
  }
}

TEST_P(ShippedSkinFilesTest, SettingDialogAreasStayApart) {
  const Area dialog = Image(IMG_BG_Setting);
  const Area usable{"dialog", 4, 4, dialog.w - 8, dialog.h - 8};
  std::vector<Area> areas = {Image(IMG_Cancel_Setting), Image(IMG_Close_Setting), Image(IMG_Save_Setting)};
  for (int key = TXT_SettingPark1; key <= TXT_SettingEcoTime; ++key) areas.push_back(Text(key));
  for (size_t i = 0; i < areas.size(); ++i) {
    EXPECT_GT(areas[i].w, 0) << testing::PrintToString(areas[i]);
    EXPECT_GT(areas[i].h, 0) << testing::PrintToString(areas[i]);
    EXPECT_TRUE(Inside(areas[i], usable)) << testing::PrintToString(areas[i]);
    for (size_t j = i + 1; j < areas.size(); ++j)
      EXPECT_FALSE(Overlap(areas[i], areas[j]))
          << testing::PrintToString(areas[i]) << " and " << testing::PrintToString(areas[j]);
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinFilesTest, ::testing::ValuesIn(kSkins),
                         [](const auto& info) { return std::string(info.param); });

// Config.ini's SkinPath alone switches the language: both skins share the
// image folder and the layout, and each language names its own bitmaps and
// words its own tips.
TEST(ShippedSkinsTest, ShareTheLayoutAndKeepTheirOwnBitmaps) {
  CSkinManager skins[2];
  for (int i = 0; i < 2; ++i) {
    skins[i].SetSkinFile(kData + "/skin/" + kSkins[i] + ".ini");
    skins[i].LoadSkin();
  }
  int ownBitmaps = 0;
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    SkinEntry en = skins[0].GetEntry(SKIN_IMAGE, key), ja = skins[1].GetEntry(SKIN_IMAGE, key);
    EXPECT_EQ(std::vector({en.x, en.y, en.width, en.height}), std::vector({ja.x, ja.y, ja.width, ja.height}))
        << SkinImageKeyName(key);
    ownBitmaps += en.text != ja.text;
  }
  EXPECT_GT(ownBitmaps, 20);
  for (int key = 0; key < IMG_KEY_COUNT; ++key) {
    if (!skins[0].GetTip(key).empty()) {
      EXPECT_NE(skins[0].GetTip(key), skins[1].GetTip(key)) << SkinImageKeyName(key);
    }
  }
  for (int key = 0; key < TXT_KEY_COUNT; ++key) {
    SkinEntry en = skins[0].GetEntry(SKIN_TEXT, key), ja = skins[1].GetEntry(SKIN_TEXT, key);
    EXPECT_EQ(std::vector({en.x, en.y, en.width, en.height}), std::vector({ja.x, ja.y, ja.width, ja.height}))
        << SkinTextKeyName(key);
  }
}

}  // namespace
