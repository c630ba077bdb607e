#include "cli/gis_commands.h"

#include <cstdio>
#include <string>

#include "acquisition/tessaly_library.h"
#include "geocode/coordinate_text.h"
#include "geocode/gis_csv.h"
#include "geocode/gis_writer.h"

namespace {

const char kGisBuildUsage[] =
    "usage: quorvan gis-build --csv FILE --out FILE.gis [--block-size DEGREES]\n"
    "\n"
    "Writes an address database from a UTF-8 CSV with the header\n"
    "level1,level2,level3,name,latitude,longitude, or from a file of Japan's public\n"
    "block-level address reference data (UTF-8 or Shift-JIS). Blocks are squares of\n"
    "DEGREES on a side (default 0.1).\n";

const char kGeocodeUsage[] =
    "usage: quorvan geocode LATITUDE LONGITUDE [--db FILE]\n"
    "\n"
    "Prints the address nearest to the point (decimal degrees) and the library's\n"
    "result code. The database is FILE, or Jp_addr_2011.gis next to libTessaly.so.\n";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

int RunGisBuildCommand(const CommandArgs& args) {
  std::string csv, out;
  uint32_t blockSize = gis::kDefaultBlockSize;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsHelp(a)) {
      std::fputs(kGisBuildUsage, stdout);
      return 0;
    }
    bool hasValue = i + 1 < args.size();
    if (a == "--csv" && hasValue) {
      csv = args[++i];
    } else if (a == "--out" && hasValue) {
      out = args[++i];
    } else if (a == "--block-size" && hasValue) {
      int64_t millionths = 0;
      if (!gis::ParseDegreesField(args[++i], millionths) || millionths <= 0 || millionths > 180000000) {
        std::fprintf(stderr, "quorvan gis-build: --block-size wants degrees above 0, such as 0.1\n");
        return 2;
      }
      blockSize = uint32_t(millionths);
    } else {
      std::fprintf(stderr, "quorvan gis-build: unexpected argument '%s'\n%s", a.c_str(), kGisBuildUsage);
      return 2;
    }
  }
  if (csv.empty() || out.empty()) {
    std::fprintf(stderr, "%s", kGisBuildUsage);
    return 2;
  }
  std::vector<gis::AddressPoint> points;
  std::vector<uint8_t> bytes;
  gis::BuildSummary summary;
  std::string error;
  if (!gis::ReadAddressCsvFile(csv, points, error) || !gis::BuildDatabase(points, blockSize, bytes, error, &summary) ||
      !gis::WriteDatabaseFile(out, bytes, error)) {
    std::fprintf(stderr, "quorvan gis-build: %s: %s\n", csv.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %zu points in %zu blocks, %llu bytes\n", out.c_str(), summary.points, summary.blocks,
              static_cast<unsigned long long>(summary.bytes));
  return 0;
}

int RunGeocodeCommand(const CommandArgs& args) {
  std::vector<std::string> positional;
  std::string db;
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      std::fputs(kGeocodeUsage, stdout);
      return 0;
    }
    if (args[i] == "--db" && i + 1 < args.size()) {
      db = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-' && !(args[i][1] >= '0' && args[i][1] <= '9')) {
      std::fprintf(stderr, "quorvan geocode: unexpected option '%s'\n%s", args[i].c_str(), kGeocodeUsage);
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kGeocodeUsage, stderr);
    return 2;
  }
  TessalyLibrary library;
  if (!library.Load()) {
    std::fprintf(stderr, "quorvan geocode: cannot find %s\n", TessalyLibrary::kFileName);
    return 1;
  }
  SetGisDbFileNameProc setDatabase = library.FindSetDatabase();
  GetAddrFromFileProc getAddress = library.FindGetAddress();
  if (!setDatabase || !getAddress) {
    std::fprintf(stderr, "quorvan geocode: %s lacks its functions\n", TessalyLibrary::kFileName);
    return 1;
  }
  if (!db.empty() && setDatabase(TessalyLibrary::DatabaseNameFor(library.Directory(), db).c_str()) < 0) {
    std::fprintf(stderr, "quorvan geocode: cannot use the database '%s'\n", db.c_str());
    return 1;
  }
  std::string address;
  int32_t result = TessalyLibrary::LookUp(getAddress, positional[0].c_str(), positional[1].c_str(), address);
  std::printf("%s\nresult %d\n", address.c_str(), result);
  return result >= 0 && result < GIS_NO_MATCH ? 0 : 1;
}
