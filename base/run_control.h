#pragma once
// What a long pass reports while it runs, and how it learns that the user
// pressed Cancel.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace quorvan {

// The run's cancel flag: set by the user interface (Cancel button, Ctrl-C)
// from any thread, polled by every loop of a run, reset when the run is
// finished on the thread that started it.
extern std::atomic<int> cancelRequested;

inline bool CancelRequested() { return cancelRequested.load(std::memory_order_relaxed) != 0; }

// Progress of one run. Every call comes on the run's worker thread, never on
// the thread that started the run: the desktop program turns them into
// queued signals for its progress dialog, the command line into a bar on
// stderr. An observer must not touch the session or any widget directly.
// Ranges are 64-bit so that tracks of any length show progress.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void SetRange(int64_t upper) = 0;  // new range 0..upper for the current stage
  virtual void SetPosition(int64_t position) = 0;
  virtual void SetStepLine(const std::string& text) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  virtual void End() = 0;  // the worker's last call: the run may now be finished
};

// How many threads a run's pass may work on side by side, its own among
// them: at most four, so that a run leaves the machine's other cores to the
// rest.
inline unsigned RunPassThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores < 4 ? cores : 4;
}

// Tells the positions of a pass over a range of `upper` to an observer:
// every position of a short pass, and about a thousand evenly spread ones
// of a long pass over millions of samples (no bar shows more, and a call
// for each sample would cost the pass more than its own work). Flush tells
// the last position given if it was not told. A null observer hears nothing.
class PositionTeller {
 public:
  PositionTeller(RunObserver* observer, int64_t upper)
      : observer_(observer), stride_(upper / kSteps > 1 ? upper / kSteps : 1) {}
  void Tell(int64_t position) {
    last_ = position;
    if (!observer_ || position < next_) return;
    observer_->SetPosition(position);
    told_ = position;
    next_ = position + stride_;
  }
  void Flush() {
    if (observer_ && last_ != told_) observer_->SetPosition(told_ = last_);
  }

 private:
  static constexpr int64_t kSteps = 1000;
  RunObserver* observer_;
  int64_t stride_;
  int64_t next_ = INT64_MIN, last_ = INT64_MIN, told_ = INT64_MIN;
};

// Ignores everything; for passes run without anyone watching.
class NullRunObserver : public RunObserver {
 public:
  void SetRange(int64_t) override {}
  void SetPosition(int64_t) override {}
  void SetStepLine(const std::string&) override {}
  void SetStatusLine(const std::string&) override {}
  void End() override {}
};

}  // namespace quorvan
