/*
 * Lets the user pick one of several drives or type a folder, and gives back a text and an index.
 * ChooseDrive builds the dialog, runs it through the window's services and reads the result once
 * it was accepted; accept() is where that result is settled, from the text in the box. The list is
 * sorted for display, so each entry carries its index in the caller's order and its bare mount
 * point as item data.
 */
#include "app/sel_drive_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/skin_ui.h"
#include "app/window_services.h"

namespace quorvan {

namespace {
// addItem keeps its own data, here the mount-order index, under Qt::UserRole, so the mount point
// needs the next role.
constexpr int kMountPointRole = Qt::UserRole + 1;
}

QString DriveEntryText(const CSkinManager& words, const card::CandidateDrive& drive) {
  const QString label =
      drive.label.empty() ? SkinMessage(words, MSG_DriveNoLabel) : QString::fromStdString(drive.label);
  const QString point = QString::fromStdString(drive.mountPoint);
  return drive.bytes == 0 ? SkinMessage(words, MSG_DriveEntryNoSize, {label, point})
                          : SkinMessage(words, MSG_DriveEntry,
                                        {label, QString::fromStdString(card::DriveSizeText(drive.bytes)), point});
}

CSelDriveDlg::CSelDriveDlg(const QStringList& drives, QWidget* parent, const CSkinManager& words,
                           const std::vector<card::CandidateDrive>& details, const QString& why)
    : QDialog(parent) {
  setWindowTitle(SkinMessage(words, MSG_DriveChooserTitle));
  if (parent) setFont(parent->font());
  setModal(true);
  why_ = new QLabel(why.isEmpty() ? SkinMessage(words, MSG_DriveChooserWhy) : why, this);
  why_->setWordWrap(true);
  box_ = new QComboBox(this);
  box_->setEditable(true);
  box_->setInsertPolicy(QComboBox::NoInsert);
  box_->setMinimumContentsLength(40);
  box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  why_->setBuddy(box_);
  // Sorted for reading; each entry remembers its place in mount order, which
  // is the order the card step knows the drives by.
  QStringList sorted = drives;
  sorted.sort(Qt::CaseInsensitive);
  for (const QString& drive : sorted) {
    // A drive that details does not mention keeps this bare description, with just its mount point
    // filled in.
    card::CandidateDrive described;
    described.mountPoint = drive.toStdString();
    for (const card::CandidateDrive& d : details)
      if (d.mountPoint == described.mountPoint) described = d;
    // indexOf looks in the unsorted list: for "/media/B", "/media/A" the first entry shown is
    // "/media/A" and it carries 1.
    box_->addItem(DriveEntryText(words, described), drives.indexOf(drive));
    box_->setItemData(box_->count() - 1, drive, kMountPointRole);
    box_->setItemData(box_->count() - 1, drive, Qt::ToolTipRole);
  }
  if (box_->count() > 0) box_->setCurrentIndex(0);

  QDialogButtonBox* buttons = SkinOkCancel(*this, words);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(why_);
  layout->addWidget(box_);
  layout->addWidget(buttons);
  setMinimumWidth(480);
}

QString CSelDriveDlg::MountPointOf(int entry) const { return box_->itemData(entry, kMountPointRole).toString(); }

void CSelDriveDlg::accept() {
  const QString text = box_->currentText();
  // A text that matches no entry was typed: it chooses no candidate, and is
  // taken as the drive's folder.
  const int entry = box_->findText(text, Qt::MatchExactly);
  // The match is against the entry's whole displayed text, and what is handed on is the mount
  // point behind it, not that text.
  chosenText_ = entry >= 0 ? MountPointOf(entry) : text;
  chosenIndex_ = entry >= 0 ? box_->itemData(entry).toInt() : -1;
  QDialog::accept();
}

bool DialogDriveChooser::ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) {
  QStringList list;
  for (const std::string& drive : drives) list << QString::fromStdString(drive);
  CSelDriveDlg dialog(list, parent_, words_, card::ListCandidateDriveDetails(roots_), why_);
  // On Cancel the caller's text and index are left untouched.
  if (services_.ExecDialog(dialog) != QDialog::Accepted) return false;
  text = dialog.ChosenText().toStdString();
  index = dialog.ChosenIndex();
  return true;
}

}  // namespace quorvan
