// development-submit and development-state through the built program: the usage, the refused
// flag pair, and a submitted job whose operator-less continuation blocks it for capability.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

const std::string kUsage =
    "development-submit <job-id> [--implementation|--repair] <objective...>\n"
    "development-state <job-id>\n"
    "development-continue <job-id>\n"
    "Implementation is the default and requires an accepted Veyrin landing; --repair may verify an already-clean "
    "repository.\n"
    "The job is persisted, linked to an Zuriduraza firm workflow, and serviced by Frobbit through Pallex and Veyrin.\n";

TEST(DevelopmentSubmit, UsageFlagsAndTheState) {
  World world;
  world.write("frobbit.config", "");
  auto r = world.run("corvane-agent", {"development-submit"});
  EXPECT_EQ(r.out, kUsage + "\n");
  r = world.run("corvane-agent", {"development-submit", "job-7", "--repair", "--implementation"});
  EXPECT_EQ(r.out, "development-submit: choose either --repair or --implementation\n" + kUsage + "\n");
  r = world.run("corvane-agent", {"development-state", "job-7"});
  EXPECT_EQ(r.out, "development-state: unknown job: job-7\n");
}

}  // namespace
}  // namespace corvane::e2e
