#include "session/analysis_session.h"

#include "analysis/date_time_text.h"
#include "analysis/rule_captions.h"
#include "base/file_read.h"
#include "base/lenient_numbers.h"
#include "base/notifier.h"
#include "config/config_location.h"
#include "session/address_database.h"

namespace quorvan {

namespace {
// Without fuel records the reports still work, so a store that cannot be
// opened is worth a warning, not a stop. A missing Database key names no file:
// nothing is created in its place.
void OpenFuelStore(AnalysisSession& session, Notifier& notifier, CDBManager::Access access) {
  const std::string name = session.config.GetValue(CFG_Database);
  if (name == "0" || name.empty()) {
    notifier.ShowMessage(session.skin.Message(MSG_FuelNoDatabase), MessageIcon::Warning);
    return;
  }
  session.store.OpenStore(session.PathFromConfig(CFG_Database), access);
  if (!session.store.IsOpen())
    notifier.ShowMessage(session.skin.Message(MSG_FuelNotOpened, {session.store.LastError()}), MessageIcon::Warning);
}

// The camera's card, when it is there with its configuration file, is the
// camera's truth: its four thresholds replace the configured ones.
void LoadStartSettings(AnalysisSession& session, Notifier& notifier) {
  CSDConfig sd(session.config.GetValue(CFG_SDCardPath), session.cardRoots);
  // The file is searched for only once a candidate drive was found; both must succeed before
  // GetFoundPath is used below.
  const bool onCard = sd.Find(0) > 0 && sd.Find(1) > 0;
  LoadAnalysisSettings(session.settings, session.config, session.skin.DeviceConfig(),
                       onCard ? sd.GetFoundPath() : session.defaultDeviceConfigPath, onCard, onCard, notifier);
}

const int kPrintHeaderKeys[kReportTabCount] = {TXT_PrintHeaderReport, TXT_PrintHeaderPark,   TXT_PrintHeaderAcc,
                                               TXT_PrintHeaderBrake,  TXT_PrintHeaderEco,    TXT_PrintHeaderOil,
                                               TXT_PrintHeaderSpeed,  TXT_PrintHeaderSummary};
}  // namespace

std::string AnalysisSession::PathFromConfig(int key) const {
  return quorvan::ResolveConfigPath(baseDir, config.GetValue(key));
}

// The result holds a pointer to ecoStart, so the session must stay alive and in place while
// builders use it.
ReportInputs AnalysisSession::Inputs() {
  return MakeReportInputs(track, settings, skin, style, range, oilInfos, &ecoStart, gridWidths, addressesToCome);
}

void OpenSessionSettings(AnalysisSession& session, const std::string& baseDir, Notifier& notifier,
                         const card::DiscoveryRoots& cardRoots) {
  session.notifier = &notifier;
  session.baseDir = baseDir;
  session.cardRoots = cardRoots;
  CIniConfigSetup& config = session.config;
  config.SetFilePath(baseDir + "/Config.ini");
  config.SetLastRunPath(quorvan::LastRunFileFor(baseDir));
  config.ReadAll();
  if (!config.ReadError().Empty())
    notifier.ShowMessage("Cannot use " + quorvan::ReadErrorText(config.ReadError()) +
                             ". Every setting reads as 0, and the analysis uses its shipped thresholds.",
                         MessageIcon::Warning);
  session.defaultDeviceConfigPath = session.PathFromConfig(CFG_DefCfgPath);
  LoadStartSettings(session, notifier);
  session.skin.SetImageFolder(session.PathFromConfig(CFG_ImagePath));
  session.skin.SetSkinFile(session.PathFromConfig(CFG_SkinPath));
  session.skin.LoadSkin();
  if (!session.skin.LoadError().Empty())
    notifier.ShowMessage(
        "Cannot read the skin " + quorvan::ReadErrorText(session.skin.LoadError()) + "; its texts stay empty.",
        MessageIcon::Warning);
  session.style = DateTimeStyleFromSkin(session.skin);
}

void OpenSessionStores(AnalysisSession& session, Notifier& notifier, CDBManager::Access storeAccess) {
  CIniConfigSetup& config = session.config;
  OpenFuelStore(session, notifier, storeAccess);
  session.templatePath = session.PathFromConfig(CFG_ReportSrc);
  session.settings.speedInterval = ReadSpeedInterval(session.config, notifier);
  session.reportCounter = StartOfDayBookkeeping(config, TodayText());
  const std::string gisValue = config.GetValue(CFG_GIS);
  session.gisPath = quorvan::AddressDatabaseFile(session.baseDir, gisValue);
  session.gisProblemTold = quorvan::CheckAddressDatabaseAtStart(session.gisPath, gisValue, notifier);
}

void OpenSession(AnalysisSession& session, const std::string& baseDir, Notifier& notifier,
                 const card::DiscoveryRoots& cardRoots, CDBManager::Access storeAccess) {
  OpenSessionSettings(session, baseDir, notifier, cardRoots);
  OpenSessionStores(session, notifier, storeAccess);
}

void OpenSessionLike(AnalysisSession& session, const AnalysisSession& model, Notifier& notifier) {
  session.notifier = &notifier;
  session.baseDir = model.baseDir;
  session.cardRoots = model.cardRoots;
  session.config = model.config;
  session.skin = model.skin;
  session.defaultDeviceConfigPath = model.defaultDeviceConfigPath;
  session.templatePath = model.templatePath;
  session.gisPath = model.gisPath;
  session.gisProblemTold = model.gisProblemTold;
  session.settings = model.settings;
  session.style = model.style;
  session.reportCounter = model.reportCounter;
  session.addressesToCome = model.addressesToCome;
  if (model.store.IsOpen()) {
    session.store.SetBusyTimeout(model.store.BusyTimeout());
    session.store.OpenStore(model.store.Path(), model.store.OpenedAccess());
    if (!session.store.IsOpen())
      notifier.ShowMessage(session.skin.Message(MSG_FuelNotOpened, {session.store.LastError()}), MessageIcon::Warning);
  }
}

void RebuildRuleCaptions(AnalysisSession& session) {
  session.ruleCaptions = BuildRuleCaptions(session.settings, session.skin, session.rangeStart, session.rangeEnd);
}

std::optional<std::string> SessionInputAt(const AnalysisSession& session, const std::string& path) {
  const std::string database = session.store.IsOpen() ? session.store.Path() : session.PathFromConfig(CFG_Database);
  const std::pair<std::string, int> inputs[] = {
      {session.config.FilePath(), MSG_InputConfig}, {session.config.LastRunPath(), MSG_InputConfig},
      {session.skin.SkinFile(), MSG_InputSkin},     {session.defaultDeviceConfigPath, MSG_InputDeviceConfig},
      {session.templatePath, MSG_InputTemplate},    {database, MSG_InputFuelDatabase},
      {session.gisPath, MSG_InputAddressDatabase},
  };
  for (const auto& [input, what] : inputs)
    if (quorvan::IsSameFile(path, input)) return session.skin.GetMessage(what);
  for (const std::string& log : session.recordings)
    if (quorvan::IsSameFile(path, log)) return session.skin.Message(MSG_InputLog, {log});
  return std::nullopt;
}

std::string NoRecordingInRangeText(const AnalysisSession& session) {
  const CSortGpsArray& track = session.track;
  std::string first, last;
  for (int i = 0; i < track.GetSize() && first.empty(); ++i) first = SampleDateText(track[i], session.style);
  for (int i = track.GetSize() - 1; i >= 0 && last.empty(); --i) last = SampleDateText(track[i], session.style);
  const std::string span =
      first.empty() ? session.skin.Message(MSG_LogsEmpty) : session.skin.Message(MSG_LogsSpan, {first, last});
  return session.skin.GetText(TXT_SelectionDateError) + "\n" + span;
}

std::string ReportTitle(const AnalysisSession& session, int tab) {
  // A tab outside the table, such as the initial currentTab of -1, gives an empty title instead of
  // reading past the array.
  return tab >= 0 && tab < kReportTabCount ? session.skin.GetText(kPrintHeaderKeys[tab]) : std::string();
}

}  // namespace quorvan
