// libTessaly.so as its callers see it: loaded with dlopen, fed small
// databases written for each case.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "geocode/coordinate_text.h"
#include "geocode/gis_format.h"
#include "gis_test_support.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

using namespace gistest;

namespace {

// Coordinates are whole millionths of a degree, so 35000000 is the text "35" and a difference of 1
// is "0.000001".
constexpr uint32_t kLat = 35000000, kLon = 139000000, kSide = 100000;  // a block of 0.1 degrees

// Reaches well past the blocks the tests use, so a point far from them still passes the file's
// range check: latitude 36.5 gives GIS_ERR_NO_BLOCK here, while 33.99 gives GIS_ERR_OUT_OF_RANGE.
gis::Rect WideRect() { return {34000000, 37000000, 138000000, 141000000}; }

// Bounds are inclusive, hence the -1: cell (0, 0) ends at longitude 139099999 and cell (0, 1)
// starts at 139100000, so neighbours touch without sharing a coordinate.
gis::RawBlock UnitBlock(uint32_t latCell, uint32_t lonCell) {
  return Block(kLat + latCell * kSide, kLat + (latCell + 1) * kSide - 1, kLon + lonCell * kSide,
               kLon + (lonCell + 1) * kSide - 1);
}

// Gives each test its own directory, database path and debug log path. The test also runs inside
// that directory, so a file the library made under a relative name would land where
// NoLogFileIsEverCreated looks for it.
class TessalyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.File("debug.txt");
    // Set before a test loads the library. The file it names does not exist yet, and the lookup
    // writes to a log that is already there but does not create one, so logging stays off until
    // TurnLogOn().
    setenv("QUORVAN_TESSALY_DEBUG_LOG", log_.c_str(), 1);
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    db_ = dir_.File("test.gis");
  }
  void TearDown() override {
    // Goes back before dir_ is destroyed with the fixture; otherwise the next SetUp would record
    // this test's scratch directory as the one to return to.
    ASSERT_EQ(chdir(oldCwd_), 0);
    unsetenv("QUORVAN_TESSALY_DEBUG_LOG");
  }
  void Write(const std::vector<gis::RawBlock>& blocks, gis::Rect rect = WideRect()) {
    WriteBytes(db_, gis::SerializeDatabase(rect, blocks));
  }
  // An empty file is enough to switch logging on. Writing it again also empties an earlier log,
  // which DebugLogLinesOfDamagedFiles relies on between its cases.
  void TurnLogOn() { WriteBytes(log_, {}); }

  ScratchDir dir_;
  std::string log_, db_;
  char oldCwd_[PATH_MAX];
};

// Two blocks side by side (the second one far east), each with two points.
std::vector<gis::RawBlock> TwoBlocks() {
  // The second block starts at longitude 140000000, 0.9 degrees east of the first one's edge, so a
  // lookup at one block leaves the other unread. Tests depend on the file order too: block 1 for
  // BlockOffset is the eastern one.
  gis::RawBlock a = UnitBlock(0, 0), b = UnitBlock(0, 10);
  AddPoint(a, 35050000, 139050000, "A1");
  AddPoint(a, 35060000, 139060000, "A2");
  AddPoint(b, 35050000, 140050000, "B1");
  AddPoint(b, 35060000, 140060000, "B2");
  return {a, b};
}

// One way to spoil a good file, the point to look up in it, and the code that must come back.
struct FileCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> damage;  // of the TwoBlocks() file
  const char* lat;
  const char* lon;
  int32_t code;
};

// Overwrites four bytes in place without a bounds check, so f must reach at least to at + 4.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { gis::Store32(f.data() + at, v); }
// Blocks differ in length, so the offset is found by stepping over each earlier header and its
// payload. The headers before block k must therefore still be intact when this is called.
size_t BlockOffset(const std::vector<uint8_t>& f, int k) {  // of block k (0-based) in f
  size_t at = gis::kFileHeaderSize;
  for (int i = 0; i < k; ++i) at += gis::kBlockHeaderSize + gis::BlockHeader::Decode(f.data() + at).PayloadSize();
  return at;
}

