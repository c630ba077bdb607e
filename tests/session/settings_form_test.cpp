/*
 * Checks the settings form without a window: its loading and storing, the corrections made while a
 * field is edited, the check before a save and the help lines. A Form keeps its fields as texts in
 * an array indexed by the settings constants, next to the speed unit. LoadForm fills it from the
 * configuration, ApplyEditingRules corrects it after a change, CheckForm returns a refusal or
 * nothing, and StoreForm writes it back. The tests call these steps separately, so StoreForm also
 * gets a value here that CheckForm would refuse.
 */
#include "session/settings_form.h"

#include <gtest/gtest.h>

#include <fstream>

#include "config/config_setup.h"
#include "config/skin_manager.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

using settings::Form;

Form FormOf(const char* parkMinutes, const char* parkSeconds, const char* other = "10") {
  Form form;
  // Every field gets a text before the parking time is set, so none is left empty by accident. The
  // default "10" lies inside the range of each field the check below covers.
  form.fields.fill(other);
  form.fields[settings::ParkMinutes] = parkMinutes;
  form.fields[settings::ParkSeconds] = parkSeconds;
  form.unit = "Km/h";
  return form;
}

TEST(SettingsEditingRulesTest, EmptyFieldsBecomeZeroAndTheParkingTimeNeverFallsBelowTwoSeconds) {
  struct Case {
    const char* name;
    const char* minutes;
    const char* seconds;
    int field;  // the field just changed
    const char* other;
    const char* minutesAfter;
    const char* secondsAfter;
    const char* otherAfter;
  };
  // An emptied field becomes 0 first and the two-second minimum is applied after that: minutes 0
  // with the seconds deleted pass through 0:00 and end at 0:02. The minimum applies only when a
  // parking field changed, which is why 0:00 survives a change of the threshold. Minutes "0.5"
  // count as 0, so 1 second is raised to 2, while the minutes keep their text.
  const Case cases[] = {
      {"minutes 0 and seconds 1 become 2 seconds", "0", "1", settings::ParkSeconds, "10", "0", "2", "10"},
      {"minutes 1 and seconds 0 stay", "1", "0", settings::ParkSeconds, "10", "1", "0", "10"},
      {"minutes 0 and seconds 2 stay", "0", "2", settings::ParkMinutes, "10", "0", "2", "10"},
      {"deleting the minutes of 0:01 ends at 0:02", "", "1", settings::ParkMinutes, "10", "0", "2", "10"},
      {"deleting every second digit of 1:30 leaves 0", "1", "", settings::ParkSeconds, "10", "1", "0", "10"},
      {"deleting every second digit of 0:30 ends at 2", "0", "", settings::ParkSeconds, "10", "0", "2", "10"},
      {"an emptied threshold becomes 0", "3", "0", settings::AccelSpeed, "", "3", "0", "0"},
      {"a threshold change leaves the parking time alone", "0", "0", settings::AccelSpeed, "7", "0", "0", "7"},
      {"a decimal stored value reads by its integer part", "0.5", "1", settings::ParkSeconds, "10", "0.5", "2", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form form = FormOf(c.minutes, c.seconds, "10");
    // Only this threshold varies. It is compared in every case, so a parking edit that touched it
    // would fail too.
    form.fields[settings::AccelSpeed] = c.other;
    settings::ApplyEditingRules(form, c.field);
    EXPECT_EQ(form.fields[settings::ParkMinutes], c.minutesAfter);
    EXPECT_EQ(form.fields[settings::ParkSeconds], c.secondsAfter);
    EXPECT_EQ(form.fields[settings::AccelSpeed], c.otherAfter);
  }
}

class SettingsStoreTest : public ScratchDirTest {};

TEST_F(SettingsStoreTest, SaveStoresTheParkingTimeInSecondsAndEveryField) {
  CIniConfigSetup config;
  config.SetFilePath(Path("Config.ini"));
  config.SetValue(CFG_UnitOfSpeed, "mph");
  config.SetValue(CFG_ParkingSpeed, "5.00");
  Form form = settings::LoadForm(config);
  EXPECT_EQ(form.fields[settings::ParkSpeed], "5.00") << "shown as stored";
  EXPECT_EQ(form.unit, "mph");
  // The numbers differ from field to field, so two fields stored under each other's keys would
  // show below.
  form.fields[settings::ParkMinutes] = "2";
  form.fields[settings::ParkSeconds] = "30";
  form.fields[settings::AccelSpeed] = "11";
  form.fields[settings::BrakeSpeed] = "13";
  form.fields[settings::EcoSpeed] = "90";
  form.fields[settings::EcoTime] = "15";
  settings::StoreForm(form, config);
  // The parking time is stored twice, as a total and as its parts, and the two must agree: 2 * 60
  // + 30 = 150.
  EXPECT_EQ(config.GetValue(CFG_DriveSecTime), "150");
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "2");
  EXPECT_EQ(config.GetValue(CFG_ParkingSecTime), "30");
  EXPECT_EQ(config.GetValue(CFG_ParkingSpeed), "5.00");
  EXPECT_EQ(config.GetValue(CFG_AccelSpeed), "11");
  EXPECT_EQ(config.GetValue(CFG_BrakeSpeed), "13");
  EXPECT_EQ(config.GetValue(CFG_UnitOfSpeed), "mph");
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "90");
  EXPECT_EQ(config.GetValue(CFG_EcoTime), "15");

  form.fields[settings::ParkMinutes] = "99999999999";  // beyond int: no overflow
  settings::StoreForm(form, config);
  // The minutes are capped at the largest 32-bit int, and the total is then worked out in 64 bits:
  // 2147483647 * 60 + 30 = 128849018850. A 32-bit product would overflow.
  EXPECT_EQ(config.GetValue(CFG_DriveSecTime), std::to_string(int64_t{2147483647} * 60 + 30));
}

