#pragma once
// Config.ini: the 26 configuration values as text, addressed by key index.
#include <string>

#include "base/lenient_numbers.h"

enum ConfigKey : int {
  CFG_DriveSecTime = 0,
  CFG_ParkingSpeed = 1,
  CFG_ParkingMinTime = 2,
  CFG_ParkingSecTime = 3,
  CFG_AccelSpeed = 4,
  CFG_BrakeSpeed = 5,
  CFG_UnitOfSpeed = 6,
  CFG_EcoSpeed = 7,
  CFG_EcoTime = 8,
  CFG_PlayerURL = 9,
  CFG_SDCardPath = 10,
  CFG_ImagePath = 11,
  CFG_DefCfgPath = 12,
  CFG_SkinPath = 13,
  CFG_HtmlPath = 14,
  CFG_Database = 15,
  CFG_FontName = 16,
  CFG_MainFontSize = 17,
  CFG_SettingFontSize = 18,
  CFG_SpeedInterval = 19,
  CFG_ReportSrc = 20,
  CFG_LastRunDay = 21,
  CFG_LastReportNum = 22,
  CFG_CompanyName = 23,
  CFG_BranchName = 24,
  CFG_GIS = 25,
  CFG_KEY_COUNT = 26
};

const char* ConfigKeyName(int index);

class CIniConfigSetup {
 public:
  static constexpr const char* kSection = "Config";
  static constexpr size_t kMaxValueChars = 1023;

  void SetFilePath(std::string path) { path_ = std::move(path); }
  const std::string& FilePath() const { return path_; }

  bool ReadAll();               // every key, "0" when missing; always true
  // Why the last ReadAll found a file it could not read (a directory, a
  // FIFO or device, a file far too large: every key then reads "0"); empty
  // when the file was read or is not there.
  const std::string& ReadError() const { return readError_; }
  // Every key in one replace of the file; stops at the first value that
  // cannot be stored (a line break in it) and writes the keys before it.
  bool WriteAll();
  bool WriteValue(int index);   // one key
  void SetValue(int index, std::string text);
  std::string GetValue(int index) const;

 private:
  std::string values_[CFG_KEY_COUNT] = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                        "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
  std::string path_;
  std::string readError_;
};

// Start-of-day bookkeeping of the report counter (keys LastRunDay and
// LastReportNum): today is "%04d%02d%02d" of the local date.
struct ReportCounter {
  std::string lastRunDay;
  int reportCounter = 0;
};
ReportCounter StartOfDayBookkeeping(const CIniConfigSetup& config, const std::string& today);
std::string TodayText();  // today's local date as "%04d%02d%02d"
// The next report number, "W" + last-run day + "%03d" of counter + 1.
std::string NextReportNumber(const ReportCounter& counter);

// The leading decimal number of a text (blanks skipped, optional sign, digits
// with an optional point and exponent); 0 when there is none.
double LeadingNumber(const std::string& text);
// The leading decimal integer of a text (blanks skipped, optional sign); 0 when there is none.
// Beyond the int range it saturates at INT_MIN / INT_MAX.
int LeadingInteger(const std::string& text);
// TruncateToInt (towards zero, saturating, NaN gives 0) comes with the
// lenient number readings.
