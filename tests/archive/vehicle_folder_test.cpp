/*
 * Checks how a vehicle's name becomes one folder name, with unfit bytes written as "%" and two hex
 * digits, and which names are refused with a reason instead.
 */
#include "archive/vehicle_folder.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorvan;

namespace {

using quorvan::VehicleFolderName;

TEST(VehicleFolderTest, ANameIsOneFolderOfItsOwnInsideTheArchive) {
  // Some characters are escaped only for their place: a dot at the start, a dot or space at the
  // end. So "end. " becomes "end.%20" and keeps its dot.
  const std::pair<std::string, std::string> cases[] = {
      {"0000", "0000"},
      {"品川 300 あ 12-34", "品川 300 あ 12-34"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"../../etc", "%2E.%2F..%2Fetc"},
      {"a/b", "a%2Fb"},
      {"a%2Fb", "a%252Fb"},  // the escape itself is escaped, so the two stay apart
      {"x\\y", "x%5Cy"},
      {std::string("nul\0x", 5), "nul%00x"},
      {"tab\there", "tab%09here"},
      {"van: 7?", "van%3A 7%3F"},
      {".hidden", "%2Ehidden"},
      {"end. ", "end.%20"},
      {"end.", "end%2E"},
  };
  // A set drops repeats, so its final size equals the number of cases only if no two names
  // collide.
  std::set<std::string> folders;
  for (const auto& [name, folder] : cases) {
    const auto got = VehicleFolderName(name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(*got, folder) << name;
    EXPECT_EQ(got->find('/'), std::string::npos);
    EXPECT_EQ(got->find('\0'), std::string::npos);
    folders.insert(*got);
  }
  EXPECT_EQ(folders.size(), std::size(cases)) << "no two names share a folder";
}

TEST(VehicleFolderTest, AnEmptyOverlongOrMisencodedNameIsRefusedWithWhy) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty"},
      {std::string(81, 'a'), "longer than 80 bytes"},
      {"\xff\xfe", "not UTF-8"},
      {"\xc0\xaf", "not UTF-8"},      // an overlong "/"
      {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
      {"abc\xe3\x81", "not UTF-8"},   // cut short
  };
  for (const auto& [name, why] : cases) {
    std::string error;
    EXPECT_FALSE(VehicleFolderName(name, &error)) << name;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
  // The limit itself still passes: 80 bytes are taken, 81 refused. The error argument may be left
  // out.
  EXPECT_TRUE(VehicleFolderName(std::string(80, 'a')));
}

}  // namespace