// Two cases carry two faults to pin the order of the checks: a wrong start code plus an extra byte
// gives GIS_ERR_START_CODE, and an extra byte plus the point 10,10 outside the range gives
// GIS_ERR_SIZE. Two others damage what follows the first block, by a count of 3 over two blocks or
// by the second start code; the match already found in the first block must then be dropped.
const FileCase kFileCases[] = {
    {"short header", [](auto& f) { f.resize(20); }, "35.05", "139.05", GIS_ERR_MALFORMED},
    {"empty file", [](auto& f) { f.clear(); }, "35.05", "139.05", GIS_ERR_MALFORMED},
    {"start code before size", [](auto& f) { Put32(f, 0, 0xBABEFEED), f.push_back(0); }, "35.05", "139.05",
     GIS_ERR_START_CODE},
    {"one byte longer than its size", [](auto& f) { f.push_back(0); }, "35.05", "139.05", GIS_ERR_SIZE},
    {"size before range", [](auto& f) { f.push_back(0); }, "10", "10", GIS_ERR_SIZE},
    {"point outside the file", [](auto&) {}, "33.99", "139.05", GIS_ERR_OUT_OF_RANGE},
    {"no block near", [](auto&) {}, "36.5", "139.05", GIS_ERR_NO_BLOCK},
    {"no blocks at all", [](auto& f) { Put32(f, gis::kFileHeaderBlockCount, 0); }, "35.05", "139.05", GIS_ERR_NO_BLOCK},
    {"block header missing after a match", [](auto& f) { Put32(f, gis::kFileHeaderBlockCount, 3); }, "35.05", "139.05",
     GIS_ERR_MALFORMED},
    {"start code of the second block", [](auto& f) { Put32(f, BlockOffset(f, 1), 0); }, "35.05", "139.05",
     GIS_ERR_START_CODE},
    {"payload running past the end",
     [](auto& f) { Put32(f, gis::kFileHeaderSize + gis::kBlockHeaderLevel3Count, 0x7FFFFFFF); }, "35.05", "139.05",
     GIS_ERR_MALFORMED},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// TessalyTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FileChecks : public TessalyTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileChecks, GiveTheirCodeAndNoData) {
  std::vector<uint8_t> f = gis::SerializeDatabase(WideRect(), TwoBlocks());
  // The damage goes into the serialized bytes, not the blocks, so that header fields can disagree
  // with what the file holds. Write() would serialize afresh and lose it.
  GetParam().damage(f);
  WriteBytes(db_, f);
  Tessaly lib;
  lib.Use(db_);
  Answer a = lib.Look(GetParam().lat, GetParam().lon);
  EXPECT_EQ(a.code, GetParam().code);
  EXPECT_EQ(a.address, "No Data");
}

// GoogleTest accepts only letters, digits and underscores in these names, so "no block near"
// becomes "no_block_near". Names that differ just in punctuation would collide. The cast matters
// because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Tessaly, FileChecks, ::testing::ValuesIn(kFileCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST_F(TessalyTest, MissingFileAndDirectory) {
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look("35.05", "139.05").code, GIS_ERR_OPEN);
  // A directory under the same name gets past opening and fails at reading, hence the different
  // code. The same loaded library is asked again, so the earlier failure must not stick.
  ASSERT_EQ(mkdir(db_.c_str(), 0700), 0);
  EXPECT_EQ(lib.Look("35.05", "139.05").code, GIS_ERR_READ);
}

// A FIFO would hang the lookup until someone writes to it; a device is no database.
TEST_F(TessalyTest, ANameThatLeadsToNoFileCannotBeOpened) {
  StuckReaderGuard fifo(dir_.File("fifo.gis"));
  ASSERT_TRUE(fifo.Made());
  for (const std::string& special : {fifo.Path(), std::string("/dev/zero")}) {
    Tessaly lib;
    lib.Use(special);
    EXPECT_EQ(lib.Look("35.05", "139.05").code, GIS_ERR_OPEN) << special;
  }
  // Checked apart from the code, since a lookup that hung and was then released could still have
  // returned GIS_ERR_OPEN.
  EXPECT_FALSE(fifo.Rescued()) << "the lookup waited on the FIFO";
}

