/*
 * Imports GPS logs from a pretend camera card into an archive, both in a scratch folder, and
 * checks what was stored. A typical test copies sample logs onto the card, runs ImportLogs through
 * the fixture, then opens the archive afresh and compares its index and files with the samples.
 * The counts of new and known logs carry most of the proof: a log is new when its vehicle has none
 * of that content yet, whatever its file name.
 */
#include "archive/log_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "acquisition/log_parser.h"
#include "acquisition/log_selection.h"
#include "acquisition/track_join.h"
#include "archive/content_hash.h"
#include "archive/log_archive.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvan;

const std::string kSampleLogs = QUORVAN_SOURCE_DIR "/data/logs";
const std::string kVehicle = "品川 300 あ 12-34";

// The empty default prefix matches every sample log. The sort is needed because a directory is
// listed in no fixed order.
std::vector<std::string> SampleLogNames(const std::string& dayPrefix = "") {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSampleLogs))
    if (entry.path().extension() == ".gog" && entry.path().filename().string().rfind(dayPrefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Missing folders are made first, since an ofstream makes none. The stream closes at the end of
// its statement, so a reader on the next line gets all the bytes. An existing file is overwritten,
// which the Config.ini test relies on.
void PutFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string SampleLog(const std::string& name) { return ReadWholeFile(kSampleLogs + "/" + name); }

// Every file below a folder (relative path -> content hash), to tell that
// nothing of it changed.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = HashOfBytes(ReadWholeFile(entry.path().string()));
  return files;
}

class LogImportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.IsCreated()); }

  std::string Card(const std::string& relative = "") const { return scratch_.File("card") + relative; }
  std::string ArchiveFolder() const { return scratch_.File("archive"); }

  // A camera's card: logs in DCIM/GPS, as a camera keeps them.
  void PutLogsOnCard(const std::vector<std::string>& names) {
    for (const std::string& name : names) PutFile(Card("/DCIM/GPS/" + name), SampleLog(name));
  }

  std::unique_ptr<LogArchive> OpenArchive(LogArchive::Access access = LogArchive::Access::ReadWrite) {
    std::string error;
    std::unique_ptr<LogArchive> archive = LogArchive::Open(ArchiveFolder(), access, error);
    EXPECT_TRUE(archive) << error;
    return archive;
  }

  // The archive is closed again before the result is returned, so a later call starts from what is
  // on disk. An error fails the test here; a stopped run is no error, as it is told in cancelled.
  ImportResult Import(bool withVideo = false, const std::string& vehicle = kVehicle, const StopCheck& stop = {}) {
    std::unique_ptr<LogArchive> archive = OpenArchive();
    if (!archive) return {};
    ImportRequest request;
    request.vehicle = vehicle;
    request.sources = {Card()};
    request.withVideo = withVideo;
    ImportResult result = ImportLogs(*archive, request, parser_, nullptr, stop);
    EXPECT_EQ(result.error, "");
    return result;
  }

  std::vector<ArchivedLog> Archived(const std::string& vehicle = kVehicle) {
    std::vector<ArchivedLog> logs;
    std::unique_ptr<LogArchive> archive = OpenArchive(LogArchive::Access::ReadOnly);
    EXPECT_TRUE(archive && archive->Logs(vehicle, logs)) << (archive ? archive->Error() : "");
    return logs;
  }

  ScratchDirectory scratch_;
  CMP4TextParser parser_;
};

