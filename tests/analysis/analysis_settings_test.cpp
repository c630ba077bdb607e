/*
 * Checks how thresholds reach AnalysisSettings from the configuration's texts, the camera's binary
 * settings file and the shipped fallback values. The fixture starts with a valid configuration and
 * a valid settings file; a test alters one of them, calls LoadAnalysisSettings, then compares the
 * settings, the texts left in the configuration and the messages told. Of the two flags in that
 * call, the first brings in the card and the writing back, the second lets the card's values
 * replace the configured ones. The ThresholdRangesTest cases check the range table and the number
 * reader directly.
 */
#include "analysis/analysis_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "acquisition/device_config.h"
#include "analysis/threshold_ranges.h"
#include "base/notifier.h"
#include "config/config_setup.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/support/recording_notifier.h"

using namespace quorvan;

using namespace analysis_test;

namespace {

// Expected messages have to be registered before the call that causes them, since the notifier
// fails the test on a message it does not know.
class AnalysisSettingsTest : public testing::Test {
 protected:
  // One test calls this again for each of its cases, so a configuration key changed there must be
  // set here, or one case would leak into the next.
  void SetUp() override {
    config.SetValue(CFG_UnitOfSpeed, "Km/h");
    config.SetValue(CFG_ParkingMinTime, "2.5");
    config.SetValue(CFG_ParkingSecTime, "10");
    config.SetValue(CFG_ParkingSpeed, "5.5");
    config.SetValue(CFG_AccelSpeed, "12");
    // The spaces around the number are deliberate: the value has to be read as 9.
    config.SetValue(CFG_BrakeSpeed, " 9 ");
    config.SetValue(CFG_EcoSpeed, "80");
    // The fractions here and in the speed interval show that whole seconds are cut, not rounded:
    // 10.7 gives 10 and 60.9 gives 60.
    config.SetValue(CFG_EcoTime, "10.7");
    config.SetValue(CFG_SpeedInterval, "60.9");
    WriteDevice({7, 100, 20, 3, 300});  // over-speed 100 km/h for 20 s, parking 3 km/h for 300 s
  }

  // Writes a 244-byte block, all zero but for five 32-bit numbers from offset 224, lowest byte
  // first. The last one starts at 224 + 4 * 4 = 240 and ends with the block: 300 is stored there
  // as the bytes 44, 1, 0, 0, because 1 * 256 + 44 = 300. Shifting the bytes out keeps the layout
  // the same whatever the byte order of the machine.
  void WriteDevice(const std::array<uint32_t, 5>& values) {
    unsigned char block[244] = {};
    for (int v = 0; v < 5; ++v)
      for (int b = 0; b < 4; ++b) block[224 + v * 4 + b] = static_cast<unsigned char>(values[v] >> (8 * b));
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is read.
    std::ofstream(devicePath, std::ios::binary).write(reinterpret_cast<const char*>(block), sizeof block);
  }

  // Must stay above devicePath: members are initialised in the order of their declaration, and the
  // path is made from the directory.
  TempDir dir;
  std::string devicePath = dir.File("Default.cfg");
  CIniConfigSetup config;
  DeviceConfigFile device;
  RecordingNotifier notifier;  // fails the test on any message not expected
  AnalysisSettings settings;
};

TEST_F(AnalysisSettingsTest, ReadsTheConfigurationWithoutTheCard) {
  LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
  EXPECT_EQ(settings.unitFactor, 1.0f);
  // Minutes may have a fraction: 2.5 * 60 + 10 = 160 s.
  EXPECT_EQ(settings.parkingTime, 160);
  EXPECT_EQ(settings.parkingSpeed, 5.5f);
  EXPECT_EQ(settings.accelSpeed, 12.0f);
  EXPECT_EQ(settings.brakeSpeed, 9.0f);
  EXPECT_EQ(settings.ecoTime, 10);
  EXPECT_EQ(device.GetDeviceValue(1), 100);  // read, not applied
  EXPECT_EQ(settings.ecoSpeed, 80.0f);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "2.5");  // nothing written back
  // The speed interval is no part of AnalysisSettings; it has a reader of its own that goes to the
  // configuration directly.
  EXPECT_EQ(ReadSpeedInterval(config, notifier), 60);
  EXPECT_TRUE(notifier.messages.empty());
}

