/*
 * Runs whole academy trials with fixed axis scores in place of real work and checks every trace
 * they leave: the report, the evidence files, the assessment log, the progression row and the
 * agent's stored rank. A trial goes from eligibility through the axes and the verdict to landing
 * the evidence, appending the row and promoting. The route tests add the lookups in front of that
 * path, and the status tests read the stored results back. Each fixture test works in its own
 * evaluation folder, so rows pile up only within one test.
 */
#include "frobbits/academy/trial_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/academy/teaching/action.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {
namespace {

// Completed jobs come before reliability in the parameters but after it in the aggregate. With the
// defaults an agent cannot enter the qualification suite, so a test that needs it passes 3 and 60.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t completed = 0, std::int64_t reliability = 50) {
  return {std::move(name), rank, 9, {}, {}, reliability, completed, 0, ""};
}
// Returns a copy, and is meant for known ids only, because the lookup result is dereferenced
// without a check.
TrialSuite suite(const std::string& id) { return *lookupTrialSuite(id); }

// The four scores are filled by position in the order the axes run, so {90, 100, 61, 100} means
// compile 90, landed 100, intelligence 61 and taskflow 100.
struct Fixed {
  std::int64_t compile, landed, intelligence, taskflow;
  bool offline = false;         // the intelligence axis's work was offline
  std::string extra = "report";  // the compiler axis's report
};
// Fixed axis results; counts the axes that ran.
TrialAxes fixedAxes(const Fixed& f, int* ran = nullptr) {
  auto axis = [ran](std::string name, std::int64_t score, bool online, std::string report) {
    return [=](const FrobbitOperator&, const TrialSuite&) {
      if (ran) ++*ran;
      return TrialAxisResult{name, score, online, report};
    };
  };
  // Only the intelligence axis can be switched offline, which is enough to show that one offline
  // axis spoils the trial.
  return {axis("compiler", f.compile, true, f.extra), axis("compiler-landed", f.landed, true, "landed"),
          axis("intelligence", f.intelligence, !f.offline, "intel"), axis("taskflow", f.taskflow, true, "flow")};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', at)) {
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  // A final piece without a line feed is kept, while a text ending in one adds no empty entry.
  // Blank lines inside the text stay, so line positions match the report.
  if (at < text.size()) out.push_back(text.substr(at));
  return out;
}

class TrialRun : public frobbits::testing::EvaluationRootTest {
 protected:
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  std::vector<ProgressionAttempt> rows() const { return readProgressionAttempts().value(); }
  bool wroteNothing() const {
    // An absent file shows up here as "<missing>". The evidence folder may exist as long as it is
    // empty.
    return file("operator-assessments.log") == "<missing>" && file("progression-attempts.tsv") == "<missing>" &&
           (!std::filesystem::exists(root() / "evidence") || std::filesystem::is_empty(root() / "evidence"));
  }
};

TEST_F(TrialRun, RefusalsRunNoAxisAndWriteNothing) {
  struct Case {
    FrobbitOperator who;
    std::string suiteId;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {agent("pre", Rank::PreFrobbit), "frobbit-advanced-suite", "status PreFrobbit does not admit this suite"},
      {agent("fro", Rank::Frobbit), "frobbit-advanced-suite", "frobbit-foundation-suite has not passed"},
      {agent("fro", Rank::Frobbit), "vadire-qualification-suite", "frobbit-advanced-suite has not passed"},
  };
  for (const auto& c : cases) {
    // The counter starts again for each case, so a refusal that still ran an axis is caught in the
    // case that caused it.
    int ran = 0;
    EXPECT_EQ(runEligibleTrial(c.who, suite(c.suiteId), {}, fixedAxes({100, 100, 100, 100}, &ran)),
              "academy-trial: ineligible\nagent: " + c.who.operatorName + "\nsuite: " + c.suiteId +
                  "\nreason: " + c.reason + "\n");
    EXPECT_EQ(ran, 0);
  }
  EXPECT_TRUE(wroteNothing());
}

