/*
 * Checks the report that realizing a workboard job produces, and which work is started on the way.
 * The plan picks a route from the job's kind, reaches outside work through a set of replaceable
 * routines, and joins a provider header to what the chosen routine returns. The first test uses a
 * real scratch board; the later plan tests pass in recording routines, so nothing is compiled or
 * dispatched. Each of those compares two things: the exact report text and the ordered list of
 * routines that ran.
 */
#include "frobbits/workboard/realize_plan.hpp"

#include <gtest/gtest.h>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/realize.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

const WorldJob kSeedJob{"job-seed-l2-eval-001", "t", "assigned", Rank::Vadire, {}, 0, 1, 0, "d"};

TEST(RealizePlan, SeedJobsGetTheirCommandNote) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  ASSERT_TRUE(updateWorkboardJob(kSeedJob.jobId, [](WorkboardRow r) {
    r.rowStatus = "assigned";
    r.rowOperator = "ledger";
    return r;
  }));
  // The job value holds no operator, so the name "ledger" can only come from the row written
  // above.
  EXPECT_EQ(realizeAssignedJob(kSeedJob),
            "provider: pallex seed route\noperator: ledger (vadire)\n"
            "note: run frobbits seed-run-level-2 for job job-seed-l2-eval-001\n");
  // The note runs nothing: the job stays assigned.
  EXPECT_EQ(readWorkboardRows()->at(9).rowStatus, "assigned");
  // A row that names no known agent shows the empty name and the lowest rank.
  EXPECT_EQ(realizationPlan("", Rank::PreFrobbit, "pacing-seed", kSeedJob),
            "provider: pallex seed route\noperator:  (pre-frobbit)\n"
            "note: run frobbits seed-run-level-2 for job job-seed-l2-eval-001\n");
}

// The text after the prefix is read as an integer literal: leading zeros, leading spaces,
// parentheses, hex and a minus sign are accepted, while trailing spaces and fractions are not. In
// "drill-compile-stage--1" the first dash ends the prefix and the second is the sign, giving -1.
// An id that parses still has a drill only for stages 1 to 7, so 008 reads as 8 and maps to
// nothing.
TEST(RealizePlan, DrillOfACompilerJob) {
  const std::pair<std::string, std::optional<std::int64_t>> stages[] = {
      {"drill-compile-stage-4", 4},   {"drill-compile-stage-004", 4}, {"drill-compile-stage-0004", 4},
      {"drill-compile-stage- 3", 3},  {"drill-compile-stage-(0x2)", 2}, {"drill-compile-stage--1", -1},
      {"drill-compile-stage-", {}},   {"drill-compile-stage-3 ", {}},  {"drill-compile-stage-2.5", {}},
      {"Drill-compile-stage-2", {}},  {"drill-hs-101", {}},
  };
  for (const auto& [id, stage] : stages) EXPECT_EQ(drillStageFromWorkboardJobId(id), stage) << id;
  for (int stage = 1; stage <= 7; ++stage)
    EXPECT_EQ(canonicalDrillForWorkboardJob("drill-compile-stage-" + std::to_string(stage)),
              "drill-hs-" + std::to_string(stage) + "01");
  for (const char* none : {"drill-compile-stage-008", "drill-compile-stage--1", "drill-compile-stage-0", "drill-hs-101"})
    EXPECT_EQ(canonicalDrillForWorkboardJob(none), std::nullopt) << none;
}

// Fixed routines that record what ran, and the answers of the gate and of the stores.
struct Recorded {
  // Holds only the routines that do work, in call order. Reads of the target and of the link set
  // flags instead, so they don't disturb the comparison.
  std::vector<std::string> ran;
  // Unset means that the gate lets the operator pass; a text is the reason it gives for refusing.
  std::optional<std::string> gateRefusal;
  // Has three states that the plan treats separately for bounties: an error, a successful read
  // without a target, and a target.
  corvane::Result<std::optional<CompileTarget>> target = std::optional<CompileTarget>{};
  // Empty stands for a job without a link, in which case a bounty is implemented under its own job
  // id.
  std::string link;
  bool linkRead = false;
  bool targetRead = false;