// The card's over-speed limit and time land in ecoSpeed and ecoTime. Written back, speeds get two
// decimals and times are whole numbers, with the parking time split into minutes and seconds: 300
// s becomes 5 and 0.
TEST_F(AnalysisSettingsTest, CardValuesReplaceAndAreWrittenBack) {
  LoadAnalysisSettings(settings, config, device, devicePath, true, true, notifier);
  EXPECT_EQ(settings.ecoSpeed, 100.0f);
  EXPECT_EQ(settings.ecoTime, 20);
  EXPECT_EQ(settings.parkingSpeed, 3.0f);
  EXPECT_EQ(settings.parkingTime, 300);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "5");
  EXPECT_EQ(config.GetValue(CFG_ParkingSecTime), "0");
  EXPECT_EQ(config.GetValue(CFG_ParkingSpeed), "3.00");
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "100.00");
  EXPECT_EQ(config.GetValue(CFG_EcoTime), "20");
}

// Writing back puts the configured values into the same regular form without changing the total:
// 2.5 min and 10 s are 160 s, written as 2 min and 40 s. The cut eco time of 10 replaces the text
// "10.7".
TEST_F(AnalysisSettingsTest, CardWithoutApplyingWritesTheConfiguredValuesBack) {
  LoadAnalysisSettings(settings, config, device, devicePath, true, false, notifier);
  EXPECT_EQ(settings.ecoSpeed, 80.0f);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "2");
  EXPECT_EQ(config.GetValue(CFG_ParkingSecTime), "40");
  EXPECT_EQ(config.GetValue(CFG_ParkingSpeed), "5.50");
  EXPECT_EQ(config.GetValue(CFG_EcoTime), "10");
}

// A card whose file holds values no camera setting can have (a file written
// with clamped numbers, a damaged card) does not replace the configured ones.
TEST_F(AnalysisSettingsTest, CardValuesOutsideTheirRangesAreToldAndTheConfiguredOnesKept) {
  // The first two are the largest unsigned and the largest signed 32-bit number; read as signed,
  // the first would turn into -1. The parking time's upper limit follows from the ranges of its
  // two keys: 1440 * 60 + 59 = 86459 s.
  WriteDevice({7, 4294967295u, 2147483647u, 0, 1});
  for (const char* what :
       {"an over-speed limit of 4294967295, not 10 to 250 Km/h", "an over-speed time of 2147483647, not 1 to 3600 s",
        "a parking speed of 0, not 1 to 30 Km/h", "a parking time of 1, not 2 to 86459 s"})
    notifier.Expect("The camera's settings file " + devicePath + " holds " + what +
                    ": the value of Config.ini is used");
  LoadAnalysisSettings(settings, config, device, devicePath, true, true, notifier);
  EXPECT_EQ(notifier.messages.size(), 4u);
  EXPECT_EQ(settings.ecoSpeed, 80.0f);
  EXPECT_EQ(settings.ecoTime, 10);
  EXPECT_EQ(settings.parkingSpeed, 5.5f);
  EXPECT_EQ(settings.parkingTime, 160);
  // Refusing the card's numbers does not stop the writing back: the configured 80 is now in its
  // two-decimal form.
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "80.00");
}

// The unit's spelling is compared without regard to case. Kilometres keep a factor of 1, miles
// take 0.621371 miles to the kilometre.
TEST_F(AnalysisSettingsTest, UnitTexts) {
  for (const char* metric : {"Km/h", "KM/H", "km/h"}) {
    config.SetValue(CFG_UnitOfSpeed, metric);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
    EXPECT_EQ(settings.unitFactor, 1.0f) << metric;
  }
  for (const char* other : {"mph", "MPH"}) {
    config.SetValue(CFG_UnitOfSpeed, other);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
    EXPECT_EQ(settings.unitFactor, 0.621371f);
  }
  // The label is the unit without its slash and its h, which is why "mph" gives "mp" and "h/h"
  // leaves nothing.
  EXPECT_EQ(DistanceUnitLabel("Km/h"), "Km");
  EXPECT_EQ(DistanceUnitLabel("mph"), "mp");
  EXPECT_EQ(DistanceUnitLabel("h/h"), "");
}

