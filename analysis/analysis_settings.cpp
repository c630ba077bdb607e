#include "analysis/analysis_settings.h"

#include "analysis/speed_unit.h"

#include <cstdint>

#include "acquisition/device_config.h"
#include "base/lenient_numbers.h"
#include "base/notifier.h"
#include "base/number_text.h"
#include "config/config_setup.h"

namespace {
float ReadFloat(const CIniConfigSetup& config, int key) {
  return static_cast<float>(LeadingNumber(config.GetValue(key)));
}

int ReadTruncated(const CIniConfigSetup& config, int key) { return TruncateToInt(LeadingNumber(config.GetValue(key))); }
}  // namespace

void LoadAnalysisSettings(AnalysisSettings& settings, CIniConfigSetup& config, CDeviceConfig& deviceConfig,
                          const std::string& deviceConfigPath, bool cardFile, bool applyDeviceValues,
                          Notifier& notifier) {
  settings.unitText = config.GetValue(CFG_UnitOfSpeed);
  settings.unitFactor = UnitFactorFor(settings.unitText);
  if (const std::string warning = UnitOfSpeedWarning(settings.unitText); !warning.empty())
    notifier.ShowMessage(warning, MessageIcon::Warning);
  settings.driveSecTime = ReadTruncated(config, CFG_DriveSecTime);
  settings.parkingTime = TruncateToInt(LeadingNumber(config.GetValue(CFG_ParkingMinTime)) * 60.0 +
                                       LeadingNumber(config.GetValue(CFG_ParkingSecTime)));
  settings.parkingSpeed = ReadFloat(config, CFG_ParkingSpeed);
  settings.accelSpeed = ReadFloat(config, CFG_AccelSpeed);
  settings.brakeSpeed = ReadFloat(config, CFG_BrakeSpeed);
  settings.ecoSpeed = ReadFloat(config, CFG_EcoSpeed);
  settings.ecoTime = ReadTruncated(config, CFG_EcoTime);

  // The file's own outcome is not needed here: without it the configured values stand.
  deviceConfig.ReadDeviceConfig(deviceConfigPath, notifier);
  if (!cardFile) return;

  if (applyDeviceValues) {
    settings.ecoSpeed = static_cast<float>(static_cast<uint32_t>(deviceConfig.GetDeviceValue(1)));
    settings.ecoTime = deviceConfig.GetDeviceValue(2);
    settings.parkingSpeed = static_cast<float>(static_cast<uint32_t>(deviceConfig.GetDeviceValue(3)));
    settings.parkingTime = deviceConfig.GetDeviceValue(4);
  }
  // The card is the camera's truth: keep the configuration in step with it
  // (in memory; the next write-all stores it).
  config.SetValue(CFG_ParkingMinTime, std::to_string(settings.parkingTime / 60));
  config.SetValue(CFG_ParkingSecTime, std::to_string(settings.parkingTime % 60));
  config.SetValue(CFG_ParkingSpeed, quorvan::FixedText(settings.parkingSpeed, 2));
  config.SetValue(CFG_EcoSpeed, quorvan::FixedText(settings.ecoSpeed, 2));
  config.SetValue(CFG_EcoTime, std::to_string(settings.ecoTime));
}

int ReadSpeedInterval(const CIniConfigSetup& config) { return ReadTruncated(config, CFG_SpeedInterval); }

std::string DistanceUnitLabel(const std::string& unitText) {
  std::string label = unitText;
  while (!label.empty() && (label.back() == '/' || label.back() == 'h')) label.pop_back();
  return label;
}
