// English: the default skin. The texts that reach the report tables, the
// exports and their expected files change only with those files; two summary
// headers are short forms, so that nine columns fit the table at 13 px.
#include "config/skin_keys.h"
#include "config/skin_messages.h"
#include "tools/skingen/skin_texts.h"

namespace quorvan {

namespace skingen {

namespace {

// Fills the table group by group. Order matters in two places: AddSharedTexts must follow the
// assignment to t.keys, and the message loop uses emplace, which would keep an entry already
// there. A map built from a braced list keeps the first of two entries with the same key and
// silently drops the second, so a new text must not reuse a listed key.
LanguageTexts MakeEnglish() {
  LanguageTexts t;
  // Changing this renames the skin file, while the folder below separately decides where the
  // English bitmaps go.
  t.name = "English";
  t.folder = "en";
  // The preview does not look at this code. It takes a skin for English only when TXT_Sun is
  // exactly "Sun"; any other wording there would fill its sample tables with Japanese dates and
  // durations.
  t.language = "en";
  t.header = "Quorvan Analysis - English skin.";
  // Both sizes equal the defaults in LanguageTexts; being set here, they stay as they are for
  // English if the defaults change.
  t.bodyPixels = 13;
  t.smallPixels = 12;
  // Placeholders are part of each text's contract: their order and types must match the arguments
  // that the callers pass. TXT_SettingPark4 takes %.1f %s %d %d, which the preview fills with 5.0,
  // the unit, 5 and 30. Rewording is free as long as that sequence stays. Column texts are also
  // checked for width: the preview wraps a long heading onto a second line and reports one that
  // still does not fit. The second heading of a stacked column, such as TXT_DriveCol2_2, has only
  // a single line.
  t.keys = {
      {TXT_ProgramTitle, "Quorvan Analysis"},
      // The title link opens the program's own page, shipped beside it.
      {TXT_TITLEURL, "/help/quorvan.html"},
      // Drive table: %s is the distance unit (Km or mp)
      {TXT_DriveCol1, "Date"},
      {TXT_DriveCol2, "Time"},
      {TXT_DriveCol3, "Place"},
      {TXT_DriveCol4, "Distance (%s)"},
      {TXT_DriveCol2_2, "Start / End"},
      {TXT_DriveRow1, "Drive"},
      {TXT_DriveRow2, "Total distance"},
      {TXT_ParkCol1, "Date"},
      {TXT_ParkCol2, "Stopped at"},
      {TXT_ParkCol3, "Moved off at"},
      {TXT_ParkCol4, "Place"},
      {TXT_ParkCol5, "Duration"},
      {TXT_AccCol1, "Date"},
      {TXT_AccCol2, "Time"},
      {TXT_AccCol3, "Place"},
      {TXT_AccCol4, "Speed gain (%s per s)"},
      {TXT_BrakeCol1, "Date"},
      {TXT_BrakeCol2, "Time"},
      {TXT_BrakeCol3, "Place"},
      {TXT_BrakeCol4, "Speed drop (%s per s)"},
      {TXT_SummaryCol1, "Date"},
      {TXT_SummaryCol2, "Distance (%s)"},
      {TXT_SummaryCol3, "Start"},
      {TXT_SummaryCol4, "End"},
      {TXT_SummaryCol5, "Avg. speed (%s)"},
      {TXT_SummaryCol6, "Sudden acceleration"},
      {TXT_SummaryCol7, "Sudden braking"},
      {TXT_SummaryCol8, "Over-speed (%s)"},
      {TXT_SummaryCol9, "Fuel economy (%s/L)"},
      {TXT_SummaryRow1, "Total"},
      {TXT_OverSpeedCol1, "Date"},
      {TXT_OverSpeedCol2, "Time"},
      {TXT_OverSpeedCol3, "Place"},
      {TXT_OverSpeedCol4, "Distance (%s)"},
      {TXT_OverSpeedCol5, "Duration"},
      {TXT_OverSpeedCol6, "Top speed (%s)"},
      {TXT_OverSpeedCol2_2, "Start / End"},
      {TXT_OilCol1, "Date"},
      {TXT_OilCol2, "Time"},
      {TXT_OilCol3, "Fuel (L)"},
      {TXT_OilCol4, "Fuel economy (%s/L)"},
      {TXT_OilRow1, "Weighted average"},
      {TXT_SpeedCol1, "Date"},
      {TXT_SpeedCol2, "From"},
      {TXT_SpeedCol3, "To"},
      {TXT_SpeedCol4, "Average speed (km/h)"},
      // Settings dialog: each line stands beside its field under the section's heading.
      {TXT_SettingPark1, "Stopped at or below this speed (%s)"},
      {TXT_SettingPark2, "For at least: minutes"},
      {TXT_SettingPark3, "seconds"},
      {TXT_SettingPark4, "Example: %.1f %s or slower for %d min %d s or longer is a stop"},
      {TXT_SettingAcc1, "Speed gain within one second (%s)"},
      {TXT_SettingAcc2, "Example: a gain of %.1f %s or more within one second"},
      {TXT_SettingBrake1, "Speed drop within one second (%s)"},
      {TXT_SettingBrake2, "Example: a drop of %.1f %s or more within one second"},
      {TXT_SettingOverSpeed1, "Speed limit (%s)"},
      {TXT_SettingOverSpeed2, "Minimum time above the limit in seconds"},
      {TXT_SettingOverSpeed3, "Example: above %.1f %s for %d s or longer"},
      {TXT_RuleDrive1, "Drives: from camera power-on to power-off; stops of %d min %02d s or longer are in Parking"},
      {TXT_RuleDrive2, "Period: %s (%s) to %s (%s)"},
      {TXT_RulePark1, "Parking: at or below %.1f %s for %d min %02d s or longer"},
      {TXT_RulePark2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleAcc1, "Sudden acceleration: a gain of %.1f %s or more within one second"},
      {TXT_RuleAcc2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleBrake1, "Sudden braking: a drop of %.1f %s or more within one second"},
      {TXT_RuleBrake2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleSummary1, "One row per drive with its distance and events"},
      {TXT_RuleSummary2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleOverSpeed1, "Over-speed: above %.1f %s for %d s or longer"},
      {TXT_RuleOverSpeed2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleOil1, "Fuel fill-ups: click the last row to add one; set the fuel to 0 to delete one"},
      {TXT_RuleOil2, "Period: %s (%s) to %s (%s)"},
      {TXT_RuleSpeed1, "Average speed per interval"},
      {TXT_RuleSpeed2, "Period of the report"},
      {TXT_WaitForAddress, "Looking up address..."},
      {TXT_WaitForLoading, "Loading..."},
      {TXT_FileOpenLog, "GPS logs (*.gog)|*.gog|All files (*)|*||"},
      {TXT_FileOpenExcel, "Tab-separated text (*.csv)|*.csv|All files (*)|*||"},
      {TXT_FileOpenEXE, "Programs (*)|*||"},
      {TXT_FileOpenXlsm, "Excel macro-enabled workbook (*.xlsm)|*.xlsm||"},
      {TXT_PrintHeaderReport, "Drive Report"},
      {TXT_PrintHeaderPark, "Parking Report"},
      {TXT_PrintHeaderAcc, "Sudden Acceleration Report"},
      {TXT_PrintHeaderBrake, "Sudden Braking Report"},
      {TXT_PrintHeaderSummary, "Driving Summary"},
      {TXT_PrintHeaderEco, "Over-speed Report"},
      {TXT_PrintHeaderOil, "Fuel Report"},
      {TXT_PrintHeaderSpeed, "Speed Report"},
      {TXT_CloseRequest, "Do you want to close Quorvan Analysis?"},
      {TXT_CloseTitle, "Close"},
      {TXT_InternetError, "There is no internet connection. The map will appear as soon as a connection is available."},
      {TXT_Error, "Error"},
      {TXT_SelectionDateError, "No recording lies in the selected period. Choose other dates or other log files."},
      {TXT_Sun, "Sun"},
      {TXT_Mon, "Mon"},
      {TXT_Tue, "Tue"},
      {TXT_Wed, "Wed"},
      {TXT_Thu, "Thu"},
      {TXT_Fri, "Fri"},
      {TXT_Sat, "Sat"},
      // Durations as the over-speed table writes them: 00:05:02.
      {TXT_TimeHour, ":"},
      {TXT_TimeMinute, ":"},
      {TXT_TimeSecond, ""},
      {TXT_SystemFormat, "1"},
      {TXT_CustomDate, "-"},
      {TXT_CustomTime, ":"},
      {TXT_XlsCompanyName, "Company"},
      {TXT_XlsBranchName, "Branch"},
      {TXT_XlsStartTime, "Start time"},
      {TXT_XlsEndTime, "End time"},
      {TXT_XlsStartMeter, "Start meter"},
      {TXT_XlsCarModel, "Car model"},
      {TXT_XlsCarNumber, "Car number"},
      {TXT_XlsReportNumber, "Report number"},
      {TXT_XlsDriverName, "Driver"},
      {TXT_XlsPassengerName, "Passenger"},
      {TXT_XlsHour, "h"},
      {TXT_XlsMinute, "min"},
      {TXT_XlsFirstName, "First name"},
      {TXT_XlsLastName, "Last name"},
      {TXT_XlsTimeError,
       "The report period must be from 1 minute up to 23 hours 59 minutes long. Check the start and end times."},
  };
  // The assignment above replaces the whole map, so shared texts added before it would be lost.
  // The function fills the map through a reference and returns nothing.
  AddSharedTexts(t.keys);
  // Tabs are listed by their S keys only, so the L images have no entry of their own. Two names
  // are easily confused: IMG_ExcelS_Main is the Report tab, IMG_Excel_Main the button that exports
  // the table shown. The label painted on a button is a separate text in p.buttons below, so a
  // change of meaning needs both.
  t.tips = {
      {IMG_Minimize_Main, "Minimise the window"},
      {IMG_Close_Main, "Close Quorvan Analysis"},
      {IMG_DriveS_Main, "Drives: when and where each one started and ended, and how far it went"},
      {IMG_ParkS_Main, "Parking: where the vehicle stood, from when to when"},
      {IMG_AccS_Main, "Sudden acceleration: when and where the speed rose sharply"},
      {IMG_BrakeS_Main, "Sudden braking: when and where the speed dropped sharply"},
      {IMG_OverSpeedS_Main, "Over-speed: stretches driven above the speed limit"},
      {IMG_OilS_Main, "Fuel: the fill-ups and the fuel economy between them"},
      {IMG_ExcelS_Main, "Report: the form for the Excel report of one day"},
      {IMG_SummaryS_Main, "Summary: one row per drive, with its distance and events"},
      {IMG_Print_Main, "Print the table shown"},
      {IMG_Excel_Main, "Save the table shown as a tab-separated text file"},
      {IMG_Setting_Main, "Change the limits for parking, sudden acceleration, braking and over-speed"},
      {IMG_Viewer_Main, "Open the camera's video player"},
      {IMG_Report_Main, "Write the Excel report of the day"},
      {IMG_Browse_Main, "Choose the GPS logs to analyse (up to 20 files)"},
      {IMG_Play_Main, "Analyse the chosen logs over the period"},
      {IMG_Close_Setting, "Close without saving"},
      {IMG_Cancel_Setting, "Cancel without changing anything"},
      {IMG_Save_Setting, "Save the settings; logs already loaded are analysed again"},
      {IMG_Save_Oil, "Save the changes to the fill-ups"},
  };
  // Kept apart from t.tips because those go by image key and these by text key: in one map with
  // int keys, two equal numbers would leave only one of the tips. The Eco keys here belong to the
  // over-speed limits, whereas the eco members of PaintedTexts below belong to the Fuel tab.
  t.fieldTips = {
      {TXT_SelDrvFileEdit, "The GPS log chosen with Browse, or the folder of the logs chosen"},
      {TXT_CarInfoEdit, "The vehicle the logs come from; its fill-ups are kept under this name"},
      {TXT_SelDrvTimeStart, "The first day of the period to analyse"},
      {TXT_SelDrvTimeEnd, "The last day of the period to analyse"},
      {TXT_SettingParkSpeed, "At or below this speed the vehicle counts as stopped"},
      {TXT_SettingParkMin, "A stop of at least this many minutes counts as parking"},
      {TXT_SettingParkSec, "Seconds added to the minutes a stop must last to count as parking"},
      {TXT_SettingAccSpeed, "A gain of at least this much speed within one second is sudden acceleration"},
      {TXT_SettingBrakeSpeed, "A drop of at least this much speed within one second is sudden braking"},
      {TXT_SettingEcoSpeed, "Driving faster than this is over the speed limit"},
      {TXT_SettingEcoTime, "Seconds above the limit before a stretch counts as over-speed"},
      {TXT_XlsCompanyEdit, "The company named on the report"},
      {TXT_XlsBranchEdit, "The branch named on the report"},
      {TXT_XlsStartHourEdit, "Hour the report's time span starts, 0 to 23"},
      {TXT_XlsStartMinuteEdit, "Minute the report's time span starts, 0 to 59"},
      {TXT_XlsEndHourEdit, "Hour the report's time span ends, 0 to 23"},
      {TXT_XlsEndMinuteEdit, "Minute the report's time span ends, 0 to 59"},
      {TXT_XlsStartMeterEdit, "The odometer reading when the report starts, as a whole number"},
      {TXT_XlsCarModelEdit, "The car model named on the report"},
      {TXT_XlsCarNumEdit1, "First part of the car's plate number; the report joins the parts with hyphens"},
      {TXT_XlsCarNumEdit2, "Second part of the car's plate number"},
      {TXT_XlsCarNumEdit3, "Third part of the car's plate number"},
      {TXT_XlsReportNumEdit, "The report's number, also proposed as its file name (up to 12 characters)"},
      {TXT_XlsDriverLastEdit, "The driver's last name, as the report shows it"},
      {TXT_XlsDriverFirstEdit, "The driver's first name, as the report shows it"},
      {TXT_XlsPassengerLastEdit, "The passenger's last name; leave it empty when nobody rode along"},
      {TXT_XlsPassengerFirstEdit, "The passenger's first name; leave it empty when nobody rode along"},
  };

  // The program's own English, so that the skin and the texts it falls back
  // to cannot differ.
  for (int key = 0; key < MSG_KEY_COUNT; ++key) t.messages.emplace(key, SkinMessageFallback(key));

  // A reference, so the assignments below land in t itself; with a copy the returned table would
  // have no painted labels.
  PaintedTexts& p = t.painted;
  // The position is the tab number used everywhere else: 5 is Fuel, 6 the Report form and 7 the
  // Summary. Swapping two labels would put them on the wrong tabs without any error.
  const char* tabs[8] = {"Drive", "Parking", "Acceleration", "Braking", "Over-speed", "Fuel", "Report", "Summary"};
  for (int i = 0; i < 8; ++i) p.tabs[i] = tabs[i];
  // The minimise button and the two close buttons have tips but no label here. The ellipsis in
  // "Browse…" is one non-ASCII character, so this file's encoding matters when it is edited.
  p.buttons = {{IMG_Print_Main, "Print"},       {IMG_Excel_Main, "Export"},        {IMG_Setting_Main, "Settings"},
               {IMG_Viewer_Main, "Player"},     {IMG_Report_Main, "Write report"}, {IMG_Browse_Main, "Browse…"},
               {IMG_Play_Main, "Run analysis"}, {IMG_Save_Oil, "Save fuel"},       {IMG_Save_Setting, "Save"},
               {IMG_Cancel_Setting, "Cancel"}};
  p.recordings = "Recordings";
  p.vehicle = "Vehicle";
  // Says the same as the tip of TXT_CarInfoEdit; reword both together.
  p.vehicleHint = "Fill-ups are kept per vehicle";
  p.period = "Period";
  p.from = "From";
  p.to = "To";
  p.ecoTitle = "Fuel economy";
  // With this definition, 400 km since the previous fill-up and 40 L now make 10 km per litre.
  // Weighting by fuel matters for the last row: a second fill-up of 20 L after 100 km makes 5, and
  // the average is (10 x 40 + 5 x 20) / 60, about 8.3, not 7.5.
  p.ecoAbout = {"Each fill-up shows the distance driven since the previous fill-up, per litre of this one.",
                "The last row gives the average of all fill-ups, weighted by their fuel."};
  p.ecoHowTitle = "Editing fill-ups";
  // These steps repeat TXT_RuleOil1, where the last row adds a fill-up and a fuel of 0 deletes
  // one, and "Save fuel" quotes the label of IMG_Save_Oil above. A change to any of them has to be
  // made in all three places.
  p.ecoHow = {"Add: click the last row", "Change: edit the date, time or fuel", "Delete: set the fuel to 0",
              "Then press Save fuel to store the changes"};
  // Explains why the first fill-up has no figure: there is no earlier one to measure the distance
  // from. The preview shows a dash in that cell.
  p.ecoStartTitle = "First fill-up";
  p.ecoStartLine = "the starting point, so no economy yet";
  p.settingTitle = "Analysis settings";
  // The four positions are fixed, and one left out would stay an empty string. The wording matches
  // the openings of the rule captions, such as "Sudden braking: a drop of ...", so that a user
  // finds the same term in the dialog and above the table.
  p.settingSections[0] = "Parking";
  p.settingSections[1] = "Sudden acceleration";
  p.settingSections[2] = "Sudden braking";
  p.settingSections[3] = "Over-speed";
  // Only the label is painted into the bitmap. The unit itself, such as Km/h, is drawn as text at
  // the place of TXT_SettingSpeedUnit.
  p.speedUnit = "Speed unit";
  return t;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference. Later calls return the same object. Being const, it cannot be adjusted by one
// caller at the expense of another; whoever needs a variant must copy it.
const LanguageTexts& EnglishTexts() {
  // A static inside the function is initialised once, even when several threads call at the same
  // time, and not before it is needed. That avoids depending on the order in which globals of
  // other source files are set up, which matters because MakeEnglish calls functions defined
  // elsewhere.
  static const LanguageTexts texts = MakeEnglish();
  return texts;
}

}  // namespace skingen

}  // namespace quorvan
