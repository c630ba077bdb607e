// quorvan fuel, run as the real program in a directory with its own Config.ini.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/fuel/fuel_test_support.h"
#include "tests/support/program_run.h"

using namespace quorvan;

namespace {

using ::testing::HasSubstr;

// Runs "quorvan fuel" in a scratch directory and checks its exit status, both output streams and
// the database it leaves behind. The fixture writes a Config.ini that names a database but does
// not create it, so a test can tell from the missing file that a command never reached the store.
// Fuel runs any action and Add also hands back the new id, while RawDatabase reads or prepares
// rows without going through the program. A parameterised suite covers refused command lines, and
// the last tests cover missing, foreign, empty and partly unusable databases.
class FuelCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.IsCreated());
    // The database is given with a leading slash and still ends up beside Config.ini, where db_
    // points: the program takes the value as relative to that directory.
    WriteConfig("[Config]\r\nUnitOfSpeed=Km/h\r\nDatabase=/fuel.db\r\n");
    db_ = dir_.File("fuel.db");
  }

  // Binary mode keeps the \r\n line ends as written on each platform, and the unnamed stream
  // closes the file before the program can read it.
  void WriteConfig(const std::string& text) { std::ofstream(dir_.File("Config.ini"), std::ios::binary) << text; }

  // Runs "quorvan fuel ARGS..." in the test's directory.
  ProgramResult Fuel(std::vector<std::string> args) {
    args.insert(args.begin(), "fuel");
    return RunQuorvan(dir_.Path(), args);
  }

  // Adds a fill-up and returns its id as printed.
  std::string Add(const std::string& car, const std::string& date, const std::string& time, const std::string& qty) {
    // A failed add is recorded, but the function still returns what was printed, so the caller's
    // comparison with an id fails as well.
    ProgramResult r = Fuel({"add", "--car", car, "--date", date, "--time", time, "--qty", qty});
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r);
    std::string id = r.out;
    if (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }

  ScratchDirectory dir_;
  std::string db_;
};

// This is a char array, and two arrays cannot be joined with +, so an expected output that starts
// with it wraps it in std::string first.
const char kHeader[] = "id\tcar\tdate\ttime\tquantity\n";

TEST_F(FuelCliTest, AddListSetAndDeleteWorkThroughTheStore) {
  // Ids follow the order of adding, not the dates. The fill-up of the 14th is added second and
  // gets id 2, and the list below, which is sorted by date and time, shows it first.
  EXPECT_EQ(Add("0000", "2026-12-15", "12:10", "9.8"), "1");
  EXPECT_EQ(Add("0000", "2026-12-14", "08:00:00", "40"), "2");
  EXPECT_EQ(Add("品川 300 あ 12-34", "2026-12-15", "10:30:00", "35.5"), "3");
  EXPECT_EQ(Add("0000", "2026-12-16", "17:45:00", "8.204"), "4");

  ProgramResult all = Fuel({"list", "--car", "0000"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, std::string(kHeader) +
                         "2\t0000\t2026-12-14\t08:00:00\t40.00\n"
                         "1\t0000\t2026-12-15\t12:10:00\t9.80\n"
                         "4\t0000\t2026-12-16\t17:45:00\t8.20\n");
  EXPECT_EQ(all.err, "");
  // Both ends of the range are included: the records of the 15th and of the 16th are listed, the
  // one of the 14th is not.
  EXPECT_EQ(Fuel({"list", "--car", "0000", "--from", "2026-12-15", "--to", "2026-12-16"}).out,
            std::string(kHeader) + "1\t0000\t2026-12-15\t12:10:00\t9.80\n4\t0000\t2026-12-16\t17:45:00\t8.20\n");
  EXPECT_EQ(Fuel({"list", "--car=品川 300 あ 12-34", "--from=2026-12-15", "--to=2026-12-15"}).out,
            std::string(kHeader) + "3\t品川 300 あ 12-34\t2026-12-15\t10:30:00\t35.50\n");

  // No date is given, so the record keeps 2026-12-15. The quantity is rounded half up to 12.35.
  ProgramResult set = Fuel({"set", "1", "--qty", "12.345", "--time", "12:30"});
  EXPECT_EQ(set.status, 0) << ::testing::PrintToString(set);
  EXPECT_EQ(set.out, "");
  // Setting a quantity of 0 deletes the record and says so on the error stream, still with status
  // 0. For add, the same 0 is refused.
  ProgramResult zero = Fuel({"set", "2", "--qty", "0"});
  EXPECT_EQ(zero.status, 0);
  EXPECT_THAT(zero.err, HasSubstr("deleted fuel record 2"));
  ProgramResult removed = Fuel({"delete", "4"});
  EXPECT_EQ(removed.status, 0) << ::testing::PrintToString(removed);

  EXPECT_EQ(Fuel({"list", "--car", "0000"}).out, std::string(kHeader) + "1\t0000\t2026-12-15\t12:30:00\t12.35\n");
  // Car text, and the row's other fields, are kept by a change.
  EXPECT_EQ(RawDatabase(db_).Rows().size(), 2u);
  EXPECT_EQ(RawDatabase(db_).Rows()[0].carInfo, "0000");
}

TEST_F(FuelCliTest, CarsListsEveryVehicleOfTheLog) {
  // No database file exists yet. The cars action prints just its heading line in this state,
  // whereas list with a car exits with 1.
  EXPECT_EQ(Fuel({"cars"}).out, "car\tfill-ups\tfirst\tlast\n");  // an empty log
  Add("0000", "2026-12-15", "12:10", "9.8");
  Add("品川 300 あ 12-34", "2026-12-15", "10:30:00", "35.5");
  // Added last but with the earlier date, so the first and last columns must come from the dates
  // and not from the order of adding.
  Add("0000", "2026-12-14", "08:00", "40");
  const ProgramResult r = Fuel({"cars"});
  EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r);
  EXPECT_EQ(r.out,
            "car\tfill-ups\tfirst\tlast\n"
            "0000\t2\t2026-12-14\t2026-12-15\n"
            "品川 300 あ 12-34\t1\t2026-12-15\t2026-12-15\n");
  EXPECT_THAT(Fuel({"list"}).err, HasSubstr("'quorvan fuel cars' lists the cars"));
}

