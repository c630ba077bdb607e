/*
 * Exercises DeviceConfigFile on real files in a scratch directory: a 244-byte block whose last 20
 * bytes hold five 32-bit values, value i at offset 224 + 4 * i. Reading lays the file over the
 * block and takes the values from it; writing puts the values back and replaces the file as a
 * whole. Most tests prepare bytes, read or write, then compare the complete block or file, so that
 * a stray change elsewhere is noticed. Failures must leave the earlier state intact and produce
 * one message.
 */
#include "acquisition/device_config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "base/notifier.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

using Bytes = std::vector<uint8_t>;

// Byte i gets bits 8 * i and up, so 300 (0x12C) is stored as 2C 01 00 00. The four bytes from
// offset on must lie within the vector.
void PutLittleEndian(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A block in which every byte is distinguishable, with the values of a camera set.
Bytes CameraFile() {
  Bytes bytes(DeviceConfigFile::kFileSize);
  // 7 shares no factor with 256, so the pattern repeats only after 256 bytes and no two of the 244
  // positions are alike. A block shifted or copied from the wrong offset therefore compares
  // unequal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  // Offsets 228 and 240 are values 1 and 4; the other three values keep whatever the pattern
  // gives.
  PutLittleEndian(bytes, 228, 80);
  PutLittleEndian(bytes, 240, 300);
  return bytes;
}

class DeviceConfigTest : public ScratchDirTest {
 protected:
  void WriteBytes(const std::string& name, const Bytes& bytes) const {
    // Built from a pair of iterators, so zero bytes are kept and do not end the text.
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadBytes(const std::string& name) const {
    std::string text = ReadFile(name);
    return Bytes(text.begin(), text.end());
  }
  // Returns a copy, which stays as it was when the configuration changes later.
  static Bytes BlockOf(const DeviceConfigFile& config) { return Bytes(config.Block().begin(), config.Block().end()); }

  RecordingNotifier notifier_;
};

TEST_F(DeviceConfigTest, ReadsTheFiveValuesLittleEndian) {
  Bytes file = CameraFile();
  // Offset 236 is value 3. It is handed out as a signed number, so the check below casts it back
  // to compare all 32 bits.
  PutLittleEndian(file, 236, 0xFFFFFFFFu);  // an unsigned speed beyond the int32 range
  WriteBytes("DEVICE.CFG", file);
  DeviceConfigFile config;
  ASSERT_TRUE(config.ReadDeviceConfig(Path("DEVICE.CFG"), notifier_));
  EXPECT_EQ(config.GetDeviceValue(1), 80);
  EXPECT_EQ(config.GetDeviceValue(4), 300);
  EXPECT_EQ(config.GetDeviceValue(0), 0x38312A23);  // bytes 224-227 of the pattern: 23 2A 31 38
  EXPECT_EQ(static_cast<uint32_t>(config.GetDeviceValue(3)), 0xFFFFFFFFu);
  EXPECT_EQ(BlockOf(config), file);
  EXPECT_TRUE(notifier_.messages.empty());
}

TEST_F(DeviceConfigTest, WritingChangesOnlyTheValueThatWasSet) {
  const Bytes file = CameraFile();
  WriteBytes("DEVICE.CFG", file);
  DeviceConfigFile config;
  ASSERT_TRUE(config.ReadDeviceConfig(Path("DEVICE.CFG"), notifier_));
  config.SetDeviceValue(3, 12);
  ASSERT_TRUE(config.WriteDeviceConfig(Path("DEVICE.CFG"), notifier_));

  Bytes expected = file;
  // Value 3 lies at 224 + 4 * 3 = 236. Every byte outside these four must come back as it was
  // read, including those the class gives no meaning to.
  PutLittleEndian(expected, 236, 12);
  EXPECT_EQ(ReadBytes("DEVICE.CFG"), expected);
  EXPECT_TRUE(notifier_.messages.empty());
  EXPECT_EQ(Entries(), std::vector<std::string>{"DEVICE.CFG"}) << "a temporary file was left behind";
}

TEST_F(DeviceConfigTest, WritingReplacesALongerFileWith244Bytes) {
  WriteBytes("DEVICE.CFG", Bytes(1000, 0xAB));
  DeviceConfigFile config;
  config.SetDeviceValue(1, 80);
  ASSERT_TRUE(config.WriteDeviceConfig(Path("DEVICE.CFG"), notifier_));
  Bytes written = ReadBytes("DEVICE.CFG");
  // The old file had 1000 bytes, so overwriting just its beginning would leave 756 of them behind.
  ASSERT_EQ(written.size(), DeviceConfigFile::kFileSize);
  EXPECT_EQ(written[228], 80);
}

TEST_F(DeviceConfigTest, AShortFileFillsOnlyTheStartOfTheBlock) {
  const Bytes full = CameraFile();
  WriteBytes("full.cfg", full);
  WriteBytes("short.cfg", Bytes(100, 0x11));
  DeviceConfigFile config;
  ASSERT_TRUE(config.ReadDeviceConfig(Path("full.cfg"), notifier_));
  // A file shorter than the block is still a success. Its 100 bytes replace the first 100, and
  // bytes 100 to 243 stay from the file read before.
  ASSERT_TRUE(config.ReadDeviceConfig(Path("short.cfg"), notifier_));

  Bytes expected = full;
  std::fill(expected.begin(), expected.begin() + 100, 0x11);
  EXPECT_EQ(BlockOf(config), expected);
  EXPECT_EQ(config.GetDeviceValue(1), 80);  // taken again from the block as it now stands
  EXPECT_EQ(config.GetDeviceValue(4), 300);
}

TEST_F(DeviceConfigTest, AFileThatCannotBeReadKeepsBlockAndValuesAndTellsTheUser) {
  WriteBytes("full.cfg", CameraFile());
  std::filesystem::create_directory(Path("folder.cfg"));
  // A FIFO or a device named as the file is refused at once: one would wait
  // for a writer forever, the other give bytes that are no configuration.
  StuckReaderGuard fifo(Path("fifo.cfg"));
  for (const std::string& bad : {Path("missing.cfg"), Path("folder.cfg"), fifo.Path(), std::string("/dev/zero")}) {
    SCOPED_TRACE(bad);
    DeviceConfigFile config;
    ASSERT_TRUE(config.ReadDeviceConfig(Path("full.cfg"), notifier_));
    // A value set but not yet written. It differs from what the file holds, so a failed read that
    // took the values from the block again would lose it.
    config.SetDeviceValue(2, 55);
    const Bytes before = BlockOf(config);
    // Each pass expects exactly one message, so those of the pass before have to go first.
    notifier_.Clear();
    notifier_.ExpectContaining(bad);

    EXPECT_FALSE(config.ReadDeviceConfig(bad, notifier_));
    EXPECT_EQ(BlockOf(config), before);
    EXPECT_EQ(config.GetDeviceValue(2), 55);
    EXPECT_EQ(config.GetDeviceValue(4), 300);
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_NE(notifier_.messages[0].text.find(bad), std::string::npos) << notifier_.messages[0].text;
  }
  // The guard steps in when a reader hangs on the FIFO, so a blocked read shows as a failure here
  // instead of stopping the test program.
  EXPECT_FALSE(fifo.Rescued()) << "the read waited on the FIFO";
}

TEST_F(DeviceConfigTest, AFileThatCannotBeCreatedSaysOpenFailed) {
  std::filesystem::create_directory(Path("folder.cfg"));
  // Two ways to fail: the parent directory does not exist, or the name is already taken by a
  // directory.
  for (const std::string& bad : {Path("no/such/dir/DEVICE.CFG"), Path("folder.cfg")}) {
    notifier_.Clear();
    notifier_.Expect(bad + " open Failed.");
    DeviceConfigFile config;
    EXPECT_FALSE(config.WriteDeviceConfig(bad, notifier_));
    ASSERT_EQ(notifier_.messages.size(), 1u) << bad;
    EXPECT_EQ(notifier_.messages[0].text, bad + " open Failed.");
    EXPECT_EQ(notifier_.messages[0].icon, MessageIcon::Error);
  }
  // Replacing the target must not remove a directory that happens to have its name.
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.cfg")));
}

TEST_F(DeviceConfigTest, AFailedWriteLeavesTheOldFileWhole) {
  const Bytes file = CameraFile();
  WriteBytes("DEVICE.CFG", file);
  DeviceConfigFile config;
  ASSERT_TRUE(config.ReadDeviceConfig(Path("DEVICE.CFG"), notifier_));
  config.SetDeviceValue(4, 600);
  notifier_.Expect(DeviceConfigFile::WriteErrorText(EFBIG));
  {
    // 100 bytes is less than the 244 to be written, so the write breaks off with EFBIG. The inner
    // scope ends the limit before the results are checked.
    FileSizeLimit limit(100);
    EXPECT_FALSE(config.WriteDeviceConfig(Path("DEVICE.CFG"), notifier_));
  }
  // The new content must not touch the old file until it is complete; otherwise 100 bytes of it
  // would be found here.
  EXPECT_EQ(ReadBytes("DEVICE.CFG"), file);
  EXPECT_EQ(Entries(), std::vector<std::string>{"DEVICE.CFG"}) << "a temporary file was left behind";
  ASSERT_EQ(notifier_.messages.size(), 1u);
  EXPECT_EQ(notifier_.messages[0].text, DeviceConfigFile::WriteErrorText(EFBIG));
}

TEST(DeviceConfigWriteErrorTest, NamesTheCauseAndNeverStaysSilent) {
  struct Case {
    int error;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {ENOENT, "ERROR: File not found"},
           {ENOTDIR, "ERROR: All or part of the path is invalid."},
           {ENAMETOOLONG, "ERROR: All or part of the path is invalid."},
           {EMFILE, "ERROR: The permitted number of open files has been exceeded."},
           {ENFILE, "ERROR: The permitted number of open files has been exceeded."},
           {EACCES, "ERROR: The file could not be accessed."},
           {EPERM, "ERROR: The file could not be accessed."},
           {EROFS, "ERROR: The file could not be accessed."},
           {EBADF, "ERROR: Inavlid file handle."},
           {EIO, "ERROR: An unspecified error occurred."},
       }) {
    EXPECT_EQ(DeviceConfigFile::WriteErrorText(c.error), c.text) << c.error;
  }
  // Only the mention of space is required, not the full wording as for the errors above.
  EXPECT_NE(DeviceConfigFile::WriteErrorText(ENOSPC).find("space"), std::string::npos);
}

TEST(DeviceConfigIndexTest, IndexesOutsideTheFiveValuesAreIgnored) {
  DeviceConfigFile config;
  // The indexes just below and just above the valid 0 to 4. Reading all of -1 to 5 as 0 afterwards
  // shows that neither call spilled into a neighbouring value.
  config.SetDeviceValue(-1, 9);
  config.SetDeviceValue(5, 9);
  for (int i = -1; i <= 5; ++i) EXPECT_EQ(config.GetDeviceValue(i), 0) << i;
}

TEST(ShippedDeviceConfigTest, DefaultFileHoldsTheShippedThresholds) {
  const std::string path = QUORVAN_SOURCE_DIR "/data/device/Default.cfg";
  RecordingNotifier notifier;
  DeviceConfigFile config;
  ASSERT_TRUE(config.ReadDeviceConfig(path, notifier));
  // Checked separately because reading accepts a shorter file too, so success alone does not prove
  // that the file is complete.
  EXPECT_EQ(std::filesystem::file_size(path), DeviceConfigFile::kFileSize);
  EXPECT_EQ(config.GetDeviceValue(1), 80);   // over-speed speed
  EXPECT_EQ(config.GetDeviceValue(2), 10);   // over-speed time
  EXPECT_EQ(config.GetDeviceValue(3), 5);    // parking speed
  EXPECT_EQ(config.GetDeviceValue(4), 180);  // parking time
}

}  // namespace
