#pragma once
// The settings dialog without its window: the seven threshold fields as
// texts, the rules applied while they are edited, SAVE into the
// configuration, and the help lines beside them. The desktop dialog shows
// these; tests drive them directly.
#include <array>
#include <optional>
#include <string>

namespace quorvan {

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
int UnitSkinKey();         // where the unit is shown
int NameKeyOf(int field);  // the field's name (SkinMessageKey), for messages and screen readers

// The fields as the configuration holds them, as far as each field can show
// it: the speeds with up to two decimals ("5.00" stays), the times as the
// whole minutes and seconds the analysis uses (a stored "2.5" minutes shows
// as 2 min 30 s).
Form LoadForm(const CIniConfigSetup& config);

// What a field takes: a speed up to two decimals, or a whole number; never
// a sign. Longest: as many digits before the point as its range's top has.
bool IsSpeedField(int field);
int MaxIntegerDigits(const Form& form, int field);
// What the field asks for, with its range, in the skin's words ("Parking
// speed: please enter a number between 1 and 30 (Km/h), with at most two
// decimals."): the refusal of SAVE, and what a refused key tells.
std::string FieldRule(const Form& form, int field, const CSkinManager& words);

// The first field whose text is not a number of its form in its range, in
// the order of the fields, with the rule it breaks.
struct Refusal {
  int field = 0;
  std::string message;
};
std::optional<Refusal> CheckForm(const Form& form, const CSkinManager& words);

// After the user changed `field`: a field left empty becomes "0"; after a
// change of the parking minutes or seconds, a parking time below 2 seconds
// becomes 2 seconds. Returns whether a text was changed.
bool ApplyEditingRules(Form& form, int field);

// SAVE, after CheckForm found nothing: DriveSecTime is the parking time in
// seconds, then each field's key.
void StoreForm(const Form& form, CIniConfigSetup& config);

// The eleven help lines (SettingPark1 ... SettingOverSpeed3) with their
// example values in the shown unit.
std::array<std::string, kHelpLineCount> HelpLines(const CSkinManager& skin, const std::string& unit);
int HelpLineSkinKey(int line);

}  // namespace settings

}  // namespace quorvan
