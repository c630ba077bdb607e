#include "app/card_import.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/halvern_dlg.h"
#include "app/sel_drive_dlg.h"
#include "archive/log_archive.h"
#include "archive/vehicle_folder.h"

namespace {

// A question with two answers in the skin's words; true for the first.
bool Ask(WindowServices& services, QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::Question, parent->windowTitle(), text, QMessageBox::NoButton, parent);
  QPushButton* first = box.addButton(yes, QMessageBox::AcceptRole);
  box.addButton(no, QMessageBox::RejectRole);
  box.setDefaultButton(first);
  services.ExecDialog(box);
  return box.clickedButton() == first;
}

}  // namespace

CardImport::CardImport(CHalvernDlg& window, card::DiscoveryRoots roots)
    : QObject(&window), window_(window), watch_(roots), roots_(std::move(roots)) {
  qRegisterMetaType<quorvan::ImportResult>();
  connect(&timer_, &QTimer::timeout, this, &CardImport::Poll);
  timer_.start(kWatchPeriod);
  // A card that is there at start is offered once the window is up.
  QTimer::singleShot(0, this, &CardImport::Poll);
}

CardImport::~CardImport() {
  stopLooking_ = true;
  JoinLook();
  job_.reset();  // an import still going is cancelled and waited for
}

void CardImport::JoinLook() {
  if (look_.joinable()) look_.join();
}

std::string CardImport::ArchiveFolder() const { return quorvan::ArchiveFolderFor(window_.Session().config.FilePath()); }

void CardImport::Poll() {
  for (const std::string& drive : watch_.NewDrives()) LookAt(drive, true);
}

std::string CardImport::Vehicle() {
  const QString text = window_.CarField().text().trimmed();
  const std::string vehicle = text.isEmpty() ? std::string("0000") : text.toStdString();
  std::string why;
  if (quorvan::VehicleFolderName(vehicle, &why)) return vehicle;
  window_.Services().ShowMessage(
      SkinMessage(window_.Session().skin, MSG_ArchiveVehicleName, {QString::fromStdString(why)}), MessageIcon::Warning);
  return {};
}

void CardImport::LookAt(const std::string& drive, bool offer) {
  // One card at a time; another that comes meanwhile is looked at after.
  if (looking_) {
    QTimer::singleShot(kWatchPeriod, this, [this, drive, offer] { LookAt(drive, offer); });
    return;
  }
  const std::string vehicle = Vehicle();
  if (vehicle.empty()) return;
  JoinLook();
  looking_ = true;
  stopLooking_ = false;
  const std::string folder = ArchiveFolder();
  const CMP4TextParser parser = window_.Parser();
  // Reading every log of a card takes a while: never on the window's thread.
  look_ = std::thread([this, drive, vehicle, folder, parser, offer] {
    const quorvan::SourceScan scan = quorvan::FindLogs({drive}, parser);
    int count = static_cast<int>(scan.logs.size());
    std::string error;
    // An archive not made yet holds nothing: every log is new.
    if (const auto archive = quorvan::LogArchive::Open(folder, quorvan::LogArchive::Access::ReadOnly, error))
      count = quorvan::CountNewLogs(*archive, vehicle, scan, [this] { return stopLooking_.load(); });
    QMetaObject::invokeMethod(
        this, [this, drive, vehicle, count, offer] { OnLooked(drive, vehicle, count, offer); }, Qt::QueuedConnection);
  });
}

void CardImport::OnLooked(const std::string& drive, const std::string& vehicle, int newLogs, bool offer) {
  looking_ = false;
  JoinLook();
  emit CardLookedAt(QString::fromStdString(drive), newLogs);
  const CSkinManager& skin = window_.Session().skin;
  const QString card = QString::fromStdString(drive);
  if (newLogs <= 0) {
    // Nothing to offer; asked for, the user hears so.
    if (!offer && newLogs == 0)
      window_.Services().ShowMessage(
          SkinMessage(skin, MSG_CardImportNothingNew, {card, QString::fromStdString(vehicle)}),
          MessageIcon::Information);
    return;
  }
  if (window_.Runs().IsRunning()) {
    // The progress dialog is up: the offer comes once the run is done.
    QTimer::singleShot(kWatchPeriod, this, [=, this] { OnLooked(drive, vehicle, newLogs, offer); });
    return;
  }
  if (offer &&
      !Ask(window_.Services(), &window_,
           SkinMessage(skin, MSG_CardImportOffer, {card, QString::number(newLogs), QString::fromStdString(vehicle)}),
           SkinMessage(skin, MSG_CardImportYes), SkinMessage(skin, MSG_CardImportLater)))
    return;
  Import(drive, vehicle);
}

