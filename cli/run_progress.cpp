#include "cli/run_progress.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace quorvan {

CliRunObserver::CliRunObserver() : terminal_(isatty(STDERR_FILENO) != 0) {}

void CliRunObserver::SetRange(int64_t upper) {
  std::lock_guard lock(mutex_);
  upper_ = upper;
  position_ = 0;
  lastPermille_ = -1;
  if (terminal_) Draw();
}

void CliRunObserver::SetPosition(int64_t position) {
  // Stages set the position at every sample, and only the bar shows it.
  if (!terminal_) return;
  std::lock_guard lock(mutex_);
  position_ = position;
  if (upper_ <= 0) return;
  const int permille = static_cast<int>(position_ * 1000 / upper_);
  if (permille != lastPermille_) DrawSometimes();
}

void CliRunObserver::SetStepLine(const std::string& text) {
  std::lock_guard lock(mutex_);
  FlushQuietStep();
  step_ = text;
  stepPrinted_ = false;
  // A stage starts without the status of the one before.
  status_.clear();
  if (terminal_) Draw();
}

// Without a terminal a stage is one line, written with its first status; a
// stage that writes none (an address step that could not start) still shows.
void CliRunObserver::FlushQuietStep() {
  if (!terminal_ && !step_.empty() && !stepPrinted_) std::fprintf(stderr, "%s\n", step_.c_str());
  stepPrinted_ = true;
}

void CliRunObserver::SetStatusLine(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (terminal_) {
    // A stage's first status shows at once, however short the stage.
    const bool first = status_.empty();
    status_ = text;
    if (first)
      Draw();
    else
      DrawSometimes();
  } else if (text.rfind("Get Address...", 0) != 0 || status_.rfind("Get Address...", 0) != 0) {
    // One line per stage; the per-sample address counts would flood a log.
    std::fprintf(stderr, "%s %s\n", step_.c_str(), text.c_str());
    status_ = text;
    stepPrinted_ = true;
  }
}

void CliRunObserver::End() {
  std::lock_guard lock(mutex_);
  FlushQuietStep();
  if (terminal_) std::fprintf(stderr, "\r\033[K");
}

void CliRunObserver::DrawSometimes() {
  if (std::chrono::steady_clock::now() - lastDraw_ >= std::chrono::milliseconds(50)) Draw();
}

void CliRunObserver::Draw() {
  lastDraw_ = std::chrono::steady_clock::now();
  constexpr int kWidth = 30;
  const int permille = upper_ > 0 ? static_cast<int>(std::min<int64_t>(position_, upper_) * 1000 / upper_) : 0;
  lastPermille_ = permille;
  const int filled = permille * kWidth / 1000;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kWidth, ' ');
  std::fprintf(stderr, "\r\033[K%s [%s] %3d%% %s", step_.c_str(), bar.c_str(), permille / 10, status_.c_str());
  std::fflush(stderr);
}

namespace {
// The run's flag is taken back when a run finishes; this one stays.
volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
  cancelRequested.store(1);
}
}  // namespace

bool Interrupted() { return interrupted != 0; }

void CancelRunOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace quorvan
