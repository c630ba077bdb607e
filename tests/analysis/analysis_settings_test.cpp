#include "analysis/analysis_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "acquisition/device_config.h"
#include "base/notifier.h"
#include "config/config_setup.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/support/recording_notifier.h"

using namespace analysis_test;

namespace {

class AnalysisSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    config.SetValue(CFG_UnitOfSpeed, "Km/h");
    config.SetValue(CFG_DriveSecTime, "90.9");
    config.SetValue(CFG_ParkingMinTime, "2.5");
    config.SetValue(CFG_ParkingSecTime, "10");
    config.SetValue(CFG_ParkingSpeed, "5.5 km/h");
    config.SetValue(CFG_AccelSpeed, "12");
    config.SetValue(CFG_BrakeSpeed, "abc");
    config.SetValue(CFG_EcoSpeed, "80");
    config.SetValue(CFG_EcoTime, "-10.7");
    config.SetValue(CFG_SpeedInterval, "60.9");
    // A device file with over-speed 100 km/h for 20 s and parking 3 km/h for 300 s.
    unsigned char block[244] = {};
    const uint32_t values[5] = {7, 100, 20, 3, 300};
    for (int v = 0; v < 5; ++v)
      for (int b = 0; b < 4; ++b) block[224 + v * 4 + b] = static_cast<unsigned char>(values[v] >> (8 * b));
    std::ofstream(devicePath, std::ios::binary).write(reinterpret_cast<const char*>(block), sizeof block);
  }

  TempDir dir;
  std::string devicePath = dir.File("Default.cfg");
  CIniConfigSetup config;
  CDeviceConfig device;
  SilentNotifier notifier;
  AnalysisSettings settings;
};

TEST_F(AnalysisSettingsTest, ReadsTheConfigurationWithoutTheCard) {
  LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
  EXPECT_EQ(settings.unitFactor, 1.0f);
  EXPECT_EQ(settings.driveSecTime, 90);
  EXPECT_EQ(settings.parkingTime, 160);
  EXPECT_EQ(settings.parkingSpeed, 5.5f);
  EXPECT_EQ(settings.accelSpeed, 12.0f);
  EXPECT_EQ(settings.brakeSpeed, 0.0f);
  EXPECT_EQ(settings.ecoTime, -10);
  EXPECT_EQ(device.GetDeviceValue(1), 100);  // read, not applied
  EXPECT_EQ(settings.ecoSpeed, 80.0f);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "2.5");  // nothing written back
  EXPECT_EQ(ReadSpeedInterval(config), 60);
}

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

TEST_F(AnalysisSettingsTest, CardWithoutApplyingWritesTheConfiguredValuesBack) {
  LoadAnalysisSettings(settings, config, device, devicePath, true, false, notifier);
  EXPECT_EQ(settings.ecoSpeed, 80.0f);
  EXPECT_EQ(config.GetValue(CFG_ParkingMinTime), "2");
  EXPECT_EQ(config.GetValue(CFG_ParkingSecTime), "40");
  EXPECT_EQ(config.GetValue(CFG_ParkingSpeed), "5.50");
  EXPECT_EQ(config.GetValue(CFG_EcoTime), "-10");
}

TEST_F(AnalysisSettingsTest, UnitTexts) {
  for (const char* metric : {"Km/h", "KM/H", "km/h"}) {
    config.SetValue(CFG_UnitOfSpeed, metric);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
    EXPECT_EQ(settings.unitFactor, 1.0f) << metric;
  }
  for (const char* other : {"mph", "", "Km/hr"}) {
    config.SetValue(CFG_UnitOfSpeed, other);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
    EXPECT_EQ(settings.unitFactor, 0.621371f);
  }
  EXPECT_EQ(DistanceUnitLabel("Km/h"), "Km");
  EXPECT_EQ(DistanceUnitLabel("mph"), "mp");
  EXPECT_EQ(DistanceUnitLabel("h/h"), "");
}

TEST_F(AnalysisSettingsTest, ASpeedUnitThatIsNeitherKmhNorMphIsToldOnceWithItsValue) {
  const struct {
    const char* unit;
    bool told;
  } cases[] = {{"Km/h", false},    {"km/h", false}, {"mph", false},  {"MPH", false}, {"mi/h", false},
               {"Miles/h", false}, {"kmh", true},   {"Km/hr", true}, {"", true},     {"0", true}};
  for (const auto& c : cases) {
    config.SetValue(CFG_UnitOfSpeed, c.unit);
    RecordingNotifier told;
    const std::string warning = "UnitOfSpeed=" + std::string(c.unit) +
                                " in Config.ini is neither Km/h nor mph: speeds and distances are taken as miles";
    if (c.told) told.Expect(warning);
    LoadAnalysisSettings(settings, config, device, devicePath, false, false, told);
    if (!c.told) {
      EXPECT_TRUE(told.messages.empty()) << c.unit;
      continue;
    }
    ASSERT_EQ(told.messages.size(), 1u) << c.unit;
    EXPECT_EQ(told.messages[0], (RecordingNotifier::Message{warning, MessageIcon::Warning}));
    EXPECT_EQ(settings.unitFactor, 0.621371f) << c.unit;  // the rule stands; only the warning is new
  }
}

TEST_F(AnalysisSettingsTest, AbsurdNumbersStayDefined) {
  config.SetValue(CFG_ParkingMinTime, "1e300");
  config.SetValue(CFG_EcoTime, "-1e300");
  config.SetValue(CFG_EcoSpeed, "1e300");
  LoadAnalysisSettings(settings, config, device, devicePath, false, false, notifier);
  EXPECT_EQ(settings.parkingTime, INT32_MAX);
  EXPECT_EQ(settings.ecoTime, INT32_MIN);
  EXPECT_TRUE(std::isinf(settings.ecoSpeed));
}

}  // namespace
