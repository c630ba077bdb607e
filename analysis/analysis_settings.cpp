#include "analysis/analysis_settings.h"

#include <cstdint>

#include "acquisition/device_config.h"
#include "analysis/speed_unit.h"
#include "analysis/threshold_ranges.h"
#include "base/lenient_numbers.h"
#include "base/notifier.h"
#include "base/number_text.h"
#include "config/config_setup.h"

namespace quorvan {

namespace {

using quorvan::ThresholdRange;
using quorvan::ThresholdText;

// Reads the thresholds of Config.ini. A value that is no number, or lies
// outside its range, is told once, naming the key and the value, and the
// shipped value takes its place, in the configuration's in-memory values
// too: the settings dialog then shows what the analysis uses, and a later
// load finds nothing more to tell. A key that is missing takes the shipped
// value without a word, and so does every key of a file that could not be
// used at all: that file was told as a whole.
class ThresholdReader {
 public:
  ThresholdReader(CIniConfigSetup& config, const std::string& unit, Notifier& notifier)
      : config_(config), unit_(unit), notifier_(notifier), tell_(config.ReadError().Empty()) {}

  double Read(int key) {
    const ThresholdRange range = Range(key);
    const std::string text = config_.GetValue(key);
    if (config_.HasValue(key)) {
      const std::optional<double> value = quorvan::ReadThresholdText(text);
      if (value && quorvan::InThresholdRange(range, *value)) return *value;
      Tell(std::string(ConfigKeyName(key)) + "=" + text + " in Config.ini is not a number from " +
           Bounds(range.low, range.high, UnitOf(range)) + ": " + ThresholdText(range.fallback) + " is used");
    }
    config_.SetValue(key, ThresholdText(range.fallback));
    return range.fallback;
  }

  // Minutes and seconds together: each in its range, and a stop of at least
  // the shortest parking time.
  int ReadParkingTime() {
    const double minutes = Read(CFG_ParkingMinTime), seconds = Read(CFG_ParkingSecTime);
    const int total = TruncateToInt(minutes * 60.0 + seconds);
    if (total >= quorvan::kShortestParkingSeconds) return total;
    const double fallbackMinutes = Range(CFG_ParkingMinTime).fallback;
    const double fallbackSeconds = Range(CFG_ParkingSecTime).fallback;
    Tell("ParkingMinTime=" + config_.GetValue(CFG_ParkingMinTime) +
         " and ParkingSecTime=" + config_.GetValue(CFG_ParkingSecTime) + " in Config.ini make a parking time below " +
         std::to_string(quorvan::kShortestParkingSeconds) + " s: " + ThresholdText(fallbackMinutes) + " min " +
         ThresholdText(fallbackSeconds) + " s is used");
    config_.SetValue(CFG_ParkingMinTime, ThresholdText(fallbackMinutes));
    config_.SetValue(CFG_ParkingSecTime, ThresholdText(fallbackSeconds));
    return TruncateToInt(fallbackMinutes * 60.0 + fallbackSeconds);
  }

  // A value of the camera's own file replaces the configured one only when
  // it lies in the threshold's range too (the parking time: in seconds).
  bool DeviceValueFits(int key, double value, const char* what, const std::string& path) {
    const ThresholdRange range = Range(key);
    const bool parkingTime = key == CFG_ParkingSecTime;
    const double low = parkingTime ? quorvan::kShortestParkingSeconds : range.low;
    const double high = parkingTime ? quorvan::LongestParkingSeconds() : range.high;
    if (value >= low && value <= high) return true;
    Tell("The camera's settings file " + path + " holds " + what + " of " + ThresholdText(value) + ", not " +
         Bounds(low, high, UnitOf(range)) + ": the value of Config.ini is used");
    return false;
  }

 private:
  ThresholdRange Range(int key) const { return *quorvan::ThresholdRangeOf(key, IsMetricUnit(unit_)); }
  std::string UnitOf(const ThresholdRange& range) const { return range.speed ? unit_ : range.timeUnit; }
  static std::string Bounds(double low, double high, const std::string& unit) {
    return ThresholdText(low) + " to " + ThresholdText(high) + (unit.empty() ? "" : " " + unit);
  }
  void Tell(const std::string& warning) {
    if (tell_) notifier_.ShowMessage(warning, MessageIcon::Warning);
  }

