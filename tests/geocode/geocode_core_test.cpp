// The pieces of the library tested on their own: coordinate texts, log
// lines, the point search, and what only an injected failure can show.
#include <gtest/gtest.h>

#include <random>

#include "geocode/address_lookup.h"
#include "geocode/coordinate_text.h"
#include "geocode/debug_log.h"
#include "geocode/point_grid.h"
#include "geocode/sjis_text.h"
#include "geocode/tessaly.h"
#include "gis_test_support.h"

using namespace quorvan;

using namespace gistest;

namespace {

// Checks the parts behind the address lookup by calling them directly. Table-driven cases pin how
// coordinate texts become integer millionths and back, and how log lines and Shift-JIS texts are
// cut. The grid search is compared with a plain scan over random points. The lookup tests write
// small database files into a scratch directory and construct AddressLookup themselves, which lets
// them inject a failing allocator and read the counters of cached blocks, file reads and cache
// answers.
struct ScanCase {
  const char* text;
  int32_t value;
  size_t used;
};

TEST(CoordinateText, ScansAsTheLibraryReadsIt) {
  const ScanCase cases[] = {
      {"35.68", 35680000, 5},
      {"35.6812345", 35681235, 10},
      {"-0.5", -500000, 4},
      {"139", 139000000, 3},
      {"35.68123449", 35681234, 11},
      {" 35", 0, 0},
      {"", 0, 0},
      {"+", 0, 0},
      {"-.", 0, 0},
      {".5", 500000, 2},
      {"35.", 35000000, 3},
      {"3a5", 3000000, 1},
      {"1.2.3", 1200000, 3},
      {"+7", 7000000, 2},
      {"0.0000005", 1, 9},
      {"-0.0000005", -1, 10},
      {"0.9999995", 1000000, 9},
      {"2147.483647", 2147483647, 11},
      {"99999999999", 2147483647, 11},
      {"-99999999999", -2147483647 - 1, 12},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 12345;
    EXPECT_EQ(gis::ScanMillionths(c.text, value), c.used);
    EXPECT_EQ(value, c.value);
  }
}

TEST(CoordinateText, FormatsMillionthsForTheLog) {
  const std::pair<int64_t, const char*> cases[] = {
      {35681200, "35.6812"},
      {35000000, "35"},
      {1000000, "1"},
      {500000, ".5"},
      {123456, ".123456"},
      {99999, "0.099999"},
      {5, "0.000005"},
      {100, "0.0001"},
      {0, "0"},
      {-500000, "-.5"},
      {-5, "-0.000005"},
      {35099999, "35.099999"},
      {-2147483648LL, "-2147.483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(gis::FormatMillionths(value), text) << value;
}

TEST(DebugLogLine, FormatConventions) {
  EXPECT_EQ(gis::FormatLogLine("%d|%lld|%.6d|%s|%s|%ws|%ws|100%%",
                               {-7, int64_t(1) << 40, 35681200, "abc", static_cast<const char*>(nullptr), u"東京",
                                static_cast<const char16_t*>(nullptr)}),
            "-7|1099511627776|35.6812|abc|<null>|東京|<null>|100%");
  std::string longFormat(513, 'x');
  longFormat += "%d";
  EXPECT_EQ(gis::FormatLogLine(longFormat.c_str(), {1}), longFormat);
  std::string longText(2000, 'y');
  EXPECT_EQ(gis::FormatLogLine("%s", {longText.c_str()}), std::string(1023, 'y'));
}

TEST(ShiftJisText, CutsAtCharacterBoundaries) {
  std::string sjis;
  ASSERT_TRUE(gis::Utf8ToShiftJis("aあいう", sjis));  // 1 + 2 + 2 + 2 bytes
  // The characters end at bytes 1, 3, 5 and 7. A limit of 4 falls inside the second kana, so the
  // cut moves back to 3.
  EXPECT_EQ(gis::CutShiftJis(sjis, 4).size(), 3u);
  EXPECT_EQ(gis::CutShiftJis(sjis, 5).size(), 5u);
  EXPECT_EQ(gis::CutShiftJis(sjis, 99).size(), 7u);
  EXPECT_FALSE(gis::Utf8ToShiftJis("😀", sjis));
  EXPECT_FALSE(gis::Utf8ToShiftJis("\xC3", sjis));  // cut UTF-8
}

// The grid search must give exactly what measuring every point gives: the
// smallest distance, and on a tie the earliest point of the table.
TEST(PointGrid, AgreesWithMeasuringEveryPoint) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    gis::RawBlock b = Block(35000000, 35099999, 139000000, 139099999);
    const int n = 1 + int(random() % 300);
    std::uniform_int_distribution<uint32_t> lat(35000000, 35099999), lon(139000000, 139099999);
    for (int i = 0; i < n; ++i) {
      // Every third point repeats an earlier position so that ties happen.
      if (i > 0 && i % 3 == 0) {
        gis::RawPoint copy = b.points[random() % b.points.size()];
        b.points.push_back(copy);
      } else {
        AddPoint(b, lat(random), lon(random), "p");
      }
    }
    // With one shared latitude the points have no extent in that direction, an edge case for
    // dividing them into cells.
    if (round % 4 == 0)  // all points on one line
      for (auto& p : b.points) p.lat = 35050000;
    std::vector<uint8_t> file = gis::SerializeDatabase(b.rect, {b});
    // The only block follows the file header directly, and its payload starts after its own
    // header.
    const uint8_t* raw = file.data() + gis::kFileHeaderSize;
    gis::BlockHeader header = gis::BlockHeader::Decode(raw);
    gis::PointGrid grid;
    grid.Build(header, raw + gis::kBlockHeaderSize);
    // Queries reach 50000 millionths beyond the block on each side, so searches that start outside
    // the points are covered too.
    std::uniform_int_distribution<uint32_t> qLat(34950000, 35150000), qLon(138950000, 139150000);
    for (int q = 0; q < 200; ++q) {
      uint32_t a = qLat(random), o = qLon(random);
      // Latitude and longitude come from separate draws, so the query usually lines up with two
      // different points and hits zero differences on one axis.
      if (q % 5 == 0) a = b.points[random() % b.points.size()].lat, o = b.points[random() % b.points.size()].lon;
      uint32_t expectedIndex = 0;
      uint64_t expected = UINT64_MAX;
      for (uint32_t i = 0; i < b.points.size(); ++i) {
        uint64_t d = gis::SquaredDistance(a, o, b.points[i].lat, b.points[i].lon);
        // The strict comparison keeps the earliest index on a tie, which is the rule the grid must
        // match.
        if (d < expected) expected = d, expectedIndex = i;
      }
      uint32_t index = 0;
      uint64_t distance = 0;
      ASSERT_TRUE(grid.Nearest(a, o, index, distance));
      ASSERT_EQ(distance, expected) << "round " << round << " query " << a << "," << o;
      ASSERT_EQ(index, expectedIndex) << "round " << round << " query " << a << "," << o;
    }
  }
}

TEST(SquaredDistance, UsesSignedThirtyTwoBitDifferences) {
  EXPECT_EQ(gis::SquaredDistance(0, 0, 3, 4), 25u);
  // 0x80000000 - 0 is INT32_MIN as a signed difference: its square is 2^62.
  EXPECT_EQ(gis::SquaredDistance(0x80000000u, 0, 0, 0), uint64_t(1) << 62);
  EXPECT_EQ(gis::SquaredDistance(0, 0xFFFFFFFFu, 0, 0), 1u);  // -1 wraps to a difference of 1
}

class LookupCoreTest : public ::testing::Test {
 protected:
  // The log variable is set before a test makes its lookup. Working inside the scratch directory
  // catches DEBUG.TXT, which is written to the current directory.
  void SetUp() override {
    setenv("QUORVAN_TESSALY_DEBUG_LOG", dir_.File("debug.txt").c_str(), 1);
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_), 0);
    unsetenv("QUORVAN_TESSALY_DEBUG_LOG");
  }
  // The blocks are 40000 millionths wide and lie side by side, with their points in the middle at
  // 139.02, 139.06 and 139.10.
  std::string WriteThreeBlocks() {
    std::vector<gis::RawBlock> blocks;
    for (int k = 0; k < 3; ++k) {
      gis::RawBlock b = Block(35000000, 35099999, 139000000 + k * 40000, 139039999 + k * 40000);
      AddPoint(b, 35050000, 139020000 + k * 40000, "P" + std::to_string(k));
      blocks.push_back(b);
    }
    std::string path = dir_.File("three.gis");
    WriteBytes(path, gis::SerializeDatabase({34000000, 36000000, 138000000, 140000000}, blocks));
    return path;
  }
  ScratchDir dir_;
  char oldCwd_[PATH_MAX];
};

