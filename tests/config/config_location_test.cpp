// Where a start finds Config.ini, how a user's own is made from the shipped
// defaults, and how its paths and last-run keys are found.
#include "config/config_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/config_setup.h"
#include "config/ini_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace fs = std::filesystem;

namespace {

// The paths start with a slash but are meant from the folder of the installed data. The last-run
// day, counter, company and branch are filled in so that a test can see them cleared in the user's
// copy, and OtherKey is there to see a key without an index survive.
const char kShipped[] =
    "; shipped\n[Config]\nEcoSpeed=80\nSkinPath=/skin/English.ini\nImagePath=/skin/images\nHtmlPath=/map/map.html\n"
    "DefCfgPath=/device/Default.cfg\nReportSrc=/template/report_template.xlsm\nGIS=/Jp_addr_2011.gis\n"
    "Database=/fuel.db\nLastRunDay=20261214\nLastReportNum=7\nCompanyName=Sample Co\nBranchName=Sample Branch\n"
    "OtherKey=kept\n";

// A machine with a home (its XDG folders left to their defaults), a current
// directory and the installed data, all in a scratch folder.
class ConfigLocationTest : public ScratchDirTest {
 protected:
  // The base class sets up first. No .config folder is made under home, so a first start has to
  // create the whole way to the user's Config.ini.
  void SetUp() override {
    ScratchDirTest::SetUp();
    for (const char* dir : {"home", "here", "share", "share/skin"}) fs::create_directories(Path(dir));
    WriteFile("share/Config.ini", kShipped);
  }
  // Leaves the fourth field, whether a missing Config.ini may be made, at its default; the tests
  // below rely on that default making one.
  quorvan::ConfigLocation Locate(const std::string& given = "") const {
    return quorvan::LocateConfig({given, Path("here"), Path("share")});
  }
  // With the XDG variables unset, the standard places are .config and .local/share under HOME.
  std::string UserConfig() const { return Path("home/.config/quorvan/Config.ini"); }
  std::string LastRun() const { return Path("home/.local/share/quorvan/last-run.ini"); }

