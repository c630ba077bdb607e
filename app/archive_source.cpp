/*
 * Adds a checkable button with a menu beside Browse and, while it is active, keeps the recordings
 * field captioned with the archive of the vehicle typed in. The button, its menu and outside
 * callers all switch through SetActive, which keeps the flag, the button and the caption in step.
 * Fetching the logs is separate: LogsFor opens the archive afresh for the vehicle and period it is
 * given and does not look at the active flag, so the caller decides when to use it.
 */
#include "app/archive_source.h"

#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/card_import.h"
#include "app/skin_ui.h"
#include "app/window_context.h"
#include "archive/log_archive.h"

namespace quorvan {

namespace {

// A box with its lid.
QIcon ArchiveIcon() {
  return DrawnIcon([](QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(5, 7, 30, 8), 2, 2);
    p.drawRoundedRect(QRectF(8, 15, 24, 18), 2, 2);
    p.drawLine(QPointF(16, 21), QPointF(24, 21));
  });
}

// The seconds are shown as a date in the computer's local time zone.
QString DateText(int64_t time) { return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

ArchiveSource::ArchiveSource(WindowContext& context, CardImport& import, QLineEdit& recordingField, QLineEdit& carField,
                             QObject* parent)
    : QObject(parent), context_(context), recordingField_(recordingField), carField_(carField) {
  const CSkinManager& skin = context.session.skin;
  // The window owns the button as its parent, and the button in turn owns the menu.
  button_ = new QToolButton(&context.window);
  button_->setIcon(ArchiveIcon());
  button_->setIconSize(QSize(20, 20));
  button_->setCheckable(true);
  button_->setToolTip(SkinMessage(skin, MSG_ArchiveChoiceTip));
  button_->setAccessibleName(SkinMessage(skin, MSG_ArchiveChoice));
  button_->setAccessibleDescription(SkinMessage(skin, MSG_ArchiveChoiceTip));
  button_->setPopupMode(QToolButton::MenuButtonPopup);
  button_->setStyleSheet(
      QStringLiteral("QToolButton { background: white; border: 1px solid #c3ccd6; border-radius: 6px; }"
                     "QToolButton:checked { background: #dbe8fa; border-color: #1f5fbf; }"
                     "QToolButton::menu-button { border: none; width: 12px; }"));
  auto* menu = new QMenu(button_);
  menu->addAction(SkinMessage(skin, MSG_ArchiveUse), this, [this] { SetActive(true); });
  menu->addAction(SkinMessage(skin, MSG_ArchiveImportNow), &import, &CardImport::ImportNow);
  button_->setMenu(menu);
  // clicked comes only from the user and carries the new state; setChecked in SetActive does not
  // raise it, so the two do not call each other in a loop.
  connect(button_, &QToolButton::clicked, this, [this](bool checked) { SetActive(checked); });
  // Beside Browse, in the room the skin leaves up to the recordings field's
  // right edge; a skin that leaves none gets it over Browse's right end.
  const QRect browse = context.Button(BTN_Browse).geometry();
  const QRect field = recordingField.geometry();
  const int height = browse.height();
  // With Browse ending at pixel 400 and the field at 440, room is 34: the button starts at 407,
  // after a gap of 6, and ends at 440 like the field. With less than 28 left, a Browse 24 high
  // gives a width of 36, from 365 to 400, flush with Browse's right end.
  const int room = field.right() - browse.right() - 6;
  const int width = room >= 28 ? room : height + 12;
  const int left = room >= 28 ? browse.right() + 7 : browse.right() + 1 - width;
  button_->setGeometry(left, browse.top(), width, height);
  // Typing a vehicle must leave the field alone while it names files picked by hand, hence the
  // test of active_.
  connect(&carField, &QLineEdit::textChanged, this, [this] {
    if (active_) ShowInField();
  });
}

void ArchiveSource::SetActive(bool active) {
  active_ = active;
  button_->setChecked(active);
  // Letting go leaves the archive caption standing; whoever picks other recordings writes the
  // field.
  if (active) ShowInField();
}

void ArchiveSource::ShowInField() {
  QLineEdit& field = recordingField_;
  const QString vehicle = carField_.text().trimmed();
  // An empty vehicle field stands for "0000", the same substitute CardImport files its recordings
  // under.
  field.setText(SkinMessage(context_.session.skin, MSG_ArchiveOfVehicle, {vehicle.isEmpty() ? "0000" : vehicle}));
  field.setToolTip(field.text());
}

bool ArchiveSource::LogsFor(const std::string& vehicle, int64_t from, int64_t to, std::vector<std::string>& logs) {
  const CSkinManager& skin = context_.session.skin;
  std::string error;
  // Cleared first, so a false return leaves no logs of an earlier call behind.
  logs.clear();
  const auto archive = quorvan::LogArchive::Open(quorvan::ArchiveFolderFor(context_.session.config.FilePath()),
                                                 quorvan::LogArchive::Access::ReadOnly, error);
  std::vector<quorvan::ArchivedLog> archived;
  // Only a failed query on an open archive is reported as an error; when no archive opens, the
  // list stays empty and the message for an empty archive follows.
  if (archive && !archive->LogsForRange(vehicle, from, to, archived)) {
    context_.services.ShowMessage(SkinMessage(skin, MSG_ArchiveNotRead, {QString::fromStdString(archive->Error())}),
                                  MessageIcon::Error);
    return false;
  }
  for (const quorvan::ArchivedLog& log : archived) logs.push_back(log.path);
  if (logs.empty())
    context_.services.ShowMessage(
        SkinMessage(skin, MSG_ArchiveEmpty, {QString::fromStdString(vehicle), DateText(from), DateText(to)}),
        MessageIcon::Information);
  return !logs.empty();
}

}  // namespace quorvan
