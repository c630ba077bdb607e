// The lookup against the plainest reading of what it must answer: over random
// databases (blocks of any size that overlap, wide ones, empty ones, blocks
// at 0, damaged places, places on the same spot) and random points, the
// nearest usable place among every block near the point, measured place by
// place, must be what the lookup gives, whether it answers from its cache or
// reads the file, with the debug log written or not.
#include <gtest/gtest.h>

#include <random>

#include "geocode/address_lookup.h"
#include "geocode/coordinate_text.h"
#include "geocode/tessaly.h"
#include "gis_test_support.h"

using namespace quorvan;

using namespace gistest;

namespace {

constexpr int64_t kMargin = gis::GIS_MARGIN;

struct Expected {
  int32_t code;
  std::string address;
};

bool Usable(const gis::RawBlock& b, const gis::RawPoint& p) {
  const size_t level1 = p.areaIndex & 0x3F, level2 = p.areaIndex >> 6, level3 = p.level3Index;
  return level1 < b.level1.size() && level2 < b.level2.size() && level3 < b.level3.size() &&
         b.level1[level1].size() < 30 && b.level2[level2].size() < 30 && b.level3[level3].size() < 36 &&
         p.name.size() < 16;
}

// Every block in file order, every place of a near block in table order.
Expected Reference(const gis::Rect& file, const std::vector<gis::RawBlock>& blocks, int64_t lat, int64_t lon) {
  if (lat < file.latMin || lat > file.latMax || lon < file.lonMin || lon > file.lonMax) return {-8, "No Data"};
  bool anyNear = false;
  int64_t best = GIS_NO_MATCH;
  std::string address;
  for (const gis::RawBlock& b : blocks) {
    const gis::Rect& r = b.rect;
    if (lat < r.latMin - kMargin || lat > r.latMax + kMargin || lon < r.lonMin - kMargin || lon > r.lonMax + kMargin)
      continue;
    anyNear = true;
    const gis::RawPoint* kept = nullptr;
    int64_t keptDistance = 0;
    for (const gis::RawPoint& p : b.points) {
      if (!Usable(b, p)) continue;
      const int64_t d = (lat - p.lat) * (lat - p.lat) + (lon - p.lon) * (lon - p.lon);
      if (!kept || d < keptDistance) kept = &p, keptDistance = d;
    }
    if (kept && keptDistance < best) {
      best = keptDistance;
      address = b.level1[kept->areaIndex & 0x3F] + b.level2[kept->areaIndex >> 6] + b.level3[kept->level3Index] +
                kept->name + "付近";
    }
  }
  if (best < GIS_NO_MATCH) return {int32_t(best), address};
  return {anyNear ? GIS_NO_MATCH : GIS_ERR_NO_BLOCK, "No Data"};
}

struct RandomDatabase {
  gis::Rect file;
  std::vector<gis::RawBlock> blocks;
};

RandomDatabase MakeDatabase(std::mt19937& random) {
  auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
  // Near the equator and the prime meridian, or in Japan.
  const uint32_t baseLat = below(2) ? 0 : 35000000, baseLon = baseLat == 0 ? 0 : 139000000;
  const uint32_t area = 600000;
  RandomDatabase db;
  std::vector<gis::RawPoint> earlier;
  // Now and then many small blocks, among which a wide one is near most
  // points.
  const bool many = below(5) == 0;
  const int count = many ? 150 + int(below(100)) : 1 + int(below(30));
  for (int k = 0; k < count; ++k) {
    gis::RawBlock b;
    const uint32_t kind = below(10);
    if (kind < 5 || (many && kind < 9)) {  // a square of a grid
      const uint32_t side = many ? 50000 : (1 + below(3)) * 100000;
      const uint32_t row = below(area / side), col = below(area / side);
      b.rect = {baseLat + row * side, baseLat + (row + 1) * side - 1, baseLon + col * side,
                baseLon + (col + 1) * side - 1};
    } else if (kind < 9) {  // any rectangle, overlapping others
      const uint32_t lat = baseLat + below(area), lon = baseLon + below(area);
      b.rect = {lat, lat + below(300000), lon, lon + below(300000)};
    } else {  // the whole area
      b.rect = {baseLat, baseLat + area, baseLon, baseLon + area};
    }
    const std::string tag = "b" + std::to_string(k);
    for (uint32_t n = 1 + below(2); n > 0; --n) b.level1.push_back(tag + "p" + std::to_string(n));
    for (uint32_t n = 1 + below(3); n > 0; --n) b.level2.push_back("c" + std::to_string(n));
    for (uint32_t n = 1 + below(3); n > 0; --n) b.level3.push_back("t" + std::to_string(n));
    if (below(8) == 0) b.level3.push_back(std::string(36, 'x'));  // a name without its NUL
    const uint32_t places = below(10) == 0 ? 0 : below(many ? 8 : 40);
    for (uint32_t i = 0; i < places; ++i) {
      gis::RawPoint p;
      if (!earlier.empty() && below(6) == 0) {  // on the spot of an earlier place
        const gis::RawPoint& e = earlier[below(uint32_t(earlier.size()))];
        p.lat = e.lat, p.lon = e.lon;
      } else {  // mostly inside the block, now and then beside it
        p.lat = b.rect.latMin + below(b.rect.latMax - b.rect.latMin + 1 + 20000);
        p.lon = b.rect.lonMin + below(b.rect.lonMax - b.rect.lonMin + 1 + 20000);
      }
      // Now and then an index past its table.
      p.areaIndex =
          uint16_t(below(uint32_t(b.level1.size()) + (below(20) == 0)) | below(uint32_t(b.level2.size())) << 6);
      p.level3Index = uint16_t(below(uint32_t(b.level3.size()) + (below(20) == 0)));
      p.name = below(30) == 0 ? std::string(16, 'n') : std::to_string(i);
      b.points.push_back(p);
      earlier.push_back(p);
    }
    db.blocks.push_back(std::move(b));
  }
  // The file's rectangle: around the blocks, or cutting some of them off.
  const uint32_t cut = below(3) == 0 ? 200000 : 0;
  const uint32_t beyond = area + 2 * gis::GIS_MARGIN;
  db.file = {baseLat + cut, baseLat + beyond - cut, baseLon + cut / 2, baseLon + beyond};
  return db;
}

// Points anywhere around the area, on places, and at the edges of blocks
// widened by the margin.
std::vector<std::pair<int64_t, int64_t>> MakePoints(std::mt19937& random, const RandomDatabase& db) {
  auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
  std::vector<std::pair<int64_t, int64_t>> points;
  const gis::Rect& f = db.file;
  for (int q = 0; q < 150; ++q) {
    const gis::RawBlock& b = db.blocks[below(uint32_t(db.blocks.size()))];
    switch (below(4)) {
      case 0:
        points.push_back({int64_t(f.latMin) - 50000 + below(f.latMax - f.latMin + 100000),
                          int64_t(f.lonMin) - 50000 + below(f.lonMax - f.lonMin + 100000)});
        break;
      case 1:
        if (!b.points.empty()) {
          const gis::RawPoint& p = b.points[below(uint32_t(b.points.size()))];
          points.push_back({p.lat, p.lon});
          break;
        }
        [[fallthrough]];
      case 2: {
        const int64_t edge = kMargin + int64_t(below(3)) - 1;
        points.push_back({below(2) ? int64_t(b.rect.latMin) - edge : int64_t(b.rect.latMax) + edge,
                          int64_t(b.rect.lonMin) + below(b.rect.lonMax - b.rect.lonMin + 1)});
        break;
      }
      default:
        points.push_back({int64_t(b.rect.latMin) + below(b.rect.latMax - b.rect.latMin + 1),
                          int64_t(b.rect.lonMin) + below(b.rect.lonMax - b.rect.lonMin + 1)});
    }
    if (points.back().first < 0) points.back().first = 0;
    if (points.back().second < 0) points.back().second = 0;
  }
  return points;
}

TEST(LookupReference, AgreesWithEveryPlaceMeasuredOverRandomDatabases) {
  ScratchDir dir;
  const std::string path = dir.File("random.gis"), log = dir.File("debug.txt");
  setenv("QUORVAN_TESSALY_DEBUG_LOG", log.c_str(), 1);
  std::mt19937 random(2011);
  for (int round = 0; round < 120; ++round) {
    const RandomDatabase db = MakeDatabase(random);
    WriteBytes(path, gis::SerializeDatabase(db.file, db.blocks));
    // Every fourth database with the debug log on: the lookup then walks
    // every block header to write its lines.
    std::remove(log.c_str());
    if (round % 4 == 3) WriteBytes(log, {});
    gis::AddressLookup lookup(path);
    for (const auto& [lat, lon] : MakePoints(random, db)) {
      const Expected expected = Reference(db.file, db.blocks, lat, lon);
      char16_t buffer[100];
      const int32_t code =
          lookup.GetAddress(gis::FormatMillionths(lat).c_str(), gis::FormatMillionths(lon).c_str(), buffer, 100);
      ASSERT_EQ(code, expected.code) << "round " << round << " at " << lat << "," << lon;
      ASSERT_EQ(gis::Utf16ToUtf8(buffer), expected.address) << "round " << round << " at " << lat << "," << lon;
    }
    EXPECT_LE(lookup.GetStats().headerWalks, 1u) << "round " << round;
  }
  unsetenv("QUORVAN_TESSALY_DEBUG_LOG");
}

}  // namespace
