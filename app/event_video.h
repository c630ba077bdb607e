#pragma once
// From an event in the tables of drives, stops, sudden acceleration and
// braking and over-speed to its recording: a button under the table and an
// entry of the rows' context menu start the video player with the video of
// the recording the event's sample came from, at the event's moment.
#include <QObject>
#include <QPointer>
#include <QPushButton>

class CHalvernDlg;
class CVideoPlayer;
class QMenu;

class CEventVideo : public QObject {
  Q_OBJECT
 public:
  CEventVideo(CHalvernDlg& window, CVideoPlayer& player);

  QPushButton& Button() { return *button_; }
  // The window shows a tab: the button is there for the tables of events.
  void ShowForTab(int tab);
  // Starts the player with the video of a body row's event (table
  // coordinates); false when nothing started (the user was told why).
  bool PlayRow(int tab, int row);
  // The context menu of a row, as the table shows it (for tests and the view).
  QMenu* MenuForRow(int tab, int row, QWidget* parent);

 private:
  void UpdateButton();
  int SelectedRow() const;

  CHalvernDlg& window_;
  CVideoPlayer& player_;
  QPointer<QPushButton> button_;
  int tab_ = -1;
};