TEST_F(TessalyTest, FindsTheNearestPointWithItsSquaredDistance) {
  Write(TwoBlocks());
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look("35.05", "139.05").code, 0);
  Answer a = lib.Look("35.0561", "139.0562");
  EXPECT_EQ(a.address, Addr("A2"));
  // A result of 0 or more is the squared distance in millionths. A2 is 3900 and 3800 away, giving
  // 29650000; A1, 6100 and 6200 away, would give 75650000.
  EXPECT_EQ(a.code, 3900 * 3900 + 3800 * 3800);
  EXPECT_EQ(lib.Look("35.051", "140.051").address, Addr("B1"));
}

TEST_F(TessalyTest, HeaderRectangleIncludesItsBounds) {
  gis::RawBlock b = UnitBlock(0, 0);
  AddPoint(b, 35010000, 139090000, "SE");
  AddPoint(b, 35090000, 139010000, "NW");
  // The file's rectangle is the block's own, so its range check falls exactly on the block's
  // edges. One millionth outside would still be within the block's margin, but the range check
  // comes first and gives GIS_ERR_OUT_OF_RANGE.
  Write({b}, b.rect);
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look("35", "139.099999").address, Addr("SE"));  // latMin, lonMax
  EXPECT_EQ(lib.Look("35.099999", "139").address, Addr("NW"));  // latMax, lonMin
  EXPECT_EQ(lib.Look("34.999999", "139.05").code, GIS_ERR_OUT_OF_RANGE);
  EXPECT_EQ(lib.Look("35.05", "139.1").code, GIS_ERR_OUT_OF_RANGE);
}

TEST_F(TessalyTest, BlockIsNearUpToTheMargin) {
  // Points on the block's edges, so that the nearest one is exactly the
  // margin away from the point sought.
  gis::RawBlock b = UnitBlock(0, 0);
  const uint32_t latMax = b.rect.latMax, lonMax = b.rect.lonMax;
  AddPoint(b, latMax, 139050000, "N");
  AddPoint(b, kLat, 139050000, "S");
  AddPoint(b, 35050000, lonMax, "E");
  AddPoint(b, 35050000, kLon, "W");
  Write({b});
  Tessaly lib;
  lib.Use(db_);
  struct Probe {
    uint32_t lat, lon;
    const char* side;
  };
  const uint32_t m = gis::GIS_MARGIN;
  const Probe probes[] = {
      {latMax + m, 139050000, "N"}, {kLat - m, 139050000, "S"}, {35050000, lonMax + m, "E"}, {35050000, kLon - m, "W"}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.side);
    Answer inside = lib.Look(gis::FormatMillionths(p.lat).c_str(), gis::FormatMillionths(p.lon).c_str());
    EXPECT_EQ(inside.address, Addr(p.side));
    // Each probe differs from its edge point along one axis, so the squared distance is just m *
    // m. The product fits int32_t only while the margin is at most 46340.
    EXPECT_EQ(inside.code, int32_t(m) * int32_t(m));
    // The side's letter picks the axis to move by one more millionth. The sum is done in uint32_t,
    // where adding -1 wraps round to one less, and the result is then widened unchanged.
    int64_t beyondLat = p.lat + (p.side[0] == 'N' ? 1 : p.side[0] == 'S' ? -1 : 0);
    int64_t beyondLon = p.lon + (p.side[0] == 'E' ? 1 : p.side[0] == 'W' ? -1 : 0);
    Answer beyond = lib.Look(gis::FormatMillionths(beyondLat).c_str(), gis::FormatMillionths(beyondLon).c_str());
    EXPECT_EQ(beyond.code, GIS_ERR_NO_BLOCK);
    EXPECT_EQ(beyond.address, "No Data");
  }
}

