#pragma once
// The settings dialog without its window: the seven threshold fields as
// texts, the rules applied while they are edited, SAVE into the
// configuration, and the help lines beside them. The desktop dialog shows
// these; tests drive them directly.
#include <array>
#include <string>

class CIniConfigSetup;
class CSkinManager;

namespace settings {

enum Field : int { ParkSpeed, ParkMinutes, ParkSeconds, AccelSpeed, BrakeSpeed, EcoSpeed, EcoTime, kFieldCount };

constexpr int kHelpLineCount = 11;

struct Form {
  std::array<std::string, kFieldCount> fields;
  std::string unit;  // shown, never edited
};

// The configuration key a field edits and the skin text entry that places it.
int ConfigKeyOf(int field);
int SkinKeyOf(int field);
int UnitSkinKey();  // where the unit is shown

// The fields as the configuration holds them (a decimal text stays as it is).
Form LoadForm(const CIniConfigSetup& config);

// After the user changed `field`: a field left empty becomes "0"; after a
// change of the parking minutes or seconds, a parking time below 2 seconds
// becomes 2 seconds. Returns whether a text was changed.
bool ApplyEditingRules(Form& form, int field);

// SAVE: DriveSecTime is the parking time in seconds, then each field's key.
void StoreForm(const Form& form, CIniConfigSetup& config);

// The eleven help lines (SettingPark1 ... SettingOverSpeed3) with their
// example values in the shown unit.
std::array<std::string, kHelpLineCount> HelpLines(const CSkinManager& skin, const std::string& unit);
int HelpLineSkinKey(int line);

}  // namespace settings
