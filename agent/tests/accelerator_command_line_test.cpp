/*
 * Drives the accelerator's command entry point from several threads at once and checks the tables
 * that describe its routes. The threads share no state in memory here; they meet in the state
 * file, which init creates first and which is read back once all of them have joined.
 */
#include "accelerator/command_line.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "accelerator/state_file.hpp"
#include "scratch_world.hpp"

namespace accelerator {
namespace {

using frobbits::testing::ScratchWorld;

// Each command is one locked read-change-write of the state file, so commands running at the
// same moment each keep their change.
TEST(AcceleratorCommandLine, ConcurrentUpdatesLoseNoChange) {
  ScratchWorld world;
  ASSERT_EQ(go("init", {"w", "q", "n", "--slots", "1"}), "wrote ./brannock/accelerators/w/q/n.json");
  constexpr int kThreads = 6;
  constexpr int kEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop changes it while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        (void)go("attempt", {"w", "q", "n", "ed", "1", "--note", std::to_string(t) + "-" + std::to_string(i)});
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto state = readStateFile("./brannock/accelerators/w/q/n.json");
  ASSERT_TRUE(state.ok()) << state.error();
  // Six threads with five attempts each must leave 30 entries in the one cell; an update that
  // overwrote another would leave fewer.
  EXPECT_EQ(state->stateSlots[0].slotAgents[0].second.cellAttempts.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(AcceleratorCommandLine, RouteTables) {
  const auto routes = verifiedRoutes();
  ASSERT_EQ(routes.size(), 4u);
  EXPECT_EQ(routes[0].routeOption, "--list");
  EXPECT_TRUE(routes[0].routeArgs.empty());
  EXPECT_NE(routes[3].routePrecog.find("\"cursor=1\""), std::string::npos);
  const auto optouts = routeOptouts();
  ASSERT_EQ(optouts.size(), 6u);
  EXPECT_EQ(corvane::textform::showAt(10, optouts[5]),
            R"(RouteOptout {routeOptoutOption = "advance", routeOptoutReason = "mutates accelerator cursor"})");
}

}  // namespace
}  // namespace accelerator
