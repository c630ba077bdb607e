// quorvan fuel: the fuel fill-up log without the window. Every change goes
// through the store's change states, exactly as the fuel table saves it.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "base/calendar_text.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "config/config_location.h"
#include "config/config_setup.h"
#include "fuel/db_manager.h"

namespace quorvan {

namespace cli {

namespace {

// Without --from or --to a list covers every stored date, whatever its form:
// no text sorts before "" or after a 0xFF byte (never part of UTF-8).
const std::string kEarliestDate;
const std::string kLatestDate = "\xFF";

const char kHelp[] =
    "Manages the fuel fill-up log in the database that Config.ini names (key\n"
    "Database).\n"
    "\n"
    "Dates are calendar dates YYYY-MM-DD, times 00:00:00 to 23:59:59 (HH:MM or\n"
    "HH:MM:SS), quantities decimal numbers from 0.01 to 99999.99, stored to the\n"
    "cent (0 only with set, to delete).\n";

// The parsing, validation and store work of one subcommand end in one of
// these: a message and an exit status.
struct Outcome {
  int status = kExitDone;
  std::string message;
};

Outcome BadArguments(std::string message) { return {kExitBadArguments, std::move(message)}; }

Outcome Failed(std::string message) { return {kExitFailure, std::move(message)}; }

// "YYYY-MM-DD" naming a day of the calendar.
bool IsCalendarDate(const std::string& text) {
  const auto date = quorvan::ReadDateText(text);
  return date && date->year >= 1;
}

// "HH:MM" or "HH:MM:SS" of a clock; the store keeps "HH:MM:SS".
bool ReadClockTime(const std::string& text, std::string& stored) {
  if (!quorvan::ReadTimeText(text)) return false;
  stored = text.size() == 8 ? text : text + ":00";
  return true;
}

// A quantity written as a plain decimal number (digits, an optional point
// and more digits), rounded half up to the cent exactly as written: no
// binary rounding on the way. False for any other text; cents above the
// store's range come back as kMaxQuantityCents + 1.
bool ReadQuantityCents(const std::string& text, int64_t& cents) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  auto digitsOnly = [](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; };
  if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction)) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  const size_t significant = whole.find_first_not_of('0');
  if (significant != std::string::npos && whole.size() - significant > 7) {
    cents = kMaxQuantityCents + 1;
    return true;
  }
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  for (size_t i = 0; i < 2; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 2 && fraction[2] >= '5') ++value;
  cents = std::min(value, kMaxQuantityCents + 1);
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

// Opens the store Config.ini names; its path is the directory followed by
// the value, as the desktop program builds it. Listing only reads: it
// creates no database and changes no file.
Outcome OpenStore(const Invocation& invocation, CDBManager& store,
                  CDBManager::Access access = CDBManager::Access::ReadWrite) {
  const std::string database = ReadConfig(invocation).GetValue(CFG_Database);
  // A missing key reads as "0", which names no file anyone meant.
  if (database.empty() || database == "0")
    return Failed(invocation.ConfigPath() + " names no fuel database (key Database)");
  store.OpenStore(quorvan::ResolveConfigPath(invocation.ConfigDirectory(), database), access);
  if (!store.IsOpen()) return Failed(store.LastError());
  return {};
}

void WarnAboutLeftOutRows(const Invocation& invocation, const CDBManager& store) {
  if (!store.LoadWarning().empty()) invocation.Warning(store.LoadWarning());
}

Outcome ReadDateOption(const Invocation& invocation, const std::string& name, std::string& date) {
  const std::optional<std::string> given = invocation.Options().Value(name);
  if (!given) return {};
  if (!IsCalendarDate(*given)) return BadArguments("--" + name + " '" + *given + "' is not a calendar date YYYY-MM-DD");
  date = *given;
  return {};
}

Outcome ReadTimeOption(const Invocation& invocation, std::string& time) {
  const std::optional<std::string> given = invocation.Options().Value("time");
  if (!given) return {};
  if (!ReadClockTime(*given, time))
    return BadArguments("--time '" + *given + "' is not a time HH:MM or HH:MM:SS (00:00:00 to 23:59:59)");
  return {};
}

// The quantity of --qty, to the cent. A zero is left to the caller (it
// deletes a stored fill-up); anything that would be stored otherwise than
// given is refused.
Outcome ReadQuantityOption(const Invocation& invocation, float& quantity) {
  const std::string text = invocation.Options().Value("qty").value_or("");
  const std::string range = "0.01 to 99999.99";
  int64_t cents = 0;
  if (!ReadQuantityCents(text, cents))
    return BadArguments("--qty '" + text + "' is not a quantity (a decimal number such as 40 or 35.25)");
  if (cents > kMaxQuantityCents)
    return BadArguments("--qty '" + text + "' is more than a fill-up can be (" + range + ")");
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  if (cents < kMinQuantityCents && !zero)
    return BadArguments("--qty '" + text + "' is 0.00 to the cent; a fill-up takes " + range);
  quantity = static_cast<float>(static_cast<double>(cents) / 100.0);
  return {};
}

Outcome RequireOptions(const Invocation& invocation, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!invocation.Options().Has(name)) return BadArguments("--" + name + " is missing");
  return {};
}