TEST_F(TrialRun, PassedFoundationLandsRecordsAndPromotes) {
  const auto ann = agent("ann", Rank::PreFrobbit);
  profiles({ann});
  // Taken before the run because the promotion changes the rank and with it the hash. The report,
  // the log and the row must all carry the hash the agent had during the trial.
  const std::string policyHash = workboard::agentPolicyHash(ann);
  // Foundation averages three axes: 90 + 100 + 61 is 251, and a third of that rounds down to 83.
  // Counting the taskflow score as well would give 87.
  const std::string report = runEligibleTrial(ann, suite("frobbit-foundation-suite"), {}, fixedAxes({90, 100, 61, 100}));
  const auto ls = lines(report);
  // Guards the fixed positions below: the verdict block takes twelve lines and the landing text
  // begins at index 12.
  ASSERT_GE(ls.size(), 13u);
  const std::vector<std::string> head = {"academy-trial: passed",
                                         "agent: ann",
                                         "suite: frobbit-foundation-suite",
                                         "online-evidence: live",
                                         "compile-score: 90/100 threshold=75",
                                         "landed-score: 100/100 threshold=100",
                                         "intelligence-score: 61/100 threshold=60",
                                         "taskflow-score: 100/100 threshold=0",
                                         "overall-score: 83/100 threshold=70",
                                         "policy-hash: " + policyHash,
                                         "promotion: PreFrobbit -> Frobbit",
                                         "progression-ledger: recorded"};
  EXPECT_EQ(std::vector<std::string>(ls.begin(), ls.begin() + 12), head);
  EXPECT_EQ(ls[12], "landed: ok");
  // The landing text ends with its own line feed and one more follows it.
  EXPECT_EQ(report.substr(report.size() - 2), "\n\n");

  // The transcript is the agent's policy text followed by the axis reports in running order. Its
  // hash becomes part of the record id, so a change to any of these parts also changes the
  // evidence file names.
  const std::string transcript = "active-agent-policy:\n" + workboard::agentIntelligenceCharge(ann) +
                                 "\nreport\nlanded\nintel\nflow\n";
  const std::string id = "progression-ann-frobbit-foundation-suite-" + transcriptHash(transcript);
  EXPECT_EQ(file("evidence/" + id + "-transcript.txt"), transcript);
  EXPECT_EQ(file("evidence/" + id + "-gearbox.log"),
            "agent: ann\nsuite: frobbit-foundation-suite\npolicy-hash: " + policyHash + "\n");
  const std::string log = file("operator-assessments.log");
  EXPECT_NE(log.find("FROBBITS_ASSESSMENT_RECORD"), std::string::npos);
  // The fields are matched as one run of text, which fixes their order in the log as well as their
  // values.
  EXPECT_NE(log.find("operator: ann\nsuite: frobbit-foundation-suite\nstatus: passed\ncompile-score: 90\n"
                     "landed-score: 100\nintelligence-score: 61\ntaskflow-score: 100\noverall-score: 83\n"
                     "policy-hash: " + policyHash),
            std::string::npos);

  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].progressionStatus, "passed");
  EXPECT_EQ(stored[0].progressionOverallScore, 83);
  // The row stores the file name without its folder, so a reader has to add "evidence/" to open
  // it.
  EXPECT_EQ(stored[0].progressionEvidence, id + "-transcript.txt");
  EXPECT_EQ(stored[0].progressionHash, transcriptHash(transcript));
  EXPECT_EQ(stored[0].progressionPolicyHash, policyHash);
  EXPECT_FALSE(stored[0].progressionStamp.empty());
  EXPECT_EQ(workboard::agentByNameIO("ann").value().operatorRank, Rank::Frobbit);
  // The promoted agent hashes differently, which shows that the stored hash belongs to the rank
  // held at the start.
  EXPECT_NE(workboard::agentPolicyHash(workboard::agentByNameIO("ann").value()), policyHash);
}

