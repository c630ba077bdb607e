#include "config/config_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/file_read.h"
#include "base/file_replace.h"
#include "config/config_setup.h"
#include "config/ini_file.h"
#include "config/user_dirs.h"

namespace quorvan {

#ifndef QUORVAN_DATA_FROM_PROGRAM
#define QUORVAN_DATA_FROM_PROGRAM "../share/quorvan"
#endif

namespace {

constexpr char kConfigFile[] = "/Config.ini";
constexpr char kLastRunFile[] = "/last-run.ini";

// The keys whose values name the shipped read-only data.
constexpr int kSharedDataKeys[] = {CFG_ImagePath, CFG_DefCfgPath, CFG_SkinPath, CFG_HtmlPath, CFG_ReportSrc, CFG_GIS};

// Whether anything has that name: a Config.ini that is a directory or a
// broken link is still the one meant, and its reader says what is wrong.
bool NameExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes a file that must not exist yet: a complete file takes the name in
// one step, and one that another start has made meanwhile is kept (true: it
// is there). False with why in error.
bool WriteNewFile(const std::string& path, const std::string& text, std::string& error) {
  const std::string draft = path + ".new-" + std::to_string(getpid());
  const FileReplaceResult written = ReplaceFileContents(draft, text.data(), text.size());
  if (!written.ok()) {
    error = "cannot write " + draft + ": " + std::strerror(written.error);
    unlink(draft.c_str());
    return false;
  }
  const int linked = link(draft.c_str(), path.c_str()) == 0 ? 0 : errno;
  unlink(draft.c_str());
  if (linked != 0 && linked != EEXIST) {
    error = "cannot make " + path + ": " + std::strerror(linked);
    return false;
  }
  return true;
}

// The user's Config.ini: the shipped file with all its keys and notes, its
// paths made full paths to the shipped data and the fuel database one in the
// user's data folder. The last-run keys are left to the last-run file.
bool MakeUserConfig(const std::string& sharedDataDir, const std::string& configDir, const std::string& dataDir,
                    std::string& error) {
  const std::string shippedPath = sharedDataDir + kConfigFile;
  std::string bytes;
  ReadError problem;
  if (!ReadRegularFile(shippedPath, IniDocument::kMaxFileBytes, bytes, problem)) {
    error = "cannot read the shipped defaults " + ReadErrorText(problem);
    return false;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);  // the note goes first
  CIniConfigSetup shipped;
  shipped.SetFilePath(shippedPath);
  shipped.ReadAll();

  IniDocument config;
  config.SetText(
      "; The settings of this user, made on the first start from the shipped\n"
      "; defaults below (" +
      shippedPath +
      "): their paths are\n"
      "; full paths here, and the report counter and the last company and branch\n"
      "; are kept in " +
      dataDir + kLastRunFile + ".\n" + bytes);
  auto set = [&](int key, const std::string& value) {
    if (config.Set(CIniConfigSetup::kSection, ConfigKeyName(key), value)) return true;
    error = "the shipped defaults hold a value that cannot be stored (key " + std::string(ConfigKeyName(key)) + ")";
    return false;
  };
  for (int key : kSharedDataKeys)
    if (!set(key, ResolveConfigPath(sharedDataDir, shipped.GetValue(key)))) return false;
  if (!set(CFG_Database, dataDir + "/" + FileNameOf(shipped.GetValue(CFG_Database)))) return false;
  for (int key = 0; key < CFG_KEY_COUNT; ++key)
    if (IsLastRunKey(key) && !set(key, key == CFG_LastReportNum ? "0" : "")) return false;

  IniDocument lastRun;
  lastRun.SetText("; The last run of " + configDir + kConfigFile + ": its report counter and the last company\n" +
                  "; and branch of the report form.\n");
  for (int key = 0; key < CFG_KEY_COUNT; ++key)
    if (IsLastRunKey(key))
      lastRun.Set(CIniConfigSetup::kSection, ConfigKeyName(key), key == CFG_LastReportNum ? "0" : "");

  const std::string lastRunPath = dataDir + kLastRunFile;
  if (!NameExists(lastRunPath) && !WriteNewFile(lastRunPath, lastRun.Text(), error)) return false;
  return WriteNewFile(configDir + kConfigFile, config.Text(), error);
}

// The given folder made absolute, so that the paths of Config.ini joined to
// it stay right wherever the program runs.
std::string AbsoluteFolder(const std::string& given) {
  std::error_code failed;
  std::string dir = std::filesystem::absolute(given, failed).lexically_normal().string();
  if (failed) dir = given;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The user's own Config.ini, made when it is not there yet.
ConfigLocation UsersOwn(const ConfigSearch& search) {
  ConfigLocation location;
  const std::string configDir = UserConfigDir(), dataDir = UserDataDir();
  location.directory = configDir;
  location.perUser = true;
  std::string why;
  if (NameExists(configDir + kConfigFile)) {
    MakeUserDir(dataDir, why);  // the last-run file's folder, should it have gone
    return location;
  }
  if (!search.makeUsersOwn) {
    location.directory = search.currentDir;
    location.perUser = false;
    location.error = "no Config.ini in " + search.currentDir;
    return location;
  }
  if (MakeUserDir(configDir, why) && MakeUserDir(dataDir, why) &&
      MakeUserConfig(search.sharedDataDir, configDir, dataDir, why)) {
    location.made = true;
    return location;
  }
  location.error = "no Config.ini in " + search.currentDir + ", and none could be made in " +
                   (configDir.empty() ? std::string("the user's configuration folder") : configDir) + ": " + why;
  return location;
}

}  // namespace

const char kSettingsHelp[] =
    "Settings: Config.ini of the current directory, and every file it names\n"
    "(found from the folder of Config.ini, but for full paths).\n"
    "Where the current directory has none, an installed program uses your own,\n"
    "$XDG_CONFIG_HOME/quorvan/Config.ini (~/.config/quorvan), made on the first\n"
    "start from the shipped defaults: it leads to the installed data, and keeps\n"
    "your fuel database and report counter in $XDG_DATA_HOME/quorvan\n"
    "(~/.local/share/quorvan).\n";

ConfigLocation LocateConfig(const ConfigSearch& search) {
  ConfigLocation location;
  if (!search.givenDir.empty()) {
    location.directory = AbsoluteFolder(search.givenDir);
  } else if (NameExists(search.currentDir + kConfigFile)) {
    location.directory = search.currentDir;
  } else if (search.sharedDataDir.empty()) {
    location.directory = search.currentDir;
    location.error = "no Config.ini in " + search.currentDir;
  } else {
    return UsersOwn(search);
  }
  location.perUser = !LastRunFileFor(location.directory).empty();
  return location;
}

std::string InstalledDataDir() {
  char program[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", program, sizeof program - 1);
  if (size <= 0) return {};
  program[size] = '\0';
  const std::filesystem::path dir =
      (std::filesystem::path(program).parent_path() / QUORVAN_DATA_FROM_PROGRAM).lexically_normal();
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  struct stat info {};
  return stat((text + kConfigFile).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? text : std::string();
}

std::string LastRunFileFor(const std::string& configDir) {
  const std::string userDir = UserConfigDir();
  if (userDir.empty() || !IsDirectory(configDir) || !IsSameFile(configDir, userDir)) return {};
  const std::string dataDir = UserDataDir();
  return dataDir.empty() ? dataDir : dataDir + kLastRunFile;
}

std::string ResolveConfigPath(const std::string& base, const std::string& value) {
  std::string joined = base + value;
  if (value.size() < 2 || value[0] != '/') return joined;
  const size_t end = value.find('/', 1);
  if (end == std::string::npos) return joined;  // "/fuel.db": a file beside Config.ini
  const std::string first = value.substr(0, end);
  if (first == "/." || first == "/..") return joined;  // a way from the folder of Config.ini
  return IsDirectory(first) && !NameExists(base + first) ? value : joined;
}

}  // namespace quorvan
