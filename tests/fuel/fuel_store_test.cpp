// The fuel record store against real SQLite files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>

#include "fuel/db_manager.h"
#include "tests/fuel/fuel_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/stuck_reader_guard.h"

using namespace quorvan;

namespace {

using ::testing::HasSubstr;

// Tests give new records the id -1, because the database assigns the real one on insert. The texts
// are taken by value and moved, so literals and string variables both work as arguments.
COilInfo Record(int32_t state, int32_t id, std::string car, std::string date, std::string time, float quantity,
                float rate = 0) {
  COilInfo record;
  record.state = state;
  record.recordId = id;
  record.carInfo = std::move(car);
  record.fillDate = std::move(date);
  record.fillTime = std::move(time);
  record.quantity = quantity;
  record.rate = rate;
  return record;
}

// Keeps the order of the records, so comparing the result checks sorting as well as which rows
// were found.
std::vector<int32_t> Ids(const std::vector<COilInfo>& records) {
  std::vector<int32_t> ids;
  for (const COilInfo& r : records) ids.push_back(r.recordId);
  return ids;
}

// Gives each test its own directory and a path inside it. The store starts out unopened, so a test
// can first put a seeded, foreign or read-only file at that path.
class FuelStoreTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so no test runs without a usable
  // path.
  void SetUp() override {
    ASSERT_TRUE(dir_.IsCreated());
    path_ = dir_.File("fuel.db");
  }

  // A database with the store's table and the given rows, written without the store.
  void Seed(const std::string& inserts) {
    RawDatabase raw(path_);
    ASSERT_EQ(raw.Execute(kOilTableStatement), "");
    ASSERT_EQ(raw.Execute(inserts), "");
  }

  // Seed must come before this when a test needs rows, so that the store meets a file that already
  // has its table.
  void Open() {
    store_.OpenStore(path_);
    ASSERT_TRUE(store_.IsOpen()) << store_.LastError();
  }

  // Members are destroyed in reverse order, so the store goes before the directory that holds its
  // file.
  ScratchDirectory dir_;
  std::string path_;
  CDBManager store_;
};

TEST_F(FuelStoreTest, CreatesTheTableOnceAndKeepsRowsOfExistingFiles) {
  Open();
  EXPECT_FALSE(store_.IsReadOnly());
  // SQLite keeps the statement with its first two words in capitals.
  EXPECT_EQ(RawDatabase(path_).TableStatement(), "CREATE TABLE" + std::string(kOilTableStatement).substr(12));

  ASSERT_EQ(store_.InsertRecord("0000", "2026-12-14", "08:00:00", 40, 0), 1) << store_.LastError();
  store_.Close();
  EXPECT_FALSE(store_.IsOpen());

  // The second open finds the table in place. The row inserted before Close must still load, so
  // opening may neither replace nor empty an existing table.
  Open();
  std::vector<COilInfo> records;
  // The range includes both ends, so giving the same day twice selects exactly that day.
  ASSERT_EQ(store_.LoadRecords("0000", "2026-12-14", "2026-12-14", records), 1);
  EXPECT_EQ(records.size(), 1u);
}

// Rows of two cars on three days, inserted out of date and time order.
class FuelLoadTest : public FuelStoreTest {
 protected:
  // The base SetUp has to run first because it sets the path that Seed writes to. Car 0000 owns
  // rows 6, 2, 4, 1 and 3 in date and time order, which differs from both insertion and id order.
  void SetUp() override {
    FuelStoreTest::SetUp();
    Seed(
        "insert into oil values (1, '0000', '2026-12-15', '12:10:00', 9.8, 12.34);"
        "insert into oil values (2, '0000', '2026-12-14', '08:00:00', 40, 0);"
        "insert into oil values (3, '0000', '2026-12-16', '17:45:00', 8.2, 3);"
        "insert into oil values (4, '0000', '2026-12-15', '07:05:00', 5, null);"
        "insert into oil values (5, 'other', '2026-12-15', '10:00:00', 35.5, 0);"
        "insert into oil values (6, '0000', '2026-12-13', '23:59:59', 20, 0);"
        "insert into oil values (7, 'O''Brien', '2026-12-15', '09:00:00', 1, 0);");
    Open();
  }
};

