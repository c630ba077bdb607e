#include "session/analysis_session.h"

#include <sys/stat.h>

#include "base/lenient_numbers.h"
#include "base/notifier.h"

namespace {
bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Without fuel records the reports still work, so a store that cannot be
// opened is worth a warning, not a stop. A missing Database key names no file:
// nothing is created in its place.
void OpenFuelStore(AnalysisSession& session, Notifier& notifier) {
  const std::string name = session.config.GetValue(CFG_Database);
  if (name == "0" || name.empty()) {
    notifier.ShowMessage("Config.ini names no fuel database (key Database); fuel records are not available.",
                         MessageIcon::Warning);
    return;
  }
  session.store.OpenStore(session.baseDir + name);
  if (!session.store.IsOpen())
    notifier.ShowMessage("The fuel database cannot be opened: " + session.store.LastError(), MessageIcon::Warning);
}

const int kPrintHeaderKeys[kReportTabCount] = {TXT_PrintHeaderReport, TXT_PrintHeaderPark, TXT_PrintHeaderAcc,
                                               TXT_PrintHeaderBrake,  TXT_PrintHeaderEco,  TXT_PrintHeaderOil,
                                               TXT_PrintHeaderSpeed,  TXT_PrintHeaderSummary};
}  // namespace

ReportInputs AnalysisSession::Inputs() {
  ReportInputs inputs{};
  inputs.track = &track;
  inputs.settings = &settings;
  inputs.skin = &skin;
  inputs.style = style;
  inputs.range = range;
  inputs.oilInfos = &oilInfos;
  inputs.ecoStart = &ecoStart;
  for (int t = 0; t < kReportTabCount; ++t) inputs.gridWidths[t] = gridWidths[t];
  return inputs;
}

void OpenSession(AnalysisSession& session, const std::string& baseDir, Notifier& notifier) {
  session.notifier = &notifier;
  session.baseDir = baseDir;
  CIniConfigSetup& config = session.config;
  config.SetFilePath(baseDir + "/Config.ini");
  config.ReadAll();
  session.defaultDeviceConfigPath = baseDir + config.GetValue(CFG_DefCfgPath);
  LoadAnalysisSettings(session.settings, config, session.skin.DeviceConfig(), session.defaultDeviceConfigPath, false,
                       false, notifier);
  session.skin.SetImageFolder(baseDir + config.GetValue(CFG_ImagePath));
  session.skin.SetSkinFile(baseDir + config.GetValue(CFG_SkinPath));
  session.skin.LoadSkin();
  session.style = DateTimeStyleFromSkin(session.skin);
  OpenFuelStore(session, notifier);
  session.templatePath = baseDir + config.GetValue(CFG_ReportSrc);
  session.settings.speedInterval = ReadSpeedInterval(config);
  session.reportCounter = StartOfDayBookkeeping(config, TodayText());
  session.gisName = config.GetValue(CFG_GIS);
  if (!FileExists(baseDir + session.gisName))
    notifier.ShowMessage("Cannot find GIS database file.\nReinstall, please.", MessageIcon::Error);
}

std::string ReportTitle(const AnalysisSession& session, int tab) {
  return tab >= 0 && tab < kReportTabCount ? session.skin.GetText(kPrintHeaderKeys[tab]) : std::string();
}