TEST_F(FuelCliTest, QuotesAndSqlInTheCarTextAreJustText) {
  // Pasted into a statement, this text would close the quoted value and start a second statement.
  // The row count at the end of the test shows that it was stored as it stands and deleted
  // nothing.
  const std::string car = "O'Brien'); delete from oil; --";
  EXPECT_EQ(Add("0000", "2026-12-14", "08:00", "40"), "1");
  EXPECT_EQ(Add(car, "2026-12-14", "09:00", "5"), "2");
  EXPECT_EQ(Fuel({"list", "--car", car}).out, std::string(kHeader) + "2\t" + car + "\t2026-12-14\t09:00:00\t5.00\n");
  // As part of a condition this would match every row. As a car's name it matches none, so only
  // the heading is printed.
  EXPECT_EQ(Fuel({"list", "--car", "0000' or '1'='1"}).out, kHeader);
  EXPECT_EQ(RawDatabase(db_).Rows().size(), 2u);
}

TEST_F(FuelCliTest, ListsTheShippedSampleDatabase) {
  // The file is copied to where Config.ini points before the first command runs. The path is
  // joined at compile time from two literals, so the macro must be a string literal.
  std::filesystem::copy_file(QUORVAN_SOURCE_DIR "/data/fuel.db", db_);
  EXPECT_EQ(Fuel({"list", "--car", "0000", "--from", "2026-12-14", "--to", "2026-12-16"}).out,
            std::string(kHeader) +
                "1\t0000\t2026-12-14\t08:00:00\t40.00\n"
                "2\t0000\t2026-12-15\t12:10:00\t9.80\n"
                "3\t0000\t2026-12-16\t17:45:00\t8.20\n");
}

// A command line that must be refused, given without the leading "fuel", and a part of the message
// it must cause. The name becomes part of the test's name, where googletest allows only letters,
// digits and underscores and no duplicates.
struct BadArgumentsCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};
// googletest finds this function by argument type and prints the case's name with it, instead of
// the bytes of the struct.
void PrintTo(const BadArgumentsCase& c, std::ostream* os) { *os << c.name; }

class FuelCliBadArgumentsTest : public FuelCliTest, public ::testing::WithParamInterface<BadArgumentsCase> {};

TEST_P(FuelCliBadArgumentsTest, ExitsWithTwoBeforeTouchingTheDatabase) {
  const BadArgumentsCase& c = GetParam();
  ProgramResult r = Fuel(c.args);
  EXPECT_EQ(r.status, 2) << ::testing::PrintToString(r);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_EQ(r.out, "");
  // The fixture does not create the database, so its absence shows that the arguments were refused
  // before the store was opened.
  EXPECT_FALSE(std::filesystem::exists(db_));
}

