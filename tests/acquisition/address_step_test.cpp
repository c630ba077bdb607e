// The address step of a run, against the real libTessaly.so and against
// stand-ins that lack a function or record what they are given.
#include "acquisition/address_step.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/geocode/gis_test_support.h"
#include "tests/support/recording_notifier.h"

using namespace quorvan;

namespace {

using Message = RecordingNotifier::Message;

// Every progress call in order, as text; can press Cancel when a given
// status line appears.
class RecordingObserver : public RunObserver {
 public:
  // The calls are stored as plain text in one list, so a test can compare the order across the
  // different kinds of call as well as their values.
  void SetRange(int64_t upper) override { calls.push_back("range " + std::to_string(upper)); }
  void SetPosition(int64_t position) override { calls.push_back("position " + std::to_string(position)); }
  void SetStepLine(const std::string& text) override { calls.push_back("step " + text); }
  void SetStatusLine(const std::string& text) override {
    calls.push_back("status " + text);
    // Cancel is pressed from inside the callback, so the step can notice it only after this status
    // line has been shown. The text must match the whole line.
    if (text == cancelAt) cancelRequested = 1;
  }
  void End() override { calls.push_back("end"); }
  std::vector<std::string> calls;
  std::string cancelAt;
};

// Coordinates are degrees times 100 plus minutes: 3540.86 is 35 degrees 40.86 minutes, which is 35
// + 40.86 / 60 = 35.681 degrees. The flags decide whether the step looks the sample up.
CGps Sample(float latitude, float longitude, uint32_t flags) {
  CGps s;
  s.latitude = latitude;
  s.longitude = longitude;
  s.flags = flags;
  return s;
}

std::string StandIn(const char* variant) {
  return std::string(QUORVAN_STAND_IN_DIR) + "/libtessaly_" + variant + ".so";
}

// RTLD_NOLOAD gives a handle only when the library is already in the process and never loads it.
// Such a handle still counts as a reference, so it is closed again; otherwise the check itself
// would keep the library loaded.
bool IsLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

const std::string kTessaly = QUORVAN_LIB_DIR "/libTessaly.so";

// Holds a track of five samples and the recorders that Resolve hands to the step. Tests address
// the samples by the order in which they were added: 1 to 3 are marked, 0 and 4 are not.
class AddressStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag lives outside the fixture, so a cancel left by one test would stop the next one's
    // lookups. TearDown clears it as well, for tests that do not use this fixture.
    cancelRequested = 0;
    // Three marked samples in central Tokyo between two unmarked ones; the
    // last unmarked one keeps an address of an earlier run.
    track.Add(Sample(3540.8600f, 13946.0200f, 0));
    // Same place as the unmarked sample before it, so only the flag can explain why one gets an
    // address and the other does not.
    track.Add(Sample(3540.8600f, 13946.0200f, GPS_FLAG_KEY));
    track.Add(Sample(3539.5200f, 13942.0900f, GPS_FLAG_PARK));
    // Two flags on one sample must still count as one lookup; the range of 3 in the first test
    // depends on that.
    track.Add(Sample(3541.4000f, 13942.1000f, GPS_FLAG_BRAKE | GPS_FLAG_ACCEL));
    CGps old = Sample(3541.0f, 13945.0f, 0);
    old.address = "from before";
    track.Add(old);
  }
  void TearDown() override { cancelRequested = 0; }

  int Resolve(const std::string& library, const std::string& databasePath = gistest::kShippedDatabase) {
    return ResolveAddressesFrom(library, track, databasePath, observer, notifier);
  }
  // Looks at samples 0 to 3 only, because sample 4 carries its earlier address from the start.
  void ExpectUntouched(const CSortGpsArray& t) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t[i].address, "") << i;
      EXPECT_EQ(t[i].addressSet, 0) << i;
    }
  }

  CSortGpsArray track;
  RecordingObserver observer;
  RecordingNotifier notifier;
};

