/*
 * Finds recordings on camera cards and imports them into the vehicle's archive. A timer polls for
 * new drives, and LookAt scans one on a worker thread and posts the number of new logs back to
 * OnLooked on the window's thread. From there the import goes on, after a question if the card
 * turned up by itself, through KeepVideos to a job run by the run host, which ends in Finish.
 * ImportNow enters the same path with the question switched off. The worker shares just the atomic
 * stop flag with the window's thread; the other state is touched on the window's thread.
 */
#include "app/card_import.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/run_host.h"
#include "app/sel_drive_dlg.h"
#include "app/skin_ui.h"
#include "app/window_context.h"
#include "archive/log_archive.h"
#include "archive/vehicle_folder.h"

namespace quorvan {

namespace {

// A question with two answers in the skin's words; true for the first.
bool Ask(WindowServices& services, QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::Question, parent->windowTitle(), text, QMessageBox::NoButton, parent);
  QPushButton* first = box.addButton(yes, QMessageBox::AcceptRole);
  box.addButton(no, QMessageBox::RejectRole);
  box.setDefaultButton(first);
  // The clicked button is compared afterwards because the result of a message box with custom
  // buttons is an opaque value. Closing the box without the first button counts as no.
  services.ExecDialog(box);
  return box.clickedButton() == first;
}

}  // namespace

// Members are initialised in the order of their declaration, so watch_ is built from roots before
// roots_ moves it away; swapping the two in the class would hand the watch an emptied object.
CardImport::CardImport(WindowContext& context, const QLineEdit& carField, card::DiscoveryRoots roots)
    : context_(context), carField_(carField), watch_(roots), roots_(std::move(roots)) {
  // Lets ImportEnded carry its result through queued connections.
  qRegisterMetaType<quorvan::ImportResult>();
  connect(&timer_, &QTimer::timeout, this, &CardImport::Poll);
  timer_.start(kWatchPeriod);
  // A card that is there at start is offered once the window is up.
  QTimer::singleShot(0, this, &CardImport::Poll);
}

CardImport::~CardImport() {
  // Set before joining so that the count of new logs can stop early. The join itself is needed:
  // the worker uses this object, and destroying a thread that is still joinable ends the program.
  stopLooking_ = true;
  JoinLook();
  job_.reset();  // an import still going is cancelled and waited for
}

void CardImport::JoinLook() {
  // Joining a thread that was never started or is already joined would throw.
  if (look_.joinable()) look_.join();
}

std::string CardImport::ArchiveFolder() const { return quorvan::ArchiveFolderFor(context_.session.config.FilePath()); }

void CardImport::Poll() {
  for (const std::string& drive : watch_.NewDrives()) LookAt(drive, true);
}

std::string CardImport::Vehicle() {
  const QString text = carField_.text().trimmed();
  // As an empty field becomes "0000", the empty string returned below can only mean a refused
  // name.
  const std::string vehicle = text.isEmpty() ? std::string("0000") : text.toStdString();
  std::string why;
  if (quorvan::VehicleFolderName(vehicle, &why)) return vehicle;
  context_.services.ShowMessage(
      SkinMessage(context_.session.skin, MSG_ArchiveVehicleName, {QString::fromStdString(why)}), MessageIcon::Warning);
  return {};
}

void CardImport::LookAt(const std::string& drive, bool offer) {
  // One card at a time; another that comes meanwhile is looked at after.
  if (looking_) {
    // The retry carries just the drive and the offer flag; the vehicle field is read again when
    // its turn comes.
    QTimer::singleShot(kWatchPeriod, this, [this, drive, offer] { LookAt(drive, offer); });
    return;
  }
  // Checked before looking_ is set, since a return here with the flag raised would block later
  // looks.
  const std::string vehicle = Vehicle();
  if (vehicle.empty()) return;
  // Assigning to a thread that is still joinable would end the program.
  JoinLook();
  looking_ = true;
  stopLooking_ = false;
  // Folder, vehicle and parser are taken here and captured by value, so the worker reads neither
  // the session nor the field.
  const std::string folder = ArchiveFolder();
  const CMP4TextParser parser = context_.parser;
  // Reading every log of a card takes a while: never on the window's thread.
  look_ = std::thread([this, drive, vehicle, folder, parser, offer] {
    const quorvan::SourceScan scan = quorvan::FindLogs({drive}, parser);
    // Twelve logs on the card count as 12 until an archive opens; if it already holds 9 of them,
    // the count becomes 3.
    int count = static_cast<int>(scan.logs.size());
    std::string error;
    // An archive not made yet holds nothing: every log is new.
    if (const auto archive = quorvan::LogArchive::Open(folder, quorvan::LogArchive::Access::ReadOnly, error))
      count = quorvan::CountNewLogs(*archive, vehicle, scan, [this] { return stopLooking_.load(); });
    // Queued, so OnLooked runs on the window's thread, where dialogs may be shown. Qt drops the
    // call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, drive, vehicle, count, offer] { OnLooked(drive, vehicle, count, offer); }, Qt::QueuedConnection);
  });
}