// Near misses such as "kmh" and "Km/hr" count as miles, just as "mi/h" does, but with a warning,
// because every speed would otherwise change its meaning without a word.
TEST_F(AnalysisSettingsTest, ASpeedUnitThatIsNeitherKmhNorMphIsToldOnceWithItsValue) {
  const struct {
    const char* unit;
    bool told;
  } cases[] = {{"Km/h", false},    {"km/h", false}, {"mph", false},  {"MPH", false}, {"mi/h", false},
               {"Miles/h", false}, {"kmh", true},   {"Km/hr", true}, {"", true},     {"0", true}};
  for (const auto& c : cases) {
    config.SetValue(CFG_UnitOfSpeed, c.unit);
    // Speeds within the miles ranges too, so that only the unit is told.
    config.SetValue(CFG_EcoSpeed, "50");
    // A new notifier for each unit, so the count below belongs to this case alone.
    RecordingNotifier told;
    const std::string warning = "UnitOfSpeed=" + std::string(c.unit) +
                                " in Config.ini is neither Km/h nor mph: speeds and distances are taken as miles";
    if (c.told) told.Expect(warning);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, told);
    if (!c.told) {
      EXPECT_TRUE(told.messages.empty()) << c.unit;
      continue;
    }
    // Has to be an ASSERT: with no message, the next line would index an empty list.
    ASSERT_EQ(told.messages.size(), 1u) << c.unit;
    EXPECT_EQ(told.messages[0], (RecordingNotifier::Message{warning, MessageIcon::Warning}));
    EXPECT_EQ(settings.unitFactor, 0.621371f) << c.unit;  // the rule stands; only the warning is new
  }
}

