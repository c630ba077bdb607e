// A set of table files takes its directory's place whole: what else is in
// the directory stays, writers at the same time leave one writer's set, and
// a set that cannot be written leaves the old one.
#include "export/table_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNames = {"drive.csv", "parking.csv", "fuel.csv", "summary.csv", "totals.csv"};

std::vector<quorvan::NamedFile> Set(const std::string& text) {
  std::vector<quorvan::NamedFile> files;
  for (const std::string& name : kNames) files.push_back({name, text + " " + name});
  return files;
}

// The one set the directory holds ("" when its files are of different sets).
std::string SetIn(const std::string& dir) {
  std::set<std::string> sets;
  for (const std::string& name : kNames) {
    const std::string text = ReadWholeFile(dir + "/" + name);
    sets.insert(text.substr(0, text.rfind(' ')));
  }
  return sets.size() == 1 ? *sets.begin() : "";
}

// Entries beside the directory that a writer left behind.
std::vector<std::string> Leftovers(const std::string& parent) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(parent))
    if (entry.path().filename().string().find(".new-") != std::string::npos) left.push_back(entry.path());
  return left;
}

TEST(TableSet, ASetTakesTheDirectorysPlaceAndWhatElseIsThereStays) {
  ScratchDirectory dir;
  std::string error;
  ASSERT_TRUE(quorvan::WriteTableSet(dir.File("made/tables"), Set("first"), &error)) << error;
  EXPECT_EQ(SetIn(dir.File("made/tables")), "first");
  fs::create_directory(dir.File("made/tables/charts"));
  std::ofstream(dir.File("made/tables/charts/a.png")) << "png";
  std::ofstream(dir.File("made/tables/notes.txt")) << "mine";
  fs::permissions(dir.File("made/tables"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // Through a link, the set goes to the directory it names.
  fs::create_directory_symlink(dir.File("made/tables"), dir.File("link"));
  ASSERT_TRUE(quorvan::WriteTableSet(dir.File("link"), Set("second"), &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_EQ(SetIn(dir.File("made/tables")), "second");
  EXPECT_EQ(ReadWholeFile(dir.File("made/tables/notes.txt")), "mine");
  EXPECT_EQ(ReadWholeFile(dir.File("made/tables/charts/a.png")), "png");
  EXPECT_EQ(fs::status(dir.File("made/tables")).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(Leftovers(dir.File("made")), std::vector<std::string>{});
}

TEST(TableSet, WritersAtTheSameTimeLeaveTheSetOfOne) {
  ScratchDirectory dir;
  fs::create_directory(dir.File("tables"));
  std::ofstream(dir.File("tables/notes.txt")) << "mine";
  constexpr int kWriters = 4, kSets = 8;
  std::vector<std::thread> writers;
  std::vector<int> failures(kWriters, 0);
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int s = 0; s < kSets; ++s)
        if (!quorvan::WriteTableSet(dir.File("tables"),
                                    Set("writer " + std::to_string(w) + " set " + std::to_string(s)), nullptr))
          ++failures[static_cast<size_t>(w)];
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  EXPECT_NE(SetIn(dir.File("tables")), "");
  EXPECT_EQ(ReadWholeFile(dir.File("tables/notes.txt")), "mine");
  EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{});
}

TEST(TableSet, ASetThatCannotBeWrittenLeavesTheOldOne) {
  ScratchDirectory dir;
  std::string error;
  ASSERT_TRUE(quorvan::WriteTableSet(dir.File("tables"), Set("old"), &error)) << error;
  std::vector<quorvan::NamedFile> large = Set("new");
  large[3].bytes = std::string(4096, 'x');
  {
    FileSizeLimit limit(1024);
    EXPECT_FALSE(quorvan::WriteTableSet(dir.File("tables"), large, &error));
  }
  EXPECT_NE(error.find("summary.csv"), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_EQ(SetIn(dir.File("tables")), "old");
  EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{});
  // A file where the directory should be is no place for a set.
  std::ofstream(dir.File("plain")) << "text";
  EXPECT_FALSE(quorvan::WriteTableSet(dir.File("plain"), Set("x"), &error));
  EXPECT_NE(error.find(std::strerror(ENOTDIR)), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(dir.File("plain")), "text");
}

}  // namespace
