/*
 * Leads from a row of an event table to the video of its recording. The row gives a sample index,
 * the sample's time finds the recording, and the recording's video and offset go to the player.
 * The button and the context menu both end in PlayRow; tab_ holds the tab the button acts on, so
 * ShowForTab has to follow each change of tab.
 */
#include "app/event_video.h"

#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include "app/run_host.h"
#include "app/skin_ui.h"
#include "app/tables_panel.h"
#include "app/video_player.h"
#include "archive/log_archive.h"
#include "session/event_recording.h"

namespace quorvan {

namespace {
// Takes the event tabs as one unbroken run of values. The constructor loops over the same range,
// so both must change together.
bool IsEventTab(int tab) { return tab >= TAB_DRIVE && tab <= TAB_OVERSPEED; }
}  // namespace

EventVideo::EventVideo(WindowContext& context, TablesPanel& tables, VideoPlayer& player, QObject* parent)
    : QObject(parent), context_(context), tables_(tables), player_(player) {
  button_ = context.PlainButton(MSG_EventVideoButton, MSG_EventVideoTip);
  // Beside the table's own commands, the size of Export and as far from it
  // as Export is from Print.
  const QRect print = context.Button(BTN_Print).geometry(), exporting = context.Button(BTN_TextExport).geometry();
  // QRect::right() is the last pixel inside, hence the extra 1: Print ending at pixel 99 and
  // Export starting at 110 give a gap of 10. Buttons that touch or overlap still get 8.
  const int gap = std::max(8, exporting.left() - print.right() - 1);
  button_->setGeometry(exporting.translated(exporting.width() + gap, 0));
  button_->hide();
  // Tab and row are read at the click, so one connection serves all the event tables.
  connect(button_, &QPushButton::clicked, this, [this] { PlayRow(tab_, SelectedRow()); });
  for (int tab = TAB_DRIVE; tab <= TAB_OVERSPEED; ++tab) {
    ReportGridView& grid = tables.Grid(tab);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &ReportGridView::CellClicked, this, [this] { UpdateButton(); });
    connect(&grid, &QWidget::customContextMenuRequested, this, [this, tab, &grid](const QPoint& at) {
      const QModelIndex index = grid.indexAt(at);
      if (!index.isValid()) return;
      // The cell under the pointer becomes current first, because SelectedTableRow below reads the
      // row from the selection.
      grid.setCurrentIndex(index);
      UpdateButton();
      QMenu* menu = MenuForRow(tab, grid.SelectedTableRow(), &grid);
      // popup() returns at once, so the menu has to outlive this handler and deletes itself when
      // closed.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(grid.viewport()->mapToGlobal(at));
    });
  }
  connect(&tables, &TablesPanel::RowSelectedFromMap, this, [this] { UpdateButton(); });
}

int EventVideo::SelectedRow() const { return IsEventTab(tab_) ? tables_.Grid(tab_).SelectedTableRow() : -1; }

void EventVideo::ShowForTab(int tab) {
  tab_ = tab;
  button_->setVisible(IsEventTab(tab));
  UpdateButton();
}

void EventVideo::UpdateButton() { button_->setEnabled(tables_.SampleOfRow(tab_, SelectedRow()) >= 0); }

QMenu* EventVideo::MenuForRow(int tab, int row, QWidget* parent) {
  const CSkinManager& skin = context_.session.skin;
  auto* menu = new QMenu(parent);
  // Tab and row are copied into the entry, so it keeps to its row even if the selection moves
  // while the menu is open.
  QAction* play = menu->addAction(SkinMessage(skin, MSG_EventVideoMenu), this, [this, tab, row] { PlayRow(tab, row); });
  play->setEnabled(tables_.SampleOfRow(tab, row) >= 0);
  menu->addSeparator();
  menu->addAction(SkinMessage(skin, MSG_PlayerChange), this, [this] { player_.Choose(); });
  return menu;
}

bool EventVideo::PlayRow(int tab, int row) {
  // Sample 0 is a valid index; only a negative one means that the row has no event to play.
  const int sample = tables_.SampleOfRow(tab, row);
  if (sample < 0 || context_.Running()) return false;
  AnalysisSession& session = context_.session;
  const CSkinManager& skin = session.skin;
  const std::optional<quorvan::EventRecording> recording =
      quorvan::FindEventRecording(session.recordings, session.track[sample].time, context_.parser,
                                  quorvan::ArchiveFolderFor(session.config.FilePath()));
  if (!recording) {
    context_.services.ShowMessage(SkinMessage(skin, MSG_EventVideoNoRecording), MessageIcon::Information);
    return false;
  }
  // A recording can be found by its log and still have no video; the message then names that log.
  if (recording->video.empty()) {
    context_.services.ShowMessage(SkinMessage(skin, MSG_EventVideoNone, {QString::fromStdString(recording->log)}),
                                  MessageIcon::Information);
    return false;
  }
  return player_.PlayVideo(QString::fromStdString(recording->video), recording->offset);
}

}  // namespace quorvan
