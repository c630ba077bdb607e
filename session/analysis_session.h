#pragma once
// Everything one analysis window owns, without any window: configuration,
// skin, analysis settings, the merged track with its range and report tables,
// and the fuel records. The desktop program and the command line each own one,
// so both run exactly the same analysis.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/gps_records.h"
#include "acquisition/sd_config.h"
#include "acquisition/track_join.h"
#include "analysis/analysis_settings.h"
#include "analysis/mark_events.h"
#include "analysis/report_frame.h"
#include "analysis/rule_captions.h"
#include "config/config_setup.h"
#include "config/skin_manager.h"
#include "fuel/db_manager.h"
#include "fuel/oil_info.h"

namespace quorvan {

class Notifier;

struct RunView;

constexpr int kMaxRecordings = 20;

struct AnalysisSession {
  Notifier* notifier = nullptr;  // where messages for the user go; called on the session's own thread only

  // Configuration and skin, read once when the session opens.
  std::string baseDir;             // the folder of Config.ini; its path values are found from it
  card::DiscoveryRoots cardRoots;  // where the camera's card is looked for
  CIniConfigSetup config;
  CSkinManager skin;
  std::string defaultDeviceConfigPath;
  std::string templatePath;
  std::string gisPath;         // the address database (quorvan::AddressDatabaseFile)
  int32_t gisProblemTold = 0;  // the library's code for what the start-up check told of it, or 0
  AnalysisSettings settings;
  DateTimeStyle style;
  ReportCounter reportCounter;

  // The selection of a run.
  std::vector<std::string> recordings;  // at most 20 log paths in the window
  LogLoadHints recordingHints;          // what is known of them before they are read (the command line's log index)
  std::string carInfo;
  int64_t rangeStart = 0;  // the two date pickers, inclusive
  int64_t rangeEnd = 0;

  // What runs produce. A run builds them apart and commits them in one step
  // when it is finished (quorvan::AnalysisJob), so between two runs they
  // belong to the thread that owns the session.
  CSortGpsArray track;
  RangeIndices range;
  ReportRegistry reports;
  RuleCaptions ruleCaptions;
  std::vector<COilInfo> oilInfos;
  std::vector<COilGps> oilGps;
  CDBManager store;
  int logsRead = 0;                     // logs the last reloading run could read
  int logsWithSamples = 0;              // of those, the logs that gave at least one sample
  std::vector<LogOutcome> logOutcomes;  // what the last reloading run found of each recording
  bool dataLoaded = false;
  bool runInProgress = false;  // a job of this session has started and is not finished
  bool ecoStart = false;
  int currentTab = -1;
  int gridWidths[kReportTabCount] = {};  // client widths the tables are fitted to; 0 keeps column widths
  // A window looks addresses up later and shows that it waits for them; a
  // command line run without lookup leaves places empty.
  bool addressesToCome = true;
  // A window shows its runs: every run that gets through then builds all
  // eight tables and the run's view on its worker, so that showing them is
  // only taking them over. The view of the last run that got through, or
  // none after a cancelled run (and before the first).
  bool showsRuns = false;
  std::shared_ptr<const quorvan::RunView> view;

  ReportInputs Inputs();  // what the builders read; a filled fuel row sets ecoStart
  // The file the path value of key names (quorvan::ResolveConfigPath from baseDir).
  std::string PathFromConfig(int key) const;
};

// The start of a session, as a window starts: reads Config.ini in baseDir
// (with the last-run file of the user's own Config.ini),
// loads the analysis settings (taking the four device thresholds from the
// camera's card when a candidate drive carries the device configuration
// file, else reading the default one and keeping the configured values), the
// skin and its date style, opens the fuel store, does the start-of-day
// bookkeeping of the report counter and checks the address database
// (telling the user, naming the file, when it cannot serve). The card is looked for in the
// trees of cardRoots, which the session keeps for the Setup command. A
// Config.ini or skin that is there but cannot be read is told too. A session
// for commands that only read opens the fuel store with
// CDBManager::Access::ReadOnly.
void OpenSession(AnalysisSession& session, const std::string& baseDir, Notifier& notifier,
                 const card::DiscoveryRoots& cardRoots = {},
                 CDBManager::Access storeAccess = CDBManager::Access::ReadWrite);
// The two halves of OpenSession, for a window that shapes itself in between:
// Config.ini, the card, analysis settings, skin and date style; then the fuel
// store, the template path, the speed interval, the report counter and the
// address database check.
void OpenSessionSettings(AnalysisSession& session, const std::string& baseDir, Notifier& notifier,
                         const card::DiscoveryRoots& cardRoots = {});
void OpenSessionStores(AnalysisSession& session, Notifier& notifier,
                       CDBManager::Access storeAccess = CDBManager::Access::ReadWrite);

// A session that runs as model runs, beside it: the configuration, skin,
// settings and date style model opened with (nothing is read again, the card
// is not looked for), and the same fuel store opened anew with its access.
// Each of several runs side by side takes a session of its own.
void OpenSessionLike(AnalysisSession& session, const AnalysisSession& model, Notifier& notifier);

// The two caption lines of every tab, from the settings and the selection's dates.
void RebuildRuleCaptions(AnalysisSession& session);

// What the file at path is to the session when the analysis reads it: its
// Config.ini, skin, device configuration, report template, fuel or address
// database, or one of its logs ("the report template", "the GPS log
// logs/a.gog"). Nothing when it is none of them. A report written over one
// of them would destroy what the next run needs.
std::optional<std::string> SessionInputAt(const AnalysisSession& session, const std::string& path);

// What a run tells when no sample lies in its range: the skin's
// SelectionDateError, and which days the analysed logs do hold.
std::string NoRecordingInRangeText(const AnalysisSession& session);

// The print header of a tab, which also heads its exports.
std::string ReportTitle(const AnalysisSession& session, int tab);

}  // namespace quorvan
