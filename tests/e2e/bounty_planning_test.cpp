// Bounty planning end to end: `challenge-accelerate-run` against the Pallex stand-in, its
// planned and reuse reports and what they leave; the budget and reply verdicts of the planning
// run in this process; the refusals in their check order.
#include <gtest/gtest.h>

#include "text_counts.hpp"

#include <algorithm>
#include <filesystem>

#include "corvane/core/text.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/challenges/zuriduraza.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using corvane::testing::occurrences;

// Returns the whole line with its head, or "" when no line matches. A caller that cuts the head
// off with substr then gets an out_of_range exception, so a missing line fails the test.
std::string lineStarting(const std::string& text, const std::string& head) {
  for (const auto& line : lineFeedLines(text))
    if (line.starts_with(head)) return std::string(line);
  return "";
}

// With the error code a missing tmp directory gives an empty range instead of an exception, and so
// counts as no file left.
bool leftPlanFile(const World& world) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(world.root() / "tmp", ec))
    if (e.path().filename().string().starts_with("frobbits-accelerator-")) return true;
  return false;
}

// The name must be one of the seeded agents, as the search result is dereferenced unchecked. The
// copy lets a test change an agent without touching the seed.
frobbits::FrobbitOperator seedAgent(const std::string& name) {
  const auto& agents = frobbits::seedAgents();
  return *std::find_if(agents.begin(), agents.end(), [&](const auto& a) { return a.operatorName == name; });
}

class BountyPlanning : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    // This mapping is what lets the planning reach Pallex. The test without Pallex builds its own
    // world and leaves this line out.
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  World world_;
};

TEST_F(BountyPlanning, APlannedRunThenTheReuseReport) {
  const auto run = world_.run("corvane-agent", {"challenge-accelerate-run", "bounty-json-lines-001", "ledger"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = lineFeedLines(run.out);
  ASSERT_GE(lines.size(), 22u) << run.out;
  // The figures after metered-worker-turns are the turns the plan takes and the budget of the
  // bounty: 8 of 18.
  const std::vector<std::string> head = {"challenge-accelerate-run: planned",
                                         "bounty: bounty-json-lines-001",
                                         "operator: ledger",
                                         "reward: none (planning alone is not a completed coding challenge)",
                                         "metered-worker-turns: 8/18",
                                         "wallet-spend: 0"};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  ASSERT_TRUE(lines[6].starts_with("workflow-id: ")) << run.out;
  // 13 is the length of "workflow-id: ", and 19 further down that of "accelerator-state: ".
  const std::string workflowId(lines[6].substr(13));
  EXPECT_NE(workflowId, "none");
  EXPECT_TRUE(lines[7].starts_with("accelerator-state: ")) << lines[7];
  EXPECT_TRUE(fs::exists(std::string(lines[7].substr(19)))) << lines[7];
  // These eight lines stand at 8 to 15. The empty one closes the transcript of several lines, and
  // the landing answer follows it.
  const std::vector<std::string> rest = {"plan-version: 1",
                                         "stable-stages: 4",
                                         "metered-worker-turns: 8",
                                         "provider-cost: free; controlled by Quarn allocation",
                                         "accelerate:",
                                         "accelerate-file: ok",
                                         "",
                                         "landed: ok"};
  for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(lines[8 + i], rest[i]) << i;
  EXPECT_EQ(lines[19], "view: frobbits returns");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "bounty-ledger: recorded");

  const auto log = world_.read(".frobbits-evaluation/evaluations.log");
  // One run leaves exactly one record, whatever the number of stages.
  EXPECT_EQ(occurrences(log, "FROBBITS_DRILL_RECORD"), 1u) << log;
  for (const char* field :
       {"provider: frobbits/accelerate/pallex", "operator: ledger", "bounty-id: bounty-json-lines-001",
        "terminal-status: planned", "metered-worker-turns: 8", "worker-turn-budget: 18", "wallet-spend: 0",
        "evidence-kind: vadire-accelerate-plan"})
    EXPECT_NE(log.find(field), std::string::npos) << field;
  // The reference is the run's id plus "-transcript.txt". Cutting that ending off gives the id,
  // which also names the gearbox log in the same directory.
  const std::string ref = lineStarting(run.out, "evidence-ref: ").substr(14);
  const std::string id = ref.substr(0, ref.size() - std::string("-transcript.txt").size());
  EXPECT_TRUE(id.starts_with("challenge-accelerate-bounty-json-lines-001-")) << id;
  EXPECT_EQ(world_.read(".frobbits-evaluation/evidence/" + id + "-gearbox.log"), "bounty-id: bounty-json-lines-001");
  const auto rows = world_.read(".frobbits-evaluation/bounty-attempts.tsv");
  // The leading line feed ties the match to the start of a row. The columns after "planned" are
  // turns 8, spend 0, reward 0 and placement none: planning earns nothing.
  EXPECT_NE(rows.find("\nbounty-json-lines-001\tledger\tplanned\t8\t0\t0\tnone\t" + ref + "\t"), std::string::npos)
      << rows;
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].starts_with("accelerate-file\t")) << calls[0];
  const auto plan = world_.read("standin-world/pallex/captures/0001.txt");
  for (const char* part : {"QX_FORK_ACCELERATOR_V1", "respect mirelant turn budget", "bounty-json-lines-001"})
    EXPECT_NE(plan.find(part), std::string::npos) << part;
  // The plan file in tmp is needed only while Pallex runs and must be gone afterwards.
  EXPECT_FALSE(leftPlanFile(world_));

  // The same bounty and operator again: the stored workflow is named, Pallex is not called a
  // second time and the ledger keeps its single planned row.
  const auto again = world_.run("corvane-agent", {"challenge-accelerate-run", "bounty-json-lines-001", "ledger"});
  EXPECT_TRUE(again.out.starts_with("challenge-accelerate-run: reusable\nworkflow-id: " + workflowId +
                                    "\nplanning: not regenerated\n"))
      << again.out;
  EXPECT_EQ(world_.callsOf("pallex").size(), 1u);
  EXPECT_EQ(occurrences(world_.read(".frobbits-evaluation/bounty-attempts.tsv"), "\tplanned\t"), 1u);

  // Another firm plans the same bounty for itself.
  const auto other = world_.run("frobbits", {"challenge-accelerate-run", "bounty-json-lines-001", "quartz"});
  EXPECT_TRUE(other.out.starts_with("challenge-accelerate-run: planned\n")) << other.out;
  // Reuse depends on the operator too, so quartz gets a workflow of its own.
  EXPECT_NE(lineStarting(other.out, "workflow-id: "), "workflow-id: " + workflowId);
}

