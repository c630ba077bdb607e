// Databases built from CSV, read back through libTessaly.so, and the two
// commands of quorvan that make and query them.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "geocode/coordinate_text.h"
#include "geocode/gis_csv.h"
#include "geocode/sjis_text.h"
#include "gis_test_support.h"
#include "tests/support/sync_recorder.h"

using namespace quorvan;

using namespace gistest;

namespace {

// Turns small CSV texts into address points, the points into database bytes, and checks the result
// at three depths: the bytes themselves, the answers of the library loaded from a file, and the
// exit code and printed text of the commands. Coordinates are whole millionths of a degree from
// the points onwards, and a non-negative answer code is the squared distance to the place found. A
// database has to be on disk and named with Use before Look can find anything in it. Tests that
// write files do so in a scratch directory of their own.
const char kHeader[] = "level1,level2,level3,name,latitude,longitude\n";

// Parses the text and then lays out the database, stopping at the first stage that fails. Either
// stage leaves its message in error, so callers need not know which one refused the input. The
// default blockSize of 100000 millionths makes squares of 0.1 degrees.
bool Build(const std::string& csv, std::vector<uint8_t>& bytes, std::string& error, uint32_t blockSize = 100000) {
  std::vector<gis::AddressPoint> points;
  quorvan::ReadError unread;
  if (!gis::ReadAddressCsv(csv, points, unread)) {
    error = quorvan::ReadErrorText(unread);
    return false;
  }
  return gis::BuildDatabase(points, blockSize, bytes, error);
}

// The three rows also cover the forms a CSV line may take: bare fields, quoted fields ending in CR
// LF, and a blank line that must not end the input or count as a short row.
TEST(GisBuild, DatabaseAnswersWithItsNames) {
  ScratchDir dir;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Build(std::string(kHeader) + "東京都,千代田区,丸の内,1丁目,35.6850,139.7630\n"
                                           "\"東京都\",\"中央区\",\"銀座\",\"4丁目\",35.6717,139.7650\r\n"
                                           "\n"
                                           "東京都,港区,芝公園,4丁目,35.6586,139.7454\n",
                    bytes, error))
      << error;
  WriteBytes(dir.File("t.gis"), bytes);
  Tessaly lib;
  lib.Use(dir.File("t.gis"));
  EXPECT_EQ(lib.Look("35.685", "139.763").address, "東京都千代田区丸の内1丁目付近");
  EXPECT_EQ(lib.Look("35.6717", "139.765").address, "東京都中央区銀座4丁目付近");
  Answer near = lib.Look("35.6586", "139.7460");
  EXPECT_EQ(near.address, "東京都港区芝公園4丁目付近");
  // The latitudes agree and the longitudes differ by 139.7460 - 139.7454 = 0.0006 degrees, 600
  // millionths, so the squared distance is 360000.
  EXPECT_EQ(near.code, 600 * 600);
}

// Squares start at multiples of the block size, not at the first place. With 50000, 35610000 /
// 50000 gives row 712, which spans 35600000 to 35649999; 35.615 falls in the same row and 35.71 in
// row 714. The file's rectangle is the union of its two blocks, so it also spans row 713, which
// holds no place.
TEST(GisBuild, BlocksFollowTheBlockSizeAndTheFileCoversThem) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Build(std::string(kHeader) + "a,b,c,1,35.61,139.69\na,b,c,2,35.71,139.79\na,b,c,3,35.615,139.695\n",
                    bytes, error, 50000));
  const uint8_t* h = bytes.data();
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderBlockCount), 2u);
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderFileSize), bytes.size());
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderLatMin), 35600000u);
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderLatMax), 35749999u);
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderLonMin), 139650000u);
  EXPECT_EQ(gis::Load32(h + gis::kFileHeaderLonMax), 139799999u);
  gis::BlockHeader first = gis::BlockHeader::Decode(h + gis::kFileHeaderSize);
  EXPECT_EQ(first.rect.latMin, 35600000u);
  EXPECT_EQ(first.rect.latMax, 35649999u);
  EXPECT_EQ(first.pointCount, 2);  // points 1 and 3, one name of each level
  EXPECT_EQ(first.level1Count, 1u);
}