void CardImport::OnLooked(const std::string& drive, const std::string& vehicle, int newLogs, bool offer) {
  looking_ = false;
  // Posting the result was the worker's last step, so this join hardly waits.
  JoinLook();
  emit CardLookedAt(QString::fromStdString(drive), newLogs);
  const CSkinManager& skin = context_.session.skin;
  const QString card = QString::fromStdString(drive);
  if (newLogs <= 0) {
    // Nothing to offer; asked for, the user hears so.
    if (!offer && newLogs == 0)
      context_.services.ShowMessage(
          SkinMessage(skin, MSG_CardImportNothingNew, {card, QString::fromStdString(vehicle)}),
          MessageIcon::Information);
    return;
  }
  if (context_.runs.IsRunning()) {
    // The progress dialog is up: the offer comes once the run is done.
    QTimer::singleShot(kWatchPeriod, this, [=, this] { OnLooked(drive, vehicle, newLogs, offer); });
    return;
  }
  if (offer &&
      !Ask(context_.services, &context_.window,
           SkinMessage(skin, MSG_CardImportOffer, {card, QString::number(newLogs), QString::fromStdString(vehicle)}),
           SkinMessage(skin, MSG_CardImportYes), SkinMessage(skin, MSG_CardImportLater)))
    return;
  Import(drive, vehicle);
}

// An empty result means the archive could not be read and the user was told; otherwise it holds
// the choice, stored or just made.
std::optional<bool> CardImport::KeepVideos(const std::string& vehicle) {
  std::string error;
  // Opened for writing because a new answer is stored below. The archive is closed again on
  // return, before the import job starts.
  const auto archive = quorvan::LogArchive::Open(ArchiveFolder(), quorvan::LogArchive::Access::ReadWrite, error);
  std::optional<bool> keep;
  if (!archive || !archive->KeepsVideos(vehicle, keep)) {
    context_.services.ShowMessage(SkinMessage(context_.session.skin, MSG_ArchiveNotRead,
                                              {QString::fromStdString(archive ? archive->Error() : error)}),
                                  MessageIcon::Error);
    return std::nullopt;
  }
  if (keep) return keep;
  const CSkinManager& skin = context_.session.skin;
  keep = Ask(context_.services, &context_.window,
             SkinMessage(skin, MSG_CardImportVideos, {QString::fromStdString(vehicle)}),
             SkinMessage(skin, MSG_CardImportKeepVideos), SkinMessage(skin, MSG_CardImportLogsOnly));
  archive->SetKeepsVideos(vehicle, *keep);  // not kept: asked again next time, nothing worse
  return keep;
}

void CardImport::Import(const std::string& drive, const std::string& vehicle) {
  const std::optional<bool> keepVideos = KeepVideos(vehicle);
  // Tests whether there is an answer, not what it is: "logs only" is a false inside a filled
  // optional and goes on.
  if (!keepVideos) return;
  const CSkinManager& skin = context_.session.skin;
  quorvan::ImportRequest request;
  request.vehicle = vehicle;
  request.sources = {drive};
  request.withVideo = *keepVideos;
  request.texts.step = skin.GetMessage(MSG_CardImportStep);
  request.texts.status = skin.GetMessage(MSG_CardImportStatus);
  // Remembered for the closing message, as the vehicle field may hold something else by then.
  importVehicle_ = vehicle;
  // The first function refers to locals of this method and so has to run before Begin returns. The
  // second runs later and captures only this; it needs a job, because Finish uses job_ without a
  // test.
  context_.runs.Begin(
      [&] {
        job_ = quorvan::ImportJob::Start(ArchiveFolder(), request, context_.parser, context_.runs.Observer());
        return job_ != nullptr;
      },
      [this](bool) { Finish(); });
}

void CardImport::Finish() {
  // Taking the job out first makes IsBusy stop counting it while the message is up and the
  // ImportEnded handlers run.
  const std::unique_ptr<quorvan::ImportJob> job = std::move(job_);
  const quorvan::ImportResult result = job->Finish();
  const CSkinManager& skin = context_.session.skin;
  WindowServices& services = context_.services;
  if (!result.error.empty()) {
    services.ShowMessage(SkinMessage(skin, MSG_CardImportFailed, {QString::fromStdString(result.error)}),
                         MessageIcon::Error);
  } else {
    const QString vehicle = QString::fromStdString(importVehicle_);
    // A cancelled import still tells how many new logs it took in. Problems do not make it a
    // failure; they are added to the text and turn the icon into a warning.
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
  // A request during a look or a run is dropped silently.
  if (IsBusy() || context_.runs.IsRunning()) return;
  const std::vector<std::string> drives = card::ListCandidateDrives(roots_);
  if (drives.empty()) {
    context_.services.ShowMessage(SkinMessage(context_.session.skin, MSG_CardImportNoCard), MessageIcon::Information);
    return;
  }
  // A single drive is taken without a question; with several, the chooser replaces this value or
  // the command ends.
  std::string drive = drives.front();
  if (drives.size() > 1) {
    DialogDriveChooser chooser(context_.services, context_.session.skin, &context_.window, roots_,
                               SkinMessage(context_.session.skin, MSG_CardImportWhichDrive));
    int index = -1;
    if (!chooser.ChooseDrive(drives, drive, index)) return;
  }
  LookAt(drive, false);
}

}  // namespace quorvan