// One load query with the ids it must return, in the order they must come back.
struct LoadCase {
  const char* name;
  const char* car;
  const char* from;
  const char* to;
  std::vector<int32_t> ids;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class FuelLoadRangeTest : public FuelLoadTest, public ::testing::WithParamInterface<LoadCase> {};

// A query that matches nothing is still a success: it returns 1, adds no records and leaves the
// warning empty.
TEST_P(FuelLoadRangeTest, LoadsOneCarInDateAndTimeOrder) {
  const LoadCase& c = GetParam();
  std::vector<COilInfo> records;
  ASSERT_EQ(store_.LoadRecords(c.car, c.from, c.to, records), 1) << store_.LastError();
  EXPECT_EQ(Ids(records), c.ids);
  EXPECT_EQ(store_.LoadWarning(), "");
}

// In BothEndsIncluded row 6, on the 13th, falls outside the range, and rows 4 and 1 share the
// 15th, so 07:05:00 puts 4 before 1. The car "0%" would match 0000 under LIKE, so its empty result
// shows the car is compared for equality. The injection text would match rows of all cars if it
// were spliced into the statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, FuelLoadRangeTest,
    ::testing::Values(LoadCase{"BothEndsIncluded", "0000", "2026-12-14", "2026-12-16", {2, 4, 1, 3}},
                      LoadCase{"OneDayInTimeOrder", "0000", "2026-12-15", "2026-12-15", {4, 1}},
                      LoadCase{"OtherCarOnly", "other", "2026-12-01", "2026-12-31", {5}},
                      LoadCase{"ApostropheInCar", "O'Brien", "2026-12-15", "2026-12-15", {7}},
                      LoadCase{"CarWithoutRows", "9999", "2000-01-01", "2099-12-31", {}},
                      LoadCase{"CarIsNotAPattern", "0%", "2000-01-01", "2099-12-31", {}},
                      LoadCase{"InjectionInCarFindsNothing", "0000' or '1'='1", "2000-01-01", "2099-12-31", {}},
                      LoadCase{"RangeReversed", "0000", "2026-12-16", "2026-12-14", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FuelLoadTest, LoadedRecordsCarTheirRowWithStateAndRateZero) {
  // The array starts with one record to show that a load appends and does not clear. A caller that
  // reuses an array must clear it first.
  std::vector<COilInfo> records = {Record(OIL_STATE_NEW, -1, "kept", "2026-01-01", "00:00:00", 1)};
  ASSERT_EQ(store_.LoadRecords("0000", "2026-12-15", "2026-12-16", records), 1);
  ASSERT_EQ(records.size(), 4u);  // appended after what the array held
  EXPECT_EQ(records[0].carInfo, "kept");
  // After the kept record come rows 4, 1 and 3 in time order, so index 2 holds row 1.
  const COilInfo& r = records[2];  // row 1, o_rate 12.34
  EXPECT_EQ(r.state, OIL_STATE_LOADED);
  EXPECT_EQ(r.recordId, 1);
  EXPECT_EQ(r.carInfo, "0000");
  EXPECT_EQ(r.fillDate, "2026-12-15");
  EXPECT_EQ(r.fillTime, "12:10:00");
  // The column holds 9.8 as a double and the record holds a float, so the comparison allows for
  // the narrowing.
  EXPECT_FLOAT_EQ(r.quantity, 9.8f);
  // Starts at 1 to skip the kept record. The stored rates are null, 12.34 and 3, yet each loads as
  // 0: a load does not carry o_rate into the record.
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_EQ(records[i].rate, 0.0f) << "record " << records[i].recordId;
    EXPECT_EQ(records[i].state, OIL_STATE_LOADED);
  }
}

// Saving through the change states.
class FuelSaveTest : public FuelStoreTest {
 protected:
  void SetUp() override {
    FuelStoreTest::SetUp();
    Seed(
        "insert into oil values (1, '0000', '2026-12-14', '08:00:00', 40, 0);"
        "insert into oil values (2, '0000', '2026-12-15', '12:10:00', 9.8, 0);"
        "insert into oil values (3, '0000', '2026-12-16', '17:45:00', 8.2, 0);");
    Open();
    // The snapshot is taken after the store has opened, through a separate connection, so later
    // comparisons show only what the saves did.
    before_ = RawDatabase(path_).Rows();
  }

