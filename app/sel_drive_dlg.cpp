/*
 * Asks the user for one of several drives and reports both the text and the drive's place in the
 * caller's list. The list is sorted for display, so each entry carries its original index, which
 * accept reads back. DialogDriveChooser wraps this for the card step, converting strings both
 * ways.
 */
#include "app/sel_drive_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/skin_ui.h"
#include "app/window_services.h"

CSelDriveDlg::CSelDriveDlg(const QStringList& drives, QWidget* parent, const CSkinManager& words)
    : QDialog(parent), drives_(drives) {
  setWindowTitle(SkinMessage(words, MSG_DriveChooserTitle));
  if (parent) setFont(parent->font());
  setModal(true);
  box_ = new QComboBox(this);
  box_->setEditable(true);
  // Without this, Enter would add a typed text as an entry with no stored index, which would then
  // read as 0, the first drive.
  box_->setInsertPolicy(QComboBox::NoInsert);
  box_->setMinimumContentsLength(24);
  box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Sorted for reading; each entry remembers its place in mount order, which
  // is the order the card step knows the drives by.
  QStringList sorted = drives;
  sorted.sort(Qt::CaseInsensitive);
  // For drives "/b", "/a" the list shows "/a" first, carrying index 1.
  for (const QString& drive : sorted) box_->addItem(drive, drives.indexOf(drive));
  if (box_->count() > 0) box_->setCurrentIndex(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(SkinMessage(words, MSG_DialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(SkinMessage(words, MSG_DialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The result is taken from the text, so typing an entry's exact text counts as choosing it.
void CSelDriveDlg::accept() {
  chosenText_ = box_->currentText();
  // A text that matches no entry was typed: it chooses no candidate.
  const int entry = box_->findText(chosenText_, Qt::MatchExactly);
  chosenIndex_ = entry >= 0 ? box_->itemData(entry).toInt() : -1;
  QDialog::accept();
}

bool DialogDriveChooser::ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) {
  QStringList list;
  for (const std::string& drive : drives) list << QString::fromStdString(drive);
  CSelDriveDlg dialog(list, parent_, words_);
  // On Cancel the caller's text and index stay untouched.
  if (services_.ExecDialog(dialog) != QDialog::Accepted) return false;
  text = dialog.ChosenText().toStdString();
  index = dialog.ChosenIndex();
  return true;
}
