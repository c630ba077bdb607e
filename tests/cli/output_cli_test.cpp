// Results that cannot be written are a failure: every command checks that
// its standard output reached the file or device, and says why it did not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/cli/sample_data_test.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using OutputTest = SampleDataTest;

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<OutputCase> kCommandsThatPrint = {
    {"help", {"--help"}},
    {"track", {"track", "logs/20261214_081000.gog"}},
    {"report", {"report", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs/20261214_081000.gog"}},
    {"trips",
     {"trips", "--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "--format", "json",
      "logs/20261214_081000.gog"}},
    {"fuel list", {"fuel", "list", "--car", "0000"}},
    {"gis-build", {"gis-build", "--csv", "gis/tokyo_sample.csv", "--out", "built.gis"}},
    {"geocode", {"geocode", "35.6812", "139.7671", "--db", "Jp_addr_2011.gis"}},
};

TEST_F(OutputTest, AFullDeviceFailsEveryCommandWithTheCause) {
  for (const OutputCase& c : kCommandsThatPrint) {
    const RunResult fine = RunQuorvan(dir_.Path(), c.args, {"TZ=Asia/Tokyo"}, dir_.File("out.txt"));
    ASSERT_EQ(fine.status, 0) << c.name << "\n" << ::testing::PrintToString(fine);
    const RunResult full = RunQuorvan(dir_.Path(), c.args, {"TZ=Asia/Tokyo"}, "/dev/full");
    EXPECT_EQ(full.status, 1) << c.name << "\n" << ::testing::PrintToString(full);
    EXPECT_THAT(full.err, HasSubstr("the output could not be written: No space left on device")) << c.name;
  }
}

// A file on a full disk fails the same way, wherever the output stops: a
// track of 2,400 samples stops after 4 KB here (its messages still fit).
TEST_F(OutputTest, OutputCutShortOnAFullDiskFailsTheCommand) {
  RunResult r;
  {
    FileSizeLimit limit(4096);
    r = RunQuorvan(dir_.Path(), kCommandsThatPrint[1].args, {}, dir_.File("out.txt"));
  }
  EXPECT_EQ(r.status, 1) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr("quorvan: the output could not be written: File too large"));
  EXPECT_EQ(fs::file_size(dir_.File("out.txt")), 4096u);
}

}  // namespace