TEST_F(TrialRun, VerdictsAndAcceptance) {
  struct Case {
    std::string name;
    FrobbitOperator who;
    std::string suiteId;
    Fixed scores;
    std::string first, online, overall, recordStatus, promotion;
  };
  const std::string none = "promotion: none; evidence or ledger not accepted";
  // Only the qualification case needs this pass. The foundation cases get the same history, and it
  // makes no difference to them.
  const std::vector<ProgressionAttempt> history = {{"vee", "frobbit-advanced-suite", "passed"}};
  // Marks are inclusive: 75, 100 and 60 pass foundation with 235 / 3 = 78. There is no promotion
  // because that agent is already Frobbit. The second agent meets every single mark, but 312 / 4 =
  // 78 is below the overall 80 and fails. The third scores 100 throughout and fails only because
  // one axis was offline.
  const std::vector<Case> cases = {
      {"marks met exactly", agent("eq", Rank::Frobbit), "frobbit-foundation-suite", {75, 100, 60, 0},
       "academy-trial: passed", "live", "overall-score: 78/100 threshold=70", "passed", "promotion: none"},
      {"overall below its mark", agent("vee", Rank::Frobbit, 3, 60), "vadire-qualification-suite", {82, 80, 75, 75},
       "academy-trial: failed", "live", "overall-score: 78/100 threshold=80", "failed", none},
      {"one axis offline", agent("off", Rank::PreFrobbit), "frobbit-foundation-suite", {100, 100, 100, 100, true},
       "academy-trial: failed", "rejected", "overall-score: 100/100 threshold=70", "failed", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profiles({c.who});
    const auto ls = lines(runEligibleTrial(c.who, suite(c.suiteId), history, fixedAxes(c.scores)));
    ASSERT_GE(ls.size(), 13u);
    EXPECT_EQ(ls[0], c.first);
    EXPECT_EQ(ls[3], "online-evidence: " + c.online);
    EXPECT_EQ(ls[8], c.overall);
    EXPECT_EQ(ls[10], c.promotion);
    EXPECT_EQ(ls[11], "progression-ledger: recorded");
    EXPECT_EQ(ls[12], "landed: ok");
    // The progression ledger grows from case to case, so the row just written is the last one.
    EXPECT_EQ(rows().back().progressionStatus, c.first == "academy-trial: passed" ? "passed" : "failed");
    const std::string log = file("operator-assessments.log");
    // Searching from the end finds the newest record of this operator in a log shared by all the
    // cases.
    const auto block = log.rfind("operator: " + c.who.operatorName);
    ASSERT_NE(block, std::string::npos);
    // Equal positions mean that the first status after the operator line is the expected one, not
    // a match from a later record.
    EXPECT_EQ(log.find("status: ", block), log.find("status: " + c.recordStatus, block));
  }
  EXPECT_EQ(rows().size(), cases.size());
}

TEST_F(TrialRun, ARefusedRecordIdIsAFailedTrialThatStillAppendsItsRow) {
  // The name goes into the record id, and the slash makes that id unacceptable. The scores are
  // perfect, so the refusal alone turns the trial into a failure.
  const auto bad = agent("../escape", Rank::PreFrobbit);
  const std::string report = runEligibleTrial(bad, suite("frobbit-foundation-suite"), {}, fixedAxes({100, 100, 100, 100}));
  const auto ls = lines(report);
  ASSERT_GE(ls.size(), 13u);
  EXPECT_EQ(ls[0], "academy-trial: failed");
  EXPECT_EQ(ls[10], "promotion: none; evidence or ledger not accepted");
  EXPECT_EQ(ls[12], "landed: no");
  EXPECT_NE(report.find("invalid record id: progression-../escape-"), std::string::npos);
  EXPECT_EQ(report.back(), '\n');
  // A refused landing ends with a single line feed, unlike the accepted one, whose text brings a
  // line feed of its own.
  EXPECT_NE(report.substr(report.size() - 2), "\n\n");
  // The row is appended even though no evidence was stored, so the attempt stays on record as
  // failed.
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].progressionStatus, "failed");
  EXPECT_EQ(file("operator-assessments.log"), "<missing>");
  EXPECT_FALSE(std::filesystem::exists(world.root() / "escape-frobbit-foundation-suite"));
  // The slash would split the id into a folder and a file below it, so the first part is checked
  // as a folder name.
  EXPECT_FALSE(std::filesystem::exists(root() / "progression-.."));
}