  // The lambdas capture this object by pointer, so it must outlive the routines and stay where it
  // is. In return, a field changed after this call affects routines already built, which the
  // bounty checks use.
  RealizationRoutines routines() {
    RealizationRoutines r;
    // This text ends in a newline and the others for drills don't. The plan adds one more after
    // each, so the assessment report ends in a blank line.
    r.assessDrill = [this](const std::string& d) { ran.push_back("assess " + d); return "assessed " + d + "\n"; };
    r.drillRunOnly = [this](const std::string& d) { ran.push_back("run " + d); return "ran " + d; };
    r.drillFixRun = [this](const std::string& d) { ran.push_back("fix " + d); return "fixed " + d; };
    r.implementBounty = [this](const std::string& id, const std::string& manager, const CompileTarget&) {
      ran.push_back("implement " + id + " by " + manager);
      return "implemented " + id;
    };
    r.compilerGate = [this](const std::string&) -> corvane::Result<void> {
      if (gateRefusal) return corvane::fail(*gateRefusal);
      return corvane::success();
    };
    r.compileTarget = [this] {
      targetRead = true;
      return target;
    };
    r.workflowLink = [this](std::string_view) {
      linkRead = true;
      return link;
    };
    r.dispatch = [this](const std::vector<WorldJob>& jobs) {
      ran.push_back("dispatch " + jobs.at(0).jobId);
      return std::string("dispatched\n");
    };
    return r;
  }
};

CompileTarget targetOf(CompileMode mode) {
  CompileTarget t;
  t.ctMode = mode;
  return t;
}

WorldJob jobOf(const std::string& id) { return WorldJob{id, "t", "assigned", Rank::Frobbit, {}, 0, 1, 0, "d"}; }

// The drill mapping decides first: without a drill the job falls back to dispatch, even when the
// gate would refuse the operator. With a drill, a refusal blocks the job. After that only a
// closed-loop target selects the fixing run; a format-only target, no target and a failed read all
// lead to the plain run. For example, "drill-compile-stage-002" gives stage 2 and drill-hs-201,
// while the report keeps the job id as it was written.
TEST(RealizePlan, CompilerJobs) {
  const std::string refusal = "operator wrench has not passed veyrin-closed-loop-foundation";
  const struct {
    const char* name;
    std::string jobId;
    std::optional<std::string> gateRefusal;
    corvane::Result<std::optional<CompileTarget>> target;
    std::string report;
    std::vector<std::string> ran;
  } cases[] = {
      {"closed loop", "drill-compile-stage-002", std::nullopt, std::optional{targetOf(CompileMode::ClosedLoop)},
       "provider: frobbit/pallex/veyrin closed compile loop\noperator: wrench (frobbit)\ndrill-id: drill-hs-201\n"
       "workboard-job: drill-compile-stage-002\nfixed drill-hs-201\n",
       {"fix drill-hs-201"}},
      {"format only", "drill-compile-stage-2", std::nullopt, std::optional{targetOf(CompileMode::FormatOnly)},
       "provider: frobbit/pallex format-only drill\noperator: wrench (frobbit)\ndrill-id: drill-hs-201\n"
       "workboard-job: drill-compile-stage-2\nran drill-hs-201\n",
       {"run drill-hs-201"}},
      {"no target", "drill-compile-stage-002", std::nullopt, std::optional<CompileTarget>{},
       "provider: frobbit/pallex format-only drill\noperator: wrench (frobbit)\ndrill-id: drill-hs-201\n"
       "workboard-job: drill-compile-stage-002\nran drill-hs-201\n",
       {"run drill-hs-201"}},
      {"a target message is not shown", "drill-compile-stage-002", std::nullopt, corvane::fail("bad manifest"),
       "provider: frobbit/pallex format-only drill\noperator: wrench (frobbit)\ndrill-id: drill-hs-201\n"
       "workboard-job: drill-compile-stage-002\nran drill-hs-201\n",
       {"run drill-hs-201"}},
      {"refused by the gate", "drill-compile-stage-002", refusal, std::optional{targetOf(CompileMode::ClosedLoop)},
       "realization: blocked\noperator: wrench (frobbit)\nworkboard-job: drill-compile-stage-002\n"
       "qualification: veyrin-closed-loop-foundation required\nreason: " + refusal + "\n",
       {}},
      {"no drill at the stage", "drill-compile-stage-008", refusal, std::optional<CompileTarget>{},
       "provider: quarn:batch-components/1\noperator: wrench (frobbit)\n"
       "note: no drill mapping; fell back to quarn dispatch\ndispatched\n\n",
       {"dispatch drill-compile-stage-008"}},
      {"no stage", "drill-hs-101", std::nullopt, std::optional<CompileTarget>{},
       "provider: quarn:batch-components/1\noperator: wrench (frobbit)\n"
       "note: no drill mapping; fell back to quarn dispatch\ndispatched\n\n",
       {"dispatch drill-hs-101"}},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case keeps the list and the flags of one case out of the next.
    Recorded rec;
    rec.gateRefusal = c.gateRefusal;
    rec.target = c.target;
    EXPECT_EQ(realizationPlan("wrench", Rank::Frobbit, "pacing-compiler", jobOf(c.jobId), rec.routines()), c.report)
        << c.name;
    EXPECT_EQ(rec.ran, c.ran) << c.name;
    // A refused operator never has the compile target read.
    if (c.gateRefusal && c.ran.empty()) {
      // Only the blocked case gets here. The stage 8 case carries a refusal too, but it has
      // dispatched, so its list isn't empty.
      EXPECT_FALSE(rec.targetRead) << c.name;
    }
  }
}