  // Must stay declared before homeVariable_: members are initialised in the order of declaration,
  // and the next one takes its c_str(). Path() is therefore already called while the fixture is
  // constructed, before SetUp runs.
  const std::string home_ = Path("home");
  ScopedEnvironment homeVariable_{"HOME", home_.c_str()};
  // Without this, a developer's own XDG_CONFIG_HOME would lead the tests out of the scratch
  // folder.
  ScopedEnvironment config_{"XDG_CONFIG_HOME", nullptr};
  ScopedEnvironment data_{"XDG_DATA_HOME", nullptr};
};

TEST_F(ConfigLocationTest, TheGivenFolderThenTheCurrentOneThenTheUsersOwn) {
  struct {
    const char* name;
    const char* given;
    bool here, user, installed;
    const char* expected;  // folder under the scratch folder, "" for the user's
    bool perUser, made;
    // Having a default lets a row leave the field out; just the case that must not create anything
    // sets it to false.
    bool make = true;
  } cases[] = {
      {"GivenWins", "given", true, true, true, "given", false, false},
      {"GivenWithoutOneIsStillTheOne", "nowhere", true, true, true, "nowhere", false, false},
      {"CurrentBeforeTheUsers", "", true, true, true, "here", false, false},
      {"CurrentOfAProgramNotInstalled", "", true, false, false, "here", false, false},
      {"TheUsersOwn", "", false, true, true, "", true, false},
      {"TheUsersOwnWhenOnlyLooking", "", false, true, true, "", true, false, false},
      {"MadeOnTheFirstStart", "", false, false, true, "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one scratch folder, so what an earlier one wrote or had made is removed
    // before the next is laid out.
    fs::remove_all(Path("home/.config"));
    fs::remove(Path("here/Config.ini"));
    fs::create_directories(Path("given"));
    // The given folder has its file in every case, though just the first case asks for it. The
    // later ones so show that the folder counts by being given and not by being there.
    WriteFile("given/Config.ini", "[Config]\n");
    if (c.here) WriteFile("here/Config.ini", "[Config]\n");
    if (c.user) {
      fs::create_directories(Path("home/.config/quorvan"));
      WriteFile("home/.config/quorvan/Config.ini", "[Config]\n");
    }
    // An empty name is passed on as empty, since it means that no folder was given or installed;
    // Path would turn it into a place in the scratch folder.
    const quorvan::ConfigLocation location =
        quorvan::LocateConfig({*c.given ? Path(c.given) : "", Path("here"), c.installed ? Path("share") : "", c.make});
    // This holds for the folder "nowhere" as well, which does not exist: a given folder is taken
    // as it is, with no fall back to the others.
    EXPECT_TRUE(location.Found()) << location.error;
    EXPECT_EQ(location.directory, *c.expected ? Path(c.expected) : Path("home/.config/quorvan"));
    EXPECT_EQ(location.perUser, c.perUser);
    EXPECT_EQ(location.made, c.made);
  }
}

TEST_F(ConfigLocationTest, TheUsersOwnLeadsToTheInstalledDataAndKeepsTheirStateApart) {
  ASSERT_TRUE(Locate().made);
  CIniConfigSetup config;
  config.SetFilePath(UserConfig());
  config.ReadAll();
  EXPECT_EQ(config.GetValue(CFG_EcoSpeed), "80");
  // The shipped value was /skin/English.ini. The copy lies in another folder, so the path is
  // rewritten to lead to the installed file. The database goes to the user's data folder instead.
  EXPECT_EQ(config.GetValue(CFG_SkinPath), Path("share/skin/English.ini"));
  EXPECT_EQ(config.GetValue(CFG_GIS), Path("share/Jp_addr_2011.gis"));
  EXPECT_EQ(config.GetValue(CFG_Database), Path("home/.local/share/quorvan/fuel.db"));
  // The sample's counter, company and branch are not the user's.
  for (int key : {CFG_LastRunDay, CFG_CompanyName, CFG_BranchName})
    EXPECT_EQ(config.GetValue(key), "") << ConfigKeyName(key);
  // The day and the names above read empty, which means their keys are still there without a
  // value, since a missing key reads "0". The counter starts again from 0 in place of the shipped
  // 7.
  EXPECT_EQ(config.GetValue(CFG_LastReportNum), "0");
  // The shipped file's notes and the keys of others stay.
  const std::string made = ReadWholeFile(UserConfig());
  // The note was the first line of the shipped file. Looking for a line end before it shows that
  // the made file starts with something else.
  EXPECT_NE(made.find("\n; shipped\n"), std::string::npos) << made;
  EXPECT_EQ(ReadProfileString(UserConfig(), "Config", "OtherKey", "-", 99), "kept");
  // Every path value leads where it says, from the folder of the user's Config.ini.
  EXPECT_EQ(quorvan::ResolveConfigPath(Path("home/.config/quorvan"), config.GetValue(CFG_SkinPath)),
            Path("share/skin/English.ini"));
  // No last-run file has been written yet, so reading with its path set must still give the values
  // of Config.ini.
  config.SetLastRunPath(quorvan::LastRunFileFor(Path("home/.config/quorvan")));
  EXPECT_EQ(config.LastRunPath(), LastRun());
  config.ReadAll();
  EXPECT_EQ(config.GetValue(CFG_CompanyName), "");
  EXPECT_EQ(config.GetValue(CFG_LastReportNum), "0");

  struct stat info {};
  ASSERT_EQ(stat(Path("home/.config/quorvan").c_str(), &info), 0);
  // The folder is for its owner alone, whatever other permissions the scratch folder has.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(Path("here/Config.ini")));

  // Once made it is the user's: the next start reads it as it is.
  WriteFile("home/.config/quorvan/Config.ini", "[Config]\nEcoSpeed=95\n");
  const quorvan::ConfigLocation again = Locate();
  EXPECT_FALSE(again.made);
  EXPECT_EQ(ReadWholeFile(UserConfig()), "[Config]\nEcoSpeed=95\n");
}

TEST_F(ConfigLocationTest, WhereNoneIsFoundOrCanBeMadeOneMessageSaysWhy) {
  struct {
    const char* name;
    bool installed;
    // A plain file named .config makes it impossible to create the folder of that name, and does
    // so even for a superuser, whom permission bits would not stop.
    const char* homeFile;  // a file where the configuration folder would go
    const char* shipped;   // the shipped defaults, or nullptr when missing
    const char* message;
    bool make = true;
  } cases[] = {
      {"NotInstalled", false, nullptr, kShipped, "no Config.ini in "},
      {"NoFolderCanBeMade", true, ".config", kShipped, "none could be made in "},
      {"ShippedDefaultsUnreadable", true, nullptr, nullptr, "cannot read the shipped defaults"},
      {"OnlyLooking", true, nullptr, kShipped, "no Config.ini in ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the blocking file or folders of the case before, which would otherwise decide this
    // one.
    fs::remove_all(Path("home"));
    fs::create_directories(Path("home"));
    fs::remove_all(Path("share/Config.ini"));
    if (c.homeFile) WriteFile(std::string("home/") + c.homeFile, "x");
    // For unreadable defaults a folder takes the place of the file: it exists under the right
    // name, but reading it as a file fails for every user.
    if (c.shipped)
      WriteFile("share/Config.ini", c.shipped);
    else
      fs::create_directories(Path("share/Config.ini"));
    const quorvan::ConfigLocation location =
        quorvan::LocateConfig({"", Path("here"), c.installed ? Path("share") : "", c.make});
    EXPECT_FALSE(location.Found());
    EXPECT_NE(location.error.find(c.message), std::string::npos) << location.error;
    // The message also has to name the current folder, so that the user learns where was looked.
    EXPECT_NE(location.error.find(Path("here")), std::string::npos) << location.error;
    // A failed start must leave nothing half made behind, neither in the user's folder nor in the
    // current one.
    EXPECT_FALSE(fs::exists(UserConfig()));
    EXPECT_TRUE(fs::is_empty(Path("here")));
  }
}

TEST_F(ConfigLocationTest, TheLastRunKeysOfTheUsersOwnLiveInTheirFile) {
  ASSERT_TRUE(Locate().made);
  CIniConfigSetup config;
  config.SetFilePath(UserConfig());
  config.SetLastRunPath(LastRun());
  config.ReadAll();
  config.SetValue(CFG_EcoSpeed, "90");
  config.SetValue(CFG_LastReportNum, "3");
  config.SetValue(CFG_CompanyName, "Ann's Cabs");
  const int keys[] = {CFG_EcoSpeed, CFG_LastReportNum, CFG_CompanyName};
  // One call splits the keys over two files: the speed goes to Config.ini, the report number and
  // the company to the last-run file.
  ASSERT_TRUE(config.WriteValues(keys));
  EXPECT_EQ(ReadProfileString(UserConfig(), "Config", "EcoSpeed", "-", 99), "90");
  // Still the 0 from when the file was made. A fallback of "-" tells a stored value from a missing
  // key.
  EXPECT_EQ(ReadProfileString(UserConfig(), "Config", "LastReportNum", "-", 99), "0");
  EXPECT_EQ(ReadProfileString(LastRun(), "Config", "LastReportNum", "-", 99), "3");
  EXPECT_EQ(ReadProfileString(LastRun(), "Config", "CompanyName", "-", 99), "Ann's Cabs");
  config.SetValue(CFG_BranchName, "North");
  ASSERT_TRUE(config.WriteAll());
  // Even writing all keys leaves the empty branch name in Config.ini as it is and puts the new one
  // in the last-run file.
  EXPECT_EQ(ReadProfileString(UserConfig(), "Config", "BranchName", "-", 99), "");
  EXPECT_EQ(ReadProfileString(LastRun(), "Config", "BranchName", "-", 99), "North");

  // A last-run file that lacks a key leaves Config.ini's value.
  WriteFile("home/.config/quorvan/Config.ini", "[Config]\nCompanyName=Kept\nLastReportNum=9\n");
  WriteFile("home/.local/share/quorvan/last-run.ini", "[Config]\nLastReportNum=4\n");
  config.ReadAll();
  // Each key is looked up on its own: the company comes from Config.ini because the last-run file
  // lacks it, while for the report number the 4 there goes before the 9 in Config.ini.
  EXPECT_EQ(config.GetValue(CFG_CompanyName), "Kept");
  EXPECT_EQ(config.GetValue(CFG_LastReportNum), "4");
}

// WriteProfileString creates a file that is missing, but the writes of CIniConfigSetup must not.
// Otherwise closing a program started in some folder would leave a Config.ini there, and the next
// start would take it for its own.
TEST_F(ConfigLocationTest, NoWriteMakesAConfigIniThatIsNotThere) {
  CIniConfigSetup config;
  config.SetFilePath(Path("here/Config.ini"));
  config.ReadAll();
  config.SetValue(CFG_CompanyName, "0");
  EXPECT_FALSE(config.WriteValue(CFG_CompanyName));
  EXPECT_FALSE(config.WriteAll());
  EXPECT_FALSE(StoreLastRunKeys(config, ReportCounter{"20261214", 1}, "0", "0"));
  EXPECT_TRUE(fs::is_empty(Path("here"))) << "not even a lock file";
}

TEST_F(ConfigLocationTest, TheLastRunFileBelongsToTheUsersFolderHoweverItIsNamed) {
  ASSERT_TRUE(Locate().made);
  fs::create_symlink(Path("home/.config/quorvan"), Path("link"));
  EXPECT_EQ(quorvan::LastRunFileFor(Path("home/.config/quorvan")), LastRun());
  // The folder is recognised by what it is, not by its spelling: a link to it or a slash at the
  // end gives the same file. Any folder that is not the user's, whether it exists or not, gives an
  // empty path.
  EXPECT_EQ(quorvan::LastRunFileFor(Path("link")), LastRun());
  EXPECT_EQ(quorvan::LastRunFileFor(Path("home/.config/quorvan/")), LastRun());
  EXPECT_EQ(quorvan::LastRunFileFor(Path("here")), "");
  EXPECT_EQ(quorvan::LastRunFileFor(Path("missing")), "");
  EXPECT_TRUE(Locate(Path("link")).perUser);
}

TEST_F(ConfigLocationTest, PathValuesAreFoundFromConfigIniUnlessTheyAreFullPaths) {
  // Gives the base folder a usr of its own, so that /usr/share/x is found under it although the
  // system has a /usr too.
  fs::create_directories(Path("base/usr"));
  const std::string base = Path("base");
  const std::string outside = Path("share");  // a full path: its first folder is not in base
  struct {
    std::string value, expected;
  } cases[] = {
      {"/skin/English.ini", base + "/skin/English.ini"},
      {"/fuel.db", base + "/fuel.db"},
      {"/missing/file", base + "/missing/file"},
      {"skin.ini", base + "skin.ini"},  // joined with no separator, as always
      {"", base},
      {"0", base + "0"},
      {outside + "/skin/English.ini", outside + "/skin/English.ini"},
      {"/usr/share/x", base + "/usr/share/x"},  // the folder of Config.ini has it
      {"/../shared/x.gis", base + "/../shared/x.gis"},
  };
  // The result is the two texts put together, as "0" after the base shows, unless the value is a
  // full path. A first folder that base lacks is not enough to make it one: /missing/file still
  // goes under base.
  for (const auto& c : cases) EXPECT_EQ(quorvan::ResolveConfigPath(base, c.value), c.expected) << c.value;
}

}  // namespace