TEST_F(TrialRun, TranscriptsSharingAHashKeepTheirOwnEvidence) {
  const auto ann = agent("ann", Rank::PreFrobbit);
  profiles({ann});
  const auto foundation = suite("frobbit-foundation-suite");
  // "ab" and "ba" have the same code-point sum and length.
  runEligibleTrial(ann, foundation, {}, fixedAxes({10, 10, 10, 10, false, "ab"}));
  // The same ann is passed in each time, so the policy part of the transcript does not change and
  // only the compiler report differs.
  runEligibleTrial(ann, foundation, {}, fixedAxes({10, 10, 10, 10, false, "ba"}));
  runEligibleTrial(ann, foundation, {}, fixedAxes({10, 10, 10, 10, false, "ab"}));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].progressionHash, stored[1].progressionHash);
  // The hash alone cannot name the evidence. The second transcript needs a different id, otherwise
  // it would replace the text that the first row points to.
  EXPECT_NE(stored[0].progressionEvidence, stored[1].progressionEvidence);
  EXPECT_EQ(stored[2].progressionEvidence, stored[0].progressionEvidence);  // identical transcript, same id
  // The line feeds around the report make sure that it is matched as a whole line of the
  // transcript.
  EXPECT_NE(file("evidence/" + stored[0].progressionEvidence).find("\nab\n"), std::string::npos);
  EXPECT_NE(file("evidence/" + stored[1].progressionEvidence).find("\nba\n"), std::string::npos);
}

TEST_F(TrialRun, TheEntryChecksInOrder) {
  profiles({agent("ann", Rank::PreFrobbit)});
  int ran = 0;
  const auto axes = fixedAxes({0, 0, 0, 0}, &ran);
  const std::string unknown = "academy-trial: unknown suite: ";
  // The ledger cannot be read: a folder stands where the file goes.
  std::filesystem::create_directories(root() / "progression-attempts.tsv");
  EXPECT_EQ(academyTrialRunRoute("nobody", "no-such-suite", axes), unknown + "no-such-suite\n" + trialCurriculumText());
  EXPECT_EQ(academyTrialRunRoute("ann", "Frobbit-Foundation-Suite", axes),
            unknown + "Frobbit-Foundation-Suite\n" + trialCurriculumText());
  EXPECT_EQ(academyTrialRunRoute("nobody", "frobbit-foundation-suite", axes), "academy-trial: agent not found: nobody");
  // Finding the prefix at position 0 is a test for how the text starts; the rest of the error
  // message is left open.
  EXPECT_EQ(academyTrialRunRoute("ann", "frobbit-foundation-suite", axes)
                .rfind("academy-trial: progression ledger unavailable\nerror: ", 0),
            0u);
  EXPECT_EQ(ran, 0);
  // With the folder gone the same call gets through: all four axes run, their zero scores fail the
  // trial and one row is stored.
  std::filesystem::remove(root() / "progression-attempts.tsv");
  EXPECT_EQ(academyTrialRunRoute("ann", "frobbit-foundation-suite", axes).rfind("academy-trial: failed\n", 0), 0u);
  EXPECT_EQ(ran, 4);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(TrialRun, TeachingRunsTheSameEntry) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // This entry takes no axes from the test, so both cases are ones that end before an axis would
  // run.
  EXPECT_EQ(teaching::academyTrialEntry()("ann", "no-such-suite"),
            "academy-trial: unknown suite: no-such-suite\n" + trialCurriculumText());
  EXPECT_EQ(teaching::academyTrialEntry()("ann", "frobbit-advanced-suite"),
            "academy-trial: ineligible\nagent: ann\nsuite: frobbit-advanced-suite\n"
            "reason: status PreFrobbit does not admit this suite\n");
}

TEST(TrialEntryWithoutRoot, EnvironmentNotReady) {
  frobbits::testing::ScratchWorld world;
  // The suite is unknown here as well, so the answer shows that the environment is checked before
  // the suite.
  EXPECT_EQ(academyTrialRunRoute("ann", "no-such-suite").rfind("academy-trial: environment not ready\nerror: ", 0), 0u);
}

TEST(ProgressionStatusRow, Line) {
  // The five scores print in the order compile, landed, intelligence, taskflow, overall. The
  // evidence name and the hash are left out of the line.
  const ProgressionAttempt row{"ann", "frobbit-foundation-suite", "passed", 90, 100, 61, 100, 83,
                               "e", "h", "policy-v2-x", "2026-01-02T03:04:05Z"};
  EXPECT_EQ(renderProgressionStatusRow(row),
            "  frobbit-foundation-suite status=passed scores=90/100/61/100/83 policy=policy-v2-x "
            "at=2026-01-02T03:04:05Z");
  auto negative = row;
  negative.progressionCompileScore = -4;
  // A negative score keeps its sign and is not raised to 0.
  EXPECT_NE(renderProgressionStatusRow(negative).find("scores=-4/100/"), std::string::npos);
}

