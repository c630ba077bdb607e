#include "session/settings_form.h"

#include <cstdint>

#include "analysis/safe_format.h"
#include "analysis/speed_unit.h"
#include "config/config_setup.h"
#include "config/skin_manager.h"

namespace settings {
namespace {

const int kConfigKeys[kFieldCount] = {CFG_ParkingSpeed, CFG_ParkingMinTime, CFG_ParkingSecTime, CFG_AccelSpeed,
                                      CFG_BrakeSpeed,   CFG_EcoSpeed,       CFG_EcoTime};
const int kSkinKeys[kFieldCount] = {TXT_SettingParkSpeed,  TXT_SettingParkMin,  TXT_SettingParkSec, TXT_SettingAccSpeed,
                                    TXT_SettingBrakeSpeed, TXT_SettingEcoSpeed, TXT_SettingEcoTime};

// The parking time may not fall below 2 seconds: a stop of 0 or 1 seconds
// would make every slow sample a parking.
constexpr int kShortestParkingSeconds = 2;

}  // namespace

int ConfigKeyOf(int field) { return field >= 0 && field < kFieldCount ? kConfigKeys[field] : -1; }
int SkinKeyOf(int field) { return field >= 0 && field < kFieldCount ? kSkinKeys[field] : -1; }
int UnitSkinKey() { return TXT_SettingSpeedUnit; }
int HelpLineSkinKey(int line) { return line >= 0 && line < kHelpLineCount ? TXT_SettingPark1 + line : -1; }

Form LoadForm(const CIniConfigSetup& config) {
  Form form;
  for (int f = 0; f < kFieldCount; ++f) form.fields[static_cast<size_t>(f)] = config.GetValue(kConfigKeys[f]);
  form.unit = config.GetValue(CFG_UnitOfSpeed);
  return form;
}

bool ApplyEditingRules(Form& form, int field) {
  if (field < 0 || field >= kFieldCount) return false;
  bool changed = false;
  std::string& text = form.fields[static_cast<size_t>(field)];
  if (text.empty()) {
    text.push_back('0');
    changed = true;
  }
  if (field == ParkMinutes || field == ParkSeconds) {
    std::string& seconds = form.fields[ParkSeconds];
    if (LeadingInteger(form.fields[ParkMinutes]) <= 0 && LeadingInteger(seconds) < kShortestParkingSeconds) {
      seconds = std::to_string(kShortestParkingSeconds);
      changed = true;
    }
  }
  return changed;
}

void StoreForm(const Form& form, CIniConfigSetup& config) {
  // Wide enough for any two int fields, so a long row of digits cannot overflow.
  const int64_t parkingSeconds =
      int64_t{LeadingInteger(form.fields[ParkMinutes])} * 60 + LeadingInteger(form.fields[ParkSeconds]);
  config.SetValue(CFG_DriveSecTime, std::to_string(parkingSeconds));
  const Field order[] = {AccelSpeed, BrakeSpeed, ParkMinutes, ParkSeconds, ParkSpeed};
  for (Field f : order) config.SetValue(kConfigKeys[f], form.fields[f]);
  config.SetValue(CFG_UnitOfSpeed, form.unit);
  config.SetValue(CFG_EcoSpeed, form.fields[EcoSpeed]);
  config.SetValue(CFG_EcoTime, form.fields[EcoTime]);
}

std::array<std::string, kHelpLineCount> HelpLines(const CSkinManager& skin, const std::string& unit) {
  const bool metric = IsMetricUnit(unit);
  // The examples are 5 km/h and 80 km/h, or the same speeds in miles per hour.
  const double slow = metric ? 5.0 : 3.1068549;
  const double fast = metric ? 80.0 : 49.709679;
  auto text = [&](int key) { return skin.GetText(key); };
  return {
      SafeFormat(text(TXT_SettingPark1), {unit}),
      text(TXT_SettingPark2),
      text(TXT_SettingPark3),
      SafeFormat(text(TXT_SettingPark4), {slow, unit, 5, 30}),
      SafeFormat(text(TXT_SettingAcc1), {unit}),
      SafeFormat(text(TXT_SettingAcc2), {slow, unit}),
      SafeFormat(text(TXT_SettingBrake1), {unit}),
      SafeFormat(text(TXT_SettingBrake2), {slow, unit}),
      SafeFormat(text(TXT_SettingOverSpeed1), {unit}),
      text(TXT_SettingOverSpeed2),
      SafeFormat(text(TXT_SettingOverSpeed3), {fast, unit, 10}),
  };
}

}  // namespace settings
