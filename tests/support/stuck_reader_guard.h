#pragma once
// A FIFO where a file is expected, with a guard for the test: should anyone
// open it for reading and wait (the fault under test), the guard opens the
// other end after a moment and writes a line, so the waiting reader comes
// back and the test fails on what it finds instead of hanging.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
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
      // A reader that only looks at the FIFO and closes it again (what the
      // program should do) may be gone by the time the line is written: the
      // write then fails instead of ending the test with SIGPIPE.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Opening the writing end without blocking works only when a reader has the FIFO open.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        const char line[] = "[stuck]\n";
        if (write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1)) {
          // A reader that was waiting goes on to read the line; one that
          // merely looked leaves it unread in the FIFO.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          int unread = 0;
          if (ioctl(fd, FIONREAD, &unread) == 0 && unread == 0) rescued_ = true;
        }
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
