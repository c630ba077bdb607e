#pragma once
// From an event in the tables of drives, stops, sudden acceleration and
// braking and over-speed to its recording: a button under the table and an
// entry of the rows' context menu start the video player with the video of
// the recording the event's sample came from, at the event's moment.
#include <QObject>
#include <QPointer>
#include <QPushButton>

class QMenu;

namespace quorvan {

class TablesPanel;
class VideoPlayer;
struct WindowContext;

class EventVideo : public QObject {
  Q_OBJECT
 public:
  // The button goes beside the text export; the tables of events get the menu.
  EventVideo(WindowContext& context, TablesPanel& tables, VideoPlayer& player, QObject* parent);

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

  WindowContext& context_;
  TablesPanel& tables_;
  VideoPlayer& player_;
  QPointer<QPushButton> button_;
  int tab_ = -1;
};

}  // namespace quorvan