TEST_F(AddressStepTest, EveryMarkedSampleGetsItsAddressInOrder) {
  EXPECT_EQ(ResolveAddresses(track, gistest::kShippedDatabase, observer, notifier), 1);
  EXPECT_TRUE(notifier.messages.empty());
  for (int i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    // rfind with start 0 can match only at the beginning, so this is a test for the prefix.
    EXPECT_EQ(track[i].address.rfind("東京都", 0), 0u) << track[i].address;
    EXPECT_NE(track[i].address.find("付近"), std::string::npos);
    EXPECT_EQ(track[i].addressSet, 1);
  }
  EXPECT_EQ(track[1].address, "東京都千代田区丸の内1丁目付近");  // Tokyo station
  // An unmarked sample is left as it was: an empty address stays empty, and sample 4 below keeps
  // its old text instead of being cleared.
  EXPECT_EQ(track[0].address, "");
  EXPECT_EQ(track[0].addressSet, 0);
  EXPECT_EQ(track[4].address, "from before");
  // The range counts the 3 marked samples, not the 5 of the track. Each one gives its position
  // first and its status line second, and the step calls neither SetStepLine nor End.
  EXPECT_EQ(observer.calls,
            (std::vector<std::string>{"range 3", "position 1", "status Get Address...(1/3)", "position 2",
                                      "status Get Address...(2/3)", "position 3", "status Get Address...(3/3)"}));
  // The step must release the library when it is done; a handle left open would show up here.
  EXPECT_FALSE(IsLoaded(kTessaly));
}

TEST_F(AddressStepTest, AddressOfAPointOfTheDatabaseComesBackWhole) {
  gistest::ScratchDir dir;
  // The rectangle and the point are in millionths of a degree, so 35500000 is 35.5 degrees north,
  // the 3530.0000 of the sample below.
  gis::RawBlock b = gistest::Block(35000000, 35999999, 139000000, 139999999);
  b.level1 = {"\x93\x8C\x8B\x9E\x93\x73"};  // 東京都
  // The longitude is 139.766678, not the exact 139.766667 of 139 degrees 46 minutes, because that
  // is what the step makes of 13946.0 in float arithmetic. The point thus lies right on the place
  // asked for.
  gistest::AddPoint(b, 35500000, 139766678, "X");
  gistest::WriteBytes(dir.File("t.gis"), gis::SerializeDatabase(b.rect, {b}));
  CSortGpsArray one;
  one.Add(Sample(3530.0000f, 13946.0000f, GPS_FLAG_KEY));
  EXPECT_EQ(ResolveAddresses(one, dir.File("t.gis"), observer, notifier), 1);
  // The names of the levels and of the point are joined without separators, followed by 付近. The
  // first name was stored as Shift-JIS and comes back as UTF-8.
  EXPECT_EQ(one[0].address, "東京都CityTownX付近");
}

// Having nothing to look up is a success: the step returns 1 and still sets the range, to 0, but
// reports no position.
TEST_F(AddressStepTest, TrackWithoutMarksMakesNoLookup) {
  CSortGpsArray plain;
  plain.Add(Sample(3540.86f, 13946.02f, 0));
  EXPECT_EQ(ResolveAddresses(plain, gistest::kShippedDatabase, observer, notifier), 1);
  EXPECT_EQ(observer.calls, std::vector<std::string>{"range 0"});
  EXPECT_EQ(plain[0].addressSet, 0);
}

// A database that cannot serve gives every place "No Data" and is said once,
// with its path, unless the program told of that problem already.
TEST_F(AddressStepTest, ADatabaseThatCannotServeIsSaidOnceAndGivesNoData) {
  gistest::ScratchDir dir;
  // This file exists and opens, so it reaches the check of its contents and gives a different
  // problem from the missing file.
  gistest::WriteBytes(dir.File("text.gis"), std::vector<uint8_t>(64, 'x'));
  struct Case {
    std::string path;
    // The problem the program has already told the user about, 0 for none. When it is the one the
    // step meets, the step stays silent.
    int32_t toldProblem;
    std::string said;  // "" for nothing
  };
  const Case cases[] = {
      {dir.File("none.gis"), 0,
       "Cannot read the address database " + dir.File("none.gis") +
           ": the database cannot be opened (No such file or directory); the places read No Data."},
      {dir.File("text.gis"), 0,
       "Cannot read the address database " + dir.File("text.gis") +
           ": the file is not an address database (bad start code); the places read No Data."},
      {dir.File("none.gis"), GIS_ERR_OPEN, ""},
      {dir.File("text.gis"), GIS_ERR_START_CODE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " told " + std::to_string(c.toldProblem));
    // Each case works on a copy, so addresses written by the one before cannot hide a missing
    // lookup.
    CSortGpsArray t = track;
    RecordingObserver quiet;
    RecordingNotifier told;
    if (!c.said.empty()) told.Expect(c.said);
    // The result is 1 although no address was found: a database that cannot serve does not stop
    // the run, it only makes the places read No Data.
    EXPECT_EQ(ResolveAddressesFrom(kTessaly, t, c.path, quiet, told, c.toldProblem), 1);
    for (int i : {1, 2, 3}) EXPECT_EQ(t[i].address, "No Data");
    if (c.said.empty()) {
      EXPECT_TRUE(told.messages.empty());
    } else {
      // A warning, since the run goes on; the library problems in the next test stop the step and
      // are errors.
      EXPECT_EQ(told.messages, (std::vector<Message>{{c.said, MessageIcon::Warning}}));
    }
  }
}