// Config.ini values no camera or road knows (negative, 0, not a number,
// infinite, far too large) are told once, naming key and value, and the
// shipped value is used; the dialog then shows that value too.
TEST_F(AnalysisSettingsTest, ThresholdsOutsideTheirRangesAreToldOnceAndTheShippedValueIsUsed) {
  // The speed member says which float setting the key ends up in. It is null for the time keys,
  // whose results are whole numbers and are compared by key further down.
  struct Case {
    const char* unit;
    int key;
    const char* value;
    const char* range;  // as the warning names it
    const char* used;
    float AnalysisSettings::*speed;
  };
  // The two mph rows hold values that would pass in Km/h: 200 lies within 10 to 250 but not 6 to
  // 155, and 20 within 1 to 30 but not 1 to 19. They fail if the unit is left out of the choice of
  // range. The fallbacks are converted too: 80 * 0.621371 is 49.7 and 5 * 0.621371 is 3.1, to one
  // decimal.
  const Case cases[] = {
      {"Km/h", CFG_ParkingSpeed, "-3", "1 to 30 Km/h", "5", &AnalysisSettings::parkingSpeed},
      {"Km/h", CFG_ParkingSpeed, "99999999999", "1 to 30 Km/h", "5", &AnalysisSettings::parkingSpeed},
      {"Km/h", CFG_AccelSpeed, "0", "1 to 50 Km/h", "10", &AnalysisSettings::accelSpeed},
      {"Km/h", CFG_AccelSpeed, "nan", "1 to 50 Km/h", "10", &AnalysisSettings::accelSpeed},
      {"Km/h", CFG_AccelSpeed, "inf", "1 to 50 Km/h", "10", &AnalysisSettings::accelSpeed},
      {"Km/h", CFG_BrakeSpeed, "1e400", "1 to 50 Km/h", "12", &AnalysisSettings::brakeSpeed},
      {"Km/h", CFG_BrakeSpeed, "12 km/h", "1 to 50 Km/h", "12", &AnalysisSettings::brakeSpeed},
      {"Km/h", CFG_BrakeSpeed, "", "1 to 50 Km/h", "12", &AnalysisSettings::brakeSpeed},
      {"Km/h", CFG_EcoSpeed, "4294967296", "10 to 250 Km/h", "80", &AnalysisSettings::ecoSpeed},
      {"mph", CFG_EcoSpeed, "200", "6 to 155 mph", "49.7", &AnalysisSettings::ecoSpeed},
      {"mph", CFG_ParkingSpeed, "20", "1 to 19 mph", "3.1", &AnalysisSettings::parkingSpeed},
      {"Km/h", CFG_EcoTime, "99999999999", "1 to 3600 s", "10", nullptr},
      {"Km/h", CFG_EcoTime, "-10", "1 to 3600 s", "10", nullptr},
      {"Km/h", CFG_ParkingSecTime, "60", "0 to 59 s", "0", nullptr},
      {"Km/h", CFG_ParkingMinTime, "-1", "0 to 1440 min", "3", nullptr},
      {"Km/h", CFG_SpeedInterval, "0", "1 to 3600 s", "60", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ConfigKeyName(c.key)) + "=" + c.value);
    // The case before left its unit and a replaced value in the configuration; this puts the valid
    // start back.
    SetUp();
    config.SetValue(CFG_UnitOfSpeed, c.unit);
    if (std::string(c.unit) == "mph") config.SetValue(CFG_EcoSpeed, "50");
    // Comes after the line above, or the mph case for EcoSpeed would lose its 200 to the 50.
    config.SetValue(c.key, c.value);
    RecordingNotifier told;
    told.Expect(std::string(ConfigKeyName(c.key)) + "=" + c.value + " in Config.ini is not a number from " + c.range +
                ": " + c.used + " is used");
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, told);
    // Uses the same notifier as the load, so the single message expected covers both readers,
    // whichever of them meets the bad key.
    const int interval = ReadSpeedInterval(config, told);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(config.GetValue(c.key), c.used);
    // The fallback is parsed as a double and narrowed for the comparison, since 49.7 as a double
    // differs from 49.7 as a float.
    const double used = std::stod(c.used);
    if (c.speed) {
      EXPECT_EQ(settings.*c.speed, static_cast<float>(used));
    }
    if (c.key == CFG_EcoTime) {
      EXPECT_EQ(settings.ecoTime, used);
    }
    if (c.key == CFG_SpeedInterval) {
      EXPECT_EQ(interval, used);
    }
    // Only the bad key is replaced: the minutes fall back to 3 while the seconds keep the 10 from
    // SetUp, which makes 190 s.
    if (c.key == CFG_ParkingMinTime) {
      EXPECT_EQ(settings.parkingTime, 3 * 60 + 10);
    }
    // Told once: the value used is now the configuration's own.
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, told);
    ReadSpeedInterval(config, told);
    EXPECT_EQ(told.messages.size(), 1u);
  }
}

// Each key is within its own range here, 0 of 0 to 1440 and 1 of 0 to 59, but together they make 0
// * 60 + 1 = 1 s. The sum needs its own check, and both keys are then replaced as a pair.
TEST_F(AnalysisSettingsTest, AParkingTimeBelowTwoSecondsIsToldAndTheShippedOneUsed) {
  config.SetValue(CFG_ParkingMinTime, "0");
  config.SetValue(CFG_ParkingSecTime, "1");
  notifier.Expect(
      "ParkingMinTime=0 and ParkingSecTime=1 in Config.ini make a parking time below 2 s: 3 min 0 s is used");
  LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
  EXPECT_EQ(notifier.messages.size(), 1u);
  EXPECT_EQ(settings.parkingTime, 180);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "3");
  EXPECT_EQ(config.GetValue(CFG_ParkingSecTime), "0");
}

