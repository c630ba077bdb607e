/*
 * Makes one report page over the vehicles of the archive for a chosen period. Run asks for the
 * period, Start builds the request and hands it to the run host, and Finish collects the result,
 * shows the notes, then saves and opens the page. job_ is set from the start of a fleet until
 * Finish takes it, and so also marks that one is going.
 */
#include "app/fleet_report.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/run_host.h"
#include "app/skin_ui.h"
#include "app/window_context.h"
#include "archive/log_archive.h"
#include "base/local_time.h"
#include "export/export_file.h"
#include "fleet/fleet_page.h"

namespace quorvan {

namespace {

// Three bars of a chart.
QIcon FleetIcon() {
  // The bars share the base line y = 34 (20 + 14, 8 + 26, 14 + 20) and stand 3.5 apart, so a
  // change to one top needs the matching height.
  return DrawnIcon([](QPainter& p, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(6, 20, 7, 14), 1.5, 1.5);
    p.drawRoundedRect(QRectF(16.5, 8, 7, 26), 1.5, 1.5);
    p.drawRoundedRect(QRectF(27, 14, 7, 20), 1.5, 1.5);
  });
}

// With end set this is the last second of the day, not its start. A period from one day to the
// same day thus runs from 00:00:00 to 23:59:59 and covers that day whole.
int64_t DayStart(QDate d, bool end) {
  return LocalTimeFromFields(d.year(), d.month(), d.day(), end ? 23 : 0, end ? 59 : 0, end ? 59 : 0);
}

}  // namespace

