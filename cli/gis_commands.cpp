// quorvan gis-build: an address database from CSV.
// quorvan geocode: one lookup through libTessaly.so.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "acquisition/tessaly_library.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "config/config_setup.h"
#include "geocode/database_file.h"
#include "geocode/gis_csv.h"
#include "geocode/gis_writer.h"
#include "session/address_database.h"

namespace quorvan {

namespace cli {

namespace {

// Two subcommands around one database format. gis-build turns CSV rows into points, points into
// bytes and bytes into a file with the gis functions, while geocode leaves the lookup to a library
// loaded at run time. Both check the shape of their arguments and return a usage error before
// touching a file. Degrees are checked as whole millionths, so 0.1 counts as 100000. The accessors
// at the end tie each handler to its name, help text and options.
const char kGisBuildHelp[] =
    "Writes an address database from a UTF-8 CSV with the header\n"
    "level1,level2,level3,name,latitude,longitude, or from a file of Japan's public\n"
    "block-level address reference data (UTF-8 or Shift-JIS).\n"
    "\n"
    "  --csv FILE             the places to read\n"
    "  --out FILE.gis         the database to write\n"
    "  --block-size DEGREES   blocks are squares of DEGREES on a side (default 0.1)\n";

const char kGeocodeHelp[] =
    "Prints the address nearest to the point (decimal degrees, south and west\n"
    "negative) and the library's result code: 0 or more is the squared distance\n"
    "of the address found, in millionths of a degree; a failure's code is\n"
    "explained on standard error.\n"
    "\n"
    "  --db FILE         the address database (default: the one Config.ini\n"
    "                    names, key GIS)\n"
    "  -C, --config DIR  read Config.ini from DIR (default: the current\n"
    "                    directory)\n";

int RunGisBuild(const Invocation& invocation) {
  const ParsedOptions& options = invocation.Options();
  if (!invocation.Operands().empty())
    return invocation.UsageError("unexpected argument '" + invocation.Operands()[0] + "'");
  if (!options.Has("csv") || !options.Has("out")) return invocation.UsageError("--csv and --out are required");
  const std::string csv = *options.Value("csv"), out = *options.Value("out");
  uint32_t blockSize = gis::kDefaultBlockSize;
  if (const std::optional<std::string> text = options.Value("block-size")) {
    int64_t millionths = 0;
    if (!gis::ParseDegreesField(*text, millionths) || millionths <= 0 || millionths > 180000000)
      return invocation.UsageError("--block-size wants degrees above 0, such as 0.1");
    blockSize = static_cast<uint32_t>(millionths);
  }
  // The places go into the database's blocks as they are read.
  gis::DatabaseBuilder builder(blockSize);
  std::vector<uint8_t> bytes;
  gis::BuildSummary summary;
  const auto add = [&builder](const gis::AddressPoint& point, std::string& refused) {
    return builder.Add(point, refused);
  };
  if (quorvan::ReadError unread; !gis::ReadAddressCsvFile(csv, add, unread))
    return invocation.Failure(unread.content ? quorvan::ReadErrorText(unread)
                                             : csv + ": cannot read " +
                                                   quorvan::ReadErrorText(unread, quorvan::PathShown::Quoted));
  std::string error;
  if (!builder.Finish(bytes, error, &summary) || !gis::WriteDatabaseFile(out, bytes, error))
    return invocation.Failure(csv + ": " + error);
  std::printf("%s: %zu points in %zu blocks, %llu bytes\n", out.c_str(), summary.points, summary.blocks,
              static_cast<unsigned long long>(summary.bytes));
  return kExitDone;
}

// A latitude or longitude in decimal degrees within its range.
bool ReadsAsDegrees(const std::string& text, int64_t limit) {
  int64_t millionths = 0;
  // The bounds are inclusive and scaled to millionths: with a limit of 90, "-35.68" becomes
  // -35680000 and passes, as it is not below -90000000. The number is then dropped; the caller
  // needs just the verdict.
  return gis::ParseDegreesField(text, millionths) && millionths >= -limit * 1000000 && millionths <= limit * 1000000;
}

int RunGeocode(const Invocation& invocation) {
  const std::vector<std::string>& operands = invocation.Operands();
  if (operands.size() != 2) return invocation.UsageError("give a latitude and a longitude");
  if (!ReadsAsDegrees(operands[0], 90))
    return invocation.UsageError("latitude '" + operands[0] + "' is not decimal degrees from -90 to 90");
  if (!ReadsAsDegrees(operands[1], 180))
    return invocation.UsageError("longitude '" + operands[1] + "' is not decimal degrees from -180 to 180");

  std::string database;
  if (const std::optional<std::string> given = invocation.Options().Value("db")) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(*given, error);
    database = error ? *given : whole.string();
  } else {
    std::error_code error;
    if (!std::filesystem::is_regular_file(invocation.ConfigPath(), error))
      return invocation.Failure("no Config.ini in " + invocation.ConfigDirectory() +
                                " to name the address database (give --db FILE or --config DIR)");
    const std::string value = ReadConfig(invocation).GetValue(CFG_GIS);
    if (quorvan::NamesNoAddressDatabase(value))
      return invocation.Failure(invocation.ConfigPath() + " names no address database (key GIS); give --db FILE");
    database = quorvan::AddressDatabaseFile(invocation.ConfigDirectory(), value);
  }
  const gis::DatabaseCheck check = gis::CheckDatabase(database);
  if (check.Missing()) return invocation.Failure("no address database at " + database);
  if (!check.Serves())
    return invocation.Failure("cannot use the address database " + quorvan::ReadErrorText(check.error));

