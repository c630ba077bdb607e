#include "session/event_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "acquisition/log_parser.h"
#include "archive/log_archive.h"
#include "base/local_time.h"
#include "base/run_control.h"
#include "session/import_job.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvan;

const std::string kLogs = QUORVAN_SOURCE_DIR "/data/logs/";

// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before the caller goes on to read it.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PlayerArgumentsTest, EachKindOfPlayerIsToldTheSecondItsOwnWay) {
  struct Case {
    const char* program;
    int64_t offset;
    std::vector<std::string> arguments;
  };
  // Full paths and bare names must give the same option, and an offset of 0 gives none, even for
  // mpv. For totem the offset is dropped and only the video is passed.
  const Case cases[] = {
      {"/usr/bin/mpv", 2400, {"--start=2400", "/v/a b.MP4"}},
      {"mpv", 5, {"--start=5", "/v/a b.MP4"}},
      {"/app/bin/io.mpv.Mpv", 5, {"--start=5", "/v/a b.MP4"}},
      {"/usr/bin/vlc", 2400, {"--start-time=2400", "/v/a b.MP4"}},
      {"/usr/bin/cvlc", 61, {"--start-time=61", "/v/a b.MP4"}},
      {"/usr/bin/totem", 2400, {"/v/a b.MP4"}},
      {"/usr/bin/mpv", 0, {"/v/a b.MP4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerArguments(c.program, "/v/a b.MP4", c.offset), c.arguments) << c.program;
  // A video named like an option is never read as one.
  const std::vector<std::string> relative = PlayerArguments("mpv", "-rf.mp4", 0);
  // Stops the test here on a wrong size, since the next line reads element 0.
  ASSERT_EQ(relative.size(), 1u);
  EXPECT_EQ(relative[0], (fs::current_path() / "-rf.mp4").string());
}

class EventRecordingTest : public ScratchDirTest {
 protected:
  std::string Copy(const std::string& name, const std::string& to) {
    Put(scratch_.File(to), ReadWholeFile(kLogs + name));
    return scratch_.File(to);
  }
  int64_t At(int day, int hour, int minute, int second = 0) {
    return LocalTimeFromFields(2026, 12, day, hour, minute, second);
  }
  CMP4TextParser parser_;
};

TEST_F(EventRecordingTest, AnEventOpensTheVideoOfItsOwnLogAtItsSecond) {
  const std::string morning = Copy("20261214_081000.gog", "card/20261214_081000.gog");
  const std::string noon = Copy("20261214_122000.gog", "card/20261214_122000.gog");
  Put(scratch_.File("card/20261214_081000.MP4"), "morning video");
  EXPECT_EQ(FirstClockTime(morning, parser_), At(14, 8, 10));

  // The later log comes first in the list, so taking the first entry would fail. The event at
  // 08:50 in a log that begins at 08:10 lies 40 * 60 = 2400 seconds in.
  const auto found = FindEventRecording({noon, morning}, At(14, 8, 50), parser_, scratch_.File("no archive"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->log, morning);
  EXPECT_EQ(found->video, scratch_.File("card/20261214_081000.MP4"));
  EXPECT_EQ(found->offset, 40 * 60);

  // A log that covers the time but has no video still gives a result, with an empty video path.
  const auto noVideo = FindEventRecording({noon, morning}, At(14, 12, 30), parser_, scratch_.File("no archive"));
  ASSERT_TRUE(noVideo);
  EXPECT_EQ(noVideo->log, noon);
  EXPECT_EQ(noVideo->video, "");
  EXPECT_FALSE(FindEventRecording({noon, morning}, At(14, 10, 0), parser_, "")) << "between the drives";
}

TEST_F(EventRecordingTest, TheArchiveLendsTheVideoOfALogItKeeps) {
  const std::string card = Copy("20261214_081000.gog", "card/20261214_081000.gog");
  Put(scratch_.File("card/20261214_081000.mov"), "kept video");
  const std::string folder = scratch_.File("archive");
  ImportRequest request;
  request.vehicle = "0000";
  request.sources = {scratch_.File("card")};
  request.withVideo = true;
  NullRunObserver observer;
  std::unique_ptr<ImportJob> job = ImportJob::Start(folder, request, parser_, observer);
  const ImportResult result = job->Finish();
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.logsNew, 1);
  EXPECT_EQ(result.videosCopied, 1);
  // Must follow Finish, as the import reads from this directory. With it gone, the video can be
  // found only in the archive.
  fs::remove_all(scratch_.File("card"));  // the card went back into the camera

  const std::string archived = folder + "/0000/2026-12/20261214_081000.gog";
  // Neither the directory nor the file name matches the archived log, so the lookup has to
  // recognise the copy by something other than its path. 08:12 is 120 seconds after the log's
  // 08:10 start.
  const std::string copy = Copy("20261214_081000.gog", "elsewhere/renamed.gog");  // a copy kept by hand
  for (const std::string& log : {archived, copy}) {
    const auto found = FindEventRecording({log}, At(14, 8, 12), parser_, folder);
    ASSERT_TRUE(found) << log;
    EXPECT_EQ(found->video, folder + "/0000/2026-12/20261214_081000.mov") << log;
    EXPECT_EQ(found->offset, 120);
  }
}

TEST_F(EventRecordingTest, ACancelledImportJobKeepsWhatItCopiedAndResetsTheFlag) {
  for (const char* name : {"20261214_081000.gog", "20261214_122000.gog", "20261214_180500.gog"})
    Copy(name, std::string("card/") + name);
  ImportRequest request;
  request.vehicle = "0000";
  request.sources = {scratch_.File("card")};
  NullRunObserver observer;
  // Set before Start, so the outcome doesn't depend on how fast the job runs.
  cancelRequested.store(1);  // Cancel before the worker looks
  std::unique_ptr<ImportJob> job = ImportJob::Start(scratch_.File("archive"), request, parser_, observer);
  const ImportResult result = job->Finish();
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.logsNew, 0);
  // A flag left at 1 would carry over into the second import below.
  EXPECT_EQ(cancelRequested.load(), 0);
  std::unique_ptr<ImportJob> again = ImportJob::Start(scratch_.File("archive"), request, parser_, observer);
  // All three logs count as new, so the cancelled run recorded none of them as imported.
  EXPECT_EQ(again->Finish().logsNew, 3);
}

}  // namespace
