// The programs as `cmake --install` lays them out, run by users from their
// homes: each user's own settings are made from the shipped defaults on the
// first start and lead to the installed data, a Config.ini of the current
// directory or --config still wins, two users share nothing, and where no
// Config.ini is found or can be made one message says so and nothing is
// written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kReport = {"report", "--from", "2026-12-14", "--to", "2026-12-16"};

class InstalledProgramTest : public ::testing::Test {
 protected:
  // One installation for the suite.
  static void SetUpTestSuite() {
    prefix_ = new ScratchDirectory;
    const std::string command = std::string("'" QUORVAN_CMAKE "' --install '" QUORVAN_BUILD_DIR "' --prefix '") +
                                prefix_->Path() + "' > '" + prefix_->File("install.log") + "' 2>&1";
    installed_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(installed_) << ReadWholeFile(prefix_->File("install.log"));
    ASSERT_TRUE(scratch_.IsCreated());
  }

  static std::string Installed(const std::string& path) { return prefix_->File(path); }
  static std::string Logs() { return Installed("share/quorvan/logs"); }

  // A user's home with nothing in it yet.
  std::string NewHome(const std::string& name) const {
    const std::string home = scratch_.File(name);
    fs::create_directories(home);
    return home;
  }
  // The environment of a user of that home, the XDG folders left to their
  // defaults.
  static std::vector<std::string> UserEnv(const std::string& home) {
    return {"HOME=" + home, "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LC_ALL=C", "TZ=Asia/Tokyo"};
  }
  static ProgramResult Run(const std::string& home, const std::string& dir, std::vector<std::string> args) {
    return RunProgramAt(Installed("bin/quorvan"), dir, std::move(args), UserEnv(home));
  }
  static std::vector<std::string> ReportOf(const std::string& logs, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = kReport;
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(logs);
    return args;
  }

  static ScratchDirectory* prefix_;
  static bool installed_;
  ScratchDirectory scratch_;
};
ScratchDirectory* InstalledProgramTest::prefix_ = nullptr;
bool InstalledProgramTest::installed_ = false;

TEST_F(InstalledProgramTest, AFirstStartMakesTheUsersSettingsThatLeadToTheInstalledData) {
  const std::string home = NewHome("ann");
  const ProgramResult first = Run(home, home, ReportOf(Logs()));
  ASSERT_EQ(first.status, 0) << testing::PrintToString(first);
  EXPECT_NE(first.err.find("made your settings " + home + "/.config/quorvan/Config.ini"), std::string::npos)
      << first.err;
  const std::string settings = ReadWholeFile(home + "/.config/quorvan/Config.ini");
  EXPECT_NE(settings.find("GIS=" + Installed("share/quorvan/Jp_addr_2011.gis")), std::string::npos) << settings;
  EXPECT_NE(settings.find("Database=" + home + "/.local/share/quorvan/fuel.db"), std::string::npos) << settings;
  EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/quorvan/fuel.db"));
  EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/quorvan/last-run.ini"));
  // The places come from the installed address database, through the
  // installed library; geocode finds the same database through the settings.
  const ProgramResult trips =
      Run(home, home, {"trips", "--from", "2026-12-14", "--to", "2026-12-14", "--format", "csv", Logs()});
  ASSERT_EQ(trips.status, 0) << testing::PrintToString(trips);
  EXPECT_NE(trips.out.find(",東京都渋谷区渋谷2丁目付近,"), std::string::npos) << trips.out;
  const ProgramResult place = Run(home, home, {"geocode", "35.658", "139.701"});
  EXPECT_EQ(place.status, 0) << testing::PrintToString(place);
  EXPECT_EQ(place.out.rfind("東京都", 0), 0u) << place.out;

  // The next start reads them as they are, and the build's own program reads
  // them alike through --config.
  const ProgramResult again = Run(home, home, ReportOf(Logs()));
  ASSERT_EQ(again.status, 0) << testing::PrintToString(again);
  EXPECT_EQ(again.err.find("made your settings"), std::string::npos) << again.err;
  EXPECT_EQ(again.out, first.out);
  std::vector<std::string> viaConfig = {"-C", home + "/.config/quorvan"};
  for (const std::string& a : ReportOf(Logs())) viaConfig.push_back(a);
  const ProgramResult built = RunProgram("quorvan", home, viaConfig, UserEnv(home));
  ASSERT_EQ(built.status, 0) << testing::PrintToString(built);
  EXPECT_EQ(built.out, first.out);
}

