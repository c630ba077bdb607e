/*
 * Moves the threshold settings between the configuration and a form of plain texts. LoadForm fills
 * the form, ApplyEditingRules mends it after a change, CheckForm looks for the first field to
 * refuse and StoreForm puts the texts back. StoreForm checks nothing itself, so CheckForm has to
 * pass first. Tables indexed by Field tie each field to its configuration key, skin entry and
 * name; the key and the unit then give the field's range.
 */
#include "session/settings_form.h"

#include <cmath>
#include <cstdint>

#include "analysis/safe_format.h"
#include "analysis/speed_unit.h"
#include "analysis/threshold_ranges.h"
#include "base/lenient_numbers.h"
#include "config/config_setup.h"
#include "config/skin_manager.h"

namespace quorvan {

namespace settings {
namespace {

// This table and the two below are indexed by Field, so their entries must follow the enum's
// order. A field added to the enum without an entry here would silently get key 0.
const int kConfigKeys[kFieldCount] = {CFG_ParkingSpeed, CFG_ParkingMinTime, CFG_ParkingSecTime, CFG_AccelSpeed,
                                      CFG_BrakeSpeed,   CFG_EcoSpeed,       CFG_EcoTime};
const int kSkinKeys[kFieldCount] = {TXT_SettingParkSpeed,  TXT_SettingParkMin,  TXT_SettingParkSec, TXT_SettingAccSpeed,
                                    TXT_SettingBrakeSpeed, TXT_SettingEcoSpeed, TXT_SettingEcoTime};

// The name of each field (SkinMessageKey), in the fields' order.
constexpr int kFieldNames[kFieldCount] = {MSG_FieldParkSpeed,    MSG_FieldParkMinutes, MSG_FieldParkSeconds,
                                          MSG_FieldAccelSpeed,   MSG_FieldBrakeSpeed,  MSG_FieldOverSpeedLimit,
                                          MSG_FieldOverSpeedTime};

using quorvan::kShortestParkingSeconds;

// Compares characters directly, so neither the locale nor a negative char value matters.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, and for a speed one point with at most two decimals after it: the
// form every field shows and takes.
bool InFieldForm(const std::string& text, bool speed) {
  // A scan that must reach the end of the text having seen a digit. For a speed "7.25", "5." and
  // ".5" pass, "7.255" has too many decimals and "." has no digit. A sign or a blank stops the
  // scan early, as does the point of "2.5" in a time field.
  size_t i = 0, digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (speed && i < text.size() && text[i] == '.') {
    const size_t point = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i - point > 2) return false;
  }
  return i == text.size() && digits > 0;
}

// The range is dereferenced without a test, so each key in kConfigKeys must have one. The field
// must be a valid index.
quorvan::ThresholdRange RangeOf(const Form& form, int field) {
  return *quorvan::ThresholdRangeOf(kConfigKeys[field], IsMetricUnit(form.unit));
}

}  // namespace

int ConfigKeyOf(int field) { return field >= 0 && field < kFieldCount ? kConfigKeys[field] : -1; }
int SkinKeyOf(int field) { return field >= 0 && field < kFieldCount ? kSkinKeys[field] : -1; }
int UnitSkinKey() { return TXT_SettingSpeedUnit; }
// Counts on from the first key, so the skin keys of the help lines must be consecutive and in the
// order HelpLines returns them.
int HelpLineSkinKey(int line) { return line >= 0 && line < kHelpLineCount ? TXT_SettingPark1 + line : -1; }

Form LoadForm(const CIniConfigSetup& config) {
  Form form;
  for (int f = 0; f < kFieldCount; ++f) {
    std::string& text = form.fields[static_cast<size_t>(f)];
    text = config.GetValue(kConfigKeys[f]);
    const std::optional<double> value = quorvan::ReadThresholdText(text);
    // Only a readable text that the field could not show is rewritten: a time of "7.9" becomes
    // "7". Negative or unreadable texts stay as stored, for CheckForm to refuse.
    if (value && *value >= 0 && !InFieldForm(text, IsSpeedField(f)))
      text = IsSpeedField(f) ? quorvan::ThresholdText(*value) : std::to_string(TruncateToInt(*value));
  }
  // The parking time the analysis reads is minutes * 60 + seconds, truncated.
  const std::optional<double> minutes = quorvan::ReadThresholdText(config.GetValue(CFG_ParkingMinTime));
  const std::optional<double> seconds = quorvan::ReadThresholdText(config.GetValue(CFG_ParkingSecTime));
  // Replaces what the loop put in both fields, as cutting the minutes alone would lose their
  // fraction: 1.5 minutes and 45 seconds make 135, shown as 2 and 15. With whole minutes the
  // seconds are left alone, even above 59.
  if (minutes && seconds && *minutes >= 0 && *seconds >= 0 && *minutes != std::trunc(*minutes)) {
    const int total = TruncateToInt(*minutes * 60.0 + *seconds);
    form.fields[ParkMinutes] = std::to_string(total / 60);
    form.fields[ParkSeconds] = std::to_string(total % 60);
  }
  form.unit = config.GetValue(CFG_UnitOfSpeed);
  return form;
}

bool IsSpeedField(int field) {
  // The metric flag can be fixed here because just the kind of value is read, not its limits.
  return field >= 0 && field < kFieldCount && quorvan::ThresholdRangeOf(kConfigKeys[field], true)->speed;
}

int MaxIntegerDigits(const Form& form, int field) {
  if (field < 0 || field >= kFieldCount) return 0;
  // The top of the range is cut to a whole number first: a top of 30 gives 2 digits.
  return static_cast<int>(std::to_string(static_cast<long long>(RangeOf(form, field).high)).size());
}

std::string FieldRule(const Form& form, int field, const CSkinManager& words) {
  if (field < 0 || field >= kFieldCount) return {};
  const quorvan::ThresholdRange range = RangeOf(form, field);
  const std::string& name = words.GetMessage(kFieldNames[field]);
  const std::string low = quorvan::ThresholdText(range.low), high = quorvan::ThresholdText(range.high);
  if (IsSpeedField(field)) return words.Message(MSG_FormDecimalRange, {name, low, high, form.unit});
  return words.Message(MSG_FormIntegerRange, {name, low, high});
}

int NameKeyOf(int field) { return field >= 0 && field < kFieldCount ? kFieldNames[field] : -1; }

std::optional<Refusal> CheckForm(const Form& form, const CSkinManager& words) {
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string& text = form.fields[static_cast<size_t>(f)];
    const std::optional<double> value = quorvan::ReadThresholdText(text);
    // The form is tested besides the value because a number in range may still be written in a way
    // the field does not take, such as a time with decimals. The range is tested last, as it needs
    // a value.
    if (!InFieldForm(text, IsSpeedField(f)) || !value || !quorvan::InThresholdRange(RangeOf(form, f), *value, true))
      return Refusal{f, FieldRule(form, f, words)};
  }
  return std::nullopt;
}

bool ApplyEditingRules(Form& form, int field) {
  if (field < 0 || field >= kFieldCount) return false;
  bool changed = false;
  std::string& text = form.fields[static_cast<size_t>(field)];
  // Comes before the parking rule, so that seconds just emptied count as 0 and are raised in the
  // same call: with 0 minutes, "" becomes "0" and then "2".
  if (text.empty()) {
    text.push_back('0');
    changed = true;
  }
  if (field == ParkMinutes || field == ParkSeconds) {
    std::string& seconds = form.fields[ParkSeconds];
    // Looks at both fields whichever one changed: lowering the minutes from 1 to 0 while the
    // seconds show 1 changes the seconds to 2.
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
  // The texts go in as typed, so "5.00" is not shortened to "5".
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
  // Entry i belongs to the skin key HelpLineSkinKey(i), so the order here and the order of the
  // keys must change together.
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

}  // namespace quorvan
