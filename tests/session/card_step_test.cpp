#include "session/card_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_card_tree.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/scratch_dir.h"

using namespace quorvan;

namespace {

using Bytes = std::string;

// Reads four bytes, lowest first, by shifting them in from the highest down: 96 00 00 00 in hex
// gives 150. The cast to uint8_t matters, since a signed char of 0x96 would be sign-extended and
// set all the upper bits.
uint32_t ValueAt(const Bytes& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
  return v;
}

// The inverse of ValueAt: the cast keeps the low 8 bits of each shift, so 150 is stored as 96 00
// 00 00 in hex on a host of either byte order.
void PutValue(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A device block whose bytes tell where they came from.
Bytes DeviceBlock(int seed, uint32_t ecoSpeed, uint32_t ecoTime, uint32_t parkSpeed, uint32_t parkTime) {
  // 244 is 228 bytes of other content plus four thresholds of 4 bytes.
  Bytes bytes(244, '\0');
  // Blocks of seeds 1 and 7 differ by 6 at each position, so no byte of one can pass for the
  // other. The thresholds go in afterwards, over this pattern.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 3 + static_cast<size_t>(seed));
  PutValue(bytes, 228, ecoSpeed);
  PutValue(bytes, 232, ecoTime);
  PutValue(bytes, 236, parkSpeed);
  PutValue(bytes, 240, parkTime);
  return bytes;
}

struct Thresholds {
  uint32_t ecoSpeed, ecoTime, parkSpeed, parkTime;
};

Thresholds ThresholdsIn(const Bytes& bytes) {
  return {ValueAt(bytes, 228), ValueAt(bytes, 232), ValueAt(bytes, 236), ValueAt(bytes, 240)};
}

// Answers with a listed drive, a typed root or a cancel, as set by the test beforehand. For a
// typed root, answerIndex is -1 and answerText must be filled, because drives.at() would throw on
// that index.
class ScriptedChooser : public DriveChooser {
 public:
  bool ChooseDrive(const std::vector<std::string>& drives, std::string& text, int& index) override {
    offered = drives;
    // Counted before the cancel is looked at, so a cancelled question counts as asked too.
    ++asked;
    if (cancel) return false;
    index = answerIndex;
    text = answerText.empty() ? drives.at(static_cast<size_t>(answerIndex)) : answerText;
    return true;
  }
  std::vector<std::string> offered;
  int asked = 0;
  bool cancel = false;
  int answerIndex = 0;
  std::string answerText;
};

// Also written to Config.ini as SDCardPath, so the file the step writes and the one the tests read
// have the same path. The leading slash lets it be appended to a mount folder.
const std::string kRelative = "/CONFIG/DEVICE.CFG";

class CardStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the scratch folder the writes below would go nowhere and the tests would fail for a
    // misleading reason.
    ASSERT_TRUE(work_.IsCreated());
    // The parking speed 12.9 reaches the card truncated.
    std::ofstream(work_.File("Config.ini"))
        << "[Config]\nUnitOfSpeed=Km/h\nParkingSpeed=12.9\nParkingMinTime=2\nParkingSecTime=30\n"
           "EcoSpeed=95.7\nEcoTime=15\nSDCardPath="
        << kRelative << "\nDefCfgPath=/Default.cfg\nSkinPath=/skin.ini\nDatabase=/fuel.db\nGIS=/none.gis\n";
    // The caption shows speed with one decimal and time as minutes and seconds, so a speed of 7
    // with the times above reads "7.0 Km/h for 2:30".
    std::ofstream(work_.File("skin.ini")) << "[UI_TEXT]\nRulePark1=0,0,0,0,Parked at %.1f %s for %d:%02d\n";
    std::ofstream(work_.File("Default.cfg"), std::ios::binary) << defaultBlock_;
  }

  // Call it after the cards are mounted and filled, as opening the session already reads a card's
  // values. The expected message is registered first because it comes during OpenSession.
  void Open() {
    notifier_.Expect("Cannot find GIS database file " + work_.File("none.gis") + ".\nReinstall, please.");
    OpenSession(session_, work_.Path(), notifier_, tree_.Roots());
  }

  // The same device number goes to the disk and to the mount, which ties the two together. Returns
  // the mounted folder, the root of the card.
  std::string MountUsbCard(const std::string& disk, const char* devicePath, const std::string& number,
                           const std::string& folder) {
    tree_.AddDisk(disk, devicePath, number, true);
    return tree_.Mount(number, folder, "/dev/" + disk);
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // Its thresholds 80, 10, 5 and 180 all differ from the 95, 15, 12 and 150 that Config.ini
  // yields, so a value read back shows its source.
  const Bytes defaultBlock_ = DeviceBlock(1, 80, 10, 5, 180);
  // Members are built in this order and destroyed in reverse: tree_ needs the path of machine_,
  // and session_ goes before the notifier and the folders it was opened with.
  ScratchDirectory work_, machine_;
  FakeCardTree tree_{machine_.Path()};
  RecordingNotifier notifier_;
  AnalysisSession session_;
  ScriptedChooser chooser_;
};

TEST_F(CardStepTest, WithoutACandidateNothingIsWrittenAndTheCaptionsFollowTheSettings) {
  Open();
  session_.config.SetValue(CFG_ParkingSpeed, "7");
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::NoCard);
  EXPECT_EQ(chooser_.asked, 0);
  EXPECT_EQ(ReadWholeFile(work_.File("Default.cfg")), defaultBlock_);
  EXPECT_EQ(session_.ruleCaptions[TAB_PARK].rule, "Parked at 7.0 Km/h for 2:30");
  EXPECT_TRUE(notifier_.messages.size() == 1 && notifier_.messages[0].text.find("GIS") != std::string::npos)
      << "only the missing address database is told";
}