// The fill-up ID of set and delete, the one operand they take.
Outcome ReadRecordIdOperand(const Invocation& invocation, int& id) {
  const std::vector<std::string>& operands = invocation.Operands();
  if (operands.empty()) return BadArguments("the fill-up ID is missing");
  if (operands.size() > 1) return BadArguments("unexpected argument '" + operands[1] + "'");
  if (!ReadRecordId(operands[0], id)) return BadArguments("'" + operands[0] + "' is not a fill-up ID");
  return {};
}

Outcome NoOperands(const Invocation& invocation) {
  if (!invocation.Operands().empty()) return BadArguments("unexpected argument '" + invocation.Operands()[0] + "'");
  return {};
}

Outcome Save(CDBManager& store, std::vector<COilInfo>& records) {
  if (!store.SaveRecords(records)) return Failed(store.LastError());
  return {};
}

Outcome ListCommand(const Invocation& invocation) {
  if (Outcome o = NoOperands(invocation); o.status) return o;
  if (!invocation.Options().Has("car")) return BadArguments("--car is missing ('quorvan fuel cars' lists the cars)");
  std::string from = kEarliestDate, to = kLatestDate;
  if (Outcome o = ReadDateOption(invocation, "from", from); o.status) return o;
  if (Outcome o = ReadDateOption(invocation, "to", to); o.status) return o;
  if (from > to) return BadArguments("--from " + from + " is later than --to " + to);

  CDBManager store;
  if (Outcome o = OpenStore(invocation, store, CDBManager::Access::ReadOnly); o.status) return o;
  std::vector<COilInfo> records;
  if (!store.LoadRecords(*invocation.Options().Value("car"), from, to, records)) return Failed(store.LastError());
  WarnAboutLeftOutRows(invocation, store);
  std::printf("id\tcar\tdate\ttime\tquantity\n");
  for (const COilInfo& r : records)
    std::printf("%d\t%s\t%s\t%s\t%.2f\n", r.recordId, ListField(r.carInfo).c_str(), ListField(r.fillDate).c_str(),
                ListField(r.fillTime).c_str(), r.quantity);
  return {};
}

Outcome CarsCommand(const Invocation& invocation) {
  if (Outcome o = NoOperands(invocation); o.status) return o;
  CDBManager store;
  if (Outcome o = OpenStore(invocation, store); o.status) return o;
  std::vector<FuelCar> cars;
  if (!store.LoadCars(cars)) return Failed(store.LastError());
  std::printf("car\tfill-ups\tfirst\tlast\n");
  for (const FuelCar& car : cars)
    std::printf("%s\t%d\t%s\t%s\n", ListField(car.carInfo).c_str(), car.fillUps, ListField(car.firstDate).c_str(),
                ListField(car.lastDate).c_str());
  return {};
}

Outcome AddCommand(const Invocation& invocation) {
  if (Outcome o = NoOperands(invocation); o.status) return o;
  if (Outcome o = RequireOptions(invocation, {"car", "date", "time", "qty"}); o.status) return o;
  COilInfo record;
  record.state = OIL_STATE_NEW;
  record.carInfo = *invocation.Options().Value("car");
  if (record.carInfo.empty()) return BadArguments("--car is empty");
  if (HasControlCharacter(record.carInfo)) return BadArguments("--car holds a control character");
  if (Outcome o = ReadDateOption(invocation, "date", record.fillDate); o.status) return o;
  if (Outcome o = ReadTimeOption(invocation, record.fillTime); o.status) return o;
  if (Outcome o = ReadQuantityOption(invocation, record.quantity); o.status) return o;
  // The store drops a new fill-up without fuel; saying nothing would look like success.
  if (!(record.quantity > 0)) return BadArguments("a new fill-up needs a quantity above 0");

  CDBManager store;
  if (Outcome o = OpenStore(invocation, store); o.status) return o;
  std::vector<COilInfo> records = {record};
  if (Outcome o = Save(store, records); o.status) return o;
  std::printf("%lld\n", store.LastInsertedId());
  return {};
}

// Loads fill-up ID alone, with the reason when there is none to change.
Outcome LoadOne(CDBManager& store, int id, std::vector<COilInfo>& records) {
  if (!store.LoadRecordById(id, records)) return Failed(store.LastError());
  if (!records.empty()) return {};
  if (!store.LoadWarning().empty()) return Failed(store.LoadWarning());
  return Failed("no fuel record with id " + std::to_string(id));
}