TEST_F(InstalledProgramTest, AConfigIniOfTheCurrentDirectoryOrTheOneGivenWins) {
  // The shipped defaults are a Config.ini of their own, found from their folder.
  const std::string home = NewHome("ann");
  const std::string shipped = Installed("share/quorvan");
  const ProgramResult sample = RunProgram("quorvan", QUORVAN_BUILD_DIR "/data", ReportOf("logs"), UserEnv(home));
  ASSERT_EQ(sample.status, 0) << testing::PrintToString(sample);
  for (const ProgramResult& r : {Run(home, shipped, ReportOf("logs")), Run(home, home, [&] {
                                   std::vector<std::string> args = {"--config", shipped};
                                   for (const std::string& a : ReportOf(Logs())) args.push_back(a);
                                   return args;
                                 }())}) {
    EXPECT_EQ(r.status, 0) << testing::PrintToString(r);
    EXPECT_EQ(r.out, sample.out);
  }
  EXPECT_FALSE(fs::exists(home + "/.config")) << "no settings of the user's are made";
}

TEST_F(InstalledProgramTest, TwoUsersKeepTheirOwnFillUpsAndReportCounter) {
  const std::string ann = NewHome("ann"), bob = NewHome("bob");
  const std::string shippedConfig = ReadWholeFile(Installed("share/quorvan/Config.ini"));
  const std::string shippedFuel = ReadWholeFile(Installed("share/quorvan/fuel.db"));
  struct {
    std::string home;
    const char* quantity;
    int reports;
  } users[] = {{ann, "31.5", 1}, {bob, "12.25", 2}};
  for (const auto& u : users) {
    const ProgramResult added =
        Run(u.home, u.home,
            {"fuel", "add", "--car", "0000", "--date", "2026-12-14", "--time", "07:30", "--qty", u.quantity});
    ASSERT_EQ(added.status, 0) << testing::PrintToString(added);
    for (int i = 0; i < u.reports; ++i) {
      const ProgramResult report =
          Run(u.home, u.home,
              {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--xlsm", "day" + std::to_string(i) + ".xlsm",
               "--form", "company=" + u.home.substr(u.home.rfind('/') + 1), Logs()});
      ASSERT_EQ(report.status, 0) << testing::PrintToString(report);
    }
  }
  for (const auto& u : users) {
    const ProgramResult list = Run(u.home, u.home, {"fuel", "list", "--car", "0000"});
    ASSERT_EQ(list.status, 0) << testing::PrintToString(list);
    EXPECT_NE(list.out.find(std::string("07:30:00\t") + (u.home == ann ? "31.50" : "12.25")), std::string::npos)
        << list.out;
    EXPECT_EQ(list.out.find(u.home == ann ? "12.25" : "31.50"), std::string::npos) << list.out;
    const std::string lastRun = ReadWholeFile(u.home + "/.local/share/quorvan/last-run.ini");
    EXPECT_NE(lastRun.find("LastReportNum=" + std::to_string(u.reports)), std::string::npos) << lastRun;
    EXPECT_NE(lastRun.find("CompanyName=" + u.home.substr(u.home.rfind('/') + 1)), std::string::npos) << lastRun;
  }
  EXPECT_EQ(ReadWholeFile(Installed("share/quorvan/Config.ini")), shippedConfig);
  EXPECT_EQ(ReadWholeFile(Installed("share/quorvan/fuel.db")), shippedFuel);
}

TEST_F(InstalledProgramTest, WhereNoneIsFoundOrCanBeMadeOneMessageSaysSoAndNothingIsWritten) {
  const std::string home = NewHome("ann"), here = NewHome("here");
  std::ofstream(home + "/.config") << "a file where the settings' folder would go";
  const ProgramResult cli = Run(home, here, ReportOf(Logs()));
  EXPECT_EQ(cli.status, 1) << testing::PrintToString(cli);
  EXPECT_EQ(cli.err, "quorvan report: no Config.ini in " + here + ", and none could be made in " + home +
                         "/.config/quorvan: cannot make the folder '" + home +
                         "/.config/quorvan': Not a directory (run where one is, or give --config DIR)\n");

  // The window of the build tree, which has no installed data to make any
  // from, started where there is no Config.ini: one message, no junk file.
  const ProgramResult window = RunProgram("Quorvan_Analysis", here, {}, {"QT_QPA_PLATFORM=offscreen", "HOME=" + home});
  EXPECT_EQ(window.status, 1) << testing::PrintToString(window);
  EXPECT_NE(window.err.find("Quorvan_Analysis: no Config.ini in " + here + " (start the program where one is)\n"),
            std::string::npos)
      << window.err;
  EXPECT_TRUE(fs::is_empty(here));
}

TEST_F(InstalledProgramTest, BothProgramsHelpWithoutADisplayOrSettings) {
  const std::string home = NewHome("ann");
  for (const char* program : {"bin/quorvan", "bin/Quorvan_Analysis"}) {
    for (const char* option : {"--help", "--version"}) {
      const ProgramResult r =
          RunProgramAt(Installed(program), home, {option}, {"HOME=" + home, "DISPLAY", "WAYLAND_DISPLAY"});
      EXPECT_EQ(r.status, 0) << program << " " << option << testing::PrintToString(r);
      EXPECT_NE(r.out.find(std::string(option) == "--help" ? "Settings: Config.ini" : " 0."), std::string::npos)
          << program << " " << option << r.out;
    }
  }
  EXPECT_TRUE(fs::is_empty(home));
}

}  // namespace