void* NoMemory(size_t) { return nullptr; }

TEST_F(LookupCoreTest, AllocationFailureIsReportedInTheCurrentDirectory) {
  gis::AddressLookup lookup(WriteThreeBlocks(), NoMemory);
  // Creating the empty file turns the ordinary log on; DEBUG.TXT is a different file and must
  // appear by itself.
  WriteBytes(dir_.File("debug.txt"), {});
  char16_t address[100];
  EXPECT_EQ(lookup.GetAddress("35.05", "139.02", address, 100), GIS_ERR_NO_MEMORY);
  EXPECT_EQ(std::u16string(address), u"No Data");
  // One name of each level and one point take 32 * 2 + 40 + 28 = 132 bytes, the payload the lookup
  // tries to hold.
  const uint64_t asked = gis::NodeAllocationSize(32 * 2 + 40 + 28);
  EXPECT_EQ(ReadText(dir_.File("DEBUG.TXT")), "AllocMem(" + std::to_string(asked) + ") Error\r\n");
  std::string log = ReadText(dir_.File("debug.txt"));
  EXPECT_NE(log.find("get_addr_from_file() err code=-9\r\n"), std::string::npos) << log;
}

TEST_F(LookupCoreTest, BlocksReadBeforeADamagedBlockAreKeptAndNotReadAgain) {
  std::string path = WriteThreeBlocks();
  std::string bytes = ReadText(path);
  std::vector<uint8_t> f(bytes.begin(), bytes.end());
  // Skips the file header and two whole blocks of 132 payload bytes, so the zero lands on the
  // third block's start code.
  const size_t third = gis::kFileHeaderSize + 2 * (gis::kBlockHeaderSize + 32 * 2 + 40 + 28);
  gis::Store32(f.data() + third, 0);
  WriteBytes(path, f);
  gis::AddressLookup lookup(path);
  char16_t address[100];
  // Near the first two blocks only: both are loaded, then the third header fails.
  EXPECT_EQ(lookup.GetAddress("35.05", "139.04", address, 100), GIS_ERR_START_CODE);
  EXPECT_EQ(lookup.GetStats().blocksCached, 2u);
  EXPECT_EQ(lookup.GetAddress("35.05", "139.04", address, 100), GIS_ERR_START_CODE);
  EXPECT_EQ(lookup.GetStats().blocksCached, 2u);
  // The second call goes back to the file, yet the two blocks it meets again are not added twice.
  EXPECT_EQ(lookup.GetStats().fileReads, 2u);
}

