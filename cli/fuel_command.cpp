// quorvan fuel: the fuel fill-up log without the window. Every change goes
// through the store's change states, exactly as the fuel table saves it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <system_error>

#include "app/config/config_setup.h"
#include "cli/cli_support.h"
#include "base/local_time.h"
#include "cli/commands.h"
#include "fuel/db_manager.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

// Without --from or --to a list covers every stored date, whatever its form:
// no text sorts before "" or after a 0xFF byte (never part of UTF-8).
const std::string kEarliestDate;
const std::string kLatestDate = "\xFF";

const char kUsage[] =
    "usage: quorvan fuel list --car TEXT [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "       quorvan fuel add --car TEXT --date YYYY-MM-DD --time HH:MM[:SS] --qty N\n"
    "       quorvan fuel set ID --qty N [--date YYYY-MM-DD] [--time HH:MM[:SS]]\n"
    "       quorvan fuel delete ID\n"
    "\n"
    "Manages the fuel fill-up log in the database that Config.ini in the current\n"
    "directory names (key Database).\n"
    "\n"
    "  list    prints the fill-ups of one car, oldest first, as a tab-separated table\n"
    "          with the columns id, car, date, time, quantity; --from and --to limit\n"
    "          the dates, both included\n"
    "  add     stores a new fill-up (quantity above 0) and prints its id\n"
    "  set     changes fill-up ID; a quantity of 0 deletes it\n"
    "  delete  deletes fill-up ID\n"
    "\n"
    "Dates are calendar dates, times 00:00:00 to 23:59:59, quantities decimal\n"
    "numbers of 0 or more.\n"
    "\n"
    "Exit status: 0 done, 1 failed (no database, no such fill-up, not saved),\n"
    "2 bad arguments.\n";

struct Arguments {
  std::map<std::string, std::string> options;  // by name without "--"
  std::vector<std::string> positional;
  bool help = false;
};

// The parsing, validation and store work of one subcommand end in one of
// these: a message and an exit status.
struct Outcome {
  int status = kExitOk;
  std::string message;
};

Outcome BadArguments(const std::string& verb, const std::string& message) {
  return {kExitBadArguments, "quorvan fuel " + verb + ": " + message + " (see 'quorvan fuel --help')"};
}

Outcome Failed(const std::string& verb, const std::string& message) {
  return {kExitFailed, "quorvan fuel " + verb + ": " + message};
}

// Options take one value each, as "--name VALUE" or "--name=VALUE".
Outcome ParseArguments(const std::string& verb, const CommandArgs& args, const std::vector<std::string>& known,
                       size_t positionalCount, Arguments& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return {};
    }
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      if (parsed.positional.size() == positionalCount) return BadArguments(verb, "unexpected argument '" + arg + "'");
      parsed.positional.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::string value;
    const size_t equals = name.find('=');
    if (equals != std::string::npos) name.resize(equals);
    if (std::find(known.begin(), known.end(), name) == known.end())
      return BadArguments(verb, "unknown option --" + name);
    if (equals != std::string::npos) {
      value = arg.substr(2 + equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return BadArguments(verb, "--" + name + " needs a value");
    }
    if (!parsed.options.emplace(name, value).second) return BadArguments(verb, "--" + name + " given twice");
  }
  if (parsed.positional.size() < positionalCount) return BadArguments(verb, "the fill-up ID is missing");
  return {};
}

bool ReadDigits(const std::string& text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD" naming a day of the calendar.
bool IsCalendarDate(const std::string& text) {
  int year, month, day;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadDigits(text, 0, 4, year) ||
      !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day))
    return false;
  return year >= 1 && ::IsCalendarDate(year, month, day);
}

// "HH:MM" or "HH:MM:SS" of a clock; the store keeps "HH:MM:SS".
bool ReadClockTime(const std::string& text, std::string& stored) {
  int hour, minute, second = 0;
  if ((text.size() != 5 && text.size() != 8) || text[2] != ':' || !ReadDigits(text, 0, 2, hour) ||
      !ReadDigits(text, 3, 2, minute))
    return false;
  if (text.size() == 8 && (text[5] != ':' || !ReadDigits(text, 6, 2, second))) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  stored = text.size() == 8 ? text : text + ":00";
  return true;
}

// A finite decimal number of 0 or more that a 32-bit float holds.
bool ReadQuantity(const std::string& text, float& quantity) {
  double value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return false;
  if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<float>::max()) return false;
  quantity = static_cast<float>(value);
  return true;
}