Outcome SetCommand(const Invocation& invocation) {
  int id = 0;
  if (Outcome o = ReadRecordIdOperand(invocation, id); o.status) return o;
  if (Outcome o = RequireOptions(invocation, {"qty"}); o.status) return o;
  float quantity = 0;
  std::string date, time;
  if (Outcome o = ReadQuantityOption(invocation, quantity); o.status) return o;
  if (Outcome o = ReadDateOption(invocation, "date", date); o.status) return o;
  if (Outcome o = ReadTimeOption(invocation, time); o.status) return o;

  CDBManager store;
  if (Outcome o = OpenStore(invocation, store); o.status) return o;
  std::vector<COilInfo> records;
  if (Outcome o = LoadOne(store, id, records); o.status) return o;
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
    return Failed("fuel record " + std::to_string(id) + " has no date or time; give --date and --time");
  if (changed && record.recordId > 0 && record.state != OIL_STATE_NEW) record.state = OIL_STATE_MODIFIED;
  if (Outcome o = Save(store, records); o.status) return o;
  if (record.state == OIL_STATE_DELETE) invocation.Say("a quantity of 0 deleted fuel record " + std::to_string(id));
  return {};
}

Outcome DeleteCommand(const Invocation& invocation) {
  int id = 0;
  if (Outcome o = ReadRecordIdOperand(invocation, id); o.status) return o;

  CDBManager store;
  if (Outcome o = OpenStore(invocation, store); o.status) return o;
  std::vector<COilInfo> records;
  if (Outcome o = LoadOne(store, id, records); o.status) return o;
  // The store leaves a record without date or time alone whatever its state.
  if (records[0].fillDate.empty() || records[0].fillTime.empty())
    return Failed("fuel record " + std::to_string(id) +
                  " has no date or time and is left alone; give it both with 'quorvan fuel set' first");
  records[0].state = OIL_STATE_DELETE;
  return Save(store, records);
}

// An action's outcome as the exit code, said the way every command says it.
template <Outcome (*action)(const Invocation&)>
int Run(const Invocation& invocation) {
  const Outcome outcome = action(invocation);
  if (outcome.status == kExitBadArguments) return invocation.UsageError(outcome.message);
  if (outcome.status != kExitDone) return invocation.Failure(outcome.message);
  return kExitDone;
}

const OptionSpec kCar{"car"}, kFrom{"from"}, kTo{"to"}, kDate{"date"}, kTime{"time"}, kQuantity{"qty"};

}  // namespace

const Subcommand& FuelSubcommand() {
  static const Subcommand command{
      .name = "fuel",
      .summary = "list, add, change and delete fuel fill-ups",
      .usage = "fuel ACTION ...",
      .help = kHelp,
      .readsConfig = true,
      .verbs = {
          {.name = "list",
           .summary = "print the fill-ups of one car, oldest first, as a tab-separated table",
           .usage = "fuel list --car TEXT [--from YYYY-MM-DD] [--to YYYY-MM-DD]",
           .help = "Prints the fill-ups of one car, oldest first, as a tab-separated table with\n"
                   "the columns id, car, date, time, quantity. --from and --to limit the dates,\n"
                   "both included.\n",
           .options = {kCar, kFrom, kTo},
           .readsConfig = true,
           .run = Run<ListCommand>},
          {.name = "cars",
           .summary = "print the cars of the fuel log with their fill-ups",
           .usage = "fuel cars",
           .help = "Prints every car of the fuel log as a tab-separated table with the columns\n"
                   "car, fill-ups (their number), first and last (the dates of the first and the\n"
                   "last fill-up).\n",
           .readsConfig = true,
           .run = Run<CarsCommand>},
          {.name = "add",
           .summary = "store a new fill-up (quantity above 0) and print its id",
           .usage = "fuel add --car TEXT --date YYYY-MM-DD --time HH:MM[:SS] --qty N",
           .help = "Stores a new fill-up (quantity above 0) and prints its id.\n",
           .options = {kCar, kDate, kTime, kQuantity},
           .readsConfig = true,
           .run = Run<AddCommand>},
          {.name = "set",
           .summary = "change fill-up ID; a quantity of 0 deletes it",
           .usage = "fuel set ID --qty N [--date YYYY-MM-DD] [--time HH:MM[:SS]]",
           .help = "Changes fill-up ID; a quantity of 0 deletes it.\n",
           .options = {kQuantity, kDate, kTime},
           .readsConfig = true,
           .run = Run<SetCommand>},
          {.name = "delete",
           .summary = "delete fill-up ID",
           .usage = "fuel delete ID",
           .help = "Deletes fill-up ID.\n",
           .readsConfig = true,
           .run = Run<DeleteCommand>},
      }};
  return command;
}

}  // namespace cli

}  // namespace quorvan
