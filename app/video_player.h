#pragma once
// The video player: the program Config.ini's PlayerURL names, started with a
// camera video at an event's moment, or with nothing. While none is set (or
// the one set is gone) the user is asked, in a dialog that says what the
// program is for and lists the players found on the computer; the choice is
// kept in Config.ini, and can be changed later.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "config/config_setup.h"
#include "config/skin_manager.h"

class QListWidget;
class QPushButton;

namespace quorvan {

class WindowServices;

// The players of the usual desktops that are installed (found on PATH), as
// full paths, in a fixed order: those that can start at a second first.
QStringList InstalledPlayers();

class PlayerDlg : public QDialog {
  Q_OBJECT
 public:
  // found: the players to offer; current: the program set now, if any.
  PlayerDlg(const QStringList& found, const QString& current, WindowServices& services, const CSkinManager& words,
            QWidget* parent = nullptr);
  // The program chosen (after OK).
  QString Program() const;
  QListWidget& List() { return *list_; }
  QPushButton& OtherButton() { return *other_; }

 private:
  void ChooseOther();

  WindowServices& services_;
  const CSkinManager& words_;
  QListWidget* list_ = nullptr;
  QPushButton* other_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class VideoPlayer {
 public:
  VideoPlayer(CIniConfigSetup& config, const CSkinManager& skin, WindowServices& services, QWidget* parent)
      : config_(config), skin_(skin), services_(services), parent_(parent) {}

  // Starts the player with the arguments, asking for it first when none is
  // at hand; false when nothing started (cancelled, or told why).
  bool Start(const QStringList& arguments = {});
  // Opens the video at offset seconds, in the way the player takes it.
  bool PlayVideo(const QString& video, int64_t offset);
  // Asks for the program and keeps it; false when cancelled.
  bool Choose();
  // The program set now when it is there (a file, or a name found on PATH); empty otherwise.
  QString Program() const;

 private:
  bool Keep(const QString& program);

  CIniConfigSetup& config_;
  const CSkinManager& skin_;
  WindowServices& services_;
  QWidget* parent_;
};

}  // namespace quorvan