// Three imports of one card as it changes: 6 new and 0 known, then 0 and 6, then 4 and 4.
TEST_F(LogImportTest, ACardImportsOnceAndItsLoopOverwrittenSuccessorAddsOnlyWhatIsNew) {
  PutLogsOnCard(SampleLogNames("2026121"));  // not all: days 14 and 15 first
  for (const std::string& name : SampleLogNames("20261216")) fs::remove(Card("/DCIM/GPS/" + name));
  PutFile(Card("/README.TXT"), "not a log");
  PutFile(Card("/DCIM/MOVIE/20261214_081000.MP4"), std::string(100000, 'v'));
  const auto cardBefore = FilesBelow(Card());

  ImportResult first = Import();
  EXPECT_EQ(first.logsFound, 6);
  EXPECT_EQ(first.logsNew, 6);
  EXPECT_EQ(first.logsKnown, 0);
  EXPECT_TRUE(first.problems.empty()) << first.problems.front();
  EXPECT_EQ(FilesBelow(Card()), cardBefore) << "the card is only read";

  ImportResult again = Import();
  EXPECT_EQ(again.logsNew, 0) << "a second import copies nothing";
  EXPECT_EQ(again.logsKnown, 6);

  // The camera went on recording: day 14 is overwritten, day 16 is new, a
  // log of day 15 is there under another name, and a log of other content
  // carries the name of one of day 14.
  for (const std::string& name : SampleLogNames("20261214")) fs::remove(Card("/DCIM/GPS/" + name));
  for (const std::string& name : SampleLogNames("20261216")) PutFile(Card("/DCIM/GPS/" + name), SampleLog(name));
  PutFile(Card("/DCIM/GPS/FILE0001.gog"), SampleLog("20261215_081500.gog"));
  const std::string dayOne = SampleLog("20261214_081000.gog");
  // Half the log hashes differently from the whole, so under the same name it must count as
  // another log.
  const std::string shorter = dayOne.substr(0, dayOne.size() / 2);
  PutFile(Card("/DCIM/OLD/20261214_081000.gog"), shorter);

  ImportResult later = Import();
  // On the card now are three logs of day 15, three of day 16, FILE0001.gog and the half log. Day
  // 15's three and FILE0001.gog are known by their content.
  EXPECT_EQ(later.logsFound, 8);
  EXPECT_EQ(later.logsNew, 4) << "day 16's three and the other log of a known name";
  EXPECT_EQ(later.logsKnown, 4);

  const std::vector<ArchivedLog> logs = Archived();
  ASSERT_EQ(logs.size(), 10u) << "every log the card ever held, each once";
  std::map<std::string, int> byHash;
  for (const ArchivedLog& log : logs) {
    ++byHash[log.hash];
    EXPECT_EQ(fs::path(log.path).parent_path(), fs::path(ArchiveFolder()) / kVehicle / "2026-12");
  }
  EXPECT_EQ(byHash.size(), 10u);
  const std::string month = ArchiveFolder() + "/" + kVehicle + "/2026-12/";
  EXPECT_EQ(ReadWholeFile(month + "20261214_081000.gog"), dayOne) << "the first of the name keeps it";
  // A log whose name is taken by other content gets "~" and the first 8 characters of its hash
  // before the extension, so neither overwrites the other.
  const std::string renamed = month + "20261214_081000~" + HashOfBytes(shorter).substr(0, 8) + ".gog";
  EXPECT_EQ(ReadWholeFile(renamed), shorter) << "the second of the name is kept too";
  EXPECT_FALSE(fs::exists(month + "FILE0001.gog")) << "a renamed duplicate is not copied";

  std::vector<ArchiveMonth> months;
  std::unique_ptr<LogArchive> archive = OpenArchive(LogArchive::Access::ReadOnly);
  ASSERT_TRUE(archive->Months(nullptr, months));
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].vehicle, kVehicle);
  EXPECT_EQ(months[0].month, "2026-12");
  EXPECT_EQ(months[0].logs, 10);
  EXPECT_EQ(months[0].firstText, "2026-12-14 08:10:00");
  int64_t bytes = 0;
  for (const ArchivedLog& log : logs) bytes += log.bytes;
  EXPECT_EQ(months[0].bytes, bytes);
}

// The index is checked against the archived files themselves: each is parsed again into a track,
// whose count of samples and first and last times must be those stored.
TEST_F(LogImportTest, TheIndexHoldsWhatEachLogGivesARun) {
  PutLogsOnCard(SampleLogNames());
  ASSERT_EQ(Import().logsNew, 9);
  const std::vector<ArchivedLog> logs = Archived();
  ASSERT_EQ(logs.size(), 9u);
  for (const ArchivedLog& log : logs) {
    SCOPED_TRACE(log.path);
    CSortGpsArray track;
    LoadLogsIntoTrack(parser_, {log.path}, track);
    ASSERT_GT(track.GetSize(), 0);
    EXPECT_EQ(log.samples, track.GetSize());
    EXPECT_EQ(log.First(), track[0].time);
    EXPECT_EQ(log.Last(), track[track.GetSize() - 1].time);
    EXPECT_EQ(log.bytes, static_cast<int64_t>(fs::file_size(log.path)));
    EXPECT_EQ(ReadWholeFile(log.path), SampleLog(log.sourceName)) << "a copy, byte for byte";
    std::string hash, error;
    ASSERT_TRUE(HashOfFile(log.path, hash, error)) << error;
    EXPECT_EQ(log.hash, hash);
  }
}