// Squares of 0.1 degrees in rows from 35, 139, each with one place at its
// centre named by its row and column; first lists the squares to write.
std::vector<gis::RawBlock> CentredBlocks(int rows, int cols, const std::string& prefix) {
  std::vector<gis::RawBlock> blocks;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      gis::RawBlock b =
          Block(35000000 + r * 100000, 35099999 + r * 100000, 139000000 + c * 100000, 139099999 + c * 100000);
      AddPoint(b, 35050000 + r * 100000, 139050000 + c * 100000, prefix + std::to_string(r) + "-" + std::to_string(c));
      blocks.push_back(b);
    }
  return blocks;
}

std::string Centre(gis::AddressLookup& lookup, int r, int c) {
  char16_t address[100];
  const std::string lat = gis::FormatMillionths(35050000 + r * 100000),
                    lon = gis::FormatMillionths(139050000 + c * 100000);
  lookup.GetAddress(lat.c_str(), lon.c_str(), address, 100);
  return gis::Utf16ToUtf8(address);
}

// Once a lookup has read the block headers of the file, a lookup in a block
// not read yet reads that block and nothing else.
TEST_F(LookupCoreTest, AfterTheFirstLookupABlockNotReadYetCostsOneRead) {
  const std::string path = dir_.File("grid.gis");
  WriteBytes(path, gis::SerializeDatabase({35000000, 37000000, 139000000, 141000000}, CentredBlocks(20, 20, "P")));
  gis::AddressLookup lookup(path);
  EXPECT_EQ(Centre(lookup, 3, 3), Addr("P3-3"));
  EXPECT_EQ(lookup.GetStats().headerWalks, 1u);
  EXPECT_EQ(lookup.GetStats().blockReads, 1u);
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Centre(lookup, 19 - k, k), Addr("P" + std::to_string(19 - k) + "-" + std::to_string(k)));
    const gis::AddressLookup::Stats stats = lookup.GetStats();
    EXPECT_EQ(stats.headerWalks, 1u);
    EXPECT_EQ(stats.blockReads, 1u + k);
    EXPECT_EQ(stats.fileReads, 1u + k);
  }
  EXPECT_EQ(Centre(lookup, 3, 3), Addr("P3-3"));
  EXPECT_EQ(lookup.GetStats().cacheAnswers, 1u);
}

