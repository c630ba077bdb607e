// Blocks made on helper threads and taken in order: every block once and in
// order whatever thread made it, a stop asked by the taker, and a failure on
// a helper handed to the caller instead of ending the process or hanging.
#include "base/ordered_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quorvan;

namespace {

TEST(OrderedBlocks, EveryBlockIsTakenOnceInOrder) {
  for (const unsigned helpers : {0u, 1u, 4u}) {
    std::vector<std::string> taken;
    const bool whole = quorvan::MakeBlocksInOrder(
        200, helpers, 2 * helpers,
        [](int k, std::string& text) { text = std::to_string(k) + std::string(static_cast<size_t>(k % 7), '.'); },
        [&](const std::string& text) {
          taken.push_back(text);
          return true;
        });
    EXPECT_TRUE(whole);
    ASSERT_EQ(taken.size(), 200u) << helpers;
    for (int k = 0; k < 200; ++k) EXPECT_EQ(taken[static_cast<size_t>(k)], std::to_string(k) + std::string(k % 7, '.'));
  }
}

TEST(OrderedBlocks, ATakerThatStopsEndsTheWork) {
  int taken = 0;
  EXPECT_FALSE(quorvan::MakeBlocksInOrder(
      1000, 4, 8, [](int, std::string& text) { text = "x"; }, [&](const std::string&) { return ++taken < 10; }));
  EXPECT_EQ(taken, 10);
}

TEST(OrderedBlocks, AFailureInAnyBlockReachesTheCaller) {
  for (const unsigned helpers : {0u, 4u}) {
    int taken = 0;
    EXPECT_THROW(quorvan::MakeBlocksInOrder(
                     500, helpers, 2 * helpers,
                     [](int k, std::string& text) {
                       if (k == 137) throw std::bad_alloc();
                       text = "x";
                     },
                     [&](const std::string&) {
                       ++taken;
                       return true;
                     }),
                 std::bad_alloc)
        << helpers;
    EXPECT_LE(taken, 137) << "no block after the failed one is taken";
  }
}

// The calling thread's own block fails while a helper is still writing
// its block: the helpers finish with their blocks before the blocks go.
TEST(OrderedBlocks, AFailureOfTheCallingThreadWaitsForTheHelpers) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> helperWriting{false};
  EXPECT_THROW(quorvan::MakeBlocksInOrder(
                   64, 3, 8,
                   [&](int, std::string& text) {
                     if (std::this_thread::get_id() == caller) {
                       while (!helperWriting) std::this_thread::yield();
                       throw std::bad_alloc();
                     }
                     helperWriting = true;
                     for (int piece = 0; piece < 256; ++piece) text.append(16384, 'x');
                   },
                   [](const std::string&) { return true; }),
               std::bad_alloc);
}

}  // namespace
