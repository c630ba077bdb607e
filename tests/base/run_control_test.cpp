#include "base/run_control.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvan;

namespace {

class PositionLog : public NullRunObserver {
 public:
  void SetPosition(int64_t position) override { positions.push_back(position); }
  std::vector<int64_t> positions;
};

// A short pass tells every position; a long one about a thousand, evenly
// spread, and always its last.
TEST(PositionTeller, TellsAShortPassWholeAndALongPassInAThousandSteps) {
  PositionLog shortPass;
  PositionTeller few(&shortPass, 120);
  for (int64_t i = 1; i < 120; ++i) few.Tell(i);
  few.Flush();
  ASSERT_EQ(shortPass.positions.size(), 119u);
  EXPECT_EQ(shortPass.positions.front(), 1);
  EXPECT_EQ(shortPass.positions.back(), 119);

  PositionLog longPass;
  PositionTeller many(&longPass, 1000000);
  for (int64_t i = 1; i <= 999999; ++i) many.Tell(i);
  many.Flush();
  EXPECT_GE(longPass.positions.size(), 999u);
  EXPECT_LE(longPass.positions.size(), 1001u);
  EXPECT_EQ(longPass.positions.front(), 1);
  EXPECT_EQ(longPass.positions.back(), 999999);
  for (size_t k = 1; k + 1 < longPass.positions.size(); ++k)
    EXPECT_EQ(longPass.positions[k] - longPass.positions[k - 1], 1000) << k;

  PositionTeller nobody(nullptr, 10);
  nobody.Tell(3);
  nobody.Flush();  // nothing to call, nothing to crash
}

}  // namespace
