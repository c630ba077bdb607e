#pragma once
// The analysis thresholds and the speed unit, as every pass and table uses them.
#include <string>

#include "analysis/speed_unit.h"

namespace quorvan {

class CIniConfigSetup;
class DeviceConfigFile;
class Notifier;

struct AnalysisSettings {
  std::string unitText;     // speed unit as configured, shown in captions and headers
  float unitFactor = 1.0f;  // applied to every stored km/h speed before it is compared or shown
  int parkingTime = 0;      // seconds a stop must last
  float parkingSpeed = 0;   // at or below: stopped
  float accelSpeed = 0;     // speed gain within one second that counts as sudden
  float brakeSpeed = 0;     // speed loss within one second that counts as sudden
  float ecoSpeed = 0;       // above: over speed
  int ecoTime = 0;          // seconds an over-speed stretch must last
  int speedInterval = 0;    // minimum spacing of speed marks, seconds
};

// Fills the settings from the configuration (a speed unit that is neither
// Km/h nor mph is told once, as a warning) and reads the device configuration
// file into `deviceConfig` (a file that does not read is reported by the holder
// and otherwise ignored). Each threshold lies in its range
// (analysis/threshold_ranges.h): a configured value outside it, or no number,
// is told as a warning naming key and value, and the shipped value is used
// and put into the configuration's in-memory value; a missing key takes the
// shipped value silently, as does every key of a Config.ini that could not be
// used (its ReadError, told by whoever read it). For a file found on the
// camera's card (`cardFile`), the card's four thresholds replace the
// configured ones when `applyDeviceValues` is set and they lie in range (a
// card value outside it is told and the configured one kept), and the
// thresholds are written back into the configuration's in-memory values
// either way. speedInterval is left alone: it is read once at start with
// ReadSpeedInterval.
void LoadAnalysisSettings(AnalysisSettings& settings, CIniConfigSetup& config, DeviceConfigFile& deviceConfig,
                          const std::string& deviceConfigPath, bool cardFile, bool applyDeviceValues,
                          Notifier& notifier);

// `SpeedInterval` of the configuration, truncated to whole seconds; a value
// outside its range is told and replaced as the thresholds are.
int ReadSpeedInterval(CIniConfigSetup& config, Notifier& notifier);

// The unit of distances: the speed unit without its trailing "/" and "h"
// characters ("Km/h" gives "Km", "mph" gives "mp").
std::string DistanceUnitLabel(const std::string& unitText);

}  // namespace quorvan