// The planning run itself, on a bounty the catalogue's step table does not know (four steps).
class PlanningRun : public BountyPlanning {
 protected:
  // Calls the planning directly, without the command's checks of bounty and operator. The InWorld
  // lasts for this one call, so each plan enters the world afresh.
  std::string plan(std::int64_t budget) {
    const InWorld in(world_);
    frobbits::VadireBounty bounty;
    bounty.bountyId = "bounty-test-steps";
    bounty.bountyMaxMirelantTurns = budget;
    bounty.bountyPrompt = "do it";
    bounty.bountyAcceptance = "it is done";
    return frobbits::challenges::runBounty(bounty, seedAgent("ledger"));
  }
};

TEST_F(PlanningRun, TheBudgetDecidesWhetherPallexIsAsked) {
  struct Case {
    std::int64_t budget;
    std::string transcript;  // "" when Pallex is asked
  };
  // The four steps need 8 turns, so 7 is the largest budget refused and 8 the smallest accepted.
  // Zero and negative budgets get a different reason from those that are merely too small.
  const Case cases[] = {{0, "planning has no stages"},
                        {-3, "planning has no stages"},
                        {3, "budget: accepted dependency graph exceeds worker-turn budget"},
                        {7, "budget: accepted dependency graph exceeds worker-turn budget"},
                        {8, ""}};
  // Counts the runs that should have reached Pallex. The call log is compared after each case, so
  // a refused budget that still called it would fail at once.
  std::size_t asked = 0;
  for (const auto& c : cases) {
    const auto report = plan(c.budget);
    const auto lines = lineFeedLines(report);
    ASSERT_GT(lines.size(), 9u) << report;
    if (c.transcript.empty()) {
      ++asked;
      EXPECT_EQ(lines[0], "challenge-accelerate-run: planned") << report;
      EXPECT_EQ(lines[4], "metered-worker-turns: 8/8");
    } else {
      EXPECT_EQ(lines[0], "challenge-accelerate-run: blocked") << c.budget;
      // A plan refused for its budget is charged no turns, and the budget is printed as given,
      // even -3.
      EXPECT_EQ(lines[4], "metered-worker-turns: 0/" + std::to_string(c.budget));
      EXPECT_EQ(lines[6], "workflow-id: none");
      EXPECT_EQ(lines[7], "accelerator-state: planning did not reach accepted state");
      EXPECT_EQ(lines[8], c.transcript);
      EXPECT_EQ(lines[9], "landed: ok") << report;  // no empty line after a one-line transcript
    }
    EXPECT_EQ(world_.callsOf("pallex").size(), asked) << c.budget;
  }
  // Every run left its own row, blocked ones included.
  const auto rows = world_.read(".frobbits-evaluation/bounty-attempts.tsv");
  // Five cases give five rows. The leading line feed counts only matches at the start of a row.
  EXPECT_EQ(occurrences(rows, "\nbounty-test-steps\tledger\t"), 5u) << rows;
}