std::optional<bool> CardImport::KeepVideos(const std::string& vehicle) {
  std::string error;
  const auto archive = quorvan::LogArchive::Open(ArchiveFolder(), quorvan::LogArchive::Access::ReadWrite, error);
  std::optional<bool> keep;
  if (!archive || !archive->KeepsVideos(vehicle, keep)) {
    window_.Services().ShowMessage(SkinMessage(window_.Session().skin, MSG_ArchiveNotRead,
                                               {QString::fromStdString(archive ? archive->Error() : error)}),
                                   MessageIcon::Error);
    return std::nullopt;
  }
  if (keep) return keep;
  const CSkinManager& skin = window_.Session().skin;
  keep = Ask(window_.Services(), &window_, SkinMessage(skin, MSG_CardImportVideos, {QString::fromStdString(vehicle)}),
             SkinMessage(skin, MSG_CardImportKeepVideos), SkinMessage(skin, MSG_CardImportLogsOnly));
  archive->SetKeepsVideos(vehicle, *keep);  // not kept: asked again next time, nothing worse
  return keep;
}

void CardImport::Import(const std::string& drive, const std::string& vehicle) {
  const std::optional<bool> keepVideos = KeepVideos(vehicle);
  if (!keepVideos) return;
  const CSkinManager& skin = window_.Session().skin;
  quorvan::ImportRequest request;
  request.vehicle = vehicle;
  request.sources = {drive};
  request.withVideo = *keepVideos;
  request.texts.step = skin.GetMessage(MSG_CardImportStep);
  request.texts.status = skin.GetMessage(MSG_CardImportStatus);
  importVehicle_ = vehicle;
  window_.Runs().Begin(
      [&] {
        job_ = quorvan::ImportJob::Start(ArchiveFolder(), request, window_.Parser(), window_.Runs().Observer());
        return job_ != nullptr;
      },
      [this](bool) { Finish(); });
}

void CardImport::Finish() {
  const std::unique_ptr<quorvan::ImportJob> job = std::move(job_);
  const quorvan::ImportResult result = job->Finish();
  const CSkinManager& skin = window_.Session().skin;
  WindowServices& services = window_.Services();
  if (!result.error.empty()) {
    services.ShowMessage(SkinMessage(skin, MSG_CardImportFailed, {QString::fromStdString(result.error)}),
                         MessageIcon::Error);
  } else {
    const QString vehicle = QString::fromStdString(importVehicle_);
    QString text = result.cancelled
                       ? SkinMessage(skin, MSG_CardImportCancelled, {QString::number(result.logsNew)})
                       : SkinMessage(skin, MSG_CardImportDone,
                                     {QString::number(result.logsNew), vehicle, QString::number(result.logsKnown)});
    if (!result.problems.empty()) {
      QStringList problems;
      for (const std::string& p : result.problems) problems << QString::fromStdString(p);
      text += "\n\n" + SkinMessage(skin, MSG_CardImportProblems,
                                   {QString::number(problems.size()), problems.join(QLatin1Char('\n'))});
    }
    services.ShowMessage(text, result.problems.empty() ? MessageIcon::Information : MessageIcon::Warning);
  }
  emit ImportEnded(result);
}

void CardImport::ImportNow() {
  if (IsBusy() || window_.Runs().IsRunning()) return;
  const std::vector<std::string> drives = card::ListCandidateDrives(roots_);
  if (drives.empty()) {
    window_.Services().ShowMessage(SkinMessage(window_.Session().skin, MSG_CardImportNoCard), MessageIcon::Information);
    return;
  }
  std::string drive = drives.front();
  if (drives.size() > 1) {
    DialogDriveChooser chooser(window_.Services(), window_.Session().skin, &window_, roots_,
                               SkinMessage(window_.Session().skin, MSG_CardImportWhichDrive));
    int index = -1;
    if (!chooser.ChooseDrive(drives, drive, index)) return;
  }
  LookAt(drive, false);
}