TEST(RealizePlan, AssessmentBountySeedAndProductionJobs) {
  Recorded rec;
  const auto routines = rec.routines();
  const std::string assessment =
      "provider: criterion via quarn quality-rubric/1\noperator: arbiter (vadire)\nassessor-role: vadire\n"
      "subject-drill: drill-hs-101\nworkboard-job: assessment-impl-quality-001\nassessed drill-hs-101\n\n";
  // The second pass shows that an assessment isn't remembered: the same report comes back and the
  // routine runs again.
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ(realizationPlan("arbiter", Rank::Vadire, "pacing-assessment", jobOf("assessment-impl-quality-001"), routines),
              assessment);
  EXPECT_EQ(rec.ran, (std::vector<std::string>{"assess drill-hs-101", "assess drill-hs-101"}));

  const std::string head = "provider: frobbits/accelerate + frobbit/pallex/veyrin\noperator: ledger (vadire)\n"
                           "bounty-id: bounty-yaml-parser-001\nworkboard-job: bounty-yaml-parser-001\n";
  const WorldJob bounty = jobOf("bounty-yaml-parser-001");
  rec.ran.clear();
  rec.target = std::optional{targetOf(CompileMode::ClosedLoop)};
  EXPECT_EQ(realizationPlan("ledger", Rank::Vadire, "pacing-coding", bounty, routines),
            head + "implemented bounty-yaml-parser-001\n");
  // The link replaces the id handed to the implementing routine, while the report's bounty-id line
  // still shows the job's own id.
  rec.link = "wf-7";
  EXPECT_EQ(realizationPlan("ledger", Rank::Vadire, "pacing-coding", bounty, routines), head + "implemented wf-7\n");
  EXPECT_EQ(rec.ran, (std::vector<std::string>{"implement bounty-yaml-parser-001 by ledger", "implement wf-7 by ledger"}));
  rec.target = std::optional{targetOf(CompileMode::FormatOnly)};
  EXPECT_EQ(realizationPlan("ledger", Rank::Vadire, "pacing-coding", bounty, routines),
            head + "bounty implementation needs a closed-loop compile target in manifest.txt\n");
  rec.target = std::optional<CompileTarget>{};
  EXPECT_EQ(realizationPlan("ledger", Rank::Vadire, "pacing-coding", bounty, routines),
            head + "bounty implementation needs a closed-loop compile target in manifest.txt\n");
  // Cleared so that the check below speaks for the next call alone: the link is read even when the
  // target can't be. Unlike a compiler job, a bounty shows the target's error message.
  rec.linkRead = false;
  rec.target = corvane::fail("manifest unreadable");
  EXPECT_EQ(realizationPlan("ledger", Rank::Vadire, "pacing-coding", bounty, routines),
            head + "bounty implementation compile target unavailable: manifest unreadable\n");
  EXPECT_TRUE(rec.linkRead);
  // Still the two runs from before, so none of the three refused targets started an
  // implementation.
  EXPECT_EQ(rec.ran.size(), 2u);

  rec.ran.clear();
  // A production job returns the dispatcher's text as it is, without a provider header or an added
  // newline.
  EXPECT_EQ(realizationPlan("x", Rank::Frobbit, "production", jobOf("gan-plan-001"), routines), "dispatched\n");
  EXPECT_EQ(realizationPlan("x", Rank::Frobbit, "pacing-seed", jobOf("job-seed-l2-eval-001"), routines),
            "provider: pallex seed route\noperator: x (frobbit)\nnote: run frobbits seed-run-level-2 for job "
            "job-seed-l2-eval-001\n");
  EXPECT_EQ(rec.ran, (std::vector<std::string>{"dispatch gan-plan-001"}));
}

}  // namespace
}  // namespace frobbits::workboard