  // The rows have ids 1 to 3, so index i holds the row with id i + 1.
  std::vector<StoredOilRow> before_;
};

// The state alone decides what is written. Record 1 differs from its row in time and quantity, but
// as a loaded record it is skipped. The float 10.005f is really about 10.0050001, so it rounds to
// 10.01, and 12.345f lies just above 12.345 and gives 12.35.
TEST_F(FuelSaveTest, InsertsUpdatesAndDeletesByState) {
  std::vector<COilInfo> records = {
      Record(OIL_STATE_LOADED, 1, "0000", "2026-12-14", "09:00:00", 41),  // unchanged state: nothing
      Record(OIL_STATE_MODIFIED, 2, "car ignored", "2026-12-15", "12:11:30", 10.005f, 12.345f),
      Record(OIL_STATE_DELETE, 3, "0000", "2026-12-16", "17:45:00", 8.2f),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-17", "06:30:00", 30.456f, 7.891f),
  };
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();
  EXPECT_EQ(store_.LastError(), "");

  std::vector<StoredOilRow> expected = {
      before_[0],
      {2, "0000", "2026-12-15", "12:11:30", 10.01, 12.35, "real"},  // car text is never changed
      {3, "0000", "2026-12-17", "06:30:00", 30.46, 7.89, "real"},   // the highest id is free again
  };
  EXPECT_EQ(RawDatabase(path_).Rows(), expected);
  // SQLite gives a new row the highest existing id plus one. The delete of row 3 comes earlier in
  // the array, so the highest id is 2 when the insert runs and the new row gets 3.
  EXPECT_EQ(store_.LastInsertedId(), 3);
  // The caller reloads after a save; the store leaves the states as they were.
  EXPECT_EQ(records[1].state, OIL_STATE_MODIFIED);
  EXPECT_EQ(records[3].state, OIL_STATE_NEW);
}

// A quantity of zero or less overrides the state. Rows 1 and 2 are deleted although their records
// say loaded and modified, and the store writes the delete state back into them. A new record has
// no row to delete, so it is dropped, keeps its state and does not count as a failure.
TEST_F(FuelSaveTest, QuantityOfZeroDeletesAStoredRecordAndDropsANewOne) {
  std::vector<COilInfo> records = {
      Record(OIL_STATE_LOADED, 1, "0000", "2026-12-14", "08:00:00", 0),
      Record(OIL_STATE_MODIFIED, 2, "0000", "2026-12-15", "12:10:00", -1),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-18", "08:00:00", 0),
  };
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();
  EXPECT_EQ(RawDatabase(path_).Rows(), std::vector<StoredOilRow>{before_[2]});
  EXPECT_EQ(records[0].state, OIL_STATE_DELETE);
  EXPECT_EQ(records[1].state, OIL_STATE_DELETE);
  EXPECT_EQ(records[2].state, OIL_STATE_NEW);
}

// The check for a missing date or time comes before the rule that zero deletes: the first record
// has quantity 0 and the id of an existing row, yet row 1 stays. Skipped records are not failures,
// so the save returns 1.
TEST_F(FuelSaveTest, RecordWithoutDateOrTimeIsLeftAloneWhateverItsState) {
  // No pass may change the file, so the same snapshot serves for each state.
  for (int32_t state : {OIL_STATE_NEW, OIL_STATE_DELETE, OIL_STATE_MODIFIED, OIL_STATE_LOADED}) {
    std::vector<COilInfo> records = {
        Record(state, 1, "0000", "", "08:00:00", 0),
        Record(state, 2, "0000", "2026-12-15", "", 5),
    };
    EXPECT_EQ(store_.SaveRecords(records), 1) << "state " << state << ": " << store_.LastError();
    EXPECT_EQ(RawDatabase(path_).Rows(), before_) << "state " << state;
  }
}

// SQLite stores a bound NaN as NULL, and NULL can read back as 0. Checking the stored type next to
// the value tells a real 0.0 from a NULL.
TEST_F(FuelSaveTest, RateThatIsNotFiniteIsStoredAsZero) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<COilInfo> records = {
      Record(OIL_STATE_MODIFIED, 1, "0000", "2026-12-14", "08:00:00", 40, inf),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-19", "08:00:00", 5, std::nanf("")),
  };
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();
  std::vector<StoredOilRow> rows = RawDatabase(path_).Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rate, 0.0);
  EXPECT_EQ(rows[0].rateType, "real");
  EXPECT_EQ(rows[3].rate, 0.0);
  EXPECT_EQ(rows[3].rateType, "real");
}

// One bad record does not stop the others, but the result is 0 as soon as one change fails. A
// return of 0 therefore does not mean that nothing was written: here row 3 is gone.
TEST_F(FuelSaveTest, QuantityThatIsNotFiniteIsRefusedAndTheOthersAreSaved) {
  std::vector<COilInfo> records = {
      Record(OIL_STATE_MODIFIED, 1, "0000", "2026-12-14", "08:00:00", std::nanf("")),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-19", "08:00:00", std::numeric_limits<float>::infinity()),
      Record(OIL_STATE_DELETE, 3, "0000", "2026-12-16", "17:45:00", 8.2f),
  };
  EXPECT_EQ(store_.SaveRecords(records), 0);
  // The first fill-up that failed by its date and time, the reason once, and how many failed.
  EXPECT_EQ(store_.LastError(),
            "the fill-up of 2026-12-14 08:00:00: its quantity is not a finite number (2 of 3 changes not saved)");
  // Row 1 is neither changed nor deleted; row 3 is deleted all the same.
  EXPECT_EQ(RawDatabase(path_).Rows(), (std::vector<StoredOilRow>{before_[0], before_[1]}));

  // The calls for a single record apply the same check as SaveRecords. The row count stays at the
  // 2 left by the save above.
  EXPECT_EQ(store_.InsertRecord("0000", "2026-12-20", "08:00:00", std::nanf(""), 0), 0);
  EXPECT_EQ(store_.UpdateRecord(1, "2026-12-20", "08:00:00", std::numeric_limits<float>::infinity(), 0), 0);
  EXPECT_EQ(RawDatabase(path_).Rows().size(), 2u);
}