// A key that is not there takes the shipped value without a word, and so
// does every key of a Config.ini that could not be used: its reader told
// what is wrong with the file as a whole.
TEST_F(AnalysisSettingsTest, MissingKeysAndUnusableFilesTakeTheShippedValuesSilently) {
  const std::string path = dir.File("Config.ini");
  for (const char* text : {"[Config]\nUnitOfSpeed=Km/h\n", ""}) {
    SCOPED_TRACE(text);
    std::ofstream(path, std::ios::trunc) << text;
    // Made anew in each pass, so the unit read from the first file cannot carry over to the empty
    // one.
    CIniConfigSetup read;
    read.SetFilePath(path);
    read.ReadAll();
    // The file with just a unit reads without error, the empty one is an error; the comparison
    // covers both passes.
    EXPECT_EQ(read.ReadError().Empty(), *text != '\0');
    LoadAnalysisSettings(settings, read, device, devicePath, false, false, notifier);
    EXPECT_EQ(ReadSpeedInterval(read, notifier), 60);
    // A unit of "0" set by hand draws a warning in the test of the units; here the file's own read
    // error has already been told, so it must stay quiet.
    EXPECT_TRUE(notifier.messages.empty());
    const bool metric = *text != '\0';  // the empty file's unit reads "0": miles
    EXPECT_EQ(settings.parkingSpeed, metric ? 5.0f : 3.1f);
    EXPECT_EQ(settings.ecoSpeed, metric ? 80.0f : 49.7f);
    EXPECT_EQ(settings.parkingTime, 180);
    EXPECT_EQ(settings.ecoTime, 10);
  }
}

// The shipped Config.ini and the values the programs fall back on are the same.
TEST(ThresholdRangesTest, TheFallbacksAreTheShippedValuesAndLieInTheirRanges) {
  CIniConfigSetup shipped;
  shipped.SetFilePath(QUORVAN_SOURCE_DIR "/data/Config.ini");
  shipped.ReadAll();
  ASSERT_EQ(ReadErrorText(shipped.ReadError()), "");
  for (int key : {CFG_ParkingSpeed, CFG_ParkingMinTime, CFG_ParkingSecTime, CFG_AccelSpeed, CFG_BrakeSpeed,
                  CFG_EcoSpeed, CFG_EcoTime, CFG_SpeedInterval}) {
    SCOPED_TRACE(ConfigKeyName(key));
    for (bool metric : {true, false}) {
      const auto range = quorvan::ThresholdRangeOf(key, metric);
      // The range is optional and is dereferenced in the next line, so the test has to stop here
      // if the key has none.
      ASSERT_TRUE(range);
      EXPECT_TRUE(quorvan::InThresholdRange(*range, range->fallback));
    }
    // Compared as text, not as a number, so the way ThresholdText writes a value must match the
    // shipped file too. Only the metric fallbacks can be held against it.
    EXPECT_EQ(quorvan::ThresholdText(quorvan::ThresholdRangeOf(key, true)->fallback), shipped.GetValue(key));
  }
  // A key that is not a threshold gives no range at all.
  EXPECT_FALSE(quorvan::ThresholdRangeOf(CFG_DriveSecTime, true));
}

TEST(ThresholdRangesTest, ReadsOnlyPlainDecimalNumbers) {
  // The reader is stricter than the C library's strtod, which would take "nan", "inf", "1e3" and
  // "0x10" and would read "5 km" as 5. It does not judge size or sign: -3 comes through as a
  // number and is left for the range check to refuse.
  const std::pair<const char*, std::optional<double>> cases[] = {{"5", 5},
                                                                 {" 12.5 ", 12.5},
                                                                 {"-3", -3},
                                                                 {".5", 0.5},
                                                                 {"5.", 5},
                                                                 {"", std::nullopt},
                                                                 {"nan", std::nullopt},
                                                                 {"inf", std::nullopt},
                                                                 {"1e3", std::nullopt},
                                                                 {"0x10", std::nullopt},
                                                                 {"5 km", std::nullopt},
                                                                 {"1.2.3", std::nullopt},
                                                                 {"-", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(quorvan::ReadThresholdText(text), value) << text;
}

}  // namespace