// The limits count Shift-JIS bytes while the expected text is UTF-8, where these characters take
// three bytes, hence substr(0, 14 * 3). Both long names would be cut in the middle of a character
// if the limit were applied blindly: byte 29 and byte 15 are each the first half of one.
TEST(GisBuild, NamesAreCutToTheirFieldsAtCharacterBoundaries) {
  ScratchDir dir;
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";  // 40 bytes of Shift-JIS
  ASSERT_TRUE(
      Build(std::string(kHeader) + twenty + ",区,町,ab" + "一二三四五六七八" + ",35.05,139.05\n", bytes, error));
  WriteBytes(dir.File("t.gis"), bytes);
  Tessaly lib;
  lib.Use(dir.File("t.gis"));
  // 29 bytes hold 14 two-byte characters; 15 bytes hold "ab" and 6 more.
  EXPECT_EQ(lib.Look("35.05", "139.05").address, twenty.substr(0, 14 * 3) + "区町ab一二三四五六付近");
}

// This layout is recognised by its own header and has more columns than the builder's. The third
// and fourth columns join into level3, as in 大字川口 + 上, and the block number becomes the name: 番 in
// the row whose 住居表示フラグ is 1, 番地 in the row where it is 0.
TEST(GisBuild, ReadsThePublicBlockLevelReferenceDataInShiftJis) {
  const std::string utf8 =
      "\"都道府県名\",\"市区町村名\",\"大字・町丁目名\",\"小字・通称名\",\"街区符号・地番\",\"座標系番号\",\"Ｘ座標\","
      "\"Ｙ座標\",\"緯度\",\"経度\",\"住居表示フラグ\",\"代表フラグ\",\"更新前履歴フラグ\",\"更新後履歴フラグ\"\r\n"
      "\"東京都\",\"千代田区\",\"丸の内一丁目\",\"\",\"1\",\"9\",\"-35000.0\",\"-6000.0\",\"35.681000\",\"139.766000\","
      "\"1\",\"1\",\"0\",\"0\"\r\n"
      "\"東京都\",\"八王子市\",\"大字川口\",\"上\",\"123\",\"9\",\"0\",\"0\",\"35.690000\",\"139.300000\",\"0\","
      "\"1\",\"0\",\"0\"\r\n";
  std::string sjis;
  ASSERT_TRUE(gis::Utf8ToShiftJis(utf8, sjis));
  std::vector<gis::AddressPoint> points;
  quorvan::ReadError error;
  ASSERT_TRUE(gis::ReadAddressCsv(sjis, points, error)) << error.reason;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].level3, "丸の内一丁目");
  EXPECT_EQ(points[0].name, "1番");
  EXPECT_EQ(points[0].lat, 35681000);
  EXPECT_EQ(points[1].level3, "大字川口上");
  EXPECT_EQ(points[1].name, "123番地");
  EXPECT_EQ(points[1].line, 3);
}

// Whatever the block size, every place the builder takes is found where it
// lies: on the equator and the prime meridian, at 90 and 180, and anywhere
// between.
TEST(GisBuild, EveryPlaceTheBuilderTakesIsFoundWhereItLies) {
  std::vector<std::pair<int64_t, int64_t>> spots = {
      {0, 0},        {50000, 50000}, {150000, 150000}, {0, 179999999}, {90000000, 180000000}, {89950000, 30000},
      {1, 90000000}, {45000000, 0},  {35933, 35933},   {35932, 100},
  };
  std::mt19937 random(90180);
  // The odd moduli let 90000000 and 180000000 themselves be drawn. The fixed seed repeats the same
  // places in each run, which matters because two places on one spot would make the later one
  // unfindable by name.
  for (int i = 0; i < 200; ++i) spots.push_back({int64_t(random() % 90000001), int64_t(random() % 180000001)});
  std::vector<gis::AddressPoint> places;
  for (size_t i = 0; i < spots.size(); ++i)
    places.push_back({"Pref", "City", "Town", "p" + std::to_string(i), spots[i].first, spots[i].second, int(i + 2)});
  ScratchDir dir;
  for (uint32_t blockSize : {35000u, 100000u, 1000000u, 45000000u, 180000000u}) {
    SCOPED_TRACE(blockSize);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(gis::BuildDatabase(places, blockSize, bytes, error)) << error;
    const std::string path = dir.File(std::to_string(blockSize) + ".gis");
    WriteBytes(path, bytes);
    // Loaded anew for each block size so that no cached block of the previous database can answer.
    Tessaly lib;
    lib.Use(path);
    for (const gis::AddressPoint& p : places) {
      // The place goes out as text and is scanned back, so code 0 also shows that the round trip
      // loses nothing: 35933 becomes "0.035933" and returns as 35933.
      Answer a = lib.Look(gis::FormatMillionths(p.lat).c_str(), gis::FormatMillionths(p.lon).c_str());
      ASSERT_EQ(a.code, 0) << p.lat << "," << p.lon;
      ASSERT_EQ(a.address, "PrefCityTown" + p.name + "付近") << p.lat << "," << p.lon;
    }
  }
}

