// Where outputs go: results that cannot be written are a failure (every
// command checks that its standard output reached the file or device, and
// says why it did not); "-" is standard output; a device or a FIFO is
// written where it is; two outputs of one command into one file are a bad
// argument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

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
    const ProgramResult fine = RunQuorvan(dir_.Path(), c.args, {"TZ=Asia/Tokyo"}, dir_.File("out.txt"));
    ASSERT_EQ(fine.status, 0) << c.name << "\n" << ::testing::PrintToString(fine);
    const ProgramResult full = RunQuorvan(dir_.Path(), c.args, {"TZ=Asia/Tokyo"}, "/dev/full");
    EXPECT_EQ(full.status, 1) << c.name << "\n" << ::testing::PrintToString(full);
    EXPECT_THAT(full.err, HasSubstr("the output could not be written: No space left on device")) << c.name;
  }
}

// A file on a full disk fails the same way, wherever the output stops: a
// track of 2,400 samples stops after 4 KB here (its messages still fit).
TEST_F(OutputTest, OutputCutShortOnAFullDiskFailsTheCommand) {
  ProgramResult r;
  {
    FileSizeLimit limit(4096);
    r = RunQuorvan(dir_.Path(), kCommandsThatPrint[1].args, {}, dir_.File("out.txt"));
  }
  EXPECT_EQ(r.status, 1) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr("quorvan: the output could not be written: File too large"));
  EXPECT_EQ(fs::file_size(dir_.File("out.txt")), 4096u);
}

const std::vector<std::string> kDay = {"--from", "2026-12-14", "--to", "2026-12-14", "--no-addresses", "logs"};

std::vector<std::string> WithDay(std::vector<std::string> args) {
  args.insert(args.end(), kDay.begin(), kDay.end());
  return args;
}

// The later of two outputs into one file would destroy the earlier: refused
// before the run, whatever names the file, and nothing is written.
TEST_F(OutputTest, TwoOutputsIntoOneFileAreABadArgument) {
  std::ofstream(dir_.File("old.gpx")) << "kept";
  fs::create_symlink(dir_.File("old.gpx"), dir_.File("link.kml"));
  const std::vector<std::vector<std::string>> cases = {
      {"export", "--gpx", "x", "--kml", "x"},
      {"export", "--gpx", "x", "--geojson", "./x"},
      {"export", "--gpx", "-", "--kml", "-"},
      {"export", "--gpx", "old.gpx", "--kml", "link.kml"},
      {"report", "--csv", "d", "--format", "csv", "--out", "d"},
      {"report", "--csv", "d", "--xlsm", "d/fuel.csv"},
  };
  for (const std::vector<std::string>& args : cases) {
    const ProgramResult r = Quorvan(WithDay(args));
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 2) << shown << "\n" << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("two outputs would write")) << shown;
    EXPECT_THAT(r.err, HasSubstr("usage: quorvan")) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  for (const char* name : {"x", "d", "-"}) EXPECT_FALSE(fs::exists(dir_.File(name))) << name;
  EXPECT_EQ(ReadWholeFile(dir_.File("old.gpx")), "kept");
}

// Reads all a FIFO is given while the command under test writes it; should
// the command never open it, Finish opens it itself so that nothing hangs.
class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0644) == 0;
    reader_ = std::thread([this] {
      const int fd = open(path_.c_str(), O_RDONLY);
      opened_ = true;
      char buffer[65536];
      for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
        text_.append(buffer, static_cast<size_t>(n));
      if (fd >= 0) close(fd);
    });
  }
  bool Made() const { return made_; }
  std::string Finish() {
    if (!opened_) close(open(path_.c_str(), O_WRONLY | O_NONBLOCK));
    reader_.join();
    return text_;
  }

 private:
  std::string path_;
  bool made_ = false;
  std::atomic<bool> opened_{false};
  std::thread reader_;
  std::string text_;
};

TEST_F(OutputTest, StandardOutputDevicesAndFifosTakeAnOutput) {
  ASSERT_EQ(Quorvan(WithDay({"export", "--geojson", "day.geojson"})).status, 0);
  const std::string geojson = ReadWholeFile(dir_.File("day.geojson"));
  ASSERT_THAT(geojson, ::testing::StartsWith("{\"type\":\"FeatureCollection\""));

  const ProgramResult toStandardOutput = Quorvan(WithDay({"export", "--geojson", "-", "--gpx", "/dev/null"}));
  EXPECT_EQ(toStandardOutput.status, 0) << ::testing::PrintToString(toStandardOutput);
  EXPECT_EQ(toStandardOutput.out, geojson);
  EXPECT_THAT(toStandardOutput.err, HasSubstr("wrote the GeoJSON to standard output"));
  EXPECT_FALSE(fs::exists(dir_.File("-")));

  const ProgramResult trips = Quorvan(WithDay({"trips", "--format", "csv"}));
  const ProgramResult tripsDash = Quorvan(WithDay({"trips", "--format", "csv", "--out", "-"}));
  EXPECT_EQ(tripsDash.status, 0) << ::testing::PrintToString(tripsDash);
  EXPECT_EQ(tripsDash.out, trips.out);

  FifoReader fifo(dir_.File("pipe.geojson"));
  ASSERT_TRUE(fifo.Made());
  const ProgramResult toFifo = Quorvan(WithDay({"export", "--geojson", "pipe.geojson"}));
  EXPECT_EQ(toFifo.status, 0) << ::testing::PrintToString(toFifo);
  EXPECT_EQ(fifo.Finish(), geojson);

  // The tables are a set of files and the workbook a package: not for standard output.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"report", "--format", "csv", "--out", "-"}, {"report", "--csv", "-"}, {"report", "--xlsm", "-"}}) {
    const ProgramResult r = Quorvan(WithDay(args));
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr("cannot be standard output"));
  }
}

}  // namespace
