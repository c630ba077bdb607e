/*
 * Builds and runs the part of the window where recordings, a vehicle and a period are chosen, and
 * keeps the choice in the shared session. Picking files fills the session's list at once, while
 * the vehicle and period reach the session only through Exchange. An active archive takes the
 * place of the picked files: TakeRecordings then asks it for the logs of the vehicle and period on
 * screen. Whether Play can act depends on both sources, so picking files and toggling the archive
 * both lead to UpdatePlayState. RestoreLastSelection and LastSelection carry folder, dates and
 * vehicle from one run to the next.
 */
#include "app/recordings_panel.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDialog>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

#include "app/archive_source.h"
#include "app/card_import.h"
#include "app/fleet_report.h"
#include "app/fuel_editing.h"
#include "app/skin_ui.h"
#include "base/local_time.h"
#include "config/user_dirs.h"

namespace quorvan {

RecordingsPanel::RecordingsPanel(WindowContext& context, const QLocale& locale, const card::DiscoveryRoots& cardRoots)
    : context_(context), session_(context.session) {
  // The fields are made as children of the window, which deletes them; the destructor here leaves
  // them alone.
  QDialog& window = context.window;
  fileBackground_ = context.LoadPicture(IMG_SelDrvRecFileBG_Main);
  timeBackground_ = context.LoadPicture(IMG_SelDrvRecTimeBG_Main);
  fileEdit_ = new QLineEdit(&window);
  fileEdit_->setReadOnly(true);
  pickedNote_ = new QLabel(&window);
  carEdit_ = new QLineEdit(&window);
  startPicker_ = new QDateEdit(&window);
  endPicker_ = new QDateEdit(&window);

  fileEdit_->setGeometry(context.TextRect(TXT_SelDrvFileEdit));
  fileEdit_->setFont(context.fontA);
  // Under Browse: how many of the logs picked are analysed, when not all are.
  const QRect browse = context.Button(BTN_Browse).geometry();
  pickedNote_->setGeometry(browse.left(), browse.bottom() + 3, browse.width(), window.fontMetrics().height() + 4);
  pickedNote_->setFont(context.fontA);
  pickedNote_->setTextFormat(Qt::PlainText);
  pickedNote_->setStyleSheet(QStringLiteral("color: #9a3412;"));
  pickedNote_->hide();
  carEdit_->setGeometry(context.TextRect(TXT_CarInfoEdit));
  carEdit_->setFont(context.fontA);
  // The skin sets the length limit as text; a result of zero or less leaves the field's own limit
  // in place.
  const int limit = LeadingInteger(session_.skin.GetText(TXT_CarInfoEditMaxLength));
  if (limit > 0) carEdit_->setMaxLength(limit);
  for (QDateEdit* picker : {startPicker_, endPicker_}) {
    // Their calendars name the months and weekdays in the skin's language
    // and start the week as it does (the calendar would take the day from
    // the program's default locale); the dates themselves show in a fixed form.
    picker->setLocale(locale);
    picker->setFont(context.fontA);
    picker->setCalendarPopup(true);
    picker->calendarWidget()->setFirstDayOfWeek(locale.firstDayOfWeek());
    picker->setDisplayFormat(PickerDateFormat(session_.style));
  }
  startPicker_->setGeometry(context.TextRect(TXT_SelDrvTimeStart));
  endPicker_->setGeometry(context.TextRect(TXT_SelDrvTimeEnd));
  NameField(*fileEdit_, session_.skin, TXT_SelDrvFileEdit, context.Message(MSG_FieldRecordings));
  NameField(*carEdit_, session_.skin, TXT_CarInfoEdit, context.Message(MSG_FieldVehicle));
  NameField(*startPicker_, session_.skin, TXT_SelDrvTimeStart, context.Message(MSG_FieldPeriodFrom));
  NameField(*endPicker_, session_.skin, TXT_SelDrvTimeEnd, context.Message(MSG_FieldPeriodTo));

  const QDate today = QDateTime::currentDateTime().date();
  startPicker_->setDate(today);
  endPicker_->setDate(today);
  // Together with today's date in both pickers this covers the whole day, from 00:00:00 to
  // 23:59:59.
  SetPickerTimes(0, 0, 23, 59);

  // The import comes first because the archive is handed a reference to it.
  card_ = std::make_unique<CardImport>(context, *carEdit_, cardRoots);
  archive_ = new ArchiveSource(context, *card_, *fileEdit_, *carEdit_, this);
  // The archive stands for the logs picked: Run can act then, and the note
  // about the logs picked no longer holds.
  connect(&archive_->Button(), &QToolButton::toggled, this, [this](bool active) {
    if (active) pickedNote_->hide();
    UpdatePlayState();
  });
  connect(&context.Button(BTN_Browse), &QAbstractButton::clicked, this, &RecordingsPanel::OnBrowse);
  fleet_ = std::make_unique<FleetReportCommand>(context, *startPicker_, *endPicker_,
                                                QString::fromStdString(quorvan::UserReportsDir()));
}

// An import still going is cancelled and waited for before the archive goes,
// and a fleet report.
RecordingsPanel::~RecordingsPanel() {
  card_.reset();
  fleet_.reset();
}

void RecordingsPanel::OnBrowse() {
  const QStringList chosen = context_.services.OpenFileNamesIn(context_.Text(TXT_FileOpenLog), lastFolder_);
  // A cancelled dialog leaves the earlier recordings, folder and archive state as they were.
  if (chosen.isEmpty()) return;
  session_.recordings.clear();
  for (const QString& path : chosen) {
    if (static_cast<int>(session_.recordings.size()) == kMaxRecordings) break;
    session_.recordings.push_back(path.toStdString());
  }
  // Files picked by hand replace the archive as the source; left active, it would have
  // TakeRecordings ask for its own logs instead.
  archive_->SetActive(false);
  const QString first = QString::fromStdString(session_.recordings.front());
  // Cuts the file name off: "/data/trip/a.log" gives "/data/trip", where the next dialog opens.
  lastFolder_ = first.left(first.lastIndexOf(QLatin1Char('/')));
  // One kept recording shows its full path, several show only the folder of the first.
  fileEdit_->setText(session_.recordings.size() == 1 ? first : lastFolder_);
  fileEdit_->setCursorPosition(0);  // a long path shows from its start
  // The field may cut a long path: the tooltip holds it whole.
  const QString tip = fileEdit_->accessibleDescription();
  // Must follow setText, since it reads the field back; a description the field already has stays
  // as the tooltip's first line.
  fileEdit_->setToolTip(PlainTip(tip.isEmpty() ? fileEdit_->text() : tip + QLatin1Char('\n') + fileEdit_->text()));
  // Twenty at most are analysed: say so where the logs were picked.
  const int picked = static_cast<int>(chosen.size()), kept = static_cast<int>(session_.recordings.size());
  pickedNote_->setVisible(picked > kept);
  if (picked > kept) {
    const QString note = context_.Message(MSG_LogsPickedAnalysed, {QString::number(kept), QString::number(picked)});
    // With 25 picked and 20 kept, the note names both numbers. It is shortened to the label's
    // width, so the tooltip and the accessible name carry the full sentence.
    pickedNote_->setText(pickedNote_->fontMetrics().elidedText(note, Qt::ElideRight, pickedNote_->width()));
    pickedNote_->setToolTip(PlainTip(note));
    pickedNote_->setAccessibleName(note);
  }
  UpdatePlayState();
  context_.Button(BTN_Play).setFocus();  // the next step
}

// Without the archive, the list OnBrowse filled is used as it stands. With it, the period comes
// straight from the pickers rather than from the session, so no Exchange is needed first. False
// means that the archive's request failed or that there is nothing to analyse.
bool RecordingsPanel::TakeRecordings() {
  // The archive gives as many logs as the period needs.
  if (archive_->Active()) {
    // A field that is blank or holds only spaces is passed on as "0000".
    const QString car = carEdit_->text().trimmed();
    if (!archive_->LogsFor(car.isEmpty() ? "0000" : car.toStdString(), PickerTime(false), PickerTime(true),
                           session_.recordings))
      return false;
  }
  return !session_.recordings.empty();
}

// The two directions differ: false writes only the vehicle into its field, true reads the vehicle
// and both ends of the period into the session. The pickers are never set from here.
void RecordingsPanel::Exchange(bool saveAndValidate) {
  if (!saveAndValidate) {
    carEdit_->setText(QString::fromStdString(session_.carInfo));
    return;
  }
  session_.carInfo = carEdit_->text().toStdString();
  session_.rangeStart = PickerTime(false);
  session_.rangeEnd = PickerTime(true);
}

void RecordingsPanel::UpdatePlayState() {
  context_.SetCommandState(
      BTN_Play, IMG_Play_Main,
      session_.recordings.empty() && !archive_->Active() ? context_.Message(MSG_NeedsLogs) : QString());
}

// The picker supplies only the date; the time of day comes from startTime_ or endTime_, so
// SetPickerTimes must have run. The fields are taken as local time.
int64_t RecordingsPanel::PickerTime(bool end) const {
  const QDate d = end ? endPicker_->date() : startPicker_->date();
  const QTime t = end ? endTime_ : startTime_;
  return LocalTimeFromFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Out-of-range values are clamped, as QTime would otherwise be invalid: 24:75 becomes 23:59. The
// end gets second 59 so that its last minute counts in full.
void RecordingsPanel::SetPickerTimes(int startHour, int startMinute, int endHour, int endMinute) {
  startTime_ = QTime(std::clamp(startHour, 0, 23), std::clamp(startMinute, 0, 59), 0);
  endTime_ = QTime(std::clamp(endHour, 0, 23), std::clamp(endMinute, 0, 59), 59);
}

void RecordingsPanel::RestoreLastSelection() {
  const quorvan::LastSelection last = quorvan::ReadLastSelection(session_.config);
  lastFolder_ = QString::fromStdString(last.folder);
  if (!lastFolder_.isEmpty()) fileEdit_->setPlaceholderText(lastFolder_);
  const QDate from = QDate::fromString(QString::fromStdString(last.from), Qt::ISODate);
  const QDate to = QDate::fromString(QString::fromStdString(last.to), Qt::ISODate);
  // The dates are restored only as a pair; if either is missing or unreadable, both pickers keep
  // what they show.
  if (from.isValid() && to.isValid()) {
    startPicker_->setDate(from);
    endPicker_->setDate(to);
  }
  // This goes to the session, not to the field, so Exchange(false) has to follow for it to show.
  // An empty saved vehicle leaves the session's value alone.
  if (!last.vehicle.empty()) session_.carInfo = last.vehicle;
}

// Reads the widgets, not the session, so edits not yet exchanged are included. Dates are written
// in the ISO form, such as 2024-03-09, that RestoreLastSelection parses.
quorvan::LastSelection RecordingsPanel::LastSelection() const {
  return {lastFolder_.toStdString(), startPicker_->date().toString(Qt::ISODate).toStdString(),
          endPicker_->date().toString(Qt::ISODate).toStdString(), carEdit_->text().trimmed().toStdString()};
}

// A date picker has widgets inside it that can hold the focus, hence the ancestor test. Null gives
// false.
bool RecordingsPanel::HoldsFocus(const QWidget* focus) const {
  return focus == carEdit_ || focus == fileEdit_ || focus == startPicker_ || focus == endPicker_ ||
         (focus && (startPicker_->isAncestorOf(focus) || endPicker_->isAncestorOf(focus)));
}

std::vector<QWidget*> RecordingsPanel::TabOrder() const {
  return {&context_.Button(BTN_Browse), &archive_->Button(), fileEdit_, carEdit_, startPicker_, endPicker_,
          &context_.Button(BTN_Play),   &fleet_->Button()};
}

// Draws only the two background pictures; the fields are widgets and paint themselves.
void RecordingsPanel::Paint(QPainter& painter) const {
  DrawPicture(painter, fileBackground_);
  DrawPicture(painter, timeBackground_);
}

}  // namespace quorvan