// The limit is on the squared distance, not on nearness: both far points below lie inside the
// block, yet one millionth more turns a match into GIS_NO_MATCH.
TEST_F(TessalyTest, PointsBeyondTheDistanceLimitGiveNoMatch) {
  gis::RawBlock b = UnitBlock(0, 0);
  AddPoint(b, 35000000, 139000000, "P");
  gis::RawBlock empty = UnitBlock(5, 5);
  Write({b, empty});
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look("35.04634", "139").code, 46340 * 46340);  // 2147395600
  Answer far = lib.Look("35.046341", "139");                   // 2147488281 clamps
  EXPECT_EQ(far.code, GIS_NO_MATCH);
  EXPECT_EQ(far.address, "No Data");
  // The point is inside the empty block, so a block is near and the code is GIS_NO_MATCH rather
  // than GIS_ERR_NO_BLOCK.
  EXPECT_EQ(lib.Look("35.55", "139.55").code, GIS_NO_MATCH);  // a block without points
}

TEST_F(TessalyTest, TiesGoToTheFirstPointOfTheTable) {
  // Both points are 10000 from the point sought. Trying both table orders rules out a fixed
  // preference for west or east.
  for (bool westFirst : {true, false}) {
    gis::RawBlock b = UnitBlock(0, 0);
    AddPoint(b, 35050000, westFirst ? 139040000 : 139060000, westFirst ? "West" : "East");
    AddPoint(b, 35050000, westFirst ? 139060000 : 139040000, westFirst ? "East" : "West");
    Write({b});
    Tessaly lib;
    lib.Use(db_);
    EXPECT_EQ(lib.Look("35.05", "139.05").address, Addr(westFirst ? "West" : "East"));
  }
}

TEST_F(TessalyTest, TiesBetweenBlocksGoToTheFirstInTheFileFromFileAndCache) {
  gis::RawBlock a = UnitBlock(0, 0), b = UnitBlock(0, 1);
  AddPoint(b, 35050000, 139110000, "InSecond");
  AddPoint(a, 35050000, 139090000, "InFirst");
  Write({a, b});
  Tessaly lib;
  lib.Use(db_);
  // Longitude 139100000 is 10000 from either point and lies in the second block's own rectangle;
  // still the first block in the file must win.
  Answer fromFile = lib.Look("35.05", "139.1");
  EXPECT_EQ(fromFile.address, Addr("InFirst"));
  // With the file gone the cache has to answer, and it must keep the file's order of blocks to
  // settle the tie the same way.
  ASSERT_EQ(std::remove(db_.c_str()), 0);
  Answer fromCache = lib.Look("35.05", "139.1");
  EXPECT_EQ(fromCache.address, Addr("InFirst"));
  EXPECT_EQ(fromCache.code, fromFile.code);
}

TEST_F(TessalyTest, CacheAnswersAfterTheFileIsRemovedButOnlyForCachedBlocks) {
  Write(TwoBlocks());
  Tessaly lib;
  lib.Use(db_);
  Answer first = lib.Look("35.051", "139.051");
  ASSERT_EQ(std::remove(db_.c_str()), 0);
  Answer again = lib.Look("35.051", "139.051");
  EXPECT_EQ(again.code, first.code);
  EXPECT_EQ(again.address, Addr("A1"));
  // A different point of the same block: the cache holds the block's places, not just the last
  // answer.
  EXPECT_EQ(lib.Look("35.059", "139.059").address, Addr("A2"));
  // The other block was never read, so only the file could answer.
  EXPECT_EQ(lib.Look("35.05", "140.05").code, GIS_ERR_OPEN);
}