bool ReadRecordId(const std::string& text, int& id) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), id);
  return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && id > 0;
}

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A stored text as one field of the tab-separated list.
std::string ListField(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

// Opens the store Config.ini of the current directory names; its path is
// the directory followed by the value, as the desktop program builds it.
Outcome OpenStore(const std::string& verb, CDBManager& store) {
  const std::string directory = CurrentDirectory();
  const std::string iniPath = directory + "/Config.ini";
  std::error_code error;
  if (!std::filesystem::is_regular_file(iniPath, error)) {
    if (error && error != std::errc::no_such_file_or_directory)
      return Failed(verb, "cannot read " + iniPath + ": " + error.message());
    return Failed(verb, "no Config.ini in " + directory);
  }
  const std::string database = ReadCurrentConfig().GetValue(CFG_Database);
  // A missing key reads as "0", which names no file anyone meant.
  if (database.empty() || database == "0") return Failed(verb, iniPath + " names no fuel database (key Database)");
  store.OpenStore(directory + database);
  if (!store.IsOpen()) return Failed(verb, store.LastError());
  return {};
}

void WarnAboutLeftOutRows(const std::string& verb, const CDBManager& store) {
  if (!store.LoadWarning().empty())
    std::fprintf(stderr, "quorvan fuel %s: warning: %s\n", verb.c_str(), store.LoadWarning().c_str());
}

Outcome ReadDateOption(const std::string& verb, const Arguments& arguments, const std::string& name,
                       std::string& date) {
  const auto found = arguments.options.find(name);
  if (found == arguments.options.end()) return {};
  if (!IsCalendarDate(found->second))
    return BadArguments(verb, "--" + name + " '" + found->second + "' is not a calendar date YYYY-MM-DD");
  date = found->second;
  return {};
}

Outcome ReadTimeOption(const std::string& verb, const Arguments& arguments, std::string& time) {
  const auto found = arguments.options.find("time");
  if (found == arguments.options.end()) return {};
  if (!ReadClockTime(found->second, time))
    return BadArguments(verb, "--time '" + found->second + "' is not a time HH:MM or HH:MM:SS (00:00:00 to 23:59:59)");
  return {};
}

Outcome ReadQuantityOption(const std::string& verb, const Arguments& arguments, float& quantity) {
  const std::string& text = arguments.options.at("qty");
  if (!ReadQuantity(text, quantity))
    return BadArguments(verb, "--qty '" + text + "' is not a quantity (a finite decimal number of 0 or more)");
  return {};
}

Outcome RequireOptions(const std::string& verb, const Arguments& arguments, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!arguments.options.count(name)) return BadArguments(verb, "--" + name + " is missing");
  return {};
}

Outcome Save(const std::string& verb, CDBManager& store, std::vector<COilInfo>& records) {
  if (!store.SaveRecords(records)) return Failed(verb, store.LastError());
  return {};
}

Outcome ListCommand(const Arguments& arguments) {
  const std::string verb = "list";
  if (Outcome o = RequireOptions(verb, arguments, {"car"}); o.status) return o;
  std::string from = kEarliestDate, to = kLatestDate;
  if (Outcome o = ReadDateOption(verb, arguments, "from", from); o.status) return o;
  if (Outcome o = ReadDateOption(verb, arguments, "to", to); o.status) return o;
  if (from > to) return BadArguments(verb, "--from " + from + " is later than --to " + to);

  CDBManager store;
  if (Outcome o = OpenStore(verb, store); o.status) return o;
  std::vector<COilInfo> records;
  if (!store.LoadRecords(arguments.options.at("car"), from, to, records)) return Failed(verb, store.LastError());
  WarnAboutLeftOutRows(verb, store);
  std::printf("id\tcar\tdate\ttime\tquantity\n");
  for (const COilInfo& r : records)
    std::printf("%d\t%s\t%s\t%s\t%.2f\n", r.recordId, ListField(r.carInfo).c_str(), ListField(r.fillDate).c_str(),
                ListField(r.fillTime).c_str(), r.quantity);
  return {};
}

Outcome AddCommand(const Arguments& arguments) {
  const std::string verb = "add";
  if (Outcome o = RequireOptions(verb, arguments, {"car", "date", "time", "qty"}); o.status) return o;
  COilInfo record;
  record.state = OIL_STATE_NEW;
  record.carInfo = arguments.options.at("car");
  if (record.carInfo.empty()) return BadArguments(verb, "--car is empty");
  if (HasControlCharacter(record.carInfo)) return BadArguments(verb, "--car holds a control character");
  if (Outcome o = ReadDateOption(verb, arguments, "date", record.fillDate); o.status) return o;
  if (Outcome o = ReadTimeOption(verb, arguments, record.fillTime); o.status) return o;
  if (Outcome o = ReadQuantityOption(verb, arguments, record.quantity); o.status) return o;
  // The store drops a new fill-up without fuel; saying nothing would look like success.
  if (!(record.quantity > 0)) return BadArguments(verb, "a new fill-up needs a quantity above 0");

  CDBManager store;
  if (Outcome o = OpenStore(verb, store); o.status) return o;
  std::vector<COilInfo> records = {record};
  if (Outcome o = Save(verb, store, records); o.status) return o;
  std::printf("%lld\n", store.LastInsertedId());
  return {};
}