// The builder lays places out as the plain way would: a block per square in
// row order, each name once per table in the order first met (names that
// come out alike once cut to their field are one), places in input order.
TEST(GisBuild, BlocksHoldTheirNamesOnceAndTheirPlacesInInputOrder) {
  std::mt19937 random(4);
  const std::string longName = "一二三四五六七八九十一二三四五六七八九十";  // cut to 14 characters
  // The last two names differ only past the cut, so both become the same 14 characters and must
  // share one table entry. A builder that compared names before cutting them would store two.
  const std::vector<std::string> level1 = {"東京都", "Kanagawa", longName, longName + "X"};
  std::vector<gis::AddressPoint> places;
  for (int i = 0; i < 3000; ++i) {
    gis::AddressPoint p;
    p.level1 = level1[random() % level1.size()];
    p.level2 = "区" + std::to_string(random() % 30);
    p.level3 = "町" + std::to_string(random() % 200);
    p.name = std::to_string(random() % 50) + "番";
    p.lat = 35000000 + int64_t(random() % 700000);
    p.lon = 139000000 + int64_t(random() % 500000);
    p.line = i + 2;
    places.push_back(p);
  }
  const uint32_t side = 100000;
  // The map's key order, row first and then column, is the block order expected in the file.
  std::map<std::pair<uint32_t, uint32_t>, gis::RawBlock> squares;
  // Returns the position of the name, appending it when new, so a table keeps the order in which
  // names were first met.
  auto indexIn = [](std::vector<std::string>& table, const std::string& name) {
    auto at = std::find(table.begin(), table.end(), name);
    if (at == table.end()) at = table.insert(table.end(), name);
    return uint16_t(at - table.begin());
  };
  auto sjis = [](const std::string& utf8, size_t limit) {
    std::string out;
    EXPECT_TRUE(gis::Utf8ToShiftJis(utf8, out));
    return std::string(gis::CutShiftJis(out, limit));
  };
  // Starts inside out, so the first block's rectangle replaces all four limits.
  gis::Rect file{UINT32_MAX, 0, UINT32_MAX, 0};
  for (const gis::AddressPoint& p : places) {
    const uint32_t row = uint32_t(p.lat) / side, col = uint32_t(p.lon) / side;
    gis::RawBlock& b = squares[{row, col}];
    // Latitude 35250000 gives row 352 and the limits 35200000 to 35299999. Both ends belong to the
    // block, hence the - 1.
    b.rect = {row * side, row * side + side - 1, col * side, col * side + side - 1};
    const uint16_t l1 = indexIn(b.level1, sjis(p.level1, 29)), l2 = indexIn(b.level2, sjis(p.level2, 29));
    const uint16_t l3 = indexIn(b.level3, sjis(p.level3, 35));
    // Two indexes share 16 bits: level 1 in the low 6, level 2 in the 10 above. Indexes 2 and 5
    // give 2 | 5 << 6 = 322. This is why a block holds at most 64 level-1 and 1,024 level-2 names.
    b.points.push_back({uint32_t(p.lat), uint32_t(p.lon), uint16_t(l1 | l2 << 6), l3, sjis(p.name, 15)});
    file = {std::min(file.latMin, b.rect.latMin), std::max(file.latMax, b.rect.latMax),
            std::min(file.lonMin, b.rect.lonMin), std::max(file.lonMax, b.rect.lonMax)};
  }
  std::vector<gis::RawBlock> blocks;
  for (auto& [key, b] : squares) blocks.push_back(b);
  std::vector<uint8_t> bytes;
  std::string error;
  gis::BuildSummary summary;
  ASSERT_TRUE(gis::BuildDatabase(places, side, bytes, error, &summary)) << error;
  EXPECT_EQ(summary.blocks, blocks.size());
  EXPECT_EQ(bytes, gis::SerializeDatabase(file, blocks));
}

