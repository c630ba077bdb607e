#include "tools/skingen/skin_layout.h"

#include <map>

namespace quorvan {

namespace skingen {

namespace {

// ---- main window, 1280 x 720 ---------------------------------------------
// Title bar along the top; the recordings and the period on the left; the
// tabs and their page, with the rule captions, the table, the map and the
// page's buttons, on the right.
constexpr int kPageX = 260, kPageY = 100, kPageW = 1004;
constexpr int kInnerX = kPageX + 12;  // content of the page
constexpr int kInnerRight = kPageX + kPageW - 12;
constexpr int kTabW = 119, kTabGap = 4, kTabX = kPageX + 12;
constexpr int kRuleY = 110, kRuleLine = 28, kRuleH = 24, kBullet = 8;
constexpr int kTableY = 168, kTableH = 476;
constexpr int kGridW = 660;
constexpr int kSideX = kInnerX + kGridW + 12;  // the map, or the fuel panel
constexpr int kBarY = 656, kBarH = 36;
constexpr int kFieldH = 30;

// The left column: two cards and the two buttons at the foot.
constexpr int kLeftX = 16, kLeftW = 232, kCardPad = 16;
constexpr int kLeftInnerX = kLeftX + kCardPad, kLeftInnerW = kLeftW - 2 * kCardPad;

// The report form of tab 6: two columns of labelled fields.
constexpr int kFormLabelW = 130, kFormLabelH = 28, kFormRowPitch = 44, kFormTop = 124;
constexpr int kFormColumnA = kInnerX + 8, kFormColumnB = kInnerX + 540;
constexpr int kFormFieldGap = 30;  // the window paints the start and end date this far right of their labels
constexpr int kSmallField = 48;    // hours and minutes

Box Tab(int tab, bool selected) {
  const int x = kTabX + tab * (kTabW + kTabGap);
  // The selected tab stands taller and reaches over the page's top edge.
  return selected ? Box{x, kPageY - 40, kTabW, 42} : Box{x, kPageY - 34, kTabW, 34};
}

Box RuleBullet(int line) {
  return {kInnerX, kRuleY + (line - 1) * kRuleLine + (kRuleH - kBullet) / 2, kBullet, kBullet};
}
Box RuleText(int line) { return {kInnerX + 16, kRuleY + (line - 1) * kRuleLine, kInnerRight - kInnerX - 16, kRuleH}; }

Box FormLabel(int column, int row) {
  return {column == 0 ? kFormColumnA : kFormColumnB, kFormTop + row * kFormRowPitch + 1, kFormLabelW, kFormLabelH};
}
// The fields of a row start where the window paints the date of the time rows.
int FormFieldX(int column) { return FormLabel(column, 0).right() + kFormFieldGap; }
Box FormField(int column, int row, int offset, int width) {
  return {FormFieldX(column) + offset, kFormTop + row * kFormRowPitch, width, kFieldH};
}

// Rows of the form. Column B's name rows leave room above the driver's
// fields for the "last name" and "first name" captions.
constexpr int kRowCompany = 0, kRowBranch = 1, kRowReport = 2, kRowStart = 3, kRowEnd = 4;
constexpr int kRowModel = 0, kRowPlate = 1, kRowMeter = 2;
constexpr double kNameTopRow = 3.9;  // captions in the band above
int NameRowY(int row) { return static_cast<int>(kFormTop + (kNameTopRow + row) * kFormRowPitch); }

// The window puts its archive button right of Browse, in this much room.
constexpr int kArchiveButtonRoom = 52;

std::map<int, Box> ImageBoxes() {
  std::map<int, Box> b;
  b[IMG_BG_Main] = {0, 0, kWindowWidth, kWindowHeight};
  b[IMG_Minimize_Main] = {kWindowWidth - 100, 12, 40, 32};
  b[IMG_Close_Main] = {kWindowWidth - 56, 12, 40, 32};
  for (int tab = 0; tab < 8; ++tab) {
    b[IMG_DriveS_Main + tab] = Tab(tab, false);
    b[IMG_DriveL_Main + tab] = Tab(tab, true);
  }
  // The recordings card: the field, Browse (with room beside it for the
  // window's archive button), the vehicle field.
  b[IMG_SelDrvRecFileBG_Main] = {kLeftX, 64, kLeftW, 236};
  b[IMG_Browse_Main] = {kLeftInnerX, 144, kLeftInnerW - kArchiveButtonRoom, 34};
  // The period card: the two pickers and the analysis button. Below it the
  // window puts its fleet report button, as wide as the card, in the room
  // left down to Settings and Player.
  b[IMG_SelDrvRecTimeBG_Main] = {kLeftX, 312, kLeftW, 244};
  b[IMG_Play_Main] = {kLeftInnerX, 492, kLeftInnerW, 44};
  b[IMG_Setting_Main] = {kLeftX, kWindowHeight - 56, 112, 36};
  b[IMG_Viewer_Main] = {kLeftX + kLeftW - 112, kWindowHeight - 56, 112, 36};
  // The page's own buttons: the table's on the left, the tab's own on the right.
  b[IMG_Print_Main] = {kInnerX, kBarY, 116, kBarH};
  b[IMG_Excel_Main] = {kInnerX + 124, kBarY, 116, kBarH};
  b[IMG_Save_Oil] = {kInnerRight - 168, kBarY, 168, kBarH};
  b[IMG_Report_Main] = {kInnerRight - 168, kBarY, 168, kBarH};
  // The fuel tab: a marker beside the table's first fill-up while it is in
  // view, and the panel that explains the table below it.
  b[IMG_Eco_Start] = {kSideX - 8, kTableY + 14, kInnerRight - kSideX + 8, 48};
  b[IMG_Eco_Main] = {kSideX, kTableY + 72, kInnerRight - kSideX, kTableH - 72};
  b[IMG_Dot1_Main] = RuleBullet(1);
  b[IMG_Dot2_Main] = RuleBullet(2);
  // The fuel and summary tabs show one caption line, on the first line.
  b[IMG_DotEco1_Main] = RuleBullet(1);
  b[IMG_DotEco2_Main] = RuleBullet(1);
  // The settings dialog.
  b[IMG_BG_Setting] = {0, 0, kSettingWidth, kSettingHeight};
  b[IMG_Close_Setting] = {kSettingWidth - 52, 12, 40, 32};
  b[IMG_Cancel_Setting] = {kSettingWidth - 264, kSettingHeight - 56, 120, 36};
  b[IMG_Save_Setting] = {kSettingWidth - 136, kSettingHeight - 56, 120, 36};
  return b;
}

// ---- settings dialog, 640 x 528 ------------------------------------------
// A heading column on the left, the help lines in the middle, the fields on
// the right; each help line sits on its field's row, bottom-aligned so its
// text stands level with the field's.
constexpr int kHelpX = 176, kFieldX = 536, kFieldW = 80, kExampleW = kFieldX + kFieldW - kHelpX;
Box HelpOnRow(int fieldY, int width = kFieldX - 8 - kHelpX) { return {kHelpX, fieldY, width, 24}; }
Box ExampleBelow(int fieldY) { return {kHelpX, fieldY + 34, kExampleW, 22}; }
Box SettingField(int y) { return {kFieldX, y, kFieldW, kFieldH}; }
constexpr int kParkY = 70, kParkTimeY = 110, kAccY = 192, kBrakeY = 274, kOverY = 356, kOverTimeY = 396;

std::map<int, Box> TextBoxes() {
  std::map<int, Box> b;
  b[TXT_ProgramTitle] = {58, 16, 300, 24};
  b[TXT_TITLEURL] = {16, 12, 342, 32};  // the logo and the title open the program's page

  // Settings dialog: rows of a help line and its field, with the example
  // line below when given.
  auto row = [&](int y, int help, int field, int example) {
    b[help] = HelpOnRow(y);
    b[field] = SettingField(y);
    if (example >= 0) b[example] = ExampleBelow(y);
  };
  row(kParkY, TXT_SettingPark1, TXT_SettingParkSpeed, -1);
  b[TXT_SettingPark2] = HelpOnRow(kParkTimeY, 200);
  b[TXT_SettingParkMin] = {kHelpX + 208, kParkTimeY, 64, kFieldH};
  b[TXT_SettingPark3] = {kHelpX + 280, kParkTimeY, kFieldX - 8 - kHelpX - 280, 24};
  b[TXT_SettingParkSec] = SettingField(kParkTimeY);
  b[TXT_SettingPark4] = ExampleBelow(kParkTimeY);
  row(kAccY, TXT_SettingAcc1, TXT_SettingAccSpeed, TXT_SettingAcc2);
  row(kBrakeY, TXT_SettingBrake1, TXT_SettingBrakeSpeed, TXT_SettingBrake2);
  row(kOverY, TXT_SettingOverSpeed1, TXT_SettingEcoSpeed, -1);
  row(kOverTimeY, TXT_SettingOverSpeed2, TXT_SettingEcoTime, TXT_SettingOverSpeed3);
  b[TXT_SettingSpeedUnit] = {kHelpX, kSettingHeight - 53, 96, kFieldH};

  // Left column fields.
  b[TXT_SelDrvFileEdit] = {kLeftInnerX, 106, kLeftInnerW, kFieldH};
  b[TXT_CarInfoEdit] = {kLeftInnerX, 222, kLeftInnerW, kFieldH};
  b[TXT_SelDrvTimeStart] = {kLeftInnerX, 382, kLeftInnerW, kFieldH};
  b[TXT_SelDrvTimeEnd] = {kLeftInnerX, 444, kLeftInnerW, kFieldH};

  // Tables and the map.
  b[TXT_GridList] = {kInnerX, kTableY, kGridW, kTableH};
  b[TXT_GridListOil] = {kInnerX, kTableY, kGridW, kTableH};
  b[TXT_GridListEco] = {kInnerX, kTableY, kInnerRight - kInnerX, kTableH};
  b[TXT_GoogleMap] = {kSideX, kTableY, kInnerRight - kSideX, kTableH};

  // Rule captions: two lines above the table. The fuel and summary tabs
  // show only their period line, on the first line (their other key's
  // rectangle is the unused second line).
  for (int key = TXT_RuleDrive1; key <= TXT_RuleSpeed2; key += 2) {
    b[key] = RuleText(1);
    b[key + 1] = RuleText(2);
  }
  b[TXT_RuleSummary1] = RuleText(2);
  b[TXT_RuleSummary2] = RuleText(1);

  // The report form. Column A: company, branch, report number, start and end.
  auto label = [&](int key, int column, int row) { b[key] = FormLabel(column, row); };
  label(TXT_XlsCompanyName, 0, kRowCompany);
  b[TXT_XlsCompanyEdit] = FormField(0, kRowCompany, 0, 300);
  label(TXT_XlsBranchName, 0, kRowBranch);
  b[TXT_XlsBranchEdit] = FormField(0, kRowBranch, 0, 300);
  label(TXT_XlsReportNumber, 0, kRowReport);
  b[TXT_XlsReportNumEdit] = FormField(0, kRowReport, 0, 160);
  // Time rows: the label, the date the window paints (label width, 30 px
  // right of the label), then hours and minutes, each with its unit painted
  // 10 px to its right in a box of the field's size.
  const int afterDate = kFormLabelW + 8;
  const int minuteOffset = afterDate + 2 * (kSmallField + 10) - 4;
  label(TXT_XlsStartTime, 0, kRowStart);
  b[TXT_XlsStartHourEdit] = FormField(0, kRowStart, afterDate, kSmallField);
  b[TXT_XlsStartMinuteEdit] = FormField(0, kRowStart, minuteOffset, kSmallField);
  label(TXT_XlsEndTime, 0, kRowEnd);
  b[TXT_XlsEndHourEdit] = FormField(0, kRowEnd, afterDate, kSmallField);
  b[TXT_XlsEndMinuteEdit] = FormField(0, kRowEnd, minuteOffset, kSmallField);
  // Column B: the vehicle, then the people.
  label(TXT_XlsCarModel, 1, kRowModel);
  b[TXT_XlsCarModelEdit] = FormField(1, kRowModel, 0, 240);
  label(TXT_XlsCarNumber, 1, kRowPlate);
  b[TXT_XlsCarNumEdit1] = FormField(1, kRowPlate, 0, 96);
  b[TXT_XlsCarNumEdit2] = FormField(1, kRowPlate, 102, 40);
  b[TXT_XlsCarNumEdit3] = FormField(1, kRowPlate, 148, 92);
  label(TXT_XlsStartMeter, 1, kRowMeter);
  b[TXT_XlsStartMeterEdit] = FormField(1, kRowMeter, 0, 120);
  for (int person = 0; person < 2; ++person) {
    const int y = NameRowY(person);
    const int nameKey = person == 0 ? TXT_XlsDriverName : TXT_XlsPassengerName;
    b[nameKey] = {kFormColumnB, y + 1, kFormLabelW, kFormLabelH};
    b[person == 0 ? TXT_XlsDriverLastEdit : TXT_XlsPassengerLastEdit] = {FormFieldX(1), y, 117, kFieldH};
    b[person == 0 ? TXT_XlsDriverFirstEdit : TXT_XlsPassengerFirstEdit] = {FormFieldX(1) + 123, y, 117, kFieldH};
  }
  // The unit and caption texts are placed by the window from the fields.
  return b;
}

// Column widths of the report tables, in the order of the header keys. The
// window widens or narrows them together to fill the table, so what counts
// is their share: places take the most (Japanese addresses run to about 20
// characters), dates and times what their longest form needs.
std::map<int, int> ColumnWidths() {
  std::map<int, int> w;
  auto set = [&](int first, std::initializer_list<int> widths) {
    int key = first;
    for (int width : widths) w[key++] = width;
  };
  // Dates take a four-digit year in some locales (2026/12/14 in Japanese).
  set(TXT_DriveCol1, {84, 88, 358, 96});
  set(TXT_ParkCol1, {84, 92, 96, 224, 138});
  set(TXT_AccCol1, {84, 88, 280, 182});
  set(TXT_BrakeCol1, {84, 88, 280, 182});
  set(TXT_SummaryCol1, {84, 95, 88, 88, 122, 118, 108, 118, 141});
  set(TXT_OverSpeedCol1, {84, 86, 222, 96, 68, 76});
  set(TXT_OilCol1, {140, 140, 140, 202});
  set(TXT_SpeedCol1, {100, 100, 100, 160});
  return w;
}

const std::map<int, Box>& Images() {
  static const std::map<int, Box> boxes = ImageBoxes();
  return boxes;
}
const std::map<int, Box>& Texts() {
  static const std::map<int, Box> boxes = [] {
    std::map<int, Box> b = TextBoxes();
    for (auto [key, width] : ColumnWidths()) b[key] = {0, 0, width, 0};
    return b;
  }();
  return boxes;
}

Box Find(const std::map<int, Box>& boxes, int key) {
  auto found = boxes.find(key);
  return found == boxes.end() ? Box{} : found->second;
}

}  // namespace

Box ImageBox(int imageKey) { return Find(Images(), imageKey); }
Box TextBox(int textKey) { return Find(Texts(), textKey); }

bool IsField(int textKey) {
  return (textKey >= TXT_SettingParkSpeed && textKey <= TXT_SettingEcoTime && textKey != TXT_SettingSpeedUnit) ||
         textKey == TXT_CarInfoEdit || (textKey >= TXT_SelDrvFileEdit && textKey <= TXT_SelDrvTimeEnd) ||
         (textKey >= TXT_XlsCompanyEdit && textKey <= TXT_XlsPassengerFirstEdit);
}

bool IsButton(int imageKey) {
  switch (imageKey) {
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

bool IsLanguageImage(int imageKey) {
  switch (imageKey) {
    case IMG_BG_Main:
    case IMG_Minimize_Main:
    case IMG_Close_Main:
    case IMG_Close_Setting:
    case IMG_Dot1_Main:
    case IMG_Dot2_Main:
    case IMG_DotEco1_Main:
    case IMG_DotEco2_Main:
      return false;
    default:
      return true;
  }
}

std::string ImageFileName(int imageKey, const std::string& languageFolder) {
  // The two bullet positions without a bitmap of their own name the bullet
  // drawn there, so every entry names a real file.
  if (imageKey == IMG_Dot2_Main) imageKey = IMG_Dot1_Main;
  if (imageKey == IMG_DotEco1_Main) imageKey = IMG_DotEco2_Main;
  std::string name = SkinImageKeyName(imageKey);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return (IsLanguageImage(imageKey) ? languageFolder : std::string("common")) + "/" + name + ".bmp";
}

int GridKeyOfTab(int tab) {
  if (tab == 5) return TXT_GridListOil;
  if (tab == 6 || tab == 7) return TXT_GridListEco;
  return TXT_GridList;
}

int RuleKeyOfTab(int tab, int line) {
  static const int firstLines[8] = {TXT_RuleDrive1,     TXT_RulePark1, TXT_RuleAcc1,   TXT_RuleBrake1,
                                    TXT_RuleOverSpeed1, TXT_RuleOil1,  TXT_RuleSpeed1, TXT_RuleSummary1};
  return firstLines[tab] + (line == 2 ? 1 : 0);
}

const TableColumns* ReportTables() {
  static const TableColumns tables[8] = {{TXT_DriveColCount, TXT_DriveCol1, 4, TXT_GridList},
                                         {TXT_ParkColCount, TXT_ParkCol1, 5, TXT_GridList},
                                         {TXT_ACCColCount, TXT_AccCol1, 4, TXT_GridList},
                                         {TXT_BrakeColCount, TXT_BrakeCol1, 4, TXT_GridList},
                                         {TXT_OverSpeedColCount, TXT_OverSpeedCol1, 6, TXT_GridList},
                                         {TXT_OilColCount, TXT_OilCol1, 4, TXT_GridListOil},
                                         {TXT_SummaryColCount, TXT_SummaryCol1, 9, TXT_GridListEco},
                                         {TXT_SpeedColCount, TXT_SpeedCol1, 4, TXT_GridListEco}};
  return tables;
}

}  // namespace skingen

}  // namespace quorvan