// What LogsForRange picks from the index must equal a plain search over the log files: the logs
// that overlap the range, plus the nearest one wholly before and the nearest one wholly after. For
// "before all" nothing overlaps or lies before, so only the earliest log is expected, which starts
// at 2026-12-14 08:10:00.
TEST_F(LogImportTest, TheRangeTakesTheLogsTheNormalSelectionTakes) {
  PutLogsOnCard(SampleLogNames());
  ASSERT_EQ(Import().logsNew, 9);
  std::vector<std::string> all;
  for (const ArchivedLog& log : Archived()) all.push_back(log.path);
  std::unique_ptr<LogArchive> archive = OpenArchive(LogArchive::Access::ReadOnly);
  struct Range {
    const char* name;
    std::string from, to;
  };
  const Range ranges[] = {{"a day", "2026-12-15 00:00:00", "2026-12-15 23:59:59"},
                          {"between drives", "2026-12-14 20:00:00", "2026-12-15 07:00:00"},
                          {"a drive's middle", "2026-12-15 12:40:00", "2026-12-15 12:41:00"},
                          {"before all", "2026-11-01 00:00:00", "2026-11-30 23:59:59"},
                          {"after all", "2027-01-01 00:00:00", "2027-01-31 23:59:59"},
                          {"all", "2026-01-01 00:00:00", "2027-12-31 23:59:59"}};
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    const int64_t from = *IndexTimeValue(range.from), to = *IndexTimeValue(range.to);
    // The logs whose records overlap the range, and the nearest on either side.
    std::vector<std::optional<LogSpan>> spans;
    std::optional<size_t> before, after;
    for (size_t i = 0; i < all.size(); ++i) {
      spans.push_back(ReadLogSpan(all[i], parser_));
      const std::optional<LogSpan>& s = spans.back();
      // Before the range the latest end wins, after it the earliest start. A log that ends exactly
      // at from, or starts exactly at to, is no neighbour but overlaps.
      if (s && s->last < from && (!before || s->last > spans[*before]->last)) before = i;
      if (s && s->first > to && (!after || s->first < spans[*after]->first)) after = i;
    }
    // Kept in the order of Archived(), since the paths are compared as a list. An empty before or
    // after equals no index, so a missing neighbour adds nothing.
    std::vector<std::string> expected;
    for (size_t i = 0; i < all.size(); ++i)
      if (spans[i] && ((spans[i]->last >= from && spans[i]->first <= to) || i == before || i == after))
        expected.push_back(all[i]);
    std::vector<ArchivedLog> picked;
    ASSERT_TRUE(archive->LogsForRange(kVehicle, from, to, picked));
    std::vector<std::string> paths;
    for (const ArchivedLog& log : picked) paths.push_back(log.path);
    EXPECT_EQ(paths, expected);
  }
}

