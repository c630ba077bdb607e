#pragma once
// Where a start finds Config.ini, and where a user's own one is made: the
// one place that knows it. In order:
//   1. --config DIR, when given;
//   2. a Config.ini in the current directory (the build tree's data folder,
//      a folder of the user's own, the tests);
//   3. for an installed program, the user's own Config.ini in the
//      configuration home ($XDG_CONFIG_HOME/quorvan), made on the first start
//      from the shipped defaults: its paths lead to the installed read-only
//      data and to the user's own fuel database in the data home, and the
//      last-run keys (the report counter, the last company and branch) are
//      kept in the data home too (LastRunFileFor).
// A program that is not installed (one run from its build tree) stops after 2,
// as it always did; so do the tests, whatever the machine's user keeps.
#include <string>

namespace quorvan {

struct ConfigSearch {
  std::string givenDir;    // --config DIR; empty when none was given
  std::string currentDir;  // the directory the program was started in
  // The installed program's read-only data, the shipped Config.ini among it
  // (InstalledDataDir); empty for a program that is not installed.
  std::string sharedDataDir;
  // Whether the user's own is made when it is not there yet (for a start that
  // reads the settings); without, a start where none is found says so.
  bool makeUsersOwn = true;
};

struct ConfigLocation {
  // The folder of the Config.ini to read: the given one made absolute, the
  // current one, or the user's configuration folder. Path values of
  // Config.ini are found from it (ResolveConfigPath).
  std::string directory;
  bool perUser = false;  // the user's own Config.ini
  bool made = false;     // made by this start from the shipped defaults
  // Why no Config.ini was found and none could be made: one message for the
  // user; empty when directory holds one (or is the folder given).
  std::string error;

  bool Found() const { return error.empty(); }
  std::string ConfigPath() const { return directory + "/Config.ini"; }
};

// What both programs' help says of where the settings are.
extern const char kSettingsHelp[];

// Where this start's Config.ini is (see the top of this file). A folder given
// is taken as it is: whether it holds a Config.ini its reader says.
ConfigLocation LocateConfig(const ConfigSearch& search);

// The installed read-only data of the running program: the folder QUORVAN_
// DATA_FROM_PROGRAM names from the program's own folder (../share/quorvan),
// when the shipped Config.ini is in it; empty otherwise.
std::string InstalledDataDir();

// The file of the last-run keys for the Config.ini in configDir: the data
// home's "last-run.ini" for the user's own Config.ini (however it is
// reached), empty for any other, whose last-run keys stay in it.
std::string LastRunFileFor(const std::string& configDir);

// The file a path value of Config.ini names: the value joined to base, the
// folder of Config.ini, with no separator added ("/skin/English.ini" beside
// it). A value whose first folder is not in base but is a folder at the root
// of the file system ("/usr/share/...", "/home/...") is a full path and
// taken as it stands: the user's own Config.ini leads to the installed data
// that way.
std::string ResolveConfigPath(const std::string& base, const std::string& value);

}  // namespace quorvan
