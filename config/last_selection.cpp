#include "config/last_selection.h"

#include "base/file_lock.h"
#include "config/config_setup.h"
#include "config/ini_file.h"

namespace quorvan {
namespace {

constexpr const char* kFolder = "LastFolder";
constexpr const char* kFrom = "LastPeriodFrom";
constexpr const char* kTo = "LastPeriodTo";
constexpr const char* kVehicle = "LastVehicle";

}  // namespace

LastSelection ReadLastSelection(const CIniConfigSetup& config) {
  IniDocument document;
  if (config.FilePath().empty() || !document.Load(config.FilePath())) return {};
  auto get = [&](const char* key) {
    return document.Get(CIniConfigSetup::kSection, key, "", CIniConfigSetup::kMaxValueChars);
  };
  return {get(kFolder), get(kFrom), get(kTo), get(kVehicle)};
}

bool StoreLastSelection(const CIniConfigSetup& config, const LastSelection& selection) {
  if (config.FilePath().empty()) return false;
  const ExclusiveFileLock lock(config.LockPath());
  if (!lock.Held()) return false;
  IniDocument document;
  if (!document.Load(config.FilePath())) return false;
  const std::pair<const char*, const std::string&> values[] = {
      {kFolder, selection.folder}, {kFrom, selection.from}, {kTo, selection.to}, {kVehicle, selection.vehicle}};
  for (const auto& [key, value] : values)
    if (!document.Set(CIniConfigSetup::kSection, key, value)) return false;
  return document.Save(config.FilePath());
}

}  // namespace quorvan
