#pragma once
// Runs one of the project's programs (the quorvan command by default) in a
// directory, as a user would, and keeps what it printed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

struct ProgramResult {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out, err;
};

inline void PrintTo(const ProgramResult& r, std::ostream* os) {
  *os << "exit " << r.status << "\nstdout:\n" << r.out << "stderr:\n" << r.err;
}

// "PATH ARGS..." with dir as the current directory; extraEnv entries are
// NAME=VALUE texts added to the environment (an entry "NAME" alone removes
// NAME). Standard output goes to stdoutPath when one is given (and is then
// not kept in the result).
inline ProgramResult RunProgramAt(const std::string& path, const std::string& dir, std::vector<std::string> args,
                                  const std::vector<std::string>& extraEnv = {}, const std::string& stdoutPath = {}) {
  args.insert(args.begin(), path.substr(path.rfind('/') + 1));
  // Runs may go on at the same time in one directory: each keeps its own output.
  static std::atomic<int> runs{0};
  const std::string tag = std::to_string(runs++);
  const std::string outPath = stdoutPath.empty() ? dir + "/.stdout" + tag : stdoutPath;
  const std::string errPath = dir + "/.stderr" + tag;
  ProgramResult result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Its caches stay in the directory it runs in, never in the home folder
    // of whoever runs the tests (unless the test says where).
    setenv("XDG_CACHE_HOME", (dir + "/.cache").c_str(), 1);
    for (const std::string& entry : extraEnv)
      entry.find('=') == std::string::npos ? unsetenv(entry.c_str()) : putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (stdoutPath.empty()) {
    result.out = ReadWholeFile(outPath);
    std::remove(outPath.c_str());
  }
  result.err = ReadWholeFile(errPath);
  std::remove(errPath.c_str());
  return result;
}

// "PROGRAM ARGS..." of the build's bin directory, as RunProgramAt.
inline ProgramResult RunProgram(const std::string& program, const std::string& dir, std::vector<std::string> args,
                                const std::vector<std::string>& extraEnv = {}, const std::string& stdoutPath = {}) {
  return RunProgramAt(std::string(QUORVAN_BIN_DIR "/") + program, dir, std::move(args), extraEnv, stdoutPath);
}

// "quorvan ARGS..." with dir as the current directory.
inline ProgramResult RunQuorvan(const std::string& dir, std::vector<std::string> args,
                                const std::vector<std::string>& extraEnv = {}, const std::string& stdoutPath = {}) {
  return RunProgram("quorvan", dir, std::move(args), extraEnv, stdoutPath);
}
