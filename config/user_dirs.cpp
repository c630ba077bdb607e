/*
 * Works out the per-user folders from the environment and creates folder paths on request. Each
 * lookup tries its XDG variable, then the home folder. An empty string means no home was found and
 * is passed up unchanged, so no suffix turns it into a path under the root. MakeUserDir reports
 * that empty string as an error.
 */
#include "config/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorvan {
namespace {
constexpr char kProgramFolder[] = "/quorvan";

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry && entry->pw_dir && entry->pw_dir[0] == '/') return entry->pw_dir;
  return {};
}

std::string ProgramDir(const char* variable, const char* fallback) {
  const std::string base = XdgBaseDir(variable, fallback);
  return base.empty() ? base : base + kProgramFolder;
}
}  // namespace

std::string XdgBaseDir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const std::string home = HomeDir();
  return home.empty() ? home : home + "/" + fallback;
}

std::string UserConfigDir() { return ProgramDir("XDG_CONFIG_HOME", ".config"); }
std::string UserDataDir() { return ProgramDir("XDG_DATA_HOME", ".local/share"); }
std::string UserCacheDir() { return ProgramDir("XDG_CACHE_HOME", ".cache"); }
std::string UserReportsDir() {
  const std::string data = UserDataDir();
  return data.empty() ? data : data + "/reports";
}

bool MakeUserDir(const std::string& path, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "no home folder to keep the user's files in";
    return false;
  }
  // Parents come first, as mkdir makes one level: "/a/b" gives "/a", then "/a/b". At npos, substr
  // yields the whole path, the last round.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make the folder '" + part + "': " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  // EEXIST also covers a plain file of that name, so the final path is checked; stat follows
  // links, so a link to a folder passes.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "'" + path + "' is not a folder";
    return false;
  }
  return true;
}

}  // namespace quorvan