// What is stored is what was given, to the cent: a quantity that would be
// stored as 0.00 (a fill-up without fuel, whose economy cannot be computed)
// or beyond what a 32-bit quantity holds to the cent is refused.
TEST_F(FuelSaveTest, QuantitiesAreStoredToTheCentWithinTheirRangeOrRefused) {
  // The expected value is only read when the quantity is stored, so refused cases carry 0 there.
  struct Case {
    float quantity;
    bool stored;
    double expected;
  };
  // The limits apply to the value rounded to cents: 0.004 becomes 0.00 and is refused, while 0.006
  // becomes 0.01 and is stored. The float nearest to 99999.99 is 99999.9921875, which still rounds
  // to 99999.99, the highest quantity accepted.
  const Case cases[] = {{0.001f, false, 0},    {0.004f, false, 0},         {0.006f, true, 0.01},
                        {0.01f, true, 0.01},   {8.204f, true, 8.2},        {99999.99f, true, 99999.99},
                        {100000.0f, false, 0}, {99999999999.0f, false, 0}, {3.4e38f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    // Accepted cases each add a row, so the snapshot has to be taken anew for each case.
    const std::vector<StoredOilRow> rowsBefore = RawDatabase(path_).Rows();
    // Each quantity goes through both an insert and an update. The added row gets the highest id
    // and is checked as the last row, and the changed row 1 is checked as the first.
    std::vector<COilInfo> added = {Record(OIL_STATE_NEW, -1, "0000", "2026-12-20", "08:00:00", c.quantity)};
    std::vector<COilInfo> changed = {Record(OIL_STATE_MODIFIED, 1, "0000", "2026-12-14", "08:00:00", c.quantity)};
    EXPECT_EQ(store_.SaveRecords(added), c.stored ? 1 : 0) << store_.LastError();
    EXPECT_EQ(store_.SaveRecords(changed), c.stored ? 1 : 0) << store_.LastError();
    const std::vector<StoredOilRow> rows = RawDatabase(path_).Rows();
    if (c.stored) {
      ASSERT_EQ(rows.size(), rowsBefore.size() + 1);
      EXPECT_EQ(rows.back().quantity, c.expected);
      EXPECT_EQ(rows.front().quantity, c.expected);
    } else {
      // LastError now belongs to the second save, the update of row 1, which is why the full
      // message below names 2026-12-14 and not the date of the added record.
      EXPECT_THAT(store_.LastError(), HasSubstr("is not between 0.01 and 99999.99"));
      if (c.quantity == 100000.0f) {  // as given, not as its double prints
        EXPECT_EQ(store_.LastError(),
                  "the fill-up of 2026-12-14 08:00:00: its quantity 100000 is not between 0.01 and 99999.99");
      }
      // The float nearest to this literal is 99999997952. The message shows the short form 1e+11
      // instead of those digits.
      if (c.quantity == 99999999999.0f) {
        EXPECT_THAT(store_.LastError(), HasSubstr("its quantity 1e+11 is not"));
      }
      EXPECT_EQ(rows, rowsBefore);
    }
  }
}

// Deleting a row that is already absent reaches the wanted state, so it counts as done. Updating
// one would lose the user's change, so it fails. That is why the message counts 1 of 3 and not 2
// of 3.
TEST_F(FuelSaveTest, UpdateOfARowThatIsGoneFailsAndDeleteOfOneSucceeds) {
  std::vector<COilInfo> records = {
      Record(OIL_STATE_MODIFIED, 99, "0000", "2026-12-14", "08:00:00", 12),
      Record(OIL_STATE_DELETE, 98, "0000", "2026-12-14", "08:00:00", 12),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-20", "08:00:00", 12),
  };
  EXPECT_EQ(store_.SaveRecords(records), 0);
  EXPECT_EQ(store_.LastError(),
            "the fill-up of 2026-12-14 08:00:00: cannot change fuel record 99: it is no longer in the database (1 of 3 "
            "changes not saved)");
  // The records after the failed one are still saved.
  std::vector<StoredOilRow> rows = RawDatabase(path_).Rows();
  // Three seeded rows plus the new one, which was inserted although the update before it failed.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::vector<StoredOilRow>(rows.begin(), rows.begin() + 3), before_);
  EXPECT_EQ(rows[3].date, "2026-12-20");
  // Saving the same records again, as after the user is told and tries once
  // more, stores nothing twice.
  EXPECT_EQ(records[2].state, OIL_STATE_LOADED);
  // The record takes over the id of its new row, so a later edit of it updates that row instead of
  // inserting another.
  EXPECT_EQ(records[2].recordId, rows[3].id);
  // The second try still returns 0 because row 99 is still missing. The inserted record now counts
  // as loaded and is skipped.
  EXPECT_EQ(store_.SaveRecords(records), 0);
  EXPECT_EQ(RawDatabase(path_).Rows(), rows);
}

TEST_F(FuelSaveTest, QuotesAndSqlInTextsAreStoredAsText) {
  // Spliced into an insert, this text would end the value and drop the table. The date and time
  // below try the same against an update and would zero quantities or delete rows.
  const std::string car = "O'Brien'); drop table oil; --";
  const std::string date = "2026-12-15', o_qty=0 where 1=1; --";
  const std::string time = "12:00:00'; delete from oil; --";
  std::vector<COilInfo> records = {
      Record(OIL_STATE_NEW, -1, car, "2026-12-20", "08:00:00", 12.5f),
      Record(OIL_STATE_MODIFIED, 2, "0000", date, time, 9.8f),
  };
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();

  std::vector<StoredOilRow> rows = RawDatabase(path_).Rows();
  ASSERT_EQ(rows.size(), 4u);
  // Rows 1 and 3 are compared as well, because a statement broken out of its quotes would change
  // rows other than the one being saved.
  EXPECT_EQ(rows[0], before_[0]);
  EXPECT_EQ(rows[1], (StoredOilRow{2, "0000", date, time, 9.8, 0, "real"}));
  EXPECT_EQ(rows[2], before_[2]);
  EXPECT_EQ(rows[3].carInfo, car);

  std::vector<COilInfo> loaded;
  // The same text also serves as the search value, so the load has to treat it as data just as the
  // insert did.
  ASSERT_EQ(store_.LoadRecords(car, "2026-12-20", "2026-12-20", loaded), 1);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].carInfo, car);
  EXPECT_FLOAT_EQ(loaded[0].quantity, 12.5f);
}

