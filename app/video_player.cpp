/*
 * Finds, remembers and starts an outside program for playing camera videos. Choose shows a
 * PlayerDlg filled from InstalledPlayers and the program set now, and Keep puts the answer into
 * the configuration under CFG_PlayerURL. Start and PlayVideo ask Program first and open the dialog
 * only when it gives nothing. That configuration value is the state the calls share, so a choice
 * made in one is what the next one uses.
 */
#include "app/video_player.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/skin_ui.h"
#include "app/window_services.h"
#include "session/event_recording.h"

namespace quorvan {

QStringList InstalledPlayers() {
  QStringList found;
  // The order of the names is the order offered. With no program set, the dialog preselects the
  // first one found, so with only vlc and totem installed that is vlc.
  for (const char* name : {"mpv", "vlc", "celluloid", "totem", "haruna", "smplayer", "dragon", "parole"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) found << path;
  }
  return found;
}

PlayerDlg::PlayerDlg(const QStringList& found, const QString& current, WindowServices& services,
                     const CSkinManager& words, QWidget* parent)
    : QDialog(parent), services_(services), words_(words) {
  setWindowTitle(SkinMessage(words, MSG_PlayerDialogTitle));
  if (parent) setFont(parent->font());
  setModal(true);
  auto* why = new QLabel(SkinMessage(words, MSG_PlayerDialogWhy), this);
  why->setWordWrap(true);
  auto* listed = new QLabel(SkinMessage(words, found.isEmpty() ? MSG_PlayerDialogNone : MSG_PlayerDialogFound), this);
  listed->setWordWrap(true);
  list_ = new QListWidget(this);
  QStringList programs = found;
  // A program picked by hand earlier may not be among those found, so it goes on top of the list
  // and stays on offer.
  if (!current.isEmpty() && !programs.contains(current)) programs.prepend(current);
  for (const QString& program : programs) {
    auto* item = new QListWidgetItem(QFileInfo(program).fileName() + QStringLiteral("  (") + program + ")", list_);
    // The full path travels with the item, so Program need not take the shown text apart.
    item->setData(Qt::UserRole, program);
    if (program == current) list_->setCurrentItem(item);
  }
  if (!list_->currentItem() && list_->count() > 0) list_->setCurrentRow(0);
  list_->setVisible(!programs.isEmpty());
  list_->setMaximumHeight(list_->fontMetrics().height() * 8);
  listed->setBuddy(list_);
  other_ = new QPushButton(SkinMessage(words, MSG_PlayerDialogOther), this);
  connect(other_, &QPushButton::clicked, this, &PlayerDlg::ChooseOther);

  QDialogButtonBox* buttons = SkinOkCancel(*this, words);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setEnabled(list_->currentItem() != nullptr);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(why);
  layout->addWidget(listed);
  layout->addWidget(list_);
  layout->addWidget(other_, 0, Qt::AlignLeft);
  layout->addWidget(buttons);
  setMinimumWidth(460);
}

void PlayerDlg::ChooseOther() {
  const QString program = services_.OpenFileName(SkinText(words_, TXT_FileOpenEXE));
  if (program.isEmpty()) return;
  auto* item = new QListWidgetItem(QFileInfo(program).fileName() + QStringLiteral("  (") + program + ")", list_);
  item->setData(Qt::UserRole, program);
  list_->setCurrentItem(item);
  list_->setVisible(true);
  ok_->setEnabled(true);
  // Picking a file is the whole answer: the dialog closes as if OK was pressed, with the new item
  // current so that Program returns it.
  accept();
}

QString PlayerDlg::Program() const {
  const QListWidgetItem* item = list_->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}

QString VideoPlayer::Program() const {
  const QString stored = QString::fromStdString(config_.GetValue(CFG_PlayerURL));
  if (stored.isEmpty() || stored == QLatin1String("0")) return {};
  // A stored path with a slash that is no longer a file gives an empty result, which makes Start
  // and PlayVideo ask again.
  if (QFileInfo(stored).isFile()) return stored;
  // A program named without its folder is looked for as the shell would.
  return stored.contains(QLatin1Char('/')) ? QString() : QStandardPaths::findExecutable(stored);
}

bool VideoPlayer::Keep(const QString& program) {
  if (program == QString::fromStdString(config_.GetValue(CFG_PlayerURL))) return true;
  config_.SetValue(CFG_PlayerURL, program.toStdString());
  // The new value is set before it is written, so when writing fails the user is told but the
  // choice still holds in config_.
  if (config_.WriteValue(CFG_PlayerURL)) return true;
  services_.ShowMessage(SkinMessage(skin_, MSG_PlayerNotStored, {QString::fromStdString(config_.FilePath())}),
                        MessageIcon::Warning);
  return false;
}

bool VideoPlayer::Choose() {
  PlayerDlg dialog(InstalledPlayers(), Program(), services_, skin_, parent_);
  if (services_.ExecDialog(dialog) != QDialog::Accepted || dialog.Program().isEmpty()) return false;
  Keep(dialog.Program());
  return true;
}

bool VideoPlayer::Start(const QStringList& arguments) {
  if (Program().isEmpty() && !Choose()) return false;
  // Program is empty even after a choice when the chosen path is not a file; the raw value is then
  // tried, so the failure message can name it.
  const QString program = Program().isEmpty() ? QString::fromStdString(config_.GetValue(CFG_PlayerURL)) : Program();
  if (services_.StartProgram(program, arguments)) return true;
  services_.ShowMessage(SkinMessage(skin_, MSG_PlayerNotStarted, {program}), MessageIcon::Error);
  return false;
}

bool VideoPlayer::PlayVideo(const QString& video, int64_t offset) {
  // The player has to be known before the arguments are built, since PlayerArguments takes the
  // program as well as the offset.
  if (Program().isEmpty() && !Choose()) return false;
  QStringList arguments;
  for (const std::string& a : quorvan::PlayerArguments(Program().toStdString(), video.toStdString(), offset))
    arguments << QString::fromStdString(a);
  return Start(arguments);
}

}  // namespace quorvan