class ProgressionStatus : public TrialRun {};

TEST_F(ProgressionStatus, ProfileThenClosedLoopThenTrials) {
  const auto ann = agent("ann", Rank::PreFrobbit, 2, 55);
  // "Ann" differs from "ann" only in case, and her rows must not appear in the other agent's
  // status.
  profiles({ann, agent("Ann", Rank::Frobbit), agent("bob", Rank::Frobbit)});
  EXPECT_EQ(progressionStatusRoute("x"), "progression-status: agent not found: x");
  const std::string six = "progression-status:\nagent: ann\nstatus: PreFrobbit\ncompleted-real-work: 2\n"
                          "reliability: 55\npolicy-hash: " + workboard::agentPolicyHash(ann) + "\n";
  // With no ledger rows the answer is just these six lines, so missing ledgers count as empty and
  // not as errors.
  EXPECT_EQ(progressionStatusRoute("ann"), six);

  // Trial rows older than the closed-loop rows still come after them.
  const auto& foundation = suite("frobbit-foundation-suite");
  // The four runs fill rows 0 to 3 for bob, ann, Ann and ann. Only rows 1 and 3 may be listed
  // below, and the last run passes and promotes ann.
  runEligibleTrial(agent("bob", Rank::Frobbit), foundation, {}, fixedAxes({1, 1, 1, 1}));
  runEligibleTrial(ann, foundation, {}, fixedAxes({10, 10, 10, 10}));
  runEligibleTrial(agent("Ann", Rank::Frobbit), foundation, {}, fixedAxes({2, 2, 2, 2}));
  runEligibleTrial(ann, foundation, {}, fixedAxes({90, 100, 61, 100}));
  const ClosedLoopAttempt loop{"ann", "exam-a", "failed", "drill-1", 2, 3, "Triage", "ev-1", "h", ""};
  ASSERT_TRUE(recordClosedLoopAttempt(loop));
  ASSERT_TRUE(recordClosedLoopAttempt({"Ann", "exam-a", "passed", "drill-1", 0, 1, "Triage", "ev-x", "h", ""}));
  auto second = loop;
  second.closedLoopExam = "exam-b";
  ASSERT_TRUE(recordClosedLoopAttempt(second));

  const auto trials = rows();
  const std::string status = progressionStatusRoute("ann");
  // The heading shows the agent as stored now, so it needs the hash for rank Frobbit, not the one
  // used when the trials ran.
  const std::string promoted = workboard::agentPolicyHash(agent("ann", Rank::Frobbit, 2, 55));
  EXPECT_EQ(status, "progression-status:\nagent: ann\nstatus: Frobbit\ncompleted-real-work: 2\n"
                    "reliability: 55\npolicy-hash: " + promoted + "\n" +
                    renderClosedLoopDisplay(loop) + "\n" + renderClosedLoopDisplay(second) + "\n" +
                    renderProgressionStatusRow(trials[1]) + "\n" + renderProgressionStatusRow(trials[3]) + "\n");
  // The rows keep the hash they were stored with.
  EXPECT_EQ(trials[3].progressionPolicyHash, workboard::agentPolicyHash(ann));
  EXPECT_NE(status.find(" policy=" + workboard::agentPolicyHash(ann) + " at="), std::string::npos);
}

TEST_F(ProgressionStatus, FailuresInReadOrder) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // Both ledgers are unreadable at once, so the order of the answers gives the order of reading:
  // profiles, then the progression ledger, then the closed-loop one.
  std::filesystem::create_directories(root() / "progression-attempts.tsv");
  std::filesystem::create_directories(root() / "academy-closed-loop-attempts.tsv");
  EXPECT_EQ(progressionStatusRoute("x"), "progression-status: agent not found: x");
  EXPECT_EQ(progressionStatusRoute("ann").rfind("progression-status: unavailable\nerror: ", 0), 0u);
  // Clearing the first obstacle uncovers the second, which is reported under a message of its own.
  std::filesystem::remove(root() / "progression-attempts.tsv");
  EXPECT_EQ(progressionStatusRoute("ann").rfind("progression-status: closed-loop ledger unavailable\nerror: ", 0), 0u);
}

}  // namespace
}  // namespace frobbits::academy