TEST_F(PlanningRun, TheReplyAndExitStatusDecideTheVerdict) {
  struct Case {
    std::string out;
    int code;
    std::string status;
  };
  // The marker may stand anywhere in the output, as the third case shows, but it counts only with
  // exit status 0. An empty reply and one without the marker both block.
  const Case cases[] = {{"", 0, "blocked"},
                        {"plan refused", 0, "blocked"},
                        {"xx accelerate-file: ok yy", 0, "planned"},
                        {"accelerate-file: ok", 3, "blocked"}};  // a failed run carrying the marker
  for (const auto& c : cases) {
    // Each case queues its own reply just before its run. The last case follows an accepted plan
    // for the same bounty and operator and is still blocked, so this call does not reuse the
    // earlier plan.
    world_.queueReply("pallex", c.out, c.code);
    const auto report = plan(18);
    const auto lines = lineFeedLines(report);
    EXPECT_EQ(lines[0], "challenge-accelerate-run: " + c.status) << c.out << "\n" << report;
    // Once Pallex has been asked, the 8 turns are charged even if the reply blocks the plan,
    // unlike a refusal for the budget, which shows 0.
    EXPECT_EQ(lines[4], "metered-worker-turns: 8/18");
    if (c.status == "blocked") {
      EXPECT_EQ(lines[6], "workflow-id: none");
      EXPECT_EQ(lines[7], "accelerator-state: planning did not reach accepted state");
    } else {
      EXPECT_NE(lines[6], "workflow-id: none");
    }
    if (c.code != 0) {
      // For a failed run the notice of the exit status stands first under "accelerate:", ahead of
      // anything Pallex printed.
      EXPECT_NE(report.find("accelerate:\npallex exited nonzero: "), std::string::npos) << report;
    }
  }
  EXPECT_FALSE(leftPlanFile(world_));
}

TEST(BountyPlanningUnresolved, NoPallexWritesNothing) {
  World world;
  // The resolver is configured but no program is mapped for Pallex, so the run ends before any
  // record or ledger row is made.
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  const auto run = world.run("corvane-agent", {"challenge-accelerate-run", "bounty-json-lines-001", "ledger"});
  EXPECT_TRUE(run.out.starts_with("challenge-accelerate-run: pallex unavailable\nerror: ")) << run.out;
  EXPECT_EQ(occurrences(run.out, "\n"), 2u) << run.out;  // the two lines and the program's own line end
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/evaluations.log"));
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/bounty-attempts.tsv"));
}

TEST_F(BountyPlanning, RefusalsInCheckOrder) {
  {
    // The inner block ends the InWorld before the commands below are started as programs of their
    // own. The profiles written here stay on disk for them.
    const InWorld in(world_);
    auto agents = frobbits::seedAgents();
    // This agent is given the accelerate tool, so its refusal can only be about rank.
    auto rankless = seedAgent("wrench");
    rankless.operatorName = "toolbit";
    rankless.operatorTools.push_back("accelerate");
    // A copy of ledger has the rank and the tool, but no firm lists the new name, so only the last
    // check can stop it.
    auto loner = seedAgent("ledger");
    loner.operatorName = "loner";
    agents.push_back(rankless);
    agents.push_back(loner);
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(agents).ok());
  }
  struct Case {
    std::string bounty;
    std::string op;
    std::string out;
  };
  const std::string unknown = "challenge-accelerate-run: unknown bounty: ";
  // Each case passes the checks before the one it tests. The first has both a wrong bounty and a
  // wrong operator, and the bounty is reported. The second shows that bounty ids are
  // case-sensitive.
  const std::vector<Case> cases = {
      {"bounty-nope", "nobody", unknown + "bounty-nope\n" + frobbits::catalog::vadireBountiesText()},
      {"BOUNTY-JSON-LINES-001", "ledger", unknown + "BOUNTY-JSON-LINES-001\n" + frobbits::catalog::vadireBountiesText()},
      {"bounty-json-lines-001", "nobody", "challenge-accelerate-run: unknown operator: nobody"},
      {"bounty-json-lines-001", "toolbit", "challenge-accelerate-run: operator must be vadire rank: toolbit"},
      {"bounty-json-lines-001", "arbiter",
       "challenge-accelerate-run: operator lacks accelerate access: arbiter\n"
       "need accelerate tool or buy-powerup arbiter accelerate-planner\n"},
      {"bounty-json-lines-001", "loner", "challenge-accelerate-run: operator is not attached to a firm: loner"},
  };
  for (const auto& c : cases) {
    const auto run = world_.run("corvane-agent", {"challenge-accelerate-run", c.bounty, c.op});
    EXPECT_EQ(run.out, c.out + "\n") << c.bounty << " " << c.op;
  }
  // Checked after all six refusals: none may call Pallex or leave a file, not even the power-up
  // inventory that the arbiter answer hints at.
  EXPECT_TRUE(world_.callsOf("pallex").empty());
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/bounty-attempts.tsv"));
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evaluations.log"));
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/powerup-inventory.tsv"));
}

}  // namespace
}  // namespace corvane::e2e