TEST_F(CardStepTest, ACardWithoutTheFileOrItsFolderGetsTheDefaultCopyWithTheValuesTruncated) {
  const std::string card = MountUsbCard("sdb", kUsbReader, "8:16", "CARD");
  Open();
  ASSERT_FALSE(Exists(card + "/CONFIG"));
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::CreatedOnCard);
  EXPECT_EQ(chooser_.asked, 0) << "one candidate needs no choice";
  const Bytes written = ReadWholeFile(card + kRelative);
  // An assertion, because the reads at offsets 228 to 243 need the full length.
  ASSERT_EQ(written.size(), 244u);
  EXPECT_EQ(written.substr(0, 228), defaultBlock_.substr(0, 228)) << "the rest of the default copy is kept";
  const Thresholds t = ThresholdsIn(written);
  EXPECT_EQ(t.ecoSpeed, 95u);
  EXPECT_EQ(t.ecoTime, 15u);
  EXPECT_EQ(t.parkSpeed, 12u);
  // 2 minutes and 30 seconds are stored as one number: 2 * 60 + 30 = 150.
  EXPECT_EQ(t.parkTime, 150u);
  EXPECT_EQ(ReadWholeFile(work_.File("Default.cfg")), defaultBlock_) << "the default file stays as shipped";
}

TEST_F(CardStepTest, ACardWithItsFileIsUpdatedInPlaceWithTheConfirmedValues) {
  const std::string card = MountUsbCard("sdb", kUsbReader, "8:16", "CARD");
  const Bytes onCard = DeviceBlock(7, 60, 5, 3, 60);
  // Must be on the card before Open, or the session would start with the 95.7 of Config.ini and
  // not with 60.
  FakeCardTree::PutFile(card + kRelative, onCard);
  Open();  // the window start takes the card's values ...
  EXPECT_FLOAT_EQ(session_.settings.ecoSpeed, 60.0f);
  EXPECT_EQ(session_.settings.parkingTime, 60);
  session_.config.SetValue(CFG_EcoSpeed, "88");  // ... and the user then confirms new ones
  session_.config.SetValue(CFG_ParkingMinTime, "4");
  session_.config.SetValue(CFG_ParkingSecTime, "0");

  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::UpdatedCard);
  const Bytes written = ReadWholeFile(card + kRelative);
  // The unchanged part comes from the card's own file, not from the default copy.
  EXPECT_EQ(written.substr(0, 228), onCard.substr(0, 228));
  const Thresholds t = ThresholdsIn(written);
  EXPECT_EQ(t.ecoSpeed, 88u);
  EXPECT_EQ(t.parkTime, 240u);
  EXPECT_FLOAT_EQ(session_.settings.ecoSpeed, 88.0f) << "the analysis uses the confirmed values";
}

TEST_F(CardStepTest, SeveralCandidatesAreOfferedAndTheChosenOneOrATypedRootGetsTheFile) {
  const std::string first = MountUsbCard("sdb", kUsbReader, "8:16", "FIRST");
  const std::string second = MountUsbCard("sdc", kSecondUsbReader, "8:32", "SECOND");
  // A plain folder that is not mounted, so it is missing from the offered list and can be reached
  // only by typing it.
  const std::string typed = machine_.File("media/TYPED");
  std::filesystem::create_directories(typed);
  Open();

  chooser_.answerIndex = 1;
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::CreatedOnCard);
  EXPECT_EQ(chooser_.offered, (std::vector<std::string>{first, second}));
  EXPECT_FALSE(Exists(first + kRelative));
  EXPECT_EQ(ThresholdsIn(ReadWholeFile(second + kRelative)).parkSpeed, 12u);

  // Clears the result of the first round, so that the last check can tell whether the second round
  // wrote here again.
  std::filesystem::remove_all(second + "/CONFIG");
  chooser_.answerIndex = -1;
  chooser_.answerText = typed;
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::CreatedOnCard);
  EXPECT_TRUE(Exists(typed + kRelative));
  EXPECT_FALSE(Exists(first + kRelative) || Exists(second + kRelative));
}

