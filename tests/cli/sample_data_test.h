#pragma once
// Tests that run the quorvan program itself in a copy of the shipped data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

// The sample's report is checked in one locale and zone; both decide texts.
inline const std::vector<std::string> kSampleEnv = {"LC_ALL=C", "TZ=Asia/Tokyo"};

// A copy of what ships, to run in.
class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.IsCreated());
    std::filesystem::copy(std::filesystem::path(QUORVAN_SOURCE_DIR) / "data", dir_.Path(),
                          std::filesystem::copy_options::recursive);
  }
  ProgramResult Quorvan(std::vector<std::string> args, std::vector<std::string> env = kSampleEnv) {
    return RunQuorvan(dir_.Path(), std::move(args), env);
  }
  std::vector<std::string> SampleLogs() const {
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir_.Path()) / "logs"))
      if (entry.path().extension() == ".gog") logs.push_back("logs/" + entry.path().filename().string());
    std::sort(logs.begin(), logs.end());
    return logs;
  }
  std::vector<std::string> ReportArgs(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"report", "--from", "2026-12-14", "--to", "2026-12-16"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const std::string& log : SampleLogs()) args.push_back(log);
    return args;
  }
  ScratchDirectory dir_;
};
