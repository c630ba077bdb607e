#pragma once
// After the settings were confirmed and written: the camera's card receives
// the four thresholds the camera shares with the analysis (over-speed speed
// and time, parking speed and time). The card's own device configuration
// file is updated; a card without one gets a copy of the default file, in a
// folder made for it when needed.
#include <string>
#include <vector>

#include "session/analysis_session.h"

namespace quorvan {

// Asks the user which candidate drive is the camera's card; the desktop
// program shows a small dialog, tests and scripts answer directly.
class DriveChooser {
 public:
  virtual ~DriveChooser() = default;
  // drives: the candidates' mount points, in mount order. Returns false on
  // Cancel. On OK, text is the drive as the user left it (chosen, or typed)
  // and index the chosen entry, or -1 for a typed text.
  virtual bool ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) = 0;
};

enum class CardStepOutcome {
  NoCard,         // no candidate drive: nothing written, the default file's block loaded
  UpdatedCard,    // the card's file was found and written
  CreatedOnCard,  // the card lacked the file: the default copy was written there
  Cancelled,      // several candidates and the user cancelled the choice: nothing written
  WriteFailed     // writing the file failed (told to the user)
};

// Reloads the analysis settings from the configuration (with the card's
// device configuration file, or the default one), writes the thresholds to
// the card as above, and rebuilds the caption lines. Speeds are truncated
// toward zero to whole units. The card is looked for in session.cardRoots.
// cardPath, when given, receives the file written (or whose write failed).
CardStepOutcome RunCardStep(AnalysisSession& session, DriveChooser& chooser, std::string* cardPath = nullptr);

// The Setup command after its dialog ended with SAVE: writes all of
// Config.ini, then the card step. The caller runs the analysis again when
// data was loaded. A Config.ini that cannot be written is told; the card step
// still runs, so the analysis uses what the user confirmed.
CardStepOutcome ApplyConfirmedSettings(AnalysisSession& session, DriveChooser& chooser,
                                       std::string* cardPath = nullptr);

// What to tell the user the card step did, in the skin's words: "Card at
// /media/CARD: settings written.", that no card was found or chosen (the
// settings are then on this computer only). Empty after a failed write,
// which was told already.
std::string CardStepReport(const AnalysisSession& session, CardStepOutcome outcome, const std::string& cardPath);

}  // namespace quorvan