// A database replaced by another file, or written over in place, is read
// anew: its blocks lie elsewhere now. The blocks cached answer until a
// lookup reads the file and finds it changed; from then on the new file
// answers.
TEST_F(LookupCoreTest, AReplacedOrRewrittenDatabaseIsReadAnew) {
  const std::string path = dir_.File("changing.gis"), fresh = dir_.File("fresh.gis");
  const gis::Rect rect{35000000, 37000000, 139000000, 141000000};
  WriteBytes(path, gis::SerializeDatabase(rect, CentredBlocks(6, 6, "Old")));
  gis::AddressLookup lookup(path);
  EXPECT_EQ(Centre(lookup, 0, 0), Addr("Old0-0"));
  // Replaced: more blocks, so every block but the first lies elsewhere.
  WriteBytes(fresh, gis::SerializeDatabase(rect, CentredBlocks(8, 8, "New")));
  ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
  EXPECT_EQ(Centre(lookup, 0, 0), Addr("Old0-0"));  // from the cache, the file untouched
  EXPECT_EQ(Centre(lookup, 5, 5), Addr("New5-5"));
  EXPECT_EQ(Centre(lookup, 0, 0), Addr("New0-0"));
  // Written over in place, with yet other names.
  WriteBytes(path, gis::SerializeDatabase(rect, CentredBlocks(7, 7, "Third")));
  EXPECT_EQ(Centre(lookup, 6, 2), Addr("Third6-2"));
  EXPECT_EQ(Centre(lookup, 4, 4), Addr("Third4-4"));
}

TEST_F(LookupCoreTest, NearBlockWithoutCloseEnoughPointIsCachedOnce) {
  gis::RawBlock lonely = Block(35000000, 35099999, 139000000, 139099999);
  AddPoint(lonely, 35000000, 139000000, "Corner");
  std::string path = dir_.File("lonely.gis");
  WriteBytes(path, gis::SerializeDatabase(lonely.rect, {lonely}));
  gis::AddressLookup lookup(path);
  char16_t address[100];
  // The query is 90000 millionths from the point on both axes. The squared distance of 16200000000
  // exceeds the int32_t range, so nothing matches although the block is near and gets cached.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lookup.GetAddress("35.09", "139.09", address, 100), GIS_NO_MATCH);
  EXPECT_EQ(lookup.GetStats().blocksCached, 1u);
  EXPECT_EQ(lookup.GetStats().fileReads, 5u);  // no candidate, so the cache never answers
  // Now both differences are 10000, the sum 200000000 fits, and the cached block answers without a
  // sixth file read.
  EXPECT_EQ(lookup.GetAddress("35.01", "139.01", address, 100), 10000 * 10000 * 2);
  EXPECT_EQ(lookup.GetStats().cacheAnswers, 1u);
}

}  // namespace