TEST_F(TessalyTest, RouteIntoTheNextBlockGetsTheNearerBlocksAddresses) {
  // West block: points along lon 139.05. East block: points along lon
  // 139.105. A vehicle driving east reads the west block first; once it is
  // past 139.0775 the east block's points are nearer.
  gis::RawBlock west = UnitBlock(0, 0), east = UnitBlock(0, 1);
  for (int i = 0; i < 5; ++i) {
    AddPoint(west, 35020000 + i * 15000, 139050000, "W" + std::to_string(i));
    AddPoint(east, 35020000 + i * 15000, 139105000, "E" + std::to_string(i));
  }
  Write({west, east});
  Tessaly lib;
  lib.Use(db_);
  // The last step, 139150000, is 45000 from the east row, and 45000 squared is 2025000000, still
  // under the limit, so each step has a match.
  for (int lon = 139020000; lon <= 139150000; lon += 2500) {
    const int lat = 35050000;
    std::string expected;
    int64_t best = INT64_MAX;
    for (const gis::RawBlock* b : {&west, &east})
      for (const gis::RawPoint& p : b->points) {
        // The casts keep the differences signed, and int64_t is needed because the west row ends
        // up 100000 away, whose square does not fit 32 bits.
        int64_t d = int64_t(lat - int(p.lat)) * (lat - int(p.lat)) + int64_t(lon - int(p.lon)) * (lon - int(p.lon));
        // At 139077500 both rows are 27500 away. The strict comparison keeps the west point, as
        // the lookup does for the block that comes first in the file.
        if (d < best) best = d, expected = Addr(p.name);
      }
    SCOPED_TRACE(lon);
    Answer a = lib.Look("35.05", gis::FormatMillionths(lon).c_str());
    EXPECT_EQ(a.address, expected);
    EXPECT_EQ(a.code, best);
  }
}

TEST_F(TessalyTest, ArgumentsAndBufferSizes) {
  Write(TwoBlocks());
  Tessaly lib;
  lib.Use(db_);
  char16_t buffer[16];
  // The buffer is larger than the sizes passed below, so a '#' that survives shows where writing
  // stopped.
  auto fill = [&] { std::fill(std::begin(buffer), std::end(buffer), u'#'); };
  fill();
  // Refused arguments, including a size below 10, leave the buffer untouched, unlike later
  // failures, which write "No Data".
  EXPECT_EQ(lib.Get("35.05", "139.05", buffer, 9), GIS_ERR_PARAMETER);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(lib.Get(nullptr, "139.05", buffer, 16), GIS_ERR_PARAMETER);
  EXPECT_EQ(lib.Get("35.05", nullptr, buffer, 16), GIS_ERR_PARAMETER);
  EXPECT_EQ(lib.Get("35.05", "139.05", nullptr, 16), GIS_ERR_PARAMETER);
  EXPECT_EQ(buffer[0], u'#');
  // Size 10: "PrefCityTownA1付近" is cut to 9 units; nothing past the size is
  // written.
  EXPECT_EQ(lib.Get("35.05", "139.05", buffer, 10), 0);
  EXPECT_EQ(std::u16string(buffer), u"PrefCityT");
  // Nine units and the NUL fill indexes 0 to 9, so index 10 is the first one past the given size.
  EXPECT_EQ(buffer[10], u'#');
  fill();
  EXPECT_EQ(lib.Get("10", "10", buffer, 10), GIS_ERR_OUT_OF_RANGE);
  EXPECT_EQ(std::u16string(buffer), u"No Data");
  // "No Data" and its NUL end at index 7; the rest of the buffer is not padded.
  EXPECT_EQ(buffer[8], u'#');
}

TEST_F(TessalyTest, CoordinateTextsAreReadAsWritten) {
  Write(TwoBlocks());
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look(" 35.05", "139.05").code, GIS_ERR_OUT_OF_RANGE);  // a leading blank reads as 0
  EXPECT_EQ(lib.Look(" 35.05", "139.05").address, "No Data");
  EXPECT_EQ(lib.Look("-35.05", "139.05").code, GIS_ERR_OUT_OF_RANGE);  // negative is huge unsigned
  EXPECT_EQ(lib.Look("35.0500004", "139.05").code, 0);                 // seventh digit 4: no rounding
  EXPECT_EQ(lib.Look("35.0500005", "139.05").code, 1);                 // 5 rounds up
  // A plus sign is accepted, and reading stops at the first character that is not part of the
  // number.
  EXPECT_EQ(lib.Look("+35.05xyz", "139.05abc").code, 0);
}