const std::vector<std::string> kAdd = {"add", "--car", "0000", "--date", "2026-12-14", "--time", "08:00"};

// Keeps the car fixed and valid, so that a case differs from a good command only in the date, time
// or quantity it is about.
std::vector<std::string> AddArgs(const char* date, const char* time, const char* qty) {
  return {"add", "--car", "0000", "--date", date, "--time", time, "--qty", qty};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuelCliBadArgumentsTest,
    ::testing::Values(
        BadArgumentsCase{"NoAction", {}, "usage: quorvan fuel"},
        BadArgumentsCase{"UnknownAction", {"remove", "1"}, "unknown action 'remove'"},
        BadArgumentsCase{"UnknownOption", {"list", "--car", "0000", "--day", "2026-12-14"}, "unknown option --day"},
        BadArgumentsCase{"OptionTwice", {"list", "--car", "0000", "--car", "1111"}, "--car given twice"},
        BadArgumentsCase{"OptionWithoutValue", {"list", "--car"}, "--car needs a value"},
        BadArgumentsCase{"ListWithoutCar", {"list"}, "--car is missing"},
        BadArgumentsCase{"FromAfterTo",
                         {"list", "--car", "0000", "--from", "2026-12-16", "--to", "2026-12-14"},
                         "is later than --to"},
        BadArgumentsCase{"AddWithoutQuantity", kAdd, "--qty is missing"},
        BadArgumentsCase{"EmptyCar",
                         {"add", "--car", "", "--date", "2026-12-14", "--time", "08:00", "--qty", "1"},
                         "--car is empty"},
        BadArgumentsCase{"TabInCar",
                         {"add", "--car", "a\tb", "--date", "2026-12-14", "--time", "08:00", "--qty", "1"},
                         "control character"},
        BadArgumentsCase{"NoThirtiethOfFebruary", AddArgs("2026-02-30", "08:00", "1"),
                         "'2026-02-30' is not a calendar date"},
        BadArgumentsCase{"NoLeapDayIn2100", AddArgs("2100-02-29", "08:00", "1"), "not a calendar date"},
        BadArgumentsCase{"DateWithoutLeadingZeros", AddArgs("2026-1-5", "08:00", "1"), "not a calendar date"},
        BadArgumentsCase{"DateWithSqlFragment", AddArgs("2026-12-14' or 1=1 --", "08:00", "1"), "not a calendar date"},
        BadArgumentsCase{"Hour24", AddArgs("2026-12-14", "24:00", "1"), "'24:00' is not a time"},
        BadArgumentsCase{"Minute60", AddArgs("2026-12-14", "12:60:00", "1"), "not a time"},
        BadArgumentsCase{"Second60", AddArgs("2026-12-14", "12:00:60", "1"), "not a time"},
        BadArgumentsCase{"TimeWithoutMinutes", AddArgs("2026-12-14", "12", "1"), "not a time"},
        BadArgumentsCase{"NegativeQuantity", AddArgs("2026-12-14", "08:00", "-1"), "'-1' is not a quantity"},
        BadArgumentsCase{"QuantityNaN", AddArgs("2026-12-14", "08:00", "nan"), "not a quantity"},
        BadArgumentsCase{"QuantityInfinite", AddArgs("2026-12-14", "08:00", "inf"), "not a quantity"},
        BadArgumentsCase{"QuantityBeyondFloat", AddArgs("2026-12-14", "08:00", "1e39"), "not a quantity"},
        BadArgumentsCase{"QuantityWithUnit", AddArgs("2026-12-14", "08:00", "12L"), "not a quantity"},
        BadArgumentsCase{"QuantityWithComma", AddArgs("2026-12-14", "08:00", "12,5"), "not a quantity"},
        BadArgumentsCase{"NewFillUpWithoutFuel", AddArgs("2026-12-14", "08:00", "0"), "needs a quantity above 0"},
        BadArgumentsCase{"QuantityBelowACent", AddArgs("2026-12-14", "08:00", "0.001"), "'0.001' is 0.00 to the cent"},
        BadArgumentsCase{"ChangeToBelowACent", {"set", "1", "--qty", "0.004"}, "'0.004' is 0.00 to the cent"},
        BadArgumentsCase{"QuantityBeyondTheRange", AddArgs("2026-12-14", "08:00", "99999999999"),
                         "is more than a fill-up can be (0.01 to 99999.99)"},
        BadArgumentsCase{"QuantityJustBeyondTheRange", AddArgs("2026-12-14", "08:00", "99999.995"),
                         "more than a fill-up can be"},
        BadArgumentsCase{"QuantityNearTheFloatLimit", AddArgs("2026-12-14", "08:00", "3.4e38"), "not a quantity"},
        BadArgumentsCase{"SetWithoutId", {"set", "--qty", "1"}, "the fill-up ID is missing"},
        BadArgumentsCase{"SetWithoutQuantity", {"set", "1", "--date", "2026-12-14"}, "--qty is missing"},
        BadArgumentsCase{"IdNotANumber", {"set", "one", "--qty", "1"}, "'one' is not a fill-up ID"},
        BadArgumentsCase{"IdZero", {"delete", "0"}, "'0' is not a fill-up ID"},
        BadArgumentsCase{"IdBeyond32Bits", {"delete", "4294967297"}, "not a fill-up ID"},
        BadArgumentsCase{"IdWithSqlFragment", {"delete", "1 or 1=1"}, "not a fill-up ID"},
        BadArgumentsCase{"SecondId", {"delete", "1", "2"}, "unexpected argument '2'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored is what was given, to the cent: rounded half up as written, up to
// the largest quantity, and read back exactly so.
TEST_F(FuelCliTest, QuantitiesAreStoredToTheCentAsWritten) {
  // 1.005 has no exact double, and the nearest one lies slightly below it, so rounding the binary
  // value would give 1.00. The expected 1.01 needs rounding on the digits as written. Leading
  // zeros are allowed and dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"0.125", "0.13"}, {"1.005", "1.01"}, {"0.01", "0.01"}, {"99999.99", "99999.99"}, {"00040.5", "40.50"}};
  for (const auto& [given, stored] : cases) {
    const std::string id = Add("0000", "2026-12-14", "08:00", given);
    const ProgramResult list = Fuel({"list", "--car", "0000"});
    // The records pile up in one database, all with the same car, date and time, so the id at the
    // start of the text picks out the row just added.
    EXPECT_THAT(list.out, HasSubstr(id + "\t0000\t2026-12-14\t08:00:00\t" + stored + "\n")) << given;
  }
}

TEST_F(FuelCliTest, HelpGoesToStandardOutput) {
  // Only the first list names its type: the element type is deduced from it, and the other braced
  // lists are converted to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"add", "--help"}, {"set", "-h"}}) {
    ProgramResult r = Fuel(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_THAT(r.out, HasSubstr("quorvan fuel set ID --qty N [--date YYYY-MM-DD] [--time HH:MM[:SS]]"));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(FuelCliTest, FailuresExitWithOneAndSayWhy) {
  // Creates the database with one record, so that the commands below fail because of the unknown
  // id and not because there is no store.
  EXPECT_EQ(Add("0000", "2026-12-14", "08:00", "40"), "1");
  struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"set", "7", "--qty", "1"}, "no fuel record with id 7"},
      {{"delete", "7"}, "no fuel record with id 7"},
  };
  for (const auto& c : cases) {
    ProgramResult r = Fuel(c.args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(r);
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
  // A failed set or delete must leave the one existing record in place.
  EXPECT_EQ(RawDatabase(db_).Rows().size(), 1u);
}

// Each unusable setup is tried with reading and with writing actions, and all of them must give
// the same reason, print nothing on standard output and exit with 1.
TEST_F(FuelCliTest, WithoutAUsableDatabaseEveryActionFails) {
  struct {
    const char* name;
    const char* config;      // nullptr: no Config.ini at all
    const char* dbContents;  // nullptr: no file
    const char* message;
  } cases[] = {
      {"NoConfig", nullptr, nullptr, "no Config.ini in "},
      {"NoDatabaseKey", "[Config]\r\nUnitOfSpeed=Km/h\r\n", nullptr, "names no fuel database (key Database)"},
      {"NotADatabase", "[Config]\r\nDatabase=/fuel.db\r\n", "o_id;o_date\n1;2026-12-14\n", "is not a fuel database"},
      {"DirectoryMissing", "[Config]\r\nDatabase=/nowhere/fuel.db\r\n", nullptr, "cannot open the fuel database"},
  };
  for (const auto& c : cases) {
    // The fixture has already written a Config.ini, and an earlier case may have left a database.
    // Both are removed so that a null pointer in the table really means no file; removing a file
    // that is not there is no error.
    std::filesystem::remove(dir_.File("Config.ini"));
    std::filesystem::remove(db_);
    if (c.config) WriteConfig(c.config);
    if (c.dbContents) std::ofstream(db_, std::ios::binary) << c.dbContents;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--car", "0000"},
                                                 AddArgs("2026-12-14", "08:00", "1"),
                                                 {"set", "1", "--qty", "2"},
                                                 {"delete", "1"}}) {
      ProgramResult r = Fuel(args);
      EXPECT_EQ(r.status, 1) << c.name << " " << args[0] << ": " << ::testing::PrintToString(r);
      EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name << " " << args[0];
      EXPECT_EQ(r.out, "") << c.name << " " << args[0];
    }
    if (c.dbContents) {
      // A file that is not a database may belong to something else, so even add, set and delete
      // must leave it byte for byte as it was.
      EXPECT_EQ(ReadWholeFile(db_), c.dbContents) << c.name;
    }
  }
}

// Listing only reads: it names what is missing and leaves the disk as it was.
TEST_F(FuelCliTest, ListingCreatesAndChangesNoFile) {
  ProgramResult missing = Fuel({"list", "--car", "0000"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr(db_ + ": it does not exist"));
  EXPECT_FALSE(std::filesystem::exists(db_));

  // Opening the stream for writing is what creates the file. It stays at zero bytes, a state the
  // program must tell apart from a missing file.
  std::ofstream(db_, std::ios::binary).flush();
  ProgramResult empty = Fuel({"list", "--car", "0000"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_THAT(empty.err, HasSubstr(db_ + ": it is an empty file, not a fuel database"));
  EXPECT_EQ(std::filesystem::file_size(db_), 0u);
  // Counts the directory's entries, so a journal or temporary file left beside the database would
  // be noticed as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), std::filesystem::directory_iterator()), 2)
      << "only Config.ini and the empty file";
}

TEST_F(FuelCliTest, RowsTheStoreCannotUseAreReportedAndKept) {
  {
    // The block closes this connection before the program opens the same file.
    RawDatabase raw(db_);
    ASSERT_EQ(raw.Execute(kOilTableStatement), "");
    // Record 1 is good, record 2 has text where a number belongs, and record 3 has no time. The
    // program itself refuses such input, so the rows are written directly.
    ASSERT_EQ(raw.Execute("insert into oil values (1, '0000', '2026-12-14', '08:00:00', 40, 0);"
                          "insert into oil values (2, '0000', '2026-12-15', '09:00:00', 'lots', 0);"
                          "insert into oil values (3, '0000', '2026-12-16', null, 8.2, 0);"),
              "");
  }
  ProgramResult list = Fuel({"list", "--car", "0000"});
  EXPECT_EQ(list.status, 0);
  // A missing time still leaves a usable quantity, so record 3 is listed with an empty field.
  // Record 2 is left out and named in a warning, and the status stays 0.
  EXPECT_EQ(list.out, std::string(kHeader) + "1\t0000\t2026-12-14\t08:00:00\t40.00\n3\t0000\t2026-12-16\t\t8.20\n");
  EXPECT_THAT(list.err, HasSubstr("warning: 1 stored fuel record was left out"));
  EXPECT_THAT(list.err, HasSubstr("id 2 (quantity 'lots' is not a number)"));

  // The new quantity would replace the unusable one, but the stored record cannot be read, so the
  // change is refused all the same.
  ProgramResult setUnusable = Fuel({"set", "2", "--qty", "5"});
  EXPECT_EQ(setUnusable.status, 1);
  EXPECT_THAT(setUnusable.err, HasSubstr("id 2 (quantity 'lots' is not a number)"));
  // A record without a time cannot be deleted either. The row count below confirms that neither
  // refused command changed the table.
  ProgramResult deleteWithoutTime = Fuel({"delete", "3"});
  EXPECT_EQ(deleteWithoutTime.status, 1);
  EXPECT_THAT(deleteWithoutTime.err, HasSubstr("has no date or time"));
  EXPECT_EQ(RawDatabase(db_).Rows().size(), 3u);

  // Giving the missing time makes the record usable again.
  EXPECT_EQ(Fuel({"set", "3", "--qty", "8.2", "--time", "17:45"}).status, 0);
  // Rows are counted from 0, so index 2 is the record with id 3. The time is stored with seconds
  // although it was given without them.
  EXPECT_EQ(RawDatabase(db_).Rows()[2].time, "17:45:00");
}

}  // namespace
