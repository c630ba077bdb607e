#pragma once
// What the panels of the main window share: the window they sit in, the
// session it shows, the desktop's services, the host of its runs and the log
// parser, its image buttons and fonts, and the skin's texts, rectangles and
// pictures, read the one way the window reads them.
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include <array>

#include "app/img_button.h"
#include "app/window_services.h"
#include "session/analysis_session.h"

class QDialog;
class QPainter;
class QPushButton;

namespace quorvan {

class CMP4TextParser;
class RunHost;

// The image buttons, with the skin key of each.
enum MainButton : int {
  BTN_Close = 0,    // 1002
  BTN_Minimize,     // 1003
  BTN_Print,        // 1004
  BTN_TextExport,   // 1005
  BTN_Setup,        // 1006
  BTN_Player,       // 1007
  BTN_SaveOil,      // 1008, fuel tab only
  BTN_ReportExcel,  // 1043, form tab only
  BTN_Browse,       // 1016
  BTN_Play,         // 1030
  BTN_COUNT
};

// A skin bitmap ready to draw, with the rectangle the skin gives it.
struct PlacedPicture {
  QPixmap pixmap;
  QRect rect;
};

// Draws the picture at the rectangle's size from the bitmap's top-left
// corner, unscaled.
void DrawPictureAt(QPainter& painter, const PlacedPicture& picture, const QRect& at);
inline void DrawPicture(QPainter& painter, const PlacedPicture& picture) {
  DrawPictureAt(painter, picture, picture.rect);
}

// The painted texts' lines: centred on their rectangle's height, never wrapped.
constexpr int kLineFlags = Qt::AlignVCenter | Qt::TextSingleLine;

struct WindowContext {
  static constexpr QRgb kShapeColour = 0xFFFF00FF;    // magenta: cut out of the window and the buttons
  static constexpr QRgb kPictureColour = 0xFFFE0000;  // red 254: not drawn in the other bitmaps

  WindowContext(QDialog& window, AnalysisSession& session, WindowServices& services, RunHost& runs,
                const CMP4TextParser& parser)
      : window(window), session(session), services(services), runs(runs), parser(parser) {}

  QDialog& window;
  AnalysisSession& session;
  WindowServices& services;
  RunHost& runs;
  const CMP4TextParser& parser;  // with the mask the environment names
  QString reportFolder;          // where saved reports are proposed; empty: the current directory
  std::array<CImgButton*, BTN_COUNT> buttons{};
  QFont fontA;  // the controls'
  QFont fontB;  // the texts the window paints
  // The window cannot show (no skin, no background bitmap): its pictures are
  // not loaded, and only that problem is told.
  bool shapeless = false;
  // The skin keys whose bitmaps did not load, in the order they were asked for.
  QStringList missingPictures;

  CImgButton& Button(MainButton id) const { return *buttons[id]; }
  bool Running() const;
  QString Text(int key) const;                                     // SkinTextKey
  QString Message(int key, const QStringList& values = {}) const;  // SkinMessageKey
  QRect TextRect(int key) const;
  QRect ImageRect(int key) const;
  // An image entry's bitmap (the picture colour left out) and rectangle.
  PlacedPicture LoadPicture(int imageKey);
  // A command that cannot act is disabled, its tip saying why (reason); an
  // empty reason enables it.
  void SetCommandState(MainButton id, int imageKey, const QString& reason) const;
  // A command of the window's own that the skin has no picture for: a plain
  // white button on the window, named and tipped in the skin's words
  // (SkinMessageKey), in the controls' font; its caller places it.
  QPushButton* PlainButton(int nameKey, int tipKey) const;
};

}  // namespace quorvan