TEST_F(TessalyTest, DamagedPointsAreSkipped) {
  // The point at the spot sought is damaged in some way; the usable one
  // next to it must answer.
  struct Damage {
    const char* name;
    std::function<void(gis::RawBlock&)> apply;
  };
  // areaIndex holds the level-1 index in its low six bits and the level-2 index above them, so 1
  // << 6 means level-1 entry 0 and level-2 entry 1, past a table of one name. The unterminated
  // names fill their whole field, leaving no room for a NUL.
  const Damage damages[] = {
      {"level-1 index", [](gis::RawBlock& b) { b.points[0].areaIndex = 5; }},
      {"level-2 index", [](gis::RawBlock& b) { b.points[0].areaIndex = 1 << 6; }},
      {"level-3 index", [](gis::RawBlock& b) { b.points[0].level3Index = 1; }},
      {"level-1 name without NUL",
       [](gis::RawBlock& b) {
         b.level1.push_back(std::string(30, 'x'));
         b.points[0].areaIndex = 1;
       }},
      {"level-2 name without NUL",
       [](gis::RawBlock& b) {
         b.level2.push_back(std::string(30, 'x'));
         b.points[0].areaIndex = 1 << 6;
       }},
      {"level-3 name without NUL",
       [](gis::RawBlock& b) {
         b.level3.push_back(std::string(36, 'x'));
         b.points[0].level3Index = 1;
       }},
      {"point name without NUL", [](gis::RawBlock& b) { b.points[0].name = std::string(16, 'x'); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    gis::RawBlock b = UnitBlock(0, 0);
    AddPoint(b, 35050000, 139050000, "Bad");
    AddPoint(b, 35050000, 139051000, "Good");
    d.apply(b);
    Write({b});
    {
      // The inner scope unloads the library before the file is rewritten, so the second lookup
      // cannot be answered from this one's cache.
      Tessaly lib;
      lib.Use(db_);
      EXPECT_EQ(lib.Look("35.05", "139.05").address, Addr("Good"));
    }
    // Takes away "Good", leaving the damaged point alone. Its block is still near, hence
    // GIS_NO_MATCH.
    b.points.pop_back();
    Write({b});
    Tessaly lib;
    lib.Use(db_);
    EXPECT_EQ(lib.Look("35.05", "139.05").code, GIS_NO_MATCH);
  }
}

TEST_F(TessalyTest, BlockWithNegativePointCountHoldsOnlyItsNames) {
  gis::RawBlock names = UnitBlock(0, 0);
  names.level3 = {"One", "Two", "Three"};
  // The negative count must add nothing to the payload's length, while the three level-3 names
  // still count. Otherwise the step to the next block would miss its header.
  names.pointCount = -3;
  gis::RawBlock next = UnitBlock(0, 0);
  AddPoint(next, 35050000, 139050000, "Next");
  Write({names, next});
  Tessaly lib;
  lib.Use(db_);
  Answer a = lib.Look("35.05", "139.05");
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.address, Addr("Next"));
}

TEST_F(TessalyTest, ShiftJisNamesComeBackAsUtf16) {
  gis::RawBlock b = UnitBlock(0, 0);
  b.level1 = {"\x93\x8C\x8B\x9E\x93\x73"};                // 東京都
  b.level2 = {"\x90\xE7\x91\xE3\x93\x63\x8B\xE6"};        // 千代田区
  b.level3 = {"\x8A\xDB\x82\xCC\x93\xE0"};                // 丸の内
  AddPoint(b, 35050000, 139050000, "1\x92\x9A\x96\xDA");  // 1丁目
  // The stray byte comes back as U+FFFD, EF BF BD in UTF-8, and the names around it stay whole.
  AddPoint(b, 35090000, 139090000, "\xFF");               // not Shift-JIS
  Write({b});
  Tessaly lib;
  lib.Use(db_);
  EXPECT_EQ(lib.Look("35.05", "139.05").address, "東京都千代田区丸の内1丁目付近");
  EXPECT_EQ(lib.Look("35.09", "139.09").address, "東京都千代田区丸の内\xEF\xBF\xBD付近");
}

TEST_F(TessalyTest, UnloadingDropsTheCache) {
  Write(TwoBlocks());
  {
    Tessaly lib;
    lib.Use(db_);
    EXPECT_EQ(lib.Look("35.05", "139.05").code, 0);
  }
  ASSERT_EQ(std::remove(db_.c_str()), 0);
  Tessaly lib;
  lib.Use(db_);
  // Had the library stayed loaded, its cache would have answered 0 as it does in the test of the
  // removed file.
  EXPECT_EQ(lib.Look("35.05", "139.05").code, GIS_ERR_OPEN);
}

// A name with a leading '/' is a whole path; a plain one replaces the
// file-name part of the path it follows, starting from the library's own
// directory.
TEST_F(TessalyTest, DatabaseNamesAreWholePathsOrReplaceTheFileName) {
  TurnLogOn();
  Tessaly lib;
  EXPECT_EQ(lib.SetName("plain.gis"), 0);
  lib.Look("35", "139");
  EXPECT_EQ(lib.SetName("/elsewhere/sub/x.gis"), 0);
  lib.Look("35", "139");
  EXPECT_EQ(lib.SetName("y.gis"), 0);
  lib.Look("35", "139");
  // Refused names leave the path in force, which is why the last lookup logs y.gis a second time.
  EXPECT_LT(lib.SetName(nullptr), 0);
  EXPECT_LT(lib.SetName(std::string(PATH_MAX, 'n').c_str()), 0);
  lib.Look("35", "139");
  // None of these paths leads to a file, so each lookup logs an open error quoting the full path
  // it built, and that is how the test sees it.
  auto failed = [](const std::string& path) {
    return "'" + path + "' Open Error\r\nget_addr_from_file() err code=-3\r\n";
  };
  EXPECT_EQ(ReadText(log_), failed(QUORVAN_LIB_DIR "/plain.gis") + failed("/elsewhere/sub/x.gis") +
                                failed("/elsewhere/sub/y.gis") + failed("/elsewhere/sub/y.gis"));
}

// The programs name the database; the build puts none beside the library
// for a lookup to fall back on.
TEST_F(TessalyTest, NoDatabaseLiesNextToTheLibrary) {
  Tessaly lib;
  EXPECT_EQ(lib.Look("35.681", "139.767").code, GIS_ERR_OPEN);
  EXPECT_FALSE(Exists(QUORVAN_LIB_DIR "/Jp_addr_2011.gis"));
  lib.Use(kShippedDatabase);
  Answer station = lib.Look("35.681", "139.767");
  EXPECT_GE(station.code, 0);
  EXPECT_EQ(station.address.rfind("東京都", 0), 0u) << station.address;
}

TEST_F(TessalyTest, DebugLogLinesByteForByte) {
  std::vector<gis::RawBlock> blocks = TwoBlocks();
  blocks[0].points.push_back({35300000, 139500000, 0, 0, "Far"});
  Write(blocks);
  TurnLogOn();
  Tessaly lib;
  lib.Use(db_);
  lib.Look("35.05", "139.0512");  // the file: both headers, one block near
  lib.Look("35.05", "139.0512");  // the cache
  lib.Look("35.5", "139.5");      // near no block
  lib.Look("34", "141.000001");   // outside
  char16_t buffer[10];
  lib.Get(nullptr, "1", buffer, 10);
  // 139.0512 is 1200 east of A1, and 1200 squared is 1440000. This line comes between the two
  // header lines on the first lookup, because a near block is searched before the next header is
  // read, and alone on the second, which the cache answers.
  const std::string found = "Found 3: 35.05,139.05 (Dist=1440000) => PrefCityTownA1付近\r\n";
  const std::string headers =
      "Total DB Range: Latitude(34 ~ 37) Longitude(138 ~ 141)\r\n"
      "1. DB Info: latitude(35 ~ 35.099999) longitude(139 ~ 139.099999)\r\n";
  const std::string second = "2. DB Info: latitude(35 ~ 35.099999) longitude(140 ~ 140.099999)\r\n";
  EXPECT_EQ(ReadText(log_), headers + found + second + found + headers + second +
                                "get_addr_from_file() err code=-1\r\n"
                                "Total DB Range: Latitude(34 ~ 37) Longitude(138 ~ 141)\r\n"
                                "Out of range in Header: Find(34, 141.000001)\r\n"
                                "get_addr_from_file() err code=-8\r\n"
                                "Error: Three are NULL Parameter\r\n"
                                "get_addr_from_file() err code=-2\r\n");
}

TEST_F(TessalyTest, DebugLogLinesOfDamagedFiles) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string lines;  // %s stands for the path
  };
  const Case cases[] = {
      {"malformed", [](auto& f) { f.resize(47); }, "'%s' is malformed\r\nget_addr_from_file() err code=-5\r\n"},
      {"start code", [](auto& f) { Put32(f, 0, 1); },
       "Start Code error in '%s'\r\nget_addr_from_file() err code=-6\r\n"},
      {"size", [](auto& f) { Put32(f, gis::kFileHeaderFileSize, 100); },
       "DB size error in '%s' (Hdr=100, File=" +
           std::to_string(gis::SerializeDatabase(WideRect(), TwoBlocks()).size()) +
           ")\r\nget_addr_from_file() err code=-7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> f = gis::SerializeDatabase(WideRect(), TwoBlocks());
    c.damage(f);
    WriteBytes(db_, f);
    TurnLogOn();
    Tessaly lib;
    lib.Use(db_);
    lib.Look("35.05", "139.05");
    std::string expected = c.lines;
    expected.replace(expected.find("%s"), 2, db_);
    EXPECT_EQ(ReadText(log_), expected);
  }
}