struct BadInput {
  const char* name;
  std::string csv;
  // The start of the expected message; the rest may vary.
  std::string error;
};

TEST(GisBuild, BadInputSaysWhichLine) {
  std::string manyLevel1 = kHeader, manyLevel2 = kHeader;
  for (int i = 0; i < 65; ++i) manyLevel1 += "p" + std::to_string(i) + ",b,c,d,35.05,139.05\n";
  for (int i = 0; i < 1025; ++i) manyLevel2 += "a,m" + std::to_string(i) + ",c,d,35.05,139.05\n";
  const BadInput cases[] = {
      {"unknown header", "a,b\n1,2\n", "line 1: unknown columns"},
      {"wrong own header", "level1,level2,level3,name,lat,lon\n", "line 1: the header must read"},
      {"too few fields", std::string(kHeader) + "a,b,c,d,35\n", "line 2: expected 6 fields, found 5"},
      {"not a number", std::string(kHeader) + "a,b,c,d,35.6x,139\n",
       "line 2: latitude '35.6x' is not a decimal number"},
      {"empty longitude", std::string(kHeader) + "a,b,c,d,35.6,\n", "line 2: longitude '' is not a decimal number"},
      {"latitude above 90", std::string(kHeader) + "a,b,c,d,90.000001,139\n",
       "line 2: coordinate 90.000001, 139 outside"},
      {"negative longitude", std::string(kHeader) + "a,b,c,d,35,-1\n", "line 2: coordinate 35, -1 outside"},
      {"no Shift-JIS for it", std::string(kHeader) + "a,b,c,d,35,139\n東京都,港区,芝,1😀,35,139\n",
       "line 3: name '1😀' has characters that Shift-JIS cannot hold"},
      {"unclosed quote", std::string(kHeader) + "a,b,c,d,35,139\n\"a,b,c,d,35,139\n",
       "line 3: a quoted field is not closed"},
      {"65 level-1 names", manyLevel1, "line 66: more than 64 level-1 names in the block at 35, 139"},
      {"1025 level-2 names", manyLevel2, "line 1026: more than 1,024 level-2 names"},
      {"no points", kHeader, "no address points"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(Build(c.csv, bytes, error));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(GisBuild, TheDatabaseFileIsOnTheDiskBeforeItTakesItsName) {
  ScratchDir dir;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Build(std::string(kHeader) + "a,b,c,1,35.61,139.69\n", bytes, error));
  // The result is dropped on purpose: the check below is to judge the write alone, not anything
  // recorded earlier.
  sync_recorder::Take();
  ASSERT_TRUE(gis::WriteDatabaseFile(dir.File("out.gis"), bytes, error)) << error;
  EXPECT_TRUE(sync_recorder::SyncedIntoPlace(sync_recorder::Take(), dir.File("out.gis")));
}

// Runs bin/quorvan with the arguments; returns the exit code and the output.
int RunQuorvan(const std::string& arguments, std::string& output) {
  std::string command = std::string(QUORVAN_BIN_DIR) + "/quorvan " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  output.clear();
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GisCommands, BuildThenGeocode) {
  ScratchDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command opens it.
  std::ofstream(dir.File("in.csv")) << kHeader << "東京都,渋谷区,道玄坂,2丁目,35.6580,139.6960\n";
  struct Step {
    std::string arguments;
    int exitCode;
    std::string output;
  };
  const std::string db = dir.File("out.gis");
  // Order matters: the first step makes the database that later ones query. Exit code 2 marks
  // wrong usage, 1 a failure in the work itself. Result 10000 is a longitude difference of 100
  // millionths, squared. An empty output means that only the exit code is checked.
  const Step steps[] = {
      {"gis-build --csv " + dir.File("in.csv") + " --out " + db, 0, db + ": 1 points in 1 blocks, 220 bytes\n"},
      {"geocode 35.658 139.6961 --db " + db, 0, "東京都渋谷区道玄坂2丁目付近\nresult 10000\n"},
      {"geocode 10 10 --db " + db, 1,
       "No Data\nresult -8\nquorvan geocode: no address: the point lies outside the area the database covers "
       "(result -8)\n"},
      {"geocode 35.658 139.6961 --db " + dir.File("none.gis"), 1,
       "quorvan geocode: no address database at " + dir.File("none.gis") + "\n"},
      {"geocode 35.658", 2, ""},
      {"geocode north 139.6961 --db " + db, 2,
       "quorvan geocode: latitude 'north' is not decimal degrees from -90 to 90\n"
       "usage: quorvan geocode LATITUDE LONGITUDE [--db FILE]\n"},
      {"geocode 35.658 200 --db " + db, 2,
       "quorvan geocode: longitude '200' is not decimal degrees from -180 to 180\n"
       "usage: quorvan geocode LATITUDE LONGITUDE [--db FILE]\n"},
      {"geocode -33.86 151.21 --db=" + db, 1,
       "No Data\nresult -8\nquorvan geocode: no address: the point lies outside the area the database covers "
       "(result -8)\n"},
      {"gis-build --csv " + dir.File("in.csv"), 2, ""},
      {"gis-build --csv " + dir.File("in.csv") + " --out " + db + " --block-size 0", 2, ""},
      {"gis-build --csv " + dir.File("missing.csv") + " --out " + db, 1, ""},
      {"gis-build --csv " + dir.Path() + " --out " + db, 1,
       "quorvan gis-build: " + dir.Path() + ": cannot read '" + dir.Path() + "': not a regular file\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.arguments);
    std::string output;
    EXPECT_EQ(RunQuorvan(s.arguments, output), s.exitCode) << output;
    if (!s.output.empty()) {
      EXPECT_EQ(output, s.output);
    }
  }
}

TEST(GisCommands, BuildErrorNamesTheLineAndWritesNothing) {
  ScratchDir dir;
  std::ofstream(dir.File("in.csv")) << kHeader << "a,b,c,d,35,139\na,b,c,d,north,139\n";
  std::string output;
  EXPECT_EQ(RunQuorvan("gis-build --csv " + dir.File("in.csv") + " --out " + dir.File("out.gis"), output), 1);
  EXPECT_NE(output.find("line 3: latitude 'north' is not a decimal number"), std::string::npos) << output;
  EXPECT_FALSE(Exists(dir.File("out.gis")));
}

// Links planted at the output or at any name a build might use beside it
// lead nowhere, and builds to one output at the same time do not collide.
TEST(GisCommands, BuildsReplaceLinksAndNeverShareATemporaryFile) {
  ScratchDir dir;
  std::ofstream(dir.File("in.csv")) << kHeader << "東京都,渋谷区,道玄坂,2丁目,35.6580,139.6960\n";
  std::ofstream(dir.File("victim")) << "precious";
  const std::string out = dir.File("out.gis");
  for (const std::string& planted : {out, out + ".part"})
    ASSERT_EQ(symlink(dir.File("victim").c_str(), planted.c_str()), 0);
  const std::string command = "gis-build --csv " + dir.File("in.csv") + " --out " + out;
  std::vector<std::thread> builds;
  std::atomic<int> failures{0};
  // Each thread has its own output string and reports through the atomic counter, which is read
  // after all have been joined.
  for (int i = 0; i < 4; ++i)
    builds.emplace_back([&] {
      std::string output;
      if (RunQuorvan(command, output) != 0) ++failures;
    });
  for (std::thread& b : builds) b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(ReadText(dir.File("victim")), "precious");
  struct stat st;
  // lstat does not follow links, so a symlink left at the output would show up here as a link and
  // not as the regular file behind it.
  ASSERT_EQ(lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The size of a whole one-place database, as in the test above; builds writing into one shared
  // file could leave another length.
  EXPECT_EQ(ReadText(out).size(), 220u);
}

// Compares byte for byte, so a change to the sample CSV or to the builder's layout requires the
// shipped database to be built again with it.
TEST(GisCommands, ShippedDatabaseIsBuiltFromTheShippedCsv) {
  ScratchDir dir;
  std::string output;
  ASSERT_EQ(
      RunQuorvan("gis-build --csv " QUORVAN_SOURCE_DIR "/data/gis/tokyo_sample.csv --out " + dir.File("t.gis"), output),
      0)
      << output;
  EXPECT_EQ(ReadText(dir.File("t.gis")), ReadText(QUORVAN_SOURCE_DIR "/data/Jp_addr_2011.gis"));
}

}  // namespace
