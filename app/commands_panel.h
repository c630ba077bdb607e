#pragma once
// The commands on the table shown and the window's tools: Print, the text
// export and the video of an event under the table, Setup and the player
// beside the recordings. Each is thin: it gathers the user's choices and
// hands the work to the session's commands. Fuel's Save and the
// spreadsheet report run the analysis again, so the window runs them; this
// panel shows their buttons on their tabs.
#include <QObject>

#include <memory>
#include <vector>

#include "acquisition/sd_config.h"
#include "app/window_context.h"

namespace quorvan {

class EventVideo;
class MapChartPanel;
class TablesPanel;
class VideoPlayer;

class CommandsPanel : public QObject {
  Q_OBJECT
 public:
  // Setup looks for the camera's card in the trees of cardRoots.
  CommandsPanel(WindowContext& context, TablesPanel& tables, const MapChartPanel& views,
                const card::DiscoveryRoots& cardRoots);
  ~CommandsPanel() override;

  void OnSetup();
  void OnPrint();
  void OnTextExport();
  void OnPlayer();

  VideoPlayer& Player() { return *player_; }
  EventVideo& Video() { return *video_; }
  // The commands of a tab (-1: none) show with it.
  void Show(int tab);
  // Print and the export act on a table that is shown; otherwise their tips say why.
  void UpdateStates();
  // The commands in the order Tab takes them.
  std::vector<QWidget*> TabOrder() const;

 signals:
  // The settings changed while data is loaded: the reports follow them.
  void RunRequested();

 private:
  WindowContext& context_;
  AnalysisSession& session_;
  TablesPanel& tables_;
  const MapChartPanel& views_;
  card::DiscoveryRoots cardRoots_;
  std::unique_ptr<VideoPlayer> player_;
  EventVideo* video_ = nullptr;
};

}  // namespace quorvan
