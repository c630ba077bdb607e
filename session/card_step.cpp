#include "session/card_step.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/lenient_numbers.h"
#include "base/notifier.h"

namespace quorvan {

namespace {

// The device keeps its speeds as unsigned whole units.
int32_t DeviceSpeed(float speed) { return TruncateToInt(std::max(0.0, static_cast<double>(speed))); }

bool WriteThresholds(AnalysisSession& session, const std::string& path) {
  DeviceConfigFile& device = session.skin.DeviceConfig();
  const AnalysisSettings& s = session.settings;
  device.SetDeviceValue(1, DeviceSpeed(s.ecoSpeed));
  device.SetDeviceValue(2, s.ecoTime);
  device.SetDeviceValue(3, DeviceSpeed(s.parkingSpeed));
  device.SetDeviceValue(4, s.parkingTime);
  return device.WriteDeviceConfig(path, *session.notifier);
}

void LoadSettings(AnalysisSession& session, const std::string& deviceConfigPath, bool cardFile) {
  LoadAnalysisSettings(session.settings, session.config, session.skin.DeviceConfig(), deviceConfigPath, cardFile, false,
                       *session.notifier);
}

// Where the file goes on a card that lacks it; empty on Cancel.
std::string TargetOnCard(CSDConfig& sd, DriveChooser& chooser) {
  if (sd.GetDriveCount() == 1) return sd.GetDrive(0) + sd.RelativePath();
  std::vector<std::string> drives;
  for (int i = 0; i < sd.GetDriveCount(); ++i) drives.push_back(sd.GetDrive(i));
  std::string text;
  int index = -1;
  if (!chooser.ChooseDrive(drives, text, index)) return {};
  sd.Select(index);  // a typed drive selects nothing
  return text + sd.RelativePath();
}

CardStepOutcome WriteToCard(AnalysisSession& session, DriveChooser& chooser, std::string& cardPath) {
  CSDConfig sd(session.config.GetValue(CFG_SDCardPath), session.cardRoots);
  if (sd.Find(0) == 0) {
    LoadSettings(session, session.defaultDeviceConfigPath, false);
    return CardStepOutcome::NoCard;
  }
  if (sd.Find(1) > 0) {
    cardPath = sd.GetFoundPath();
    LoadSettings(session, sd.GetFoundPath(), true);
    return WriteThresholds(session, sd.GetFoundPath()) ? CardStepOutcome::UpdatedCard : CardStepOutcome::WriteFailed;
  }
  // The block is now the default file's: the card gets a copy of it.
  LoadSettings(session, session.defaultDeviceConfigPath, false);
  const std::string target = TargetOnCard(sd, chooser);
  if (target.empty()) return CardStepOutcome::Cancelled;
  sd.SetFoundPath(target);
  cardPath = target;
  // One level only: the card's folder for the file, as the camera keeps it.
  // A folder that is already there, or cannot be made, shows in the write.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  if (!folder.empty()) mkdir(folder.c_str(), 0777);
  return WriteThresholds(session, target) ? CardStepOutcome::CreatedOnCard : CardStepOutcome::WriteFailed;
}

}  // namespace

CardStepOutcome RunCardStep(AnalysisSession& session, DriveChooser& chooser, std::string* cardPath) {
  std::string written;
  const CardStepOutcome outcome = WriteToCard(session, chooser, written);
  if (cardPath) *cardPath = written;
  RebuildRuleCaptions(session);
  return outcome;
}

CardStepOutcome ApplyConfirmedSettings(AnalysisSession& session, DriveChooser& chooser, std::string* cardPath) {
  if (!session.config.WriteAll())
    session.notifier->ShowMessage(session.skin.Message(MSG_SettingsNotSaved, {session.config.FilePath()}),
                                  MessageIcon::Error);
  return RunCardStep(session, chooser, cardPath);
}

std::string CardStepReport(const AnalysisSession& session, CardStepOutcome outcome, const std::string& cardPath) {
  switch (outcome) {
    case CardStepOutcome::UpdatedCard:
    case CardStepOutcome::CreatedOnCard: {
      // The card is named by its mount point: the file's path without its
      // place on the card.
      const std::string relative = session.config.GetValue(CFG_SDCardPath);
      const bool ends = cardPath.size() > relative.size() &&
                        cardPath.compare(cardPath.size() - relative.size(), relative.size(), relative) == 0;
      return session.skin.Message(MSG_CardSettingsWritten,
                                  {ends ? cardPath.substr(0, cardPath.size() - relative.size()) : cardPath});
    }
    case CardStepOutcome::NoCard:
      return session.skin.Message(MSG_CardNotFound);
    case CardStepOutcome::Cancelled:
      return session.skin.Message(MSG_CardNotChosen);
    case CardStepOutcome::WriteFailed:
      break;
  }
  return {};
}

}  // namespace quorvan
