#include "app/fleet_report.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/halvern_dlg.h"
#include "archive/log_archive.h"
#include "base/local_time.h"
#include "export/export_file.h"
#include "fleet/fleet_page.h"

namespace {

// Three bars of a chart, drawn so that it needs no picture of the skin.
QIcon FleetIcon() {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x1F, 0x5F, 0xBF);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(6, 20, 7, 14), 1.5, 1.5);
  p.drawRoundedRect(QRectF(16.5, 8, 7, 26), 1.5, 1.5);
  p.drawRoundedRect(QRectF(27, 14, 7, 20), 1.5, 1.5);
  return QIcon(pixmap);
}

int64_t DayStart(QDate d, bool end) {
  return LocalTimeFromFields(d.year(), d.month(), d.day(), end ? 23 : 0, end ? 59 : 0, end ? 59 : 0);
}

}  // namespace

CFleetPeriodDlg::CFleetPeriodDlg(const CSkinManager& skin, const QString& folder, QDate from, QDate to,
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
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  make_ = buttons->addButton(SkinMessage(skin, MSG_FleetMake), QDialogButtonBox::AcceptRole);
  buttons->addButton(SkinMessage(skin, MSG_DialogCancel), QDialogButtonBox::RejectRole);
  make_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

CFleetReport::CFleetReport(CHalvernDlg& window, QString folder)
    : QObject(&window), window_(window), folder_(std::move(folder)) {
  const CSkinManager& skin = window.Session().skin;
  button_ = new QPushButton(SkinMessage(skin, MSG_FleetButton), &window);
  button_->setIcon(FleetIcon());
  button_->setIconSize(QSize(18, 18));
  button_->setToolTip(SkinMessage(skin, MSG_FleetTip));
  button_->setAccessibleName(SkinMessage(skin, MSG_FleetButton));
  button_->setAccessibleDescription(SkinMessage(skin, MSG_FleetTip));
  button_->setFont(window.FontA());
  button_->setStyleSheet(
      QStringLiteral("QPushButton { background: white; color: #1f2933; border: 1px solid #c3ccd6; border-radius: 6px; }"
                     "QPushButton:hover { background: #eef3f8; } QPushButton:disabled { color: #9aa5b1; }"));
  // Under the period card, as wide as it, where the skin leaves room
  // between the card and the buttons at the window's foot.
  const SkinEntry period = skin.GetEntry(SKIN_IMAGE, IMG_SelDrvRecTimeBG_Main);
  const QRect card(period.x, period.y, period.width, period.height);
  const QRect foot = window.Button(BTN_Setup).geometry();
  const int top = card.bottom() + 17, height = std::min(36, std::max(24, foot.top() - top - 12));
  button_->setGeometry(card.left(), top, card.width(), height);
  connect(button_, &QPushButton::clicked, this, &CFleetReport::Run);
}

CFleetReport::~CFleetReport() { job_.reset(); }  // a fleet still going is cancelled and waited for

QString CFleetReport::PagePath(QDate from, QDate to) const {
  return folder_ + QStringLiteral("/fleet-%1-%2.html")
                       .arg(from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")));
}

void CFleetReport::Run() {
  if (window_.RunHost().IsRunning() || job_) return;
  const CSkinManager& skin = window_.Session().skin;
  CFleetPeriodDlg dialog(skin, folder_, window_.StartPicker().date(), window_.EndPicker().date(),
                         window_.StartPicker().displayFormat(), &window_);
  if (window_.Services().ExecDialog(dialog) != QDialog::Accepted) return;
  const QDate from = dialog.From().date(), to = dialog.To().date();
  if (to < from) {
    window_.Services().ShowMessage(SkinMessage(skin, MSG_FleetRangeReversed), MessageIcon::Warning);
    return;
  }
  Start(from, to);
}

bool CFleetReport::Start(QDate from, QDate to) {
  AnalysisSession& session = window_.Session();
  const CSkinManager& skin = session.skin;
  WindowServices& services = window_.Services();
  quorvan::FleetRequest request;
  request.archiveFolder = quorvan::ArchiveFolderFor(session.config.FilePath());
  std::vector<std::string> names;
  std::string error;
  // An archive not made yet holds no vehicle: nothing was imported so far.
  const bool made = QFileInfo::exists(QString::fromStdString(request.archiveFolder + "/" + quorvan::kArchiveIndexName));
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
  for (const std::string& w : warnings) services.ShowMessage(QString::fromStdString(w), MessageIcon::Warning);
  request.stepLine = SkinMessage(skin, MSG_FleetStep, {QString::number(names.size())}).toStdString();

  CRunHost& host = window_.RunHost();
  const bool started = host.Begin(
      [&] {
        job_ = quorvan::FleetJob::Start(session, std::move(request), window_.Parser(), host.Observer());
        return job_ != nullptr;
      },
      [this, from, to](bool cancelled) { Finish(cancelled, from, to); });
  // The dialog's Cancel also stops the fleet's own workers between vehicles.
  if (started && host.Dialog())
    connect(&host.Dialog()->CancelButton(), &QAbstractButton::clicked, this, [this] {
      if (job_) job_->Cancel();
    });
  return started;
}

void CFleetReport::Finish(bool cancelled, QDate from, QDate to) {
  const std::unique_ptr<quorvan::FleetJob> job = std::move(job_);
  const quorvan::FleetResult result = job->Finish();
  if (cancelled || result.cancelled) return;
  const CSkinManager& skin = window_.Session().skin;
  WindowServices& services = window_.Services();
  QStringList notes;
  for (const std::string& m : result.messages) notes << QString::fromStdString(m);
  size_t analysed = 0;
  for (const quorvan::VehicleFigures& v : result.report.vehicles)
    if (v.problem.empty())
      ++analysed;
    else
      notes << QString::fromStdString(v.vehicle + ": " + v.problem);
  if (!notes.isEmpty())
    services.ShowMessage(SkinMessage(skin, MSG_FleetNotes, {notes.join('\n')}), MessageIcon::Warning);
  if (analysed == 0) {
    services.ShowMessage(SkinMessage(skin, MSG_FleetNoFigures,
                                     {from.toString(window_.StartPicker().displayFormat()),
                                      to.toString(window_.StartPicker().displayFormat())}),
                         MessageIcon::Information);
    return;
  }
  const QString path = PagePath(from, to);
  std::string error;
  if (!QDir().mkpath(folder_) ||
      !quorvan::SaveExportFile(path.toStdString(), quorvan::FleetPage(result.report), &error, skin)) {
    services.ShowMessage(
        SkinMessage(skin, MSG_FleetNotWritten, {error.empty() ? folder_ : QString::fromStdString(error)}),
        MessageIcon::Error);
    return;
  }
  emit PageSaved(path);
  if (!services.OpenUrl(QUrl::fromLocalFile(path)))
    services.ShowMessage(SkinMessage(skin, MSG_FleetNotOpened, {QDir::toNativeSeparators(path)}),
                         MessageIcon::Information);
}