TEST_F(TessalyTest, NoLogFileIsEverCreated) {
  Write(TwoBlocks());
  {
    // Covers a match, a point out of range, no block near and a database that cannot be opened, as
    // each of them has lines to log.
    Tessaly lib;
    lib.Use(db_);
    lib.Look("35.05", "139.05");
    lib.Look("10", "10");
    lib.Look("35.5", "139.5");
    lib.Use(dir_.File("missing.gis"));
    lib.Look("35.05", "139.05");
  }
  EXPECT_FALSE(Exists(log_));
  EXPECT_FALSE(Exists(dir_.File("DEBUG.TXT")));
}

TEST_F(TessalyTest, LogBehindASymbolicLinkIsNotWritten) {
  Write(TwoBlocks());
  const std::string target = dir_.File("target.txt");
  WriteBytes(target, {});
  // The target exists and is empty, as a log that is switched on would be, so the link alone must
  // keep the lookup from writing.
  ASSERT_EQ(symlink(target.c_str(), log_.c_str()), 0);
  Tessaly lib;
  lib.Use(db_);
  lib.Look("35.05", "139.05");
  EXPECT_EQ(ReadText(target), "");
}

}  // namespace

namespace {

TEST_F(TessalyTest, LogCreatedDuringARunIsWrittenAfterAShortPause) {
  Write(TwoBlocks());
  Tessaly lib;
  lib.Use(db_);
  // This lookup finds no log file. The library may hold on to that finding for a moment, hence the
  // pause before the second lookup, which must see the new file without a reload.
  lib.Look("10", "10");
  TurnLogOn();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  lib.Look("10", "10");
  EXPECT_NE(ReadText(log_).find("err code=-8"), std::string::npos);
}

}  // namespace
