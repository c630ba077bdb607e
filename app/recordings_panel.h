#pragma once
// The window's first two steps: the recordings (the logs picked with Browse,
// at most 20, or the vehicle's archive, into which the camera card's new
// logs are imported) with the vehicle they come from, and the period; Run
// analyses them, and the fleet report runs every vehicle of the archive.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTime>

#include <memory>
#include <vector>

#include "acquisition/sd_config.h"
#include "app/window_context.h"
#include "config/last_selection.h"

class QLocale;

namespace quorvan {

class ArchiveSource;
class CardImport;
class FleetReportCommand;

class RecordingsPanel : public QObject {
  Q_OBJECT
 public:
  // The pickers' calendars speak the language of locale; the camera's card
  // is looked for in the trees of cardRoots.
  RecordingsPanel(WindowContext& context, const QLocale& locale, const card::DiscoveryRoots& cardRoots);
  ~RecordingsPanel() override;

  // Browse: up to 20 of the logs picked become the recordings.
  void OnBrowse();
  // Makes the recordings of a run: the logs picked, or those of the archive
  // that the period needs; false when there are none (the archive's reason told).
  bool TakeRecordings();
  // The fields into the session (true: vehicle and range) or the session's vehicle into its field.
  void Exchange(bool saveAndValidate);
  // Run can act once there are recordings to analyse: otherwise its tip says why.
  void UpdatePlayState();

  void SetPickerTimes(int startHour, int startMinute, int endHour, int endMinute);
  int64_t PickerTime(bool end) const;
  // The folder, period and vehicle of the last session, and those to keep for the next.
  void RestoreLastSelection();
  quorvan::LastSelection LastSelection() const;

  // Whether the focus is in one of the fields, where Enter runs.
  bool HoldsFocus(const QWidget* focus) const;
  // The panel's controls in the order Tab takes them, Run and the fleet report last.
  std::vector<QWidget*> TabOrder() const;
  // The fields' backgrounds.
  void Paint(QPainter& painter) const;

  QLineEdit& RecordingField() { return *fileEdit_; }
  QLineEdit& CarField() { return *carEdit_; }
  QDateEdit& StartPicker() { return *startPicker_; }
  QDateEdit& EndPicker() { return *endPicker_; }
  QLabel& PickedNote() { return *pickedNote_; }
  ArchiveSource& Archive() { return *archive_; }
  CardImport& Card() { return *card_; }
  FleetReportCommand& Fleet() { return *fleet_; }

 private:
  WindowContext& context_;
  AnalysisSession& session_;
  PlacedPicture fileBackground_, timeBackground_;
  QLineEdit* fileEdit_ = nullptr;
  QLabel* pickedNote_ = nullptr;
  QLineEdit* carEdit_ = nullptr;
  QDateEdit* startPicker_ = nullptr;
  QDateEdit* endPicker_ = nullptr;
  QTime startTime_, endTime_;
  QString lastFolder_;  // of the logs picked last; Browse opens there
  std::unique_ptr<CardImport> card_;
  std::unique_ptr<FleetReportCommand> fleet_;
  ArchiveSource* archive_ = nullptr;
};

}  // namespace quorvan
