/*
 * Checks how a board row is turned into a state report and how the reason for a halted job is
 * worked out from its status, result and notes. The table calls the classification directly on
 * rows built in memory. The second test renders one such row, then writes a board in a scratch
 * directory and asks for the report by job id.
 */
#include "frobbits/development.hpp"

#include <gtest/gtest.h>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits::development {
namespace {

// Only the fields that the classification reads can be set; the rest stay empty.
WorkboardRow row(std::string status, std::string result, std::string notes = "") {
  return {"job-1", std::move(status), "", "", std::move(result), "", "", std::move(notes)};
}

TEST(DevelopmentState, BlockKindTable) {
  struct Case {
    WorkboardRow row;
    std::string kind;
  };
  // The status is weighed first: "completed" gives none and "pending" gives provider-capacity,
  // whatever the result says. The result markers are case-sensitive and are found inside longer
  // text. For a returned job the intent marker counts only in the notes, and without one the kind
  // is the repair one.
  const std::vector<Case> cases = {
      {row("completed", "CANNOT-FIX"), "none"},
      {row("pending", "NEEDS-CONTEXT shielding rejected"), "provider-capacity"},
      {row("blocked", "NEEDS-CONTEXT"), "context-required"},
      {row("returned", "x CANNOT-FIX y"), "context-required"},
      {row("open", "no .hs compiler location"), "context-required"},
      {row("blocked", "needs-context"), "capability-or-context"},
      {row("blocked", "shielding rejected"), "policy-boundary"},
      {row("blocked", "compiler-silencing pragma rejected"), "policy-boundary"},
      {row("blocked", ""), "capability-or-context"},
      {row("returned", "", "development-intent=implementation; x"), "bounded-implementation-exhausted"},
      {row("returned", "", "development-intent=repair"), "bounded-repair-exhausted"},
      {row("returned", "development-intent=implementation"), "bounded-repair-exhausted"},
      {row("Blocked", ""), "none"},
      {row("running", ""), "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(developmentBlockKind(c.row), c.kind) << c.row.rowStatus << " / " << c.row.rowResultRef;
}

TEST(DevelopmentState, EmptyFieldsAndTheCommand) {
  EXPECT_EQ(renderDevelopmentState(row("open", "")),
            "development-state: ok\njob-id: job-1\nstatus: open\noperator: unassigned\nblock-kind: none\nupdated: \n"
            "evidence-ref: none\nresult:\nnone\nnotes: \n");
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  ASSERT_TRUE(workboard::ensureWorkboardReady());
  auto rows = workboard::readWorkboardRows().value();
  // Two rows share the id; the report must show the first, the blocked one.
  rows.push_back({"dev-1", "blocked", "s", "ann", "r", "e", "", "n"});
  rows.push_back({"dev-1", "open", "", "", "", "", "", ""});
  ASSERT_TRUE(workboard::writeWorkboardRows(rows));
  EXPECT_EQ(developmentStateRoute("dev-1"),
            "development-state: ok\njob-id: dev-1\nstatus: blocked\noperator: ann\nblock-kind: capability-or-context\n"
            "updated: s\nevidence-ref: e\nresult:\nr\nnotes: n\n");
  EXPECT_EQ(developmentStateRoute("DEV-1"), "development-state: unknown job: DEV-1");
}

}  // namespace
}  // namespace frobbits::development