// SQLite can create a missing file but not a missing directory, so this open fails. Each later
// call must then return 0 without a crash.
TEST(FuelStoreClosed, EveryOperationFailsWithoutTouchingTheDisk) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsCreated());
  const std::string path = dir.File("missing/fuel.db");
  CDBManager store;
  store.OpenStore(path);
  ASSERT_FALSE(store.IsOpen());
  EXPECT_THAT(store.LastError(), HasSubstr(path));

  std::vector<COilInfo> records = {Record(OIL_STATE_NEW, -1, "0000", "2026-12-14", "08:00:00", 40)};
  EXPECT_EQ(store.SaveRecords(records), 0);
  EXPECT_THAT(store.LastError(), HasSubstr("not open"));
  EXPECT_THAT(store.LastError(), HasSubstr(path));  // and why it is not
  EXPECT_EQ(store.LoadRecords("0000", "2026-12-14", "2026-12-14", records), 0);
  EXPECT_EQ(store.LoadRecordById(1, records), 0);
  // The failed loads leave the caller's array as it was, and the refused save does not remove the
  // unsaved record from it.
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(store.InsertRecord("0000", "2026-12-14", "08:00:00", 40, 0), 0);
  EXPECT_EQ(store.UpdateRecord(1, "2026-12-14", "08:00:00", 40, 0), 0);
  EXPECT_EQ(store.DeleteRecord(1), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // Opening again on the same object replaces the earlier error with the reason for this attempt.
  store.OpenStore("");
  EXPECT_FALSE(store.IsOpen());
  EXPECT_THAT(store.LastError(), HasSubstr("no fuel database file"));
}

TEST_F(FuelSaveTest, LockHeldByAnotherConnectionFailsTheSaveAndLosesNothing) {
  // A short wait for locks keeps the test quick, since the other connection holds its lock until
  // the rollback below.
  store_.SetBusyTimeout(50);
  RawDatabase other(path_);
  // An exclusive transaction shuts out readers too, so the load below fails as well as the save.
  ASSERT_EQ(other.Execute("begin exclusive"), "");

  std::vector<COilInfo> records = {
      Record(OIL_STATE_MODIFIED, 1, "0000", "2026-12-14", "08:30:00", 41),
      Record(OIL_STATE_NEW, -1, "0000", "2026-12-20", "08:00:00", 12),
  };
  // The lock stops the save before it reaches a single record. The message therefore names the
  // database instead of a fill-up and counts both changes as lost, and the records keep their
  // states for another try.
  EXPECT_EQ(store_.SaveRecords(records), 0);
  EXPECT_EQ(store_.LastError(), "cannot write to the fuel database: database is locked (2 of 2 changes not saved)");
  std::vector<COilInfo> loaded;
  EXPECT_EQ(store_.LoadRecords("0000", "2026-12-14", "2026-12-20", loaded), 0);
  EXPECT_THAT(store_.LastError(), HasSubstr("locked"));

  // The lock has to go before the rows are read, because the reading connection would be blocked
  // by it too.
  ASSERT_EQ(other.Execute("rollback"), "");
  EXPECT_EQ(RawDatabase(path_).Rows(), before_);
  // The same records save once the lock is gone.
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();
  std::vector<StoredOilRow> rows = RawDatabase(path_).Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].time, "08:30:00");
  EXPECT_EQ(rows[3].date, "2026-12-20");
}

