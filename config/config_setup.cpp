/*
 * Holds the settings as text by key index, moves them between memory and their files, and runs the
 * daily report counter on top. A read takes the main file first, then lets the last-run file, when
 * one is set, override its own keys. Setting a value changes memory only; writes go through Store,
 * which reloads the files under the lock and replaces just the requested keys. The counter is
 * first settled for the day, then numbers reports, and is merged with the stored one when it is
 * saved.
 */
#include "config/config_setup.h"

#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/file_lock.h"
#include "config/ini_file.h"

namespace quorvan {

namespace {

#define QUORVAN_CONFIG_KEY_NAME(name) #name,
// Made from the same list as the enumeration, so a key's index finds its own name; reordering the
// list moves both together.
const char* const kKeyNames[CFG_KEY_COUNT] = {QUORVAN_CONFIG_KEYS(QUORVAN_CONFIG_KEY_NAME)};
#undef QUORVAN_CONFIG_KEY_NAME

bool ValidIndex(int index) { return index >= 0 && index < CFG_KEY_COUNT; }

// Follows links, so a link whose target is gone counts as not there, while a directory counts as
// there.
bool IsThere(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Numbers in the files are written with a point whatever the user's locale,
// and the desktop program does switch LC_NUMERIC to the user's locale.
locale_t CLocale() {
  // Made on the first use and kept for the life of the program.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

const char* ConfigKeyName(int index) { return ValidIndex(index) ? kKeyNames[index] : ""; }

bool IsLastRunKey(int index) {
  return index == CFG_LastRunDay || index == CFG_LastReportNum || index == CFG_CompanyName || index == CFG_BranchName;
}

// A file that is not there is no error: the reason stays empty and the keys fall back to their
// defaults. A file that loads but is unusable has its document emptied, so none of its content is
// taken for settings.
quorvan::ReadError LoadConfigFile(IniDocument& document, const std::string& path) {
  if (!document.Load(path)) return document.Error();
  std::string why = !document.Found()                                 ? ""
                    : document.IsEmpty()                              ? "it is empty"
                    : !document.HasSection(CIniConfigSetup::kSection) ? "it has no [Config] section"
                                                                      : "";
  if (why.empty()) return {};
  document.SetText({});
  return {path, 0, 0, true, why};
}

bool CIniConfigSetup::ReadAll() {
  IniDocument document;
  // An unusable file reads as an empty one: every key "0"; the caller can say why.
  readError_ = LoadConfigFile(document, path_);
  for (int i = 0; i < CFG_KEY_COUNT; ++i) {
    // Presence is kept apart from the value, because a missing key and a stored "0" read the same.
    present_[i] = document.Has(kSection, kKeyNames[i]);
    values_[i] = document.Get(kSection, kKeyNames[i], "0", kMaxValueChars);
  }
  if (!lastRunPath_.empty()) {
    IniDocument lastRun;
    lastRun.Load(lastRunPath_);  // one that cannot be read leaves the values of Config.ini
    for (int i = 0; i < CFG_KEY_COUNT; ++i) {
      if (!IsLastRunKey(i) || !lastRun.Has(kSection, kKeyNames[i])) continue;
      present_[i] = true;
      values_[i] = lastRun.Get(kSection, kKeyNames[i], values_[i], kMaxValueChars);
    }
  }
  return true;
}

bool CIniConfigSetup::HasValue(int index) const { return ValidIndex(index) && present_[index]; }

bool CIniConfigSetup::WriteAll() {
  int all[CFG_KEY_COUNT];
  for (int i = 0; i < CFG_KEY_COUNT; ++i) all[i] = i;
  // A value that cannot be stored stops the list there, and the keys before
  // it are still written.
  return Store(all, true);
}

bool CIniConfigSetup::WriteValue(int index) { return WriteValues(std::span<const int>(&index, 1)); }

bool CIniConfigSetup::WriteValues(std::span<const int> indexes) { return Store(indexes, false); }

// Returns true only when every requested key was stored and the changed files were saved. An
// invalid index gives up before anything is saved, whatever keepBefore says.
bool CIniConfigSetup::Store(std::span<const int> indexes, bool keepBefore) {
  if (!IsThere(path_)) return false;  // not even its lock file is made
  const quorvan::ExclusiveFileLock lock(LockPath());
  if (!lock.Held()) return false;
  // Each file's keys reach it in one replace.
  IniDocument config, lastRun;
  const bool apart = !lastRunPath_.empty();
  // Loaded only once the lock is held: a copy read earlier could put back old values over keys
  // another program has just written.
  if (!config.Load(path_) || (apart && !lastRun.Load(lastRunPath_))) return false;
  bool all = true, configChanged = false, lastRunChanged = false;
  for (int index : indexes) {
    if (!ValidIndex(index)) return false;
    const bool toLastRun = apart && IsLastRunKey(index);
    all = (toLastRun ? lastRun : config).Set(kSection, kKeyNames[index], values_[index]);
    if (!all) break;
    (toLastRun ? lastRunChanged : configChanged) = true;
  }
  if (!all && !keepBefore) return false;
  // The last-run file goes first, and if its save fails Config.ini is left as it was. The final
  // term makes a list cut short by keepBefore report false although its earlier keys were saved.
  return (!lastRunChanged || lastRun.Save(lastRunPath_)) && (!configChanged || config.Save(path_)) && all;
}

std::string CIniConfigSetup::LockPath() const { return quorvan::LockFileFor(path_); }

void CIniConfigSetup::SetValue(int index, std::string text) {
  if (!ValidIndex(index)) return;
  values_[index] = std::move(text);
  present_[index] = true;
}

std::string CIniConfigSetup::GetValue(int index) const { return ValidIndex(index) ? values_[index] : std::string(); }

// Works on a copy and stores nothing. With "20240305" and 7 stored, today "20240306" gives 0 for
// the new day, while today "20240305" keeps 7.
ReportCounter StartOfDayBookkeeping(const CIniConfigSetup& config, const std::string& today) {
  ReportCounter counter;
  counter.lastRunDay = config.GetValue(CFG_LastRunDay);
  counter.reportCounter = TruncateToInt(LeadingNumber(config.GetValue(CFG_LastReportNum)));
  if (counter.lastRunDay != today) {
    counter.lastRunDay = today;
    counter.reportCounter = 0;
  }
  return counter;
}

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string NextReportNumber(const ReportCounter& counter) {
  char number[32];
  // Widened before adding, so a counter at INT_MAX does not overflow. Three digits are a minimum:
  // 7 gives "008", 999 gives "1000".
  std::snprintf(number, sizeof number, "%03lld", static_cast<long long>(counter.reportCounter) + 1);
  return "W" + counter.lastRunDay + number;
}

bool StoreLastRunKeys(CIniConfigSetup& config, const ReportCounter& counter, const std::string& companyName,
                      const std::string& branchName) {
  if (!IsThere(config.FilePath())) return false;
  // Held from the re-read to the write, so no other holder can raise the counter in between.
  // WriteValues asks for the same lock again inside this one.
  const quorvan::ExclusiveFileLock lock(config.LockPath());
  if (!lock.Held()) return false;
  // The copy brings both file paths along, and re-reading into it leaves the caller's values
  // alone.
  CIniConfigSetup stored = config;
  stored.ReadAll();
  // Holding "20240305" with 4, a stored 6 for that day gives 6, and a stored "20240306" with 1
  // replaces both day and counter. A missing day reads "0", whose length differs, so the held pair
  // stands.
  ReportCounter kept = counter;
  const std::string storedDay = stored.GetValue(CFG_LastRunDay);
  const int storedCounter = TruncateToInt(LeadingNumber(stored.GetValue(CFG_LastReportNum)));
  // Eight-digit days compare in calendar order as texts.
  if (storedDay.size() == kept.lastRunDay.size() && storedDay > kept.lastRunDay) {
    kept.lastRunDay = storedDay;
    kept.reportCounter = storedCounter;
  } else if (storedDay == kept.lastRunDay) {
    kept.reportCounter = std::max(kept.reportCounter, storedCounter);
  }
  config.SetValue(CFG_LastRunDay, kept.lastRunDay);
  config.SetValue(CFG_LastReportNum, std::to_string(kept.reportCounter));
  config.SetValue(CFG_CompanyName, companyName);
  config.SetValue(CFG_BranchName, branchName);
  static constexpr int kKeys[] = {CFG_LastRunDay, CFG_LastReportNum, CFG_CompanyName, CFG_BranchName};
  return config.WriteValues(kKeys);
}

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point has no digits and reads as 0.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    // The exponent counts only when a digit follows: "5e+" reads as 5, and "-12.5e3km" as -12500.
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      i = e;
    }
  }
  // Only the scanned decimal form goes to the converter, so "inf", "nan"
  // and hexadecimal numbers read as the 0 they are in these files.
  std::string number = text.substr(start, i - start);
  return strtod_l(number.c_str(), nullptr, CLocale());
}

int LeadingInteger(const std::string& text) { return LenientInt(text); }

}  // namespace quorvan
