#pragma once
// The small dialog that asks which of several candidate drives is the
// camera's card: a sentence saying why it asks, an editable list of the
// drives (each with its label, size and mount point), OK and Cancel.
#include <QDialog>
#include <QStringList>

#include <vector>

#include "acquisition/sd_config.h"
#include "config/skin_manager.h"
#include "session/card_step.h"

class QComboBox;
class QLabel;

namespace quorvan {

class WindowServices;

class CSelDriveDlg : public QDialog {
  Q_OBJECT
 public:
  // drives: the candidates' mount points in mount order; details, when
  // known, their labels and sizes; why, the sentence saying why it asks
  // (empty: that the card receives the settings).
  // The list shows them sorted by mount point, with the first entry chosen.
  // The caption, the sentence and the buttons are in the words of the skin.
  CSelDriveDlg(const QStringList& drives, QWidget* parent = nullptr, const CSkinManager& words = NoSkin(),
               const std::vector<card::CandidateDrive>& details = {}, const QString& why = {});

  // After OK: the mount point of the entry chosen, or the text the user
  // typed, and the candidate's index in mount order for a chosen entry, or
  // -1 for a typed text.
  QString ChosenText() const { return chosenText_; }
  int ChosenIndex() const { return chosenIndex_; }
  QComboBox& Box() { return *box_; }
  QLabel& Why() { return *why_; }
  // An entry's mount point.
  QString MountPointOf(int entry) const;

  void accept() override;

 private:
  QComboBox* box_ = nullptr;
  QLabel* why_ = nullptr;
  QString chosenText_;
  int chosenIndex_ = -1;
};

// The card step's chooser as this dialog over a window, shown through the
// window's services; the drives are described from the trees of roots.
class DialogDriveChooser : public DriveChooser {
 public:
  DialogDriveChooser(WindowServices& services, const CSkinManager& words, QWidget* parent,
                     card::DiscoveryRoots roots = {}, QString why = {})
      : services_(services), words_(words), parent_(parent), roots_(std::move(roots)), why_(std::move(why)) {}
  bool ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) override;

 private:
  WindowServices& services_;
  const CSkinManager& words_;
  QWidget* parent_;
  card::DiscoveryRoots roots_;
  QString why_;
};

// How the chooser names a drive: "LABEL, 7.9 GB, at /media/LABEL".
QString DriveEntryText(const CSkinManager& words, const card::CandidateDrive& drive);

}  // namespace quorvan