// The videos taken have their log's name apart from the extension: 20261214_081000.MP4 goes with
// the log, 20261214_0810.mp4 does not, and the .mkv is left out for its kind. One log can have
// several.
TEST_F(LogImportTest, TheVideosOfARecordingGoWithItsLogWhenAsked) {
  PutLogsOnCard({"20261214_081000.gog", "20261214_122000.gog"});
  PutFile(Card("/DCIM/GPS/20261214_081000.MP4"), std::string(3 << 20, 'a'));  // more than one copy block
  PutFile(Card("/DCIM/GPS/20261214_081000.mov"), "second view");
  PutFile(Card("/DCIM/GPS/20261214_081000.mkv"), "not a kind the camera writes");
  PutFile(Card("/DCIM/GPS/20261214_0810.mp4"), "another recording's");

  ImportResult logsOnly = Import(false);
  EXPECT_EQ(logsOnly.logsNew, 2);
  EXPECT_EQ(logsOnly.videosCopied, 0);
  const std::string month = ArchiveFolder() + "/" + kVehicle + "/2026-12/";
  EXPECT_FALSE(fs::exists(month + "20261214_081000.MP4"));

  // Asked later, the videos of logs archived before come after them.
  ImportResult withVideo = Import(true);
  EXPECT_EQ(withVideo.logsNew, 0);
  EXPECT_EQ(withVideo.videosCopied, 2);
  EXPECT_EQ(ReadWholeFile(month + "20261214_081000.MP4"), std::string(3 << 20, 'a'));
  EXPECT_EQ(ReadWholeFile(month + "20261214_081000.mov"), "second view");
  EXPECT_FALSE(fs::exists(month + "20261214_081000.mkv"));
  EXPECT_FALSE(fs::exists(month + "20261214_0810.mp4"));

  std::unique_ptr<LogArchive> archive = OpenArchive(LogArchive::Access::ReadOnly);
  std::optional<ArchivedLog> log;
  ASSERT_TRUE(archive->FindLogAt(month + "20261214_081000.gog", log));
  ASSERT_TRUE(log);
  std::vector<ArchivedVideo> videos;
  ASSERT_TRUE(archive->VideosOf(*log, videos));
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(videos[0].path, month + "20261214_081000.MP4");
  EXPECT_EQ(videos[0].bytes, 3 << 20);
  EXPECT_EQ(videos[0].hash, HashOfBytes(std::string(3 << 20, 'a')));
  // The read-only archive above is still open here: a reader does not keep an import from writing.
  EXPECT_EQ(Import(true).videosCopied, 0) << "each video once";
}