// The dialog shows what each field takes and the analysis uses: speeds to
// two decimals, times as whole minutes and seconds.
TEST(SettingsFormTest, FieldsShowTheStoredValuesInTheFormTheyTake) {
  CIniConfigSetup config;
  // 5.126 is rounded to 5.13. The half minute of 2.5 moves into the seconds, 30 + 10 = 40, leaving
  // 2 minutes, and 10.7 is cut to 10. Texts that already fit their form, such as "9.50" and "080",
  // are kept unchanged.
  const std::pair<int, const char*> stored[] = {
      {CFG_ParkingSpeed, "5.126"}, {CFG_ParkingMinTime, "2.5"}, {CFG_ParkingSecTime, "10"}, {CFG_AccelSpeed, "12"},
      {CFG_BrakeSpeed, "9.50"},    {CFG_EcoSpeed, "080"},       {CFG_EcoTime, "10.7"}};
  for (const auto& [key, text] : stored) config.SetValue(key, text);
  config.SetValue(CFG_UnitOfSpeed, "Km/h");
  const Form form = settings::LoadForm(config);
  // Compared by position, so the expected texts must follow the order of the field constants.
  EXPECT_EQ(form.fields,
            (std::array<std::string, settings::kFieldCount>{"5.13", "2", "40", "12", "9.50", "080", "10"}));
}