  CIniConfigSetup& config_;
  std::string unit_;
  Notifier& notifier_;
  bool tell_;
};

}  // namespace

void LoadAnalysisSettings(AnalysisSettings& settings, CIniConfigSetup& config, DeviceConfigFile& deviceConfig,
                          const std::string& deviceConfigPath, bool cardFile, bool applyDeviceValues,
                          Notifier& notifier) {
  settings.unitText = config.GetValue(CFG_UnitOfSpeed);
  settings.unitFactor = UnitFactorFor(settings.unitText);
  // A file that could not be used at all was told as a whole.
  if (const std::string warning = UnitOfSpeedWarning(settings.unitText); !warning.empty() && config.ReadError().Empty())
    notifier.ShowMessage(warning, MessageIcon::Warning);
  ThresholdReader read(config, settings.unitText, notifier);
  settings.parkingTime = read.ReadParkingTime();
  settings.parkingSpeed = static_cast<float>(read.Read(CFG_ParkingSpeed));
  settings.accelSpeed = static_cast<float>(read.Read(CFG_AccelSpeed));
  settings.brakeSpeed = static_cast<float>(read.Read(CFG_BrakeSpeed));
  settings.ecoSpeed = static_cast<float>(read.Read(CFG_EcoSpeed));
  settings.ecoTime = TruncateToInt(read.Read(CFG_EcoTime));

  // The file's own outcome is not needed here: without it the configured values stand.
  deviceConfig.ReadDeviceConfig(deviceConfigPath, notifier);
  if (!cardFile) return;

  if (applyDeviceValues) {
    const double ecoSpeed = static_cast<uint32_t>(deviceConfig.GetDeviceValue(1));
    const double ecoTime = deviceConfig.GetDeviceValue(2);
    const double parkingSpeed = static_cast<uint32_t>(deviceConfig.GetDeviceValue(3));
    const double parkingTime = deviceConfig.GetDeviceValue(4);
    if (read.DeviceValueFits(CFG_EcoSpeed, ecoSpeed, "an over-speed limit", deviceConfigPath))
      settings.ecoSpeed = static_cast<float>(ecoSpeed);
    if (read.DeviceValueFits(CFG_EcoTime, ecoTime, "an over-speed time", deviceConfigPath))
      settings.ecoTime = static_cast<int>(ecoTime);
    if (read.DeviceValueFits(CFG_ParkingSpeed, parkingSpeed, "a parking speed", deviceConfigPath))
      settings.parkingSpeed = static_cast<float>(parkingSpeed);
    if (read.DeviceValueFits(CFG_ParkingSecTime, parkingTime, "a parking time", deviceConfigPath))
      settings.parkingTime = static_cast<int>(parkingTime);
  }
  // The card is the camera's truth: keep the configuration in step with it
  // (in memory; the next write-all stores it).
  config.SetValue(CFG_ParkingMinTime, std::to_string(settings.parkingTime / 60));
  config.SetValue(CFG_ParkingSecTime, std::to_string(settings.parkingTime % 60));
  config.SetValue(CFG_ParkingSpeed, quorvan::FixedText(settings.parkingSpeed, 2));
  config.SetValue(CFG_EcoSpeed, quorvan::FixedText(settings.ecoSpeed, 2));
  config.SetValue(CFG_EcoTime, std::to_string(settings.ecoTime));
}

int ReadSpeedInterval(CIniConfigSetup& config, Notifier& notifier) {
  ThresholdReader read(config, config.GetValue(CFG_UnitOfSpeed), notifier);
  return TruncateToInt(read.Read(CFG_SpeedInterval));
}

std::string DistanceUnitLabel(const std::string& unitText) {
  std::string label = unitText;
  while (!label.empty() && (label.back() == '/' || label.back() == 'h')) label.pop_back();
  return label;
}

}  // namespace quorvan
