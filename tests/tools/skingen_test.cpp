// quorvan_make_skin: the shipped skins are what the generator makes of its
// layout and texts, so nobody edits a skin file by hand and leaves the
// generator behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(QUORVAN_SOURCE_DIR) / "data" / "skin";

// Collects paths relative to root, so trees in different places can be compared whatever order the
// directories are read in. Directories themselves are not listed, so an empty one goes unnoticed.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), root).string());
  return names;
}

// Width and height from a bitmap file's header.
std::pair<int, int> BitmapSize(const fs::path& file) {
  const std::string bytes = ReadWholeFile(file.string());
  // The height field takes bytes 22 to 25, so 26 bytes are the least that can be read; a shorter
  // file gives 0 by 0.
  if (bytes.size() < 26) return {0, 0};
  // Starts at the highest byte, since the header is little-endian: 40 01 00 00 is 0x140 = 320.
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int32_t>(v);
  };
  // A bitmap stored top row first has a negative height, so only its magnitude is the size.
  return {le32(18), std::abs(le32(22))};
}

TEST(SkinGeneratorTest, RemakesTheShippedSkins) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsCreated());
  const ProgramResult run = RunProgram("quorvan_make_skin", dir.Path(), {"--out", dir.File("skin")});
  ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
  const fs::path made = dir.File("skin");
  // With equal name sets, every file in the loop exists on both sides.
  ASSERT_EQ(FilesUnder(made), FilesUnder(kShipped));
  for (const std::string& name : FilesUnder(made)) {
    SCOPED_TRACE(name);
    if (fs::path(name).extension() == ".ini") {
      EXPECT_EQ(ReadWholeFile((made / name).string()), ReadWholeFile((kShipped / name).string()))
          << "make the skin again: build/bin/quorvan_make_skin --out data/skin";
    } else {
      // Only the dimensions are compared here, so redrawn pixels of the same size pass.
      EXPECT_EQ(BitmapSize(made / name), BitmapSize(kShipped / name));
    }
  }
}

// The program's icon likewise: the scalable one byte for byte, every PNG at its size.
TEST(SkinGeneratorTest, RemakesTheShippedIcons) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsCreated());
  const ProgramResult run = RunProgram("quorvan_make_skin", dir.Path(), {"--icons", dir.File("icons")});
  ASSERT_EQ(run.status, 0) << testing::PrintToString(run);
  const fs::path made = dir.File("icons"), shipped = fs::path(QUORVAN_SOURCE_DIR) / "data" / "icons";
  ASSERT_EQ(FilesUnder(made), FilesUnder(shipped));
  EXPECT_EQ(ReadWholeFile((made / "quorvan.svg").string()), ReadWholeFile((shipped / "quorvan.svg").string()))
      << "draw the icons again: build/bin/quorvan_make_skin --icons data/icons";
  for (const std::string& name : FilesUnder(made)) {
    if (fs::path(name).extension() != ".png") continue;
    const std::string bytes = ReadWholeFile((made / name).string());
    // The height ends at byte 23, so be32 below stays inside the file.
    ASSERT_GE(bytes.size(), 24u) << name;
    // A PNG's header gives its width and height, big-endian, at 16 and 20.
    auto be32 = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
      return static_cast<int>(v);
    };
    // The size stands between the first dash and the first dot of the relative path: a name like
    // quorvan-48.png gives 48. Icons are square, so width and height are both held to it.
    const std::string size = name.substr(name.find('-') + 1, name.find('.') - name.find('-') - 1);
    EXPECT_EQ(be32(16), std::stoi(size)) << name;
    EXPECT_EQ(be32(20), std::stoi(size)) << name;
  }
}

// No arguments, a missing value, an unknown option and both modes at once must each end with
// status 2 and the usage text.
TEST(SkinGeneratorTest, ExplainsItsUsage) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsCreated());
  for (const auto& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--out"}, std::vector<std::string>{"--bogus", "x"},
        std::vector<std::string>{"--out", "skin", "--icons", "icons"}}) {
    const ProgramResult run = RunProgram("quorvan_make_skin", dir.Path(), args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(run);
    EXPECT_NE(run.err.find("usage: quorvan_make_skin --out DIR"), std::string::npos);
  }
  // The last list is refused although each option has its value, so the arguments must be checked
  // before any output is made.
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
