/*
 * Checks how an operator is scored against a job, and the report that lists the resulting pairs.
 * The score adds points for skills, reliability and a covered budget, subtracts for risk and a
 * refused rank, then adds history and assessment terms and clamps the sum to 0 through 100. Early
 * tests pass rows and averages in directly, so single terms can be worked out by hand. The route
 * tests at the end run the same scoring in a ScratchWorld, with and without frobbit.config.
 */
#include "frobbits/routes/match.hpp"

#include <gtest/gtest.h>

#include "frobbits/catalog.hpp"
#include "scratch_world.hpp"

namespace frobbits::routes {
namespace {

using frobbits::testing::ScratchWorld;

// Throws on an unknown name, so a renamed seed agent ends the test with a clear message instead of
// a null to dereference.
const FrobbitOperator& seed(std::string_view name) {
  for (const auto& a : seedAgents())
    if (a.operatorName == name) return a;
  throw std::runtime_error("no seed agent");
}

const WorldJob& catalogue(std::string_view id) {
  for (const auto& j : jobs())
    if (j.jobId == id) return j;
  throw std::runtime_error("no catalogue job");
}

// Builds a workboard row with only the fields that the history terms are tested on: job id, status
// and operator. The default status, returned, is one that counts as finished work.
WorkboardRow done(std::string id, std::string op, std::string status = "returned") {
  return WorkboardRow{std::move(id), std::move(status), "", std::move(op), "", "", "", ""};
}

TEST(MatchScore, WorkedExamples) {
  const auto& wrench = seed("wrench");
  const auto& compile = catalogue("gan-compile-001");
  EXPECT_EQ(matchScore(wrench, compile), 60);
  EXPECT_EQ(matchScore(seed("quartz"), compile), 52);
  EXPECT_EQ(matchScore(seed("patchbit"), compile), 45);
  EXPECT_EQ(renderMatch(wrench, compile, 60, {}, {}),
            "  wrench -> gan-compile-001 kind=production score=60 reliability=48% completed=3 failed=4 (hits: "
            "compile-triage, haskell; missing: compiler-assistant; rank-ok); history: 0x production; skill-overlap=0; "
            "assessment: none");

  // A refused rank costs 80 and the sum clamps at 0.
  const auto& plan = catalogue("gan-plan-001");
  EXPECT_EQ(matchScore(wrench, plan), 0);
  // None of the three required skills is held and the rank is refused. Reliability 48 yields only
  // 48 / 3 = 16 points, far less than the 80 lost, hence the clamped 0 above.
  EXPECT_EQ(matchReason(wrench, plan),
            "(hits: none; missing: implementation-planning, ml-architecture, budgeting; rank-blocked)");

  // One returned drill row: another kind, but two shared skills.
  EXPECT_EQ(matchScoreWithContext(wrench, compile, {done("drill-compile-stage-001", "wrench")}, {}), 65);
  EXPECT_EQ(workHistoryNote(wrench, compile, {done("drill-compile-stage-001", "wrench")}),
            "history: 0x production; skill-overlap=1");
  // An assigned row is not finished work, and operator names are compared with letter case, so
  // neither row moves the score from 60.
  for (const auto& noCount : {done("drill-compile-stage-001", "wrench", "assigned"), done("drill-compile-stage-001", "Wrench")})
    EXPECT_EQ(matchScoreWithContext(wrench, compile, {noCount}, {}), 60);
}

TEST(MatchScore, TermsAndCaps) {
  const FrobbitOperator strong{"s", Rank::Vadire, 100, {"a", "b"}, {}, 100, 0, 0, ""};
  WorldJob job{"p-1", "t", "open", Rank::Vadire, {"a", "b"}, 0, 10, 0, "d"};
  // Five same-kind done rows cap at 12; three skill-overlap rows (catalogue jobs) at 15.
  std::vector<WorkboardRow> rows;
  // The ids x-0 to x-4 are not in the catalogue. Such rows can count towards the kind, but have no
  // skills to compare.
  for (int i = 0; i < 5; ++i) rows.push_back(done("x-" + std::to_string(i), "s", "done"));
  EXPECT_EQ(workHistoryAdjustment(strong, job, rows), 12);
  WorldJob compileJob = catalogue("gan-compile-002");
  std::vector<WorkboardRow> overlap;
  // Each finished row counts, even when the job id repeats. One such row added 5 in the previous
  // test, so four would give 20, and the cap holds them at 15.
  for (int i = 0; i < 4; ++i) overlap.push_back(done("drill-compile-stage-001", "s", "completed"));
  EXPECT_EQ(workHistoryAdjustment(strong, compileJob, overlap), 15);
  // A done row of a submitted job adds to the kind count but never to the overlap.
  EXPECT_EQ(workHistoryNote(strong, compileJob, {done("dyn-1", "s")}), "history: 1x production; skill-overlap=0");

  // 60 + 33 + 7 + 27 + 10 = 137 clamps to 100.
  const AssessmentAverages tens = {{"correctness", 10.0}, {"minimality", 12.0}};
  std::vector<WorkboardRow> history = rows;
  history.insert(history.end(), overlap.begin(), overlap.end());
  job.jobSkills = {"compiler-assistant", "compile-triage"};
  const FrobbitOperator skilled{"s", Rank::Vadire, 100, {"compiler-assistant", "compile-triage"}, {}, 100, 0, 0, ""};
  // Both caps are reached together: 12 for the same kind plus 15 for the skill overlap.
  EXPECT_EQ(workHistoryAdjustment(skilled, job, history), 27);
  EXPECT_EQ(matchScoreWithContext(skilled, job, history, tens), 100);
  // The same strengths rank-blocked with risk 5: 60 + 33 + 7 - 80 - 5 + 27 + 10 = 52.
  FrobbitOperator blocked = skilled;
  // The job asks for Vadire, so lowering the operator to Frobbit switches the rank penalty on and
  // leaves the other terms alone.
  blocked.operatorRank = Rank::Frobbit;
  job.jobRisk = 5;
  EXPECT_EQ(matchScoreWithContext(blocked, job, history, tens), 52);
  EXPECT_TRUE(matchReason(blocked, job).ends_with("rank-blocked)"));

  // Duplicate job skills count twice; letter case never matches.
  const FrobbitOperator h{"h", Rank::Vadire, 0, {"haskell"}, {}, 0, 0, 0, ""};
  const WorldJob twice{"j", "t", "open", Rank::PreFrobbit, {"haskell", "haskell"}, 0, 0, 0, "d"};
  // The wallet of 0 covers the budget of 0 and earns the 7 points; reliability 0 adds nothing.
  EXPECT_EQ(matchScore(h, twice), 60 + 7);
  EXPECT_EQ(matchReason(h, twice), "(hits: haskell, haskell; missing: none; rank-ok)");
  const WorldJob upper{"j", "t", "open", Rank::PreFrobbit, {"Haskell"}, 0, 0, 0, "d"};
  EXPECT_EQ(matchScore(h, upper), 7);
  const WorldJob none{"j", "t", "open", Rank::PreFrobbit, {}, 0, 0, 0, "d"};
  EXPECT_EQ(matchReason(h, none), "(hits: none; missing: none; rank-ok)");

  // The wallet against the budget: equal covers it, one less does not.
  const FrobbitOperator rich{"r", Rank::Vadire, 10, {}, {}, 150, 0, 0, ""};
  const WorldJob budget{"j", "t", "open", Rank::PreFrobbit, {}, 0, 10, 0, "d"};
  // Reliability 150 gives 150 / 3 = 50, and the wallet of 10 just covers the budget of 10 for 7
  // more. A job without required skills earns no skill points.
  EXPECT_EQ(matchScore(rich, budget), 57);
  FrobbitOperator poorer = rich;
  poorer.operatorWallet = 9;
  // With 9 against 10 the 7 points are lost and 25 are taken off: 50 - 25 = 25.
  EXPECT_EQ(matchScore(poorer, budget), 25);
  // Floor division: -1 / 3 is -1, so 150 - ... ; a reliability of -4 gives -2.
  FrobbitOperator doubtful = rich;
  doubtful.operatorReliability = -4;
  const WorldJob easy{"j", "t", "open", Rank::PreFrobbit, {"x"}, 0, 0, 0, "d"};
  doubtful.operatorSkills = {"x"};
  // Truncating -4 / 3 would give -1 and a score of 66; rounding down gives -2 and 65.
  EXPECT_EQ(matchScore(doubtful, easy), 60 - 2 + 7);
  // Values at the 64-bit limits clamp instead of wrapping.
  FrobbitOperator extreme = rich;
  extreme.operatorReliability = INT64_MIN;
  const WorldJob risky{"j", "t", "open", Rank::PreFrobbit, {}, 0, 0, INT64_MAX, "d"};
  // A third of the lowest 64-bit value minus the highest one lies below the 64-bit range, so plain
  // arithmetic would overflow before the clamp to 0.
  EXPECT_EQ(matchScore(extreme, risky), 0);
}

TEST(MatchScore, AssessmentTerm) {
  const std::vector<OperatorAssessment> assessed = {
      {"wrench", "a", "s", "k", "t", {{"correctness", 7}, {"minimality", 6}, {"style", 100}}, "e"},
      {"wrench", "a", "s", "k", "t", {{"correctness", 8}}, "e"},
      {"Wrench", "a", "s", "k", "t", {{"insight", 1}}, "e"},
      {"other", "a", "s", "k", "t", {{"formatting", 9}}, "e"},
  };
  const auto averages = assessmentAveragesForOperator("wrench", assessed);
  // Only rows with exactly this operator name count, so Wrench and other are ignored. The two
  // correctness scores 7 and 8 average to 7.5, and style is left out despite its 100.
  EXPECT_EQ(averages, (AssessmentAverages{{"correctness", 7.5}, {"minimality", 6.0}}));
  // The mean of 7.5 and 6 is 6.75, which becomes 6. The note below likewise shows 7.5 as 7.
  EXPECT_EQ(assessmentMatchBonus(averages), 6);
  EXPECT_EQ(assessmentNote(averages), "assessment: correctness=7, minimality=6");
  EXPECT_EQ(assessmentMatchBonus({{"correctness", 30.0}}), 10);
  // The mean is -1.75 and rounds down to -2, so the bonus can lower a score. Only the upper side
  // showed a cap, at 10.
  EXPECT_EQ(assessmentMatchBonus({{"correctness", -3.5}, {"insight", 0.0}}), -2);
  EXPECT_EQ(matchScoreWithContext(seedAgents()[0], jobs()[5], {}, averages), 66);
}

TEST(MatchRoute, FreshWorldListsFifteenPairs) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  const std::string report = matchRoute();
  EXPECT_TRUE(report.starts_with(
      "match:\n  profile-source: persisted\n  history-source: workboard.tsv\n  assessment-source: operator-assessments.log\n"));
  std::vector<std::string> pairs;
  std::size_t at = 0;
  // Picks the indented lines out of the report. The search resumes at the newline that ends the
  // current line, because that same newline begins the next match.
  while ((at = report.find("\n  ", at)) != std::string::npos) {
    const std::size_t end = report.find('\n', at + 1);
    // Skips the newline and the two blanks of the indent, three characters in all.
    const std::string line = report.substr(at + 3, end - at - 3);
    at = end;
    // The source lines at the top are indented too, but have no arrow and are passed over.
    if (line.find(" -> ") == std::string::npos) continue;
    const auto score = line.substr(line.find("score=") + 6);
    // Reorders a line to job, operator, score, so that the expected list below reads by job.
    pairs.push_back(line.substr(line.find(" -> ") + 4, line.find(" kind=") - line.find(" -> ") - 4) + " " +
                    line.substr(0, line.find(" -> ")) + " " + score.substr(0, score.find(' ')));
  }
  // Pairs come grouped by job with the higher score first. No listed score is below 50, and
  // patchbit, at 45 for gan-compile-001, is absent.
  EXPECT_EQ(pairs, (std::vector<std::string>{
                       "gan-plan-001 ledger 53", "gan-plan-001 solder 52", "gan-scaffold-001 quartz 50",
                       "gan-compile-001 wrench 60", "gan-compile-001 quartz 52", "gan-compile-002 wrench 59",
                       "gan-compile-002 quartz 51", "gan-compile-003 wrench 59", "gan-compile-003 quartz 51",
                       "gan-review-001 ledger 53", "drill-compile-stage-002 quartz 52",
                       "assessment-impl-quality-001 arbiter 72", "assessment-agent-fit-001 arbiter 73",
                       "bounty-toml-reader-001 quartz 50", "bounty-json-lines-001 quartz 51"}));
  EXPECT_NE(report.find("  wrench -> gan-compile-001 kind=production score=60 reliability=48% completed=3 failed=4 "
                        "(hits: compile-triage, haskell; missing: compiler-assistant; rank-ok); history: 0x production; "
                        "skill-overlap=0; assessment: none\n"),
            std::string::npos);
  EXPECT_TRUE(report.ends_with("\n"));
}

// Without a configuration the route returns its error as report text instead of throwing.
TEST(MatchRoute, NoConfiguration) {
  ScratchWorld world;
  EXPECT_EQ(matchRoute(),
            "match:\n  environment: unavailable\n  error: frobbit.config not found near executable or working directory\n");
  // The live score reads nothing it cannot find.
  EXPECT_EQ(matchScoreLive(seedAgents()[0], jobs()[5]), 60);
}

}  // namespace
}  // namespace frobbits::routes