FleetPeriodDlg::FleetPeriodDlg(const CSkinManager& skin, const QString& folder, QDate from, QDate to,
                               const QString& dateFormat, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(SkinMessage(skin, MSG_FleetDialogTitle));
  auto* layout = new QVBoxLayout(this);
  auto* why = new QLabel(SkinMessage(skin, MSG_FleetDialogWhy, {QDir::toNativeSeparators(folder)}), this);
  why->setWordWrap(true);
  why->setMinimumWidth(420);
  layout->addWidget(why);
  auto* form = new QFormLayout;
  for (QDateEdit* edit : {&from_, &to_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(dateFormat);
  }
  from_.setDate(from);
  to_.setDate(to);
  const QString fromName = SkinMessage(skin, MSG_FieldPeriodFrom), toName = SkinMessage(skin, MSG_FieldPeriodTo);
  from_.setAccessibleName(fromName);
  to_.setAccessibleName(toName);
  form->addRow(fromName, &from_);
  form->addRow(toName, &to_);
  // Adding the form makes the dialog the parent of the two date edits, which are also its members.
  // That is no double delete: members are destroyed before the QWidget base deletes its children,
  // and a destroyed widget leaves its parent.
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  make_ = buttons->addButton(SkinMessage(skin, MSG_FleetMake), QDialogButtonBox::AcceptRole);
  buttons->addButton(SkinMessage(skin, MSG_DialogCancel), QDialogButtonBox::RejectRole);
  make_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

FleetReportCommand::FleetReportCommand(WindowContext& context, const QDateEdit& from, const QDateEdit& to,
                                       QString folder)
    : context_(context), periodFrom_(from), periodTo_(to), folder_(std::move(folder)) {
  const CSkinManager& skin = context.session.skin;
  button_ = context.PlainButton(MSG_FleetButton, MSG_FleetTip);
  button_->setIcon(FleetIcon());
  button_->setIconSize(QSize(18, 18));
  // Under the period card, as wide as it, where the skin leaves room
  // between the card and the buttons at the window's foot.
  const SkinEntry period = skin.GetEntry(SKIN_IMAGE, IMG_SelDrvRecTimeBG_Main);
  const QRect card(period.x, period.y, period.width, period.height);
  const QRect foot = context.Button(BTN_Setup).geometry();
  // bottom() is the last pixel inside, so 17 leaves 16 free pixels under the card. The height aims
  // to stay 12 above the foot buttons, within 24 to 36: with top at 416, a foot at 470 leaves 42
  // and gives 36, while a foot at 450 leaves 22 and gives 24, the minimum winning over the margin.
  const int top = card.bottom() + 17, height = std::min(36, std::max(24, foot.top() - top - 12));
  button_->setGeometry(card.left(), top, card.width(), height);
  connect(button_, &QPushButton::clicked, this, &FleetReportCommand::Run);
}

FleetReportCommand::~FleetReportCommand() { job_.reset(); }  // a fleet still going is cancelled and waited for

// The digits-only form keeps the separators of the display format out of the file name; a slash
// there would split the path. The same period always gives the same path.
QString FleetReportCommand::PagePath(QDate from, QDate to) const {
  return folder_ + QStringLiteral("/fleet-%1-%2.html")
                       .arg(from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")));
}

void FleetReportCommand::Run() {
  // Running() covers a run of any kind, job_ a fleet whose result Finish has not taken yet.
  if (context_.Running() || job_) return;
  const CSkinManager& skin = context_.session.skin;
  FleetPeriodDlg dialog(skin, folder_, periodFrom_.date(), periodTo_.date(), periodFrom_.displayFormat(),
                        &context_.window);
  if (context_.services.ExecDialog(dialog) != QDialog::Accepted) return;
  const QDate from = dialog.From().date(), to = dialog.To().date();
  // Only a reversed period is refused; the same day twice is a period of one day.
  if (to < from) {
    context_.services.ShowMessage(SkinMessage(skin, MSG_FleetRangeReversed), MessageIcon::Warning);
    return;
  }
  Start(from, to);
}

// Returns false when no fleet was started: the archive could not be read, it holds no vehicle, or
// the host did not begin the run.
bool FleetReportCommand::Start(QDate from, QDate to) {
  AnalysisSession& session = context_.session;
  const CSkinManager& skin = session.skin;
  WindowServices& services = context_.services;
  quorvan::FleetRequest request;
  request.archiveFolder = quorvan::ArchiveFolderFor(session.config.FilePath());
  std::vector<std::string> names;
  std::string error;
  // An archive not made yet holds no vehicle: nothing was imported so far.
  const bool made = QFileInfo::exists(QString::fromStdString(request.archiveFolder + "/" + quorvan::kArchiveIndexName));
  // Without an index the read is skipped and names stays empty, so a new user gets the plain
  // notice below and not a read error.
  if (made && !quorvan::ArchiveVehicles(request.archiveFolder, names, error)) {
    services.ShowMessage(SkinMessage(skin, MSG_ArchiveNotRead, {QString::fromStdString(error)}), MessageIcon::Error);
    return false;
  }
  if (names.empty()) {
    services.ShowMessage(SkinMessage(skin, MSG_FleetNoVehicle, {QString::fromStdString(request.archiveFolder)}),
                         MessageIcon::Information);
    return false;
  }
  for (const std::string& name : names) request.vehicles.push_back({name, {}});
  request.from = DayStart(from, false);
  request.to = DayStart(to, true);
  std::vector<std::string> warnings;
  request.weights = quorvan::ReadScoreWeights(session.config.FilePath(), warnings);
  // Warnings about the weights are shown but do not stop the run.
  for (const std::string& w : warnings) services.ShowMessage(QString::fromStdString(w), MessageIcon::Warning);
  request.stepLine = SkinMessage(skin, MSG_FleetStep, {QString::number(names.size())}).toStdString();

  RunHost& host = context_.runs;
  // The first callback captures by reference and moves the request away, so it must run before
  // Start returns and only once; a null job reports that nothing started. The second runs when the
  // run is over, after these locals are gone, and therefore copies the dates.
  const bool started = host.Begin(
      [&] {
        job_ = quorvan::FleetJob::Start(session, std::move(request), context_.parser, host.Observer());
        return job_ != nullptr;
      },
      [this, from, to](bool cancelled) { Finish(cancelled, from, to); });
  // The dialog's Cancel also stops the fleet's own workers between vehicles.
  if (started && host.Dialog())
    connect(&host.Dialog()->CancelButton(), &QAbstractButton::clicked, this, [this] {
      // Tested at the click, because Finish empties job_ while the dialog may still exist.
      if (job_) job_->Cancel();
    });
  return started;
}

void FleetReportCommand::Finish(bool cancelled, QDate from, QDate to) {
  // Needs job_ to be set. Moving it to a local clears the mark of a going fleet at once and frees
  // the job on every return below.
  const std::unique_ptr<quorvan::FleetJob> job = std::move(job_);
  const quorvan::FleetResult result = job->Finish();
  // The job is finished even after a cancel, but then neither notes nor a page follow.
  if (cancelled || result.cancelled) return;
  const CSkinManager& skin = context_.session.skin;
  WindowServices& services = context_.services;
  QStringList notes;
  for (const std::string& m : result.messages) notes << QString::fromStdString(m);
  // A vehicle with a problem becomes a note and the others are counted. Of three vehicles with one
  // problem, analysed is 2, one note is shown and the page is still made; only when it is 0 is
  // there no page.
  size_t analysed = 0;
  for (const quorvan::VehicleFigures& v : result.report.vehicles)
    if (v.problem.empty())
      ++analysed;
    else
      notes << QString::fromStdString(v.vehicle + ": " + v.problem);
  if (!notes.isEmpty())
    services.ShowMessage(SkinMessage(skin, MSG_FleetNotes, {notes.join('\n')}), MessageIcon::Warning);
  if (analysed == 0) {
    services.ShowMessage(
        SkinMessage(skin, MSG_FleetNoFigures,
                    {from.toString(periodFrom_.displayFormat()), to.toString(periodFrom_.displayFormat())}),
        MessageIcon::Information);
    return;
  }
  const QString path = PagePath(from, to);
  std::string error;
  // When the folder cannot be made, the save is not tried and error stays empty; the message then
  // names the folder instead.
  if (!QDir().mkpath(folder_) ||
      !quorvan::SaveExportFile(path.toStdString(), quorvan::FleetPage(result.report), &error, skin)) {
    services.ShowMessage(
        SkinMessage(skin, MSG_FleetNotWritten, {error.empty() ? folder_ : QString::fromStdString(error)}),
        MessageIcon::Error);
    return;
  }
  emit PageSaved(path);
  // The page is on disk by now, so a failure to open it is only a notice, with the path for
  // opening it by hand.
  if (!services.OpenUrl(QUrl::fromLocalFile(path)))
    services.ShowMessage(SkinMessage(skin, MSG_FleetNotOpened, {QDir::toNativeSeparators(path)}),
                         MessageIcon::Information);
}

}  // namespace quorvan