// Runs checks as a user who may not write the file (root writes any file),
// in a child process; returns the child's account of what went wrong.
std::string RunWithoutWriteAccess(const std::string& directory, const std::string& file,
                                  const std::function<std::string()>& checks) {
  // Taking write access from the directory matters as well as from the file, because SQLite
  // creates its journal next to the database.
  if (chmod(directory.c_str(), 0755) != 0 || chmod(file.c_str(), 0444) != 0) return "chmod failed";
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    // The group is changed first, because a process that has given up the root user may no longer
    // change its group. Exit code 3 keeps this failure apart from failed checks, which use 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string failure = checks();
    if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
    // _exit skips destructors and exit handlers, so the child cannot remove the scratch directory
    // its parent still uses. The message above is not lost, since stderr is unbuffered.
    _exit(failure.empty() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "waitpid failed";
  // False when a signal ended the child, in which case there is no exit code to read.
  if (!WIFEXITED(status)) return "checks crashed";
  if (WEXITSTATUS(status) == 3) return "cannot drop privileges";
  return WEXITSTATUS(status) == 0 ? "" : "checks failed (see their output above)";
}

TEST_F(FuelSaveTest, ReadOnlyFileStillLoadsAndSaysWhySavesFail) {
  // An SQLite connection must not be carried across a fork, so it is closed here and the child
  // opens its own.
  store_.Close();
  // The checks return a text instead of using GoogleTest assertions, because a failure recorded in
  // the child would not reach the parent's results.
  const std::string failure = RunWithoutWriteAccess(dir_.Path(), path_, [this]() -> std::string {
    CDBManager store;
    store.OpenStore(path_);
    if (!store.IsOpen()) return "not open: " + store.LastError();
    if (!store.IsReadOnly()) return "not read-only";
    std::vector<COilInfo> records;
    if (store.LoadRecords("0000", "2026-12-14", "2026-12-16", records) != 1 || records.size() != 3)
      return "load failed: " + store.LastError();
    // Freshly loaded records are all in the loaded state, so there is nothing to write and the
    // save succeeds even on a read-only file.
    if (store.SaveRecords(records) != 1) return "a save with nothing to do failed: " + store.LastError();
    records[0].state = OIL_STATE_MODIFIED;
    records[0].quantity = 1;
    if (store.SaveRecords(records) != 0) return "a save into a read-only file succeeded";
    // The message has to name both the fill-up and the cause. SQLite's own text spells the cause
    // "readonly", in one word.
    if (store.LastError().find("the fill-up of " + records[0].fillDate) == std::string::npos ||
        store.LastError().find("readonly") == std::string::npos)
      return "unclear message: " + store.LastError();
    return {};
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(RawDatabase(path_).Rows(), before_);
}

TEST_F(FuelStoreTest, ReadOnlyFileWithoutTheTableDoesNotOpen) {
  // The other table makes this a valid database that merely lacks the store's table. Opening it
  // for writing would add the table, which file permissions prevent here.
  ASSERT_EQ(RawDatabase(path_).Execute("create table other (x)"), "");
  const std::string failure = RunWithoutWriteAccess(dir_.Path(), path_, [this]() -> std::string {
    CDBManager store;
    store.OpenStore(path_);
    if (store.IsOpen()) return "opened";
    if (store.LastError().find("read-only and has no table oil") == std::string::npos)
      return "unclear message: " + store.LastError();
    return {};
  });
  EXPECT_EQ(failure, "");
}

// Commands that only read open the store read-only: whatever is missing is
// named, and nothing is created or changed on the disk.
TEST_F(FuelStoreTest, ReadOnlyAccessCreatesNothingAndNamesWhatIsMissing) {
  struct Case {
    const char* name;
    // A function rather than ready data, because each file can only be made after the one of the
    // previous case has been removed.
    std::function<void()> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"NoFile", [] {}, ": it does not exist"},
      {"EmptyFile", [this] { std::ofstream(path_, std::ios::binary).flush(); },
       ": it is an empty file, not a fuel database"},
      {"NoTable", [this] { ASSERT_EQ(RawDatabase(path_).Execute("create table other (x)"), ""); },
       " has no table oil, so no fuel records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path_.c_str());
    c.prepare();
    // Records whether the file exists, and its bytes if so, before the store sees it. That way
    // both a newly created file and a changed one are noticed.
    const bool existed = std::ifstream(path_).good();
    const std::string before = existed ? ReadWholeFile(path_) : "";
    CDBManager store;
    store.OpenStore(path_, CDBManager::Access::ReadOnly);
    EXPECT_FALSE(store.IsOpen());
    // The message text starts right after the path, so this also checks that the path comes
    // directly before the reason.
    EXPECT_THAT(store.LastError(), HasSubstr(path_ + c.message));
    store.Close();
    EXPECT_EQ(std::ifstream(path_).good(), existed);
    if (existed) {
      EXPECT_EQ(ReadWholeFile(path_), before);
    }
  }
  // The last case left a database holding only the table other. Seed adds the store's table to
  // that file, after which read-only access works.
  Seed("insert into oil values (1, '0000', '2026-12-14', '08:00:00', 40, 0)");
  CDBManager store;
  store.OpenStore(path_, CDBManager::Access::ReadOnly);
  ASSERT_TRUE(store.IsOpen()) << store.LastError();
  std::vector<COilInfo> records;
  EXPECT_EQ(store.LoadRecords("0000", "2026-12-14", "2026-12-14", records), 1);
  EXPECT_EQ(records.size(), 1u);
}

// SQLite opens whatever a name leads to; a FIFO would hang it.
TEST_F(FuelStoreTest, ANameThatLeadsToNoFileIsRefusedAtOnce) {
  StuckReaderGuard fifo(path_);
  ASSERT_TRUE(fifo.Made());
  // Both ways of opening must check the kind of file before SQLite touches it, and both give the
  // same message.
  for (CDBManager::Access access : {CDBManager::Access::ReadWrite, CDBManager::Access::ReadOnly}) {
    CDBManager store;
    store.OpenStore(path_, access);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.LastError(), "cannot open the fuel database " + path_ + ": it is not a regular file");
  }
  // The refusal must come from the store itself, not from the guard having ended a blocked open.
  EXPECT_FALSE(fifo.Rescued()) << "the open waited on the FIFO";
}

// Files the store must refuse, and leave as they are.
struct ForeignFileCase {
  const char* name;
  const char* sql;       // statements making the file; empty: the text below
  const char* contents;  // a file that is no database
  const char* message;
};
void PrintTo(const ForeignFileCase& c, std::ostream* os) { *os << c.name; }

class FuelForeignFileTest : public FuelStoreTest, public ::testing::WithParamInterface<ForeignFileCase> {};

TEST_P(FuelForeignFileTest, IsRefusedWithAClearMessage) {
  const ForeignFileCase& c = GetParam();
  // An empty statement text selects the plain file. Otherwise SQLite builds a real database whose
  // layout does not fit the store.
  if (*c.sql) {
    ASSERT_EQ(RawDatabase(path_).Execute(c.sql), "");
  } else {
    std::ofstream(path_, std::ios::binary) << c.contents;
  }
  const std::string before = ReadWholeFile(path_);
  store_.OpenStore(path_);
  EXPECT_FALSE(store_.IsOpen());
  EXPECT_THAT(store_.LastError(), HasSubstr(c.message));
  EXPECT_THAT(store_.LastError(), HasSubstr(path_));
  std::vector<COilInfo> records = {Record(OIL_STATE_NEW, -1, "0000", "2026-12-14", "08:00:00", 40)};
  // A refused file leaves the store closed, so a save after it fails and cannot reach the file.
  EXPECT_EQ(store_.SaveRecords(records), 0);
  // Closed before the comparison, so that anything written on closing would show up too.
  store_.Close();
  EXPECT_EQ(ReadWholeFile(path_), before);
}

// A text column cannot stand in for SQLite's row id, so such an o_id is refused even though all
// the column names are right. A view takes up the name oil without being a table, so creating the
// table fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, FuelForeignFileTest,
    ::testing::Values(
        ForeignFileCase{"TextFile", "", "date,time,qty\n2026-12-14,08:00:00,40\n", "is not a fuel database"},
        ForeignFileCase{"OtherColumns",
                        "create table oil (id integer primary key, litres real);insert into oil values (1, 4)", "",
                        "lacks the column(s) o_id, o_carinfo, o_date, o_time, o_qty, o_rate"},
        ForeignFileCase{
            "IdIsNotTheRowId",
            "create table oil (o_id text, o_carinfo text, o_date text, o_time text, o_qty real, o_rate real)", "",
            "o_id is not its integer primary key"},
        ForeignFileCase{"ViewNamedOil", "create table t (a); create view oil as select a from t", "",
                        "cannot create the table oil"}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite keeps values that do not fit the declared column type, so a real column can hold words, a
// blob or NULL. Rows without a usable quantity or id are left out and reported, while a NULL time
// or a bad rate does not cost the row.
TEST_F(FuelStoreTest, RowsWithNullsTextsAndOtherDateFormsGiveDefinedRecords) {
  Seed(
      "insert into oil values (1, '0000', '2026-12-14', null, 40, 'fast');"
      "insert into oil values (2, '0000', '2026-12-14', '09:00:00', 'forty', 0);"
      "insert into oil values (3, '0000', '2026-12-14', '10:00:00', null, 0);"
      "insert into oil values (4, '0000', '2026-12-14', '11:00:00', x'00ff', 0);"
      "insert into oil values (5, '0000', '2026-12-14', '12:00:00', '12,5', 0);"
      "insert into oil values (3000000000, '0000', '2026-12-14', '13:00:00', 5, 0);"
      "insert into oil values (6, '0000', '14.12.2026', '8:5', 7, 0);");
  Open();

  std::vector<COilInfo> records;
  ASSERT_EQ(store_.LoadRecords("0000", "2026-12-14", "2026-12-14", records), 1) << store_.LastError();
  // Six rows carry this date and one is usable. The other five are the ones in the warning: four
  // for their quantity, and one whose id exceeds 2147483647.
  ASSERT_EQ(Ids(records), std::vector<int32_t>{1});
  EXPECT_EQ(records[0].fillTime, "");  // NULL reads as empty
  EXPECT_FLOAT_EQ(records[0].quantity, 40);
  EXPECT_EQ(records[0].rate, 0.0f);
  const std::string& warning = store_.LoadWarning();
  EXPECT_THAT(warning, HasSubstr("5 stored fuel records were left out"));
  EXPECT_THAT(warning, HasSubstr("id 2 (quantity 'forty' is not a number)"));
  EXPECT_THAT(warning, HasSubstr("id 3 (no quantity)"));
  EXPECT_THAT(warning, HasSubstr("id 4 (quantity is binary data)"));
  EXPECT_THAT(warning, HasSubstr("id 5 (quantity '12,5' is not a number)"));
  EXPECT_THAT(warning, HasSubstr("id 3000000000 (id does not fit in 32 bits)"));

  // Dates of other forms come back as stored, found by text order.
  std::vector<COilInfo> other;
  // Dates are compared as text: "14" sorts before "14.12.2026", which sorts before "15". For the
  // same reason this row was not in the range above, as "14" sorts before "2026".
  ASSERT_EQ(store_.LoadRecords("0000", "14", "15", other), 1);
  ASSERT_EQ(Ids(other), std::vector<int32_t>{6});
  EXPECT_EQ(other[0].fillDate, "14.12.2026");
  EXPECT_EQ(other[0].fillTime, "8:5");
  // The warning describes the latest load only, so the five rows reported before no longer appear.
  EXPECT_EQ(store_.LoadWarning(), "");

  // Saving what was loaded, even deleting it, leaves the unusable rows in place.
  records[0].fillTime = "08:00:00";
  // Zero turns the save into a delete of row 1. The time had to be filled in first, because a
  // record without one is skipped. Seven rows were seeded, so six remain.
  records[0].quantity = 0;
  ASSERT_EQ(store_.SaveRecords(records), 1) << store_.LastError();
  EXPECT_EQ(RawDatabase(path_).Rows().size(), 6u);
}

// The text columns keep the quantity as a string, including the blanks around it. Those blanks are
// accepted, unlike the decimal comma in the test above.
TEST_F(FuelStoreTest, QuantityStoredAsTextByOtherProgramsIsRead) {
  RawDatabase raw(path_);
  ASSERT_EQ(raw.Execute("create table oil (o_id integer primary key, o_carinfo text, o_date text, o_time text, "
                        "o_qty text, o_rate text);"
                        "insert into oil values (1, '0000', '2026-12-14', '08:00:00', ' 40.25 ', '1');"),
            "");
  Open();
  std::vector<COilInfo> records;
  ASSERT_EQ(store_.LoadRecords("0000", "2026-12-14", "2026-12-14", records), 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FLOAT_EQ(records[0].quantity, 40.25f);
}

TEST_F(FuelLoadTest, LoadsOneRecordById) {
  std::vector<COilInfo> records;
  ASSERT_EQ(store_.LoadRecordById(7, records), 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].carInfo, "O'Brien");
  // An id without a row is not an error: the call returns 1 and adds nothing, so the array still
  // holds only the record from the first call.
  ASSERT_EQ(store_.LoadRecordById(70, records), 1);
  EXPECT_EQ(records.size(), 1u);
}

TEST(FuelSampleDatabase, HoldsTheFillUpsOfTheSampleDays) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsCreated());
  const std::string copy = dir.File("fuel.db");
  // Works on a copy, so the sample file in the source tree is never opened for writing.
  // QUORVAN_SOURCE_DIR must be a string literal, because it is joined to the path at compile time.
  std::filesystem::copy_file(QUORVAN_SOURCE_DIR "/data/fuel.db", copy);
  CDBManager store;
  store.OpenStore(copy);
  ASSERT_TRUE(store.IsOpen()) << store.LastError();
  std::vector<COilInfo> records;
  ASSERT_EQ(store.LoadRecords("0000", "2026-12-14", "2026-12-16", records), 1);
  ASSERT_EQ(records.size(), 3u);
  const struct {
    const char* date;
    const char* time;
    float quantity;
  } expected[] = {
      {"2026-12-14", "08:00:00", 40.00f}, {"2026-12-15", "12:10:00", 9.80f}, {"2026-12-16", "17:45:00", 8.20f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].fillDate, expected[i].date);
    EXPECT_EQ(records[i].fillTime, expected[i].time);
    EXPECT_FLOAT_EQ(records[i].quantity, expected[i].quantity);
  }
  // Loads append, so without this the three records above would be counted again.
  records.clear();
  // Checks that a car text outside ASCII matches its stored form unchanged.
  ASSERT_EQ(store.LoadRecords("品川 300 あ 12-34", "2026-12-15", "2026-12-15", records), 1);
  EXPECT_EQ(records.size(), 1u);
}

}  // namespace
