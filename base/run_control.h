#pragma once
// What a long pass reports while it runs, and how it learns that the user
// pressed Cancel.
#include <atomic>
#include <cstdint>
#include <string>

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
  virtual void SetRange(int64_t upper) = 0;      // new range 0..upper for the current stage
  virtual void SetPosition(int64_t position) = 0;
  virtual void SetStepLine(const std::string& text) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  virtual void End() = 0;                         // the worker's last call: the run may now be finished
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
