#pragma once
// Config.ini: the 26 configuration values as text, addressed by key index.
#include <span>
#include <string>

#include "base/lenient_numbers.h"
#include "base/read_error.h"

namespace quorvan {

// The keys of section "Config", written once: the enumeration and the key
// names are both made from this list, in index order.
#define QUORVAN_CONFIG_KEYS(X) \
  X(DriveSecTime)              \
  X(ParkingSpeed)              \
  X(ParkingMinTime)            \
  X(ParkingSecTime)            \
  X(AccelSpeed)                \
  X(BrakeSpeed)                \
  X(UnitOfSpeed)               \
  X(EcoSpeed)                  \
  X(EcoTime)                   \
  X(PlayerURL)                 \
  X(SDCardPath)                \
  X(ImagePath)                 \
  X(DefCfgPath)                \
  X(SkinPath)                  \
  X(HtmlPath)                  \
  X(Database)                  \
  X(FontName)                  \
  X(MainFontSize)              \
  X(SettingFontSize)           \
  X(SpeedInterval)             \
  X(ReportSrc)                 \
  X(LastRunDay)                \
  X(LastReportNum)             \
  X(CompanyName)               \
  X(BranchName)                \
  X(GIS)

enum ConfigKey : int {
#define QUORVAN_CONFIG_KEY(name) CFG_##name,
  QUORVAN_CONFIG_KEYS(QUORVAN_CONFIG_KEY)
#undef QUORVAN_CONFIG_KEY
      CFG_KEY_COUNT
};
static_assert(CFG_KEY_COUNT == 26 && CFG_GIS == 25);

const char* ConfigKeyName(int index);
// The last-run keys: LastRunDay, LastReportNum, CompanyName, BranchName.
bool IsLastRunKey(int index);

class CIniConfigSetup {
 public:
  static constexpr const char* kSection = "Config";
  static constexpr size_t kMaxValueChars = 1023;

  void SetFilePath(std::string path) { path_ = std::move(path); }
  const std::string& FilePath() const { return path_; }
  // The user's own Config.ini keeps the last-run keys in a file of their own
  // (quorvan::LastRunFileFor): reads take them from it (from Config.ini where
  // it lacks them), writes store them there, under the same lock. Empty (the
  // default): they live in Config.ini.
  void SetLastRunPath(std::string path) { lastRunPath_ = std::move(path); }
  const std::string& LastRunPath() const { return lastRunPath_; }

  bool ReadAll();  // every key, "0" when missing; always true
  // Why the last ReadAll found a file that cannot serve as the configuration
  // (its path and "it is empty", say; see LoadConfigFile): every key then reads "0".
  // Empty when the file was read or is not there.
  const quorvan::ReadError& ReadError() const { return readError_; }
  // Whether the key has a value of its own: read from the file, or set.
  bool HasValue(int index) const;
  // Writes re-read the file and change only their own keys in it, under the
  // lock of LockPath(), so that programs writing at the same time keep each
  // other's keys. A caller that reads keys, works with them and stores them
  // again (the report counter) holds that lock around all of it.
  //
  // Writes change only a Config.ini that is there: none is ever made.
  //
  // Every key in one replace of the file; stops at the first value that
  // cannot be stored (a line break in it) and writes the keys before it.
  bool WriteAll();
  bool WriteValue(int index);  // one key
  // The keys given, in one replace; none is written when one cannot be stored.
  bool WriteValues(std::span<const int> indexes);
  // The lock file of the read-modify-writes of Config.ini: "Config.ini.lock"
  // beside it (beside the file it points to, when it is a link).
  std::string LockPath() const;
  void SetValue(int index, std::string text);
  std::string GetValue(int index) const;

 private:
  // A missing key reads as "0".
#define QUORVAN_CONFIG_MISSING(name) "0",
  std::string values_[CFG_KEY_COUNT] = {QUORVAN_CONFIG_KEYS(QUORVAN_CONFIG_MISSING)};
#undef QUORVAN_CONFIG_MISSING
  // The keys given, each into its file; keepBefore stores those before a
  // value that cannot be stored.
  bool Store(std::span<const int> indexes, bool keepBefore);

  bool present_[CFG_KEY_COUNT] = {};
  std::string path_;
  std::string lastRunPath_;
  quorvan::ReadError readError_;
};

class IniDocument;
// Loads the Config.ini at path into document and says what makes it no
// configuration, before any key is looked at: it cannot be read (a directory,
// a device, larger than 4 MiB), it is no UTF-8 text (UTF-16, binary data), it
// is empty, or it has no [Config] section. "PATH: why", or "" when the file
// was read or is not there at all; the document is then empty.
quorvan::ReadError LoadConfigFile(IniDocument& document, const std::string& path);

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

// Stores the last-run keys as a window closes: the day and counter it holds,
// the company and branch of its form. Reports made meanwhile by another
// program store their raised counter at once, so under Config.ini's lock the
// counter stored for the same day is never lowered, and a later day already
// stored is kept. Returns whether every write succeeded.
bool StoreLastRunKeys(CIniConfigSetup& config, const ReportCounter& counter, const std::string& companyName,
                      const std::string& branchName);

// The leading decimal number of a text (blanks skipped, optional sign, digits
// with an optional point and exponent); 0 when there is none.
double LeadingNumber(const std::string& text);
// The leading decimal integer of a text (blanks skipped, optional sign); 0 when there is none.
// Beyond the int range it saturates at INT_MIN / INT_MAX.
int LeadingInteger(const std::string& text);
// TruncateToInt (towards zero, saturating, NaN gives 0) comes with the
// lenient number readings.

}  // namespace quorvan
