#pragma once
// A FIFO where a file is expected, with a guard for the test: should anyone
// open it for reading and wait (the fault under test), the guard opens the
// other end after a moment and writes a line, so the waiting reader comes
// back and the test fails on what it finds instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class StuckReaderGuard {
 public:
  explicit StuckReaderGuard(std::string path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0644) == 0;
    watcher_ = std::thread([this] {
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Opening the writing end without blocking works only when a reader has the FIFO open.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        rescued_ = true;
        const char line[] = "[stuck]\n";
        (void)!write(fd, line, sizeof line - 1);
        close(fd);
      }
    });
  }
  ~StuckReaderGuard() {
    stop_ = true;
    watcher_.join();
  }
  StuckReaderGuard(const StuckReaderGuard&) = delete;
  StuckReaderGuard& operator=(const StuckReaderGuard&) = delete;

  bool Made() const { return made_; }
  // True when someone opened the FIFO for reading and had to be set free.
  bool Rescued() const { return rescued_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
  std::atomic<bool> stop_{false}, rescued_{false};
  std::thread watcher_;
};