TEST_F(AddressStepTest, MissingLibraryOrFunctionStopsWithOneMessage) {
  struct Case {
    std::string library;
    const char* message;
  };
  const Case cases[] = {
      {"libNoSuchTessaly.so", "Cannot find libTessaly.so.\nReinstall, please."},
      {StandIn("without_set"), "Cannot find function to set GIS database.\nReinstall, please."},
      {StandIn("refuses_name"), "Cannot set GIS database.\nReinstall, please."},
      {StandIn("without_get"), "Cannot find function to get address.\nReinstall, please."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    SetUp();
    RecordingObserver quiet;
    RecordingNotifier told;
    told.Expect(c.message);
    CSortGpsArray t = track;
    EXPECT_EQ(ResolveAddressesFrom(c.library, t, gistest::kShippedDatabase, quiet, told), 0);
    EXPECT_EQ(told.messages, (std::vector<Message>{{c.message, MessageIcon::Error}}));
    // The library and its functions are checked before any progress is shown, so a failure leaves
    // the observer without even a range.
    EXPECT_TRUE(quiet.calls.empty());
    ExpectUntouched(t);
    EXPECT_FALSE(IsLoaded(c.library));
  }
}

// The recording stand-in stays loaded by the test so that what it saw
// survives the step's unloading.
class RecordingStandIn {
 public:
  RecordingStandIn() : handle_(dlopen(StandIn("records").c_str(), RTLD_NOW)) {}
  ~RecordingStandIn() {
    if (handle_) dlclose(handle_);
  }
  std::string Latitude() const { return Call<const char*>("StandInLatitude"); }
  std::string Longitude() const { return Call<const char*>("StandInLongitude"); }
  int Calls() const { return Call<int>("StandInCalls"); }
  bool Loaded() const { return handle_ != nullptr; }

 private:
  template <typename R>
  R Call(const char* name) const {
    return reinterpret_cast<R (*)()>(dlsym(handle_, name))();
  }
  void* handle_;
};

TEST_F(AddressStepTest, CoordinateTextsCarryTheFloatRounding) {
  RecordingStandIn standIn;
  ASSERT_TRUE(standIn.Loaded());
  struct Case {
    float latitude, longitude;
    const char* latText;
    const char* lonText;
  };
  // The first longitude shows the rounding: 46 / 60 gives 139.766667 exactly, but the text says
  // 139.766678. In the second case the minutes take the sign of the degrees: -3330 is -(33 + 30 /
  // 60) = -33.5.
  const Case cases[] = {
      {3730.0000f, 13946.0000f, "37.500000", "139.766678"},
      {-3330.0000f, -7015.0000f, "-33.500000", "-70.250000"},
      {3540.8600f, 13946.0200f, "35.681000", "139.766983"},
  };
  for (const Case& c : cases) {
    CSortGpsArray one;
    one.Add(Sample(c.latitude, c.longitude, GPS_FLAG_KEY));
    EXPECT_EQ(ResolveAddressesFrom(StandIn("records"), one, "/x.gis", observer, notifier), 1);
    EXPECT_EQ(standIn.Latitude(), c.latText);
    EXPECT_EQ(standIn.Longitude(), c.lonText);
    EXPECT_EQ(one[0].address, "NO DATA");  // the stand-in leaves the buffer empty
    // The sample counts as done even without a usable address; the flag says that the lookup took
    // place, not that it found something.
    EXPECT_EQ(one[0].addressSet, 1);
  }
}

TEST_F(AddressStepTest, CancelBeforeTheFirstSampleLooksNothingUp) {
  RecordingStandIn standIn;
  cancelRequested = 1;
  EXPECT_EQ(Resolve(StandIn("records")), 0);
  EXPECT_EQ(standIn.Calls(), 0);
  // Cancel is looked at before the range is set, so the observer hears nothing, and a cancel gives
  // the user no message either.
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_TRUE(notifier.messages.empty());
  ExpectUntouched(track);
}

TEST_F(AddressStepTest, CancelDuringTheLookupsKeepsWhatIsDone) {
  observer.cancelAt = "Get Address...(2/3)";
  EXPECT_EQ(Resolve(kTessaly), 0);
  EXPECT_EQ(track[1].addressSet, 1);
  // Cancel was pressed on the second sample's status line, yet that sample is complete: the step
  // stops between samples, not within one.
  EXPECT_EQ(track[2].addressSet, 1);
  EXPECT_EQ(track[3].addressSet, 0);
  EXPECT_EQ(track[3].address, "");
  EXPECT_EQ(observer.calls.back(), "status Get Address...(2/3)");
  EXPECT_FALSE(IsLoaded(kTessaly));
}

// A long track's lookups run side by side: every sample gets the address a
// lookup of its own gives, the progress still counts one sample after the
// other, and a cancel keeps whole addresses only.
TEST_F(AddressStepTest, ManyMarkedSamplesAreLookedUpSideBySide) {
  CSortGpsArray many;
  // A grid of 60 latitudes by 50 longitudes, 0.25 and 0.2 minutes apart. Sample 125 has 125 % 60 =
  // 5 and 125 / 60 = 2, so it lies at 35 degrees 31.25 minutes and 139 degrees 40.4 minutes.
  for (int i = 0; i < 3000; ++i) many.Add(Sample(3530.0f + (i % 60) * 0.25f, 13940.0f + (i / 60) * 0.2f, GPS_FLAG_KEY));
  // The answers one by one: tracks short enough to be looked up on one thread.
  std::vector<std::string> expected;
  for (int from = 0; from < many.GetSize(); from += 1000) {
    CSortGpsArray part;
    for (int i = from; i < from + 1000; ++i) part.Add(many[i]);
    RecordingObserver quiet;
    ASSERT_EQ(ResolveAddresses(part, gistest::kShippedDatabase, quiet, notifier), 1);
    for (int i = 0; i < part.GetSize(); ++i) expected.push_back(part[i].address);
  }

  // If nearly all addresses were alike, an address written to the wrong sample would pass unseen,
  // so the grid must give more than 100 different ones.
  EXPECT_GT(std::set<std::string>(expected.begin(), expected.end()).size(), 100u);
  CSortGpsArray all = many;
  ASSERT_EQ(ResolveAddresses(all, gistest::kShippedDatabase, observer, notifier), 1);
  std::vector<std::string> calls{"range 3000"};
  for (int k = 1; k <= 3000; ++k) {
    calls.push_back("position " + std::to_string(k));
    calls.push_back("status Get Address...(" + std::to_string(k) + "/3000)");
  }
  // The recorder takes no lock, so the step has to make these 6001 calls one after the other,
  // whichever thread did the lookup.
  EXPECT_EQ(observer.calls, calls);
  for (int i = 0; i < all.GetSize(); ++i) ASSERT_EQ(all[i].address, expected[static_cast<size_t>(i)]) << i;

  CSortGpsArray cut = many;
  RecordingObserver cancelling;
  cancelling.cancelAt = "Get Address...(1000/3000)";
  // The helpers may have looked up every sample before the cancel is seen;
  // the step gets through then, and only then.
  const bool through = ResolveAddresses(cut, gistest::kShippedDatabase, cancelling, notifier);
  int set = 0;
  for (int i = 0; i < cut.GetSize(); ++i) {
    // A sample not marked as done must have no text at all; a half-written address would fail
    // here.
    if (cut[i].addressSet == 0) {
      ASSERT_EQ(cut[i].address, "") << i;
      continue;
    }
    ++set;
    ASSERT_EQ(cut[i].address, expected[static_cast<size_t>(i)]) << i;
  }
  // The samples counted up to the status line that pressed Cancel are finished by then; helpers
  // working ahead may have added more.
  EXPECT_GE(set, 1000);
  EXPECT_EQ(through, set == 3000);
  EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
