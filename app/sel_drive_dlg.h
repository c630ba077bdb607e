#pragma once
// The small dialog that asks which of several candidate drives is the
// camera's card: an editable list of their mount points, OK and Cancel.
#include <QDialog>
#include <QStringList>

#include "config/skin_manager.h"
#include "session/card_step.h"

class QComboBox;
class WindowServices;

class CSelDriveDlg : public QDialog {
  Q_OBJECT
 public:
  // drives: the candidates' mount points in mount order. The list shows
  // them sorted, with the first entry chosen. The caption and the buttons
  // are in the words of the skin given.
  CSelDriveDlg(const QStringList& drives, QWidget* parent = nullptr, const CSkinManager& words = NoSkin());

  // After OK: the text in the box, and the candidate's index in mount order
  // for a chosen entry, or -1 for a text the user typed.
  QString ChosenText() const { return chosenText_; }
  int ChosenIndex() const { return chosenIndex_; }
  QComboBox& Box() { return *box_; }

  void accept() override;

 private:
  QComboBox* box_ = nullptr;
  QStringList drives_;
  QString chosenText_;
  int chosenIndex_ = -1;
};

// The card step's chooser as this dialog over a window, shown through the
// window's services.
class DialogDriveChooser : public DriveChooser {
 public:
  DialogDriveChooser(WindowServices& services, const CSkinManager& words, QWidget* parent)
      : services_(services), words_(words), parent_(parent) {}
  bool ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) override;

 private:
  WindowServices& services_;
  const CSkinManager& words_;
  QWidget* parent_;
};