// An interrupted import must lose no log and copy none twice. The log already in place counts as
// new in whichever run reaches it, because the index decides and not the folder: 3 from the
// stopped run and 6 from the next make all 9.
TEST_F(LogImportTest, AStoppedImportGoesOnWhereItStopped) {
  PutLogsOnCard(SampleLogNames());
  const std::string month = ArchiveFolder() + "/" + kVehicle + "/2026-12/";
  // What a kill leaves: a log renamed into place but not yet in the index,
  // and the temporary file of another that was being written.
  PutFile(month + "20261215_081500.gog", SampleLog("20261215_081500.gog"));
  const std::string temporary = month + ".20261216_080500.gog.tmp-999999-0badf00d";
  PutFile(temporary, "half of it");  // just now: only the archive's lock tells it is left over

  int asked = 0;
  // The check answers no three times and yes from the fourth on, which lets three logs through.
  ImportResult stopped = Import(false, kVehicle, [&] { return ++asked > 3; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.logsNew, 3);
  EXPECT_EQ(Archived().size(), 3u) << "the logs before the stop are archived whole";

  ImportResult resumed = Import();
  EXPECT_FALSE(resumed.cancelled);
  EXPECT_EQ(resumed.logsNew, 6);
  EXPECT_EQ(resumed.logsKnown, 3);
  const std::vector<ArchivedLog> logs = Archived();
  ASSERT_EQ(logs.size(), 9u);
  for (const ArchivedLog& log : logs) EXPECT_EQ(ReadWholeFile(log.path), SampleLog(log.sourceName));
  EXPECT_FALSE(fs::exists(temporary)) << "the killed run's temporary is cleared";
  int files = 0;
  // Hidden names are listed too, so a temporary left behind or a second copy under a "~" name
  // would raise the count above 9.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(month)) ++files;
  EXPECT_EQ(files, 9) << "the log copied before the kill was taken as it was, not copied twice";
}

// A log that cannot be opened must cost only itself: the two beside it are archived, and it is
// reported by its path and the system's reason.
TEST_F(LogImportTest, AFileThatCannotBeReadIsToldAndTheRestIsImported) {
  PutLogsOnCard({"20261214_081000.gog", "20261214_122000.gog"});
  const std::string locked = Card("/DCIM/GPS/20261214_180500.gog");
  PutFile(locked, SampleLog("20261214_180500.gog"));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Whoever runs the test may read anything as root: the import then runs
  // as an ordinary user, in a child process, on folders it may use.
  const bool root = geteuid() == 0;
  if (root) {
    // After the change of user the child has to search the card, write the archive and create its
    // report, so the folders are made and opened to everyone while still root.
    fs::create_directories(ArchiveFolder());
    for (const std::string& folder : {scratch_.Path(), ArchiveFolder(), Card(), Card("/DCIM"), Card("/DCIM/GPS")})
      ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  }
  // The child works on its own copy of memory, so its result can reach the parent only through a
  // file and its exit code.
  const std::string report = scratch_.File("report");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A failed test macro would be recorded in the child alone, so each failure has an exit code
  // instead: 3 for the change of user, 4 for the archive, 5 for the report. _exit leaves at once,
  // without the fixture's destructors or the rest of the test run.
  if (child == 0) {
    if (root && setresuid(65534, 65534, 65534) != 0) _exit(3);
    std::string error;
    std::unique_ptr<LogArchive> archive = LogArchive::Open(ArchiveFolder(), LogArchive::Access::ReadWrite, error);
    if (!archive) _exit(4);
    ImportRequest request;
    request.vehicle = kVehicle;
    request.sources = {Card()};
    const ImportResult result = ImportLogs(*archive, request, parser_, nullptr, [] { return false; });
    std::ofstream out(report);
    out << result.logsNew << "\n";
    for (const std::string& problem : result.problems) out << problem << "\n";
    out.close();  // _exit flushes nothing
    _exit(out ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadWholeFile(report), "2\ncannot read " + locked + ": Permission denied\n");
  EXPECT_EQ(Archived().size(), 2u);
}

// Names that would climb out of the archive, or start at the root, must still end in a folder
// directly below it. The same log is new for each of the three vehicles, so what is known is
// judged within one vehicle.
TEST_F(LogImportTest, AVehicleNameNeverLeadsOutOfTheArchive) {
  PutLogsOnCard({"20261214_081000.gog"});
  for (const std::string vehicle : {"../../escaped", "/tmp/abs", ".."}) {
    SCOPED_TRACE(vehicle);
    EXPECT_EQ(Import(false, vehicle).logsNew, 1);
    const std::vector<ArchivedLog> logs = Archived(vehicle);
    ASSERT_EQ(logs.size(), 1u);
    // fs::relative resolves dots in a path, so a log stored outside the archive would give a path
    // that starts with "..".
    const fs::path relative = fs::relative(logs[0].path, ArchiveFolder());
    EXPECT_EQ(std::distance(relative.begin(), relative.end()), 3) << relative << ": vehicle, month, log";
    EXPECT_NE(relative.begin()->string(), "..");
  }
  EXPECT_FALSE(fs::exists(scratch_.File("escaped")));
  std::vector<std::string> vehicles;
  ASSERT_TRUE(OpenArchive(LogArchive::Access::ReadOnly)->Vehicles(vehicles));
  // The names come back as they were given, not as folder names, and sorted: "." comes before "/".
  EXPECT_EQ(vehicles, (std::vector<std::string>{"..", "../../escaped", "/tmp/abs"}));

  std::unique_ptr<LogArchive> archive = OpenArchive();
  ImportRequest request;
  request.vehicle = "";
  request.sources = {Card()};
  // Called directly because Import() fails the test on an error, and here an error is wanted.
  EXPECT_NE(ImportLogs(*archive, request, parser_, nullptr, [] { return false; }).error.find("empty"),
            std::string::npos);
}

TEST_F(LogImportTest, TheArchiveIsPlacedByTheOptionThenConfigIniThenTheUserFolder) {
  const std::string config = scratch_.File("Config.ini");
  PutFile(config, "[Config]\nSkinPath=/skin/English.ini\n");
  EXPECT_EQ(ArchiveFolderFor(config, "/given"), "/given");
  // Only the last 16 characters are compared, the length of "/quorvan/archive", since what comes
  // before depends on who runs the test.
  EXPECT_EQ(ArchiveFolderFor(config).substr(ArchiveFolderFor(config).size() - 16), "/quorvan/archive");
  PutFile(config, "[Config]\nArchiveFolder=/srv/logs\n");
  EXPECT_EQ(ArchiveFolderFor(config), "/srv/logs");
  PutFile(config, "[Config]\nArchiveFolder=kept\n");
  // A relative folder is taken from where Config.ini lies, not from the current directory.
  EXPECT_EQ(ArchiveFolderFor(config), scratch_.File("kept"));

  std::string error;
  // Opening to read does not make an archive: a missing one gives null and a reason.
  EXPECT_FALSE(LogArchive::Open(scratch_.File("none"), LogArchive::Access::ReadOnly, error));
  EXPECT_NE(error.find("no log archive at"), std::string::npos) << error;
}

}  // namespace