  TessalyLibrary library;
  if (!library.Load()) return invocation.Failure(std::string("cannot find ") + TessalyLibrary::kFileName);
  SetGisDbFileNameProc setDatabase = library.FindSetDatabase();
  GetAddrFromFileProc getAddress = library.FindGetAddress();
  if (!setDatabase || !getAddress)
    return invocation.Failure(std::string(TessalyLibrary::kFileName) + " lacks its functions");
  if (setDatabase(database.c_str()) < 0) return invocation.Failure("cannot use the address database " + database);

  std::string address;
  const int32_t result = TessalyLibrary::LookUp(getAddress, operands[0].c_str(), operands[1].c_str(), address);
  std::printf("%s\nresult %d\n", address.c_str(), result);
  if (result >= 0 && result < GIS_NO_MATCH) return kExitDone;
  std::fflush(stdout);  // the explanation follows the result it explains
  return invocation.Failure("no address: " + std::string(gis::ResultInWords(result)) + " (result " +
                            std::to_string(result) + ")");
}

}  // namespace

// The static local is built on the first call and lives until the program ends, so callers may
// keep the reference.
const Subcommand& GisBuildSubcommand() {
  static const Subcommand command{
      .name = "gis-build",
      .summary = "write an address database from CSV",
      .usage = "gis-build --csv FILE --out FILE.gis [--block-size DEGREES]",
      .help = kGisBuildHelp,
      .options = {{"csv", OptionKind::Value, "a file"},
                  {"out", OptionKind::Value, "a file"},
                  {"block-size", OptionKind::Value, "degrees"}},
      .run = RunGisBuild,
  };
  return command;
}

const Subcommand& GeocodeSubcommand() {
  static const Subcommand command{
      .name = "geocode",
      .summary = "print the address nearest to a latitude and longitude",
      .usage = "geocode LATITUDE LONGITUDE [--db FILE]",
      .help = kGeocodeHelp,
      .options = {{"db", OptionKind::Value, "a file"}, {"config", OptionKind::Value, "a directory", 'C'}},
      .run = RunGeocode,
  };
  return command;
}

}  // namespace cli

}  // namespace quorvan
