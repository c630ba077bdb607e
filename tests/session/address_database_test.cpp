// Which file the address database is, and what the programs say at start
// when it cannot serve.
#include "session/address_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "geocode/gis_writer.h"
#include "geocode/tessaly.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test reads it. Binary mode keeps the bytes as given.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(AddressDatabaseFile, IsAPathFromTheFolderOfConfigIni) {
  // A relative config folder resolves against the working directory, so the last expected path is
  // known only at run time.
  const std::string here = std::filesystem::current_path().string();
  // A leading slash does not make the value absolute: it still lands below the config folder. A
  // ".." stays in the path unresolved.
  const struct {
    const char* configDir;
    const char* value;
    std::string path;
  } cases[] = {
      {"/etc/q", "/Jp_addr_2011.gis", "/etc/q/Jp_addr_2011.gis"},
      {"/etc/q", "maps/x.gis", "/etc/q/maps/x.gis"},
      {"/etc/q", "/../shared/x.gis", "/etc/q/../shared/x.gis"},
      {"rel", "/x.gis", here + "/rel/x.gis"},
  };
  for (const auto& c : cases) EXPECT_EQ(quorvan::AddressDatabaseFile(c.configDir, c.value), c.path) << c.value;
}

TEST(AddressDatabaseAtStart, SaysOnceWhatKeepsTheFileFromServing) {
  ScratchDirectory dir;
  const std::vector<uint8_t> good = gis::SerializeDatabase({35000000, 36000000, 139000000, 140000000}, {});
  WriteBytes(dir.File("good.gis"), std::string(good.begin(), good.end()));
  // The padding brings the text to 69 bytes, well past the 20 of short.gis, so the start code is
  // what gets reported and not the length.
  WriteBytes(dir.File("text.gis"), "[Config]\nthis is no database\n" + std::string(40, ' '));
  // A prefix of the good file keeps its beginning intact, so the check gets past the start code
  // and fails on the missing rest.
  WriteBytes(dir.File("short.gis"), std::string(good.begin(), good.begin() + 20));
  WriteBytes(dir.File("long.gis"), std::string(good.begin(), good.end()) + "!");
  // A directory can be opened for reading on Linux but not read, hence GIS_ERR_READ below and not
  // GIS_ERR_OPEN.
  ASSERT_EQ(mkdir(dir.File("folder.gis").c_str(), 0700), 0);
  const std::string tail = ".\nReinstall, please.";
  const struct {
    const char* value;
    int32_t code;
    std::string said;  // "" for nothing
  } cases[] = {
      {"/good.gis", 0, ""},
      {"/none.gis", GIS_ERR_OPEN, "Cannot find GIS database file " + dir.File("none.gis") + tail},
      {"0", GIS_ERR_OPEN, "Cannot find GIS database file: Config.ini names none (key GIS)" + tail},
      {"/text.gis", GIS_ERR_START_CODE,
       "Cannot use GIS database file " + dir.File("text.gis") +
           ": the file is not an address database (bad start code)" + tail},
      {"/short.gis", GIS_ERR_MALFORMED,
       "Cannot use GIS database file " + dir.File("short.gis") + ": the database is cut short" + tail},
      {"/long.gis", GIS_ERR_SIZE,
       "Cannot use GIS database file " + dir.File("long.gis") + ": the database's header does not match its length" +
           tail},
      {"/folder.gis", GIS_ERR_READ,
       "Cannot use GIS database file " + dir.File("folder.gis") + ": reading the database failed (Is a directory)" +
           tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RecordingNotifier notifier;
    if (!c.said.empty()) notifier.Expect(c.said);
    const std::string path = quorvan::AddressDatabaseFile(dir.Path(), c.value);
    // The raw value goes in beside the path because "0" has its own message, which names the key
    // and not a path.
    EXPECT_EQ(quorvan::CheckAddressDatabaseAtStart(path, c.value, notifier), c.code);
    if (c.said.empty()) {
      EXPECT_TRUE(notifier.messages.empty());
    } else {
      // Comparing the whole list also fails on a repeated message or another icon.
      EXPECT_EQ(notifier.messages, (std::vector<RecordingNotifier::Message>{{c.said, MessageIcon::Error}}));
    }
  }
}

}  // namespace
