#pragma once
// The camera's card as the source of recordings. While the window is open
// the mount table is watched; when a camera card is there at start or comes
// later, its logs are looked through on a thread of their own and, when some
// are not in the archive of the vehicle in the vehicle field yet, the window
// offers to import them (and asks once per vehicle whether to keep the
// videos too). The import runs behind the progress dialog, where Cancel
// stops it, and the window then says how many recordings were new.
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/sd_config.h"
#include "archive/log_import.h"
#include "session/import_job.h"

class QLineEdit;

namespace quorvan {

struct WindowContext;

class CardImport : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWatchPeriod = 1000;  // milliseconds between two looks at the mount table

  // Looks for the vehicle named in carField.
  CardImport(WindowContext& context, const QLineEdit& carField, card::DiscoveryRoots roots);
  ~CardImport() override;

  // Imports the new recordings of the card mounted now (asking which, with
  // several), without asking first: the archive menu's command.
  void ImportNow();
  // Looks at the mount table now, as the timer does.
  void Poll();
  bool IsBusy() const { return looking_ || job_ != nullptr; }
  // The archive the window imports into.
  std::string ArchiveFolder() const;

 signals:
  // A look through a card ended (with the number of new logs, -1 when it could not be told).
  void CardLookedAt(QString drive, int newLogs);
  // An import ended; its result is told to the user first.
  void ImportEnded(const quorvan::ImportResult& result);

 private:
  // The vehicle of the vehicle field, as a run takes it; empty (told) when
  // no folder can be named after it.
  std::string Vehicle();
  void LookAt(const std::string& drive, bool offer);
  void OnLooked(const std::string& drive, const std::string& vehicle, int newLogs, bool offer);
  void Import(const std::string& drive, const std::string& vehicle);
  // Whether the vehicle's videos are kept: asked once per vehicle.
  std::optional<bool> KeepVideos(const std::string& vehicle);
  void Finish();
  void JoinLook();

  WindowContext& context_;
  const QLineEdit& carField_;
  card::CardWatch watch_;
  card::DiscoveryRoots roots_;
  QTimer timer_;
  std::thread look_;
  std::atomic<bool> stopLooking_{false};
  bool looking_ = false;
  std::unique_ptr<quorvan::ImportJob> job_;
  std::string importVehicle_;
};

}  // namespace quorvan

Q_DECLARE_METATYPE(quorvan::ImportResult)
