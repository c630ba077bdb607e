#pragma once
// Progress of a run on standard error: a bar redrawn in place on a terminal,
// plain stage lines when standard error is a file or a pipe.
#include <chrono>
#include <mutex>
#include <string>

#include "base/run_control.h"

namespace quorvan {

class CliRunObserver : public RunObserver {
 public:
  CliRunObserver();
  void SetRange(int64_t upper) override;
  void SetPosition(int64_t position) override;
  void SetStepLine(const std::string& text) override;
  void SetStatusLine(const std::string& text) override;
  void End() override;

 private:
  void Draw();
  void FlushQuietStep();
  void DrawSometimes();  // at most every 50 ms: a terminal is slower than a run
  std::mutex mutex_;
  const bool terminal_;
  int64_t upper_ = 0, position_ = 0;
  int lastPermille_ = -1;
  std::string step_, status_;
  bool stepPrinted_ = true;
  std::chrono::steady_clock::time_point lastDraw_{};
};

// Ctrl-C asks the run to stop at its next test instead of killing the process.
void CancelRunOnInterrupt();
// Whether Ctrl-C was pressed since: the command then ends as cancelled.
bool Interrupted();

}  // namespace quorvan