TEST_F(CardStepTest, CancellingTheChoiceWritesNothingButStillRebuildsTheCaptions) {
  const std::string first = MountUsbCard("sdb", kUsbReader, "8:16", "FIRST");
  const std::string second = MountUsbCard("sdc", kSecondUsbReader, "8:32", "SECOND");
  Open();
  session_.config.SetValue(CFG_ParkingSpeed, "9");
  chooser_.cancel = true;
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::Cancelled);
  EXPECT_EQ(chooser_.asked, 1);
  EXPECT_FALSE(Exists(first + "/CONFIG") || Exists(second + "/CONFIG"));
  EXPECT_EQ(session_.ruleCaptions[TAB_PARK].rule, "Parked at 9.0 Km/h for 2:30");
}

TEST_F(CardStepTest, AFolderThatCannotBeMadeIsToldAsAFailedOpen) {
  const std::string card = MountUsbCard("sdb", kUsbReader, "8:16", "CARD");
  // A regular file already holds the folder's name, so the folder cannot be created.
  FakeCardTree::PutFile(card + "/CONFIG", "a file where the folder should be");
  Open();
  notifier_.Expect(card + kRelative + " open Failed.");
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::WriteFailed);
  EXPECT_EQ(notifier_.messages.back().text, card + kRelative + " open Failed.");
  EXPECT_EQ(notifier_.messages.back().icon, MessageIcon::Error);
}

TEST_F(CardStepTest, ConfirmedSettingsReachConfigIniBeforeTheCard) {
  const std::string card = MountUsbCard("sdb", kUsbReader, "8:16", "CARD");
  Open();
  session_.config.SetValue(CFG_BrakeSpeed, "14");
  session_.config.SetValue(CFG_EcoTime, "20");
  EXPECT_EQ(ApplyConfirmedSettings(session_, chooser_), CardStepOutcome::CreatedOnCard);
  const std::string ini = ReadWholeFile(work_.File("Config.ini"));
  // The newline in the search text keeps a longer number such as 140 from matching.
  EXPECT_NE(ini.find("BrakeSpeed=14\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("EcoTime=20\n"), std::string::npos) << ini;
  EXPECT_EQ(ThresholdsIn(ReadWholeFile(card + kRelative)).ecoTime, 20u);
}

// What reaches the camera's card lies in each threshold's range: a
// configured value no camera knows is told and the shipped one written, never
// a value clamped to the 32 bits of the file.
TEST_F(CardStepTest, AValueOutsideItsRangeNeverReachesTheCard) {
  const std::string card = MountUsbCard("sdb", kUsbReader, "8:16", "CARD");
  Open();
  // This is 2 to the power of 32, one more than the field can hold; cut to 32 bits it would become
  // 0.
  session_.config.SetValue(CFG_EcoSpeed, "4294967296");
  session_.config.SetValue(CFG_EcoTime, "99999999999");
  notifier_.Expect("EcoSpeed=4294967296 in Config.ini is not a number from 10 to 250 Km/h: 80 is used");
  notifier_.Expect("EcoTime=99999999999 in Config.ini is not a number from 1 to 3600 s: 10 is used");
  EXPECT_EQ(RunCardStep(session_, chooser_), CardStepOutcome::CreatedOnCard);
  const Thresholds t = ThresholdsIn(ReadWholeFile(card + kRelative));
  EXPECT_EQ(t.ecoSpeed, 80u);
  EXPECT_EQ(t.ecoTime, 10u);
  // The thresholds that are in range still come from Config.ini, so one bad value does not reset
  // the others.
  EXPECT_EQ(t.parkSpeed, 12u);
  EXPECT_EQ(t.parkTime, 150u);
}

// At the window's start a Config.ini that is no configuration is told first,
// for what it is, and none of its keys is told on its own.
TEST_F(CardStepTest, AConfigIniThatIsNoConfigurationIsToldFirstAndNoneOfItsKeys) {
  // The length 25 is given because the text starts with a zero byte, where a plain C string would
  // end. Its EcoSpeed=-1 is out of range but must not get a message of its own.
  const std::pair<std::string, const char*> cases[] = {
      {"", "it is empty"},
      {std::string("\0\x01\x02\x03[Config]\nEcoSpeed=-1\n", 25), "it is not a text file"},
  };
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(why);
    std::ofstream(work_.File("Config.ini"), std::ios::binary | std::ios::trunc) << bytes;
    // A fresh recorder and session for each case keep messages[0] the first message of this start.
    RecordingNotifier told;
    const std::string first = "Cannot use " + work_.File("Config.ini") + ": " + why +
                              ". Every setting reads as 0, and the analysis uses its shipped thresholds.";
    told.Expect(first);
    // What follows from every setting reading 0: no file the keys would name.
    told.ExpectContaining("device configuration file");
    told.ExpectContaining("fuel database");
    told.ExpectContaining("GIS");
    AnalysisSession session;
    OpenSession(session, work_.Path(), told, tree_.Roots());
    ASSERT_FALSE(told.messages.empty());
    EXPECT_EQ(told.messages[0], (RecordingNotifier::Message{first, MessageIcon::Warning}));
    // The shipped value, not the 15 that SetUp wrote before the file was overwritten.
    EXPECT_EQ(session.settings.ecoTime, 10);
  }
}

}  // namespace