// SAVE takes each field only as a number of its form inside its range, and
// names the field and the range otherwise.
TEST(SettingsFormTest, SaveRefusesTheFirstValueOutsideItsFormOrRange) {
  struct Case {
    const char* unit;
    int field;
    const char* text;
    const char* refusal;  // empty: taken
  };
  // The upper limits themselves are taken (30, 155 and 3600), while 0.99 and 156 fall just
  // outside. The over-speed range follows the unit: 10 and 250 km/h are about 6.2 and 155.3 mph,
  // given as 6 and 155. The very long numbers must be refused by their real size and not wrap into
  // the range.
  const Case cases[] = {
      {"Km/h", settings::ParkSpeed, "7.5", ""},
      {"Km/h", settings::ParkSpeed, "30", ""},
      {"Km/h", settings::ParkSpeed, "0.99",
       "Parking speed: please enter a number between 1 and 30 (Km/h), with at most two decimals."},
      {"Km/h", settings::ParkSpeed, "-3",
       "Parking speed: please enter a number between 1 and 30 (Km/h), with at most two decimals."},
      {"Km/h", settings::BrakeSpeed, "7.555",
       "Sudden braking, speed drop: please enter a number between 1 and 50 (Km/h), with at most two decimals."},
      {"Km/h", settings::EcoSpeed, "99999999999",
       "Over-speed limit: please enter a number between 10 and 250 (Km/h), with at most two decimals."},
      {"mph", settings::EcoSpeed, "156",
       "Over-speed limit: please enter a number between 6 and 155 (mph), with at most two decimals."},
      {"mph", settings::EcoSpeed, "155", ""},
      {"Km/h", settings::ParkMinutes, "1.5", "Parking time, minutes: please enter an integer between 0 and 1440."},
      {"Km/h", settings::ParkSeconds, "", "Parking time, seconds: please enter an integer between 0 and 59."},
      {"Km/h", settings::EcoTime, "4294967296", "Over-speed time: please enter an integer between 1 and 3600."},
      {"Km/h", settings::EcoTime, "3600", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.field) + " " + c.text);
    Form form = FormOf("3", "0");
    form.unit = c.unit;
    // Set before the field under test, so that the over-speed cases replace it with their own
    // text.
    form.fields[settings::EcoSpeed] = "50";
    form.fields[static_cast<size_t>(c.field)] = c.text;
    const auto refusal = settings::CheckForm(form, NoSkin());
    if (*c.refusal == '\0') {
      EXPECT_FALSE(refusal) << refusal->message;
      // A taken value has no refusal to look into, and the assertion below would end the whole
      // test, not just this case.
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->message, c.refusal);
  }
}

class SettingsHelpTest : public ScratchDirTest {};

TEST_F(SettingsHelpTest, TheExamplesFollowTheUnit) {
  // SettingPark3 is left out on purpose, and the texts mix fitting formats, a bare percent sign
  // and a conversion that does not fit. The many decimals make the converted speeds visible digit
  // by digit.
  WriteFile("skin.ini",
            "[UI_TEXT]\nSettingPark1=0,0,0,0,Parking (%s)\nSettingPark2=0,0,0,0,Minutes 100%\n"
            "SettingPark4=0,0,0,0,%.1f %s for %d min %d s\nSettingAcc2=0,0,0,0,gain of %.7f %s\n"
            "SettingOverSpeed3=0,0,0,0,above %.6f %s for %d s\nSettingBrake1=0,0,0,0,%d is not a text\n");
  CSkinManager skin;
  skin.SetSkinFile(Path("skin.ini"));
  skin.LoadSkin();
  const auto metric = settings::HelpLines(skin, "KM/H");
  // The index is the line's fixed place in the help: the parking texts start at 0, SettingAcc2 is
  // 5, SettingBrake1 is 6 and SettingOverSpeed3 is 10. A missing text keeps its place, so the
  // later lines do not move up.
  EXPECT_EQ(metric[0], "Parking (KM/H)");
  EXPECT_EQ(metric[1], "Minutes 100%") << "texts without arguments are shown as they are";
  EXPECT_EQ(metric[3], "5.0 KM/H for 5 min 30 s");
  EXPECT_EQ(metric[10], "above 80.000000 KM/H for 10 s");
  // The formats come from a skin file, so one that does not match its arguments must not reach a
  // printf-style call, where the mismatch would be undefined behaviour.
  EXPECT_EQ(metric[6], "%d is not a text") << "a format that does not fit is shown as it is";
  EXPECT_EQ(metric[2], "") << "a missing text leaves its line empty";
  const auto imperial = settings::HelpLines(skin, "mph");
  // The examples are fixed in km/h and converted for mph: 5 becomes 3.1068549 and 80 becomes
  // 49.709679. These digits depend on the exact conversion factor, so even a slightly different
  // rounding of it fails here.
  EXPECT_EQ(imperial[5], "gain of 3.1068549 mph");
  EXPECT_EQ(imperial[10], "above 49.709679 mph for 10 s");
}

}  // namespace
