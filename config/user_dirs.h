#pragma once
// Where this program keeps a user's own files, as Linux desktop programs do
// (the XDG base directory rules): settings under the configuration home,
// the fuel database, report counter and log archive under the data home.
#include <string>

namespace quorvan {

// $XDG_CONFIG_HOME/quorvan, else ~/.config/quorvan.
std::string UserConfigDir();
// $XDG_DATA_HOME/quorvan, else ~/.local/share/quorvan.
std::string UserDataDir();
// $XDG_CACHE_HOME/quorvan, else ~/.cache/quorvan.
std::string UserCacheDir();
// Where the window saves the reports it makes for the user to keep (the
// fleet report's pages): "reports" in UserDataDir().
std::string UserReportsDir();

// The base folder that `variable` names when it holds an absolute path (the
// rules ignore a relative one), else `fallback` under the home folder; empty
// when neither $HOME nor the password database gives a home.
std::string XdgBaseDir(const char* variable, const char* fallback);

// Makes `path` and every missing folder above it, private to the user
// (mode 0700 for the folders it makes); false with why in error.
bool MakeUserDir(const std::string& path, std::string& error);

}  // namespace quorvan