// Loads fill-up ID alone, with the reason when there is none to change.
Outcome LoadOne(const std::string& verb, CDBManager& store, int id, std::vector<COilInfo>& records) {
  if (!store.LoadRecordById(id, records)) return Failed(verb, store.LastError());
  if (!records.empty()) return {};
  if (!store.LoadWarning().empty()) return Failed(verb, store.LoadWarning());
  return Failed(verb, "no fuel record with id " + std::to_string(id));
}

Outcome SetCommand(const Arguments& arguments) {
  const std::string verb = "set";
  int id = 0;
  if (!ReadRecordId(arguments.positional[0], id))
    return BadArguments(verb, "'" + arguments.positional[0] + "' is not a fill-up ID");
  if (Outcome o = RequireOptions(verb, arguments, {"qty"}); o.status) return o;
  float quantity = 0;
  std::string date, time;
  if (Outcome o = ReadQuantityOption(verb, arguments, quantity); o.status) return o;
  if (Outcome o = ReadDateOption(verb, arguments, "date", date); o.status) return o;
  if (Outcome o = ReadTimeOption(verb, arguments, time); o.status) return o;

  CDBManager store;
  if (Outcome o = OpenStore(verb, store); o.status) return o;
  std::vector<COilInfo> records;
  if (Outcome o = LoadOne(verb, store, id, records); o.status) return o;
  COilInfo& record = records[0];
  bool changed = false;
  if (!date.empty() && date != record.fillDate) {
    record.fillDate = date;
    changed = true;
  }
  if (!time.empty() && time != record.fillTime) {
    record.fillTime = time;
    changed = true;
  }
  if (quantity != record.quantity) {
    record.quantity = quantity;
    changed = true;
  }
  if (record.fillDate.empty() || record.fillTime.empty())
    return Failed(verb, "fuel record " + std::to_string(id) + " has no date or time; give --date and --time");
  if (changed && record.recordId > 0 && record.state != OIL_STATE_NEW) record.state = OIL_STATE_MODIFIED;
  if (Outcome o = Save(verb, store, records); o.status) return o;
  if (record.state == OIL_STATE_DELETE)
    std::fprintf(stderr, "quorvan fuel set: a quantity of 0 deleted fuel record %d\n", id);
  return {};
}

Outcome DeleteCommand(const Arguments& arguments) {
  const std::string verb = "delete";
  int id = 0;
  if (!ReadRecordId(arguments.positional[0], id))
    return BadArguments(verb, "'" + arguments.positional[0] + "' is not a fill-up ID");

  CDBManager store;
  if (Outcome o = OpenStore(verb, store); o.status) return o;
  std::vector<COilInfo> records;
  if (Outcome o = LoadOne(verb, store, id, records); o.status) return o;
  // The store leaves a record without date or time alone whatever its state.
  if (records[0].fillDate.empty() || records[0].fillTime.empty())
    return Failed(verb, "fuel record " + std::to_string(id) +
                            " has no date or time and is left alone; give it both with 'quorvan fuel set' first");
  records[0].state = OIL_STATE_DELETE;
  return Save(verb, store, records);
}

struct FuelVerb {
  const char* name;
  std::vector<std::string> options;
  size_t positionalCount;
  Outcome (*run)(const Arguments&);
};

const FuelVerb kVerbs[] = {
    {"list", {"car", "from", "to"}, 0, ListCommand},
    {"add", {"car", "date", "time", "qty"}, 0, AddCommand},
    {"set", {"qty", "date", "time"}, 1, SetCommand},
    {"delete", {}, 1, DeleteCommand},
};

}  // namespace

int RunFuelCommand(const CommandArgs& args) {
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kExitBadArguments;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  for (const FuelVerb& verb : kVerbs) {
    if (args[0] != verb.name) continue;
    Arguments arguments;
    Outcome outcome =
        ParseArguments(verb.name, CommandArgs(args.begin() + 1, args.end()), verb.options, verb.positionalCount, arguments);
    if (!outcome.status && arguments.help) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (!outcome.status) outcome = verb.run(arguments);
    if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return outcome.status;
  }
  std::fprintf(stderr, "quorvan fuel: unknown action '%s'\n%s", args[0].c_str(), kUsage);
  return kExitBadArguments;
}
