// The academy lane: which agent and suite come next, and one trial run as a workboard job, on
// fixed trial reports and progression rows.
#include <gtest/gtest.h>

#include "frobbits/institution/academy.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::institution {
namespace {

// The defaults of 50 and 0 lie below the qualification limits of 60 and 3, so a test that wants
// that suite must pass both values.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t reliability = 50, std::int64_t completed = 0) {
  FrobbitOperator a;
  a.operatorName = std::move(name);
  a.operatorRank = rank;
  a.operatorReliability = reliability;
  a.operatorCompleted = completed;
  a.operatorSkills = {"haskell"};
  return a;
}
// The evidence default suits tests that look only at status; those that follow evidence to the
// board give their own.
ProgressionAttempt row(std::string op, std::string suite, std::string status, std::string evidence = "ev") {
  ProgressionAttempt r;
  r.progressionOperator = std::move(op);
  r.progressionSuite = std::move(suite);
  r.progressionStatus = std::move(status);
  r.progressionEvidence = std::move(evidence);
  return r;
}

// Fixed ledger rows and trial reports; a trial may append a row.
struct FakeAcademy {
  std::vector<ProgressionAttempt> rows;
  std::string report = "academy-trial: failed\nscore: 3";
  std::optional<ProgressionAttempt> appended;
  std::vector<std::string> trials;
  // Starts from the real services and replaces the ledger reader and the trial runner. Both
  // lambdas hold a pointer to this object, so it must outlive the services, and later changes to
  // its fields are seen by services already handed out.
  AcademyServices services() {
    auto s = realAcademyServices();
    s.readProgressionAttempts = [this] { return corvane::Result<std::vector<ProgressionAttempt>>(rows); };
    s.academyTrialRunRoute = [this](const std::string& a, const std::string& suite) {
      trials.push_back(a + "/" + suite);
      // The row is added before the report is returned, so a ledger read made after the trial
      // finds the new evidence.
      if (appended) rows.push_back(*appended);
      return report;
    };
    return s;
  }
};

WorkboardRow boardRow(const std::string& id) {
  for (const auto& r : workboard::readWorkboardRows().value())
    if (r.rowJobId == id) return r;
  // An unknown id gives a default row, so the caller's comparisons fail instead of the lookup.
  return {};
}

TEST(AcademyLane, TheTrialJob) {
  const auto job = academyJob("academy-wrench-frobbit-advanced-suite-2", agent("wrench", Rank::Frobbit),
                              defaultTrialSuites()[1]);
  // The braces fill the job in the order its fields are declared, so reordering the fields means
  // reordering these values.
  EXPECT_EQ(job, (WorldJob{"academy-wrench-frobbit-advanced-suite-2",
                           "typed repairs, lifecycle reasoning, and blocker ordering", "open", Rank::Frobbit,
                           {"haskell"}, 0, 25, 5, "persisted trial evidence and promotion decision"}));
}

// Pre-Frobbits are due for the foundation suite, and Frobbits for the advanced one once the
// foundation is passed. After an advanced pass, qualification also needs at least three completed
// jobs and reliability of 60; the rows with 2 and 59 sit just below. The attempt number is the
// count of earlier rows for that agent and suite plus one, so one failed advanced row gives
// attempt 2.
TEST(AcademyLane, CandidateChoiceTable) {
  struct Case {
    const char* name;
    std::vector<FrobbitOperator> agents;
    std::vector<ProgressionAttempt> rows;
    std::optional<std::string> chosen;  // "agent/suite/attempt"
  } cases[] = {
      {"only Vadire", {agent("v1", Rank::Vadire), agent("v2", Rank::Vadire)}, {}, std::nullopt},
      {"fewest attempts first",
       {agent("p1", Rank::PreFrobbit), agent("p2", Rank::PreFrobbit)},
       {row("p1", "frobbit-foundation-suite", "failed")},
       "p2/frobbit-foundation-suite/1"},
      {"roster order on ties", {agent("p1", Rank::PreFrobbit), agent("p2", Rank::PreFrobbit)}, {},
       "p1/frobbit-foundation-suite/1"},
      {"Frobbit without a passed foundation", {agent("f", Rank::Frobbit)}, {}, std::nullopt},
      {"Frobbit due for the advanced suite",
       {agent("f", Rank::Frobbit)},
       {row("f", "frobbit-foundation-suite", "passed"), row("f", "frobbit-advanced-suite", "failed")},
       "f/frobbit-advanced-suite/2"},
      {"qualification needs three completed jobs",
       {agent("f", Rank::Frobbit, 90, 2)},
       {row("f", "frobbit-advanced-suite", "passed")},
       std::nullopt},
      {"qualification needs reliability 60",
       {agent("f", Rank::Frobbit, 59, 3)},
       {row("f", "frobbit-advanced-suite", "passed")},
       std::nullopt},
      {"qualification", {agent("f", Rank::Frobbit, 60, 3)}, {row("f", "frobbit-advanced-suite", "passed")},
       "f/vadire-qualification-suite/1"},
  };
  FakeAcademy fake;
  for (const auto& c : cases) {
    // The ledger rows are passed in directly; the fake's own list stays empty here.
    const auto got = nextCandidate(c.agents, c.rows, fake.services());
    std::optional<std::string> text;
    if (got)
      text = got->agent.operatorName + "/" + got->suite.trialSuiteId + "/" + std::to_string(got->attempt);
    // Comparing optionals covers both outcomes: no candidate must equal an empty expectation.
    EXPECT_EQ(text, c.chosen) << c.name;
  }
}

TEST(AcademyLane, APassedTrialAnywhereInTheReportCompletesTheJob) {
  // The world must exist before profiles are written, since the workboard and its event log are
  // read back from it.
  testing::EvaluationWorld world;
  // The Vadire stands first in the roster and must be skipped.
  ASSERT_TRUE(workboard::writeOperatorProfiles({agent("vee", Rank::Vadire), agent("pip", Rank::PreFrobbit)}));
  FakeAcademy fake;
  // One earlier failure makes this attempt 2, which is the number at the end of the job id.
  fake.rows = {row("pip", "frobbit-foundation-suite", "failed", "old-ev")};
  fake.report = "academy-trial: running\nacademy-trial: passed\n";
  fake.appended = row("pip", "frobbit-foundation-suite", "passed", "new-ev");
  const auto report = academyAutoStep(fake.services());
  // The report keeps its own final line feed and gets another.
  EXPECT_EQ(report, "academy-auto: completed\njob-id: academy-pip-frobbit-foundation-suite-2\n" + fake.report + "\n");
  const auto r = boardRow("academy-pip-frobbit-foundation-suite-2");
  EXPECT_EQ(r.rowStatus, "completed");
  EXPECT_EQ(r.rowOperator, "pip");
  // Line feeds become spaces and the trailing one is dropped, which keeps the result on one line.
  EXPECT_EQ(r.rowResultRef, "academy-trial: running academy-trial: passed");
  // The evidence comes from the row added during the trial, not from the older failure.
  EXPECT_EQ(r.rowEvidenceRef, "new-ev");
  EXPECT_EQ(r.rowNotes, "academy progression trial; failed trials remain eligible for rescheduling");
  const auto events = world.evaluationFile("workboard-events.log");
  EXPECT_NE(events.find("job-id: academy-pip-frobbit-foundation-suite-2\nstatus: completed\noperator: pip\n"),
            std::string::npos)
      << events;
  EXPECT_NE(events.find("evidence-ref: new-ev\nnotes: suite=frobbit-foundation-suite\n"), std::string::npos) << events;
}

TEST(AcademyLane, AnyOtherReportReturnsTheJobWithThePreviousEvidence) {
  testing::EvaluationWorld world;
  // A name holding "failed" is admitted and tried like any other.
  ASSERT_TRUE(workboard::writeOperatorProfiles({agent("unfailed", Rank::PreFrobbit)}));
  FakeAcademy fake;
  fake.rows = {row("unfailed", "frobbit-foundation-suite", "failed", "old-ev")};
  // The capital P keeps this from counting as a pass, and the 1200 leading characters go past the
  // limit for the stored result.
  fake.report = std::string(1200, 'x') + "\nacademy-trial: Passed";
  const auto report = academyAutoStep(fake.services());
  EXPECT_TRUE(report.starts_with("academy-auto: returned\njob-id: academy-unfailed-frobbit-foundation-suite-2\n"));
  EXPECT_EQ(fake.trials, (std::vector<std::string>{"unfailed/frobbit-foundation-suite"}));
  const auto r = boardRow("academy-unfailed-frobbit-foundation-suite-2");
  EXPECT_EQ(r.rowStatus, "returned");
  // The trial added no row, so the latest evidence for this agent and suite is still the old one.
  EXPECT_EQ(r.rowEvidenceRef, "old-ev");
  EXPECT_EQ(r.rowResultRef, std::string(1000, 'x'));
  // No new row: the same id comes out again and the admission refuses it, every time.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(academyAutoStep(fake.services()),
              "academy-auto: duplicate job ids: academy-unfailed-frobbit-foundation-suite-2");
  // The refusal comes before the trial is started, so the two repeated steps leave the count at
  // one.
  EXPECT_EQ(fake.trials.size(), 1u);
}

TEST(AcademyLane, UnreadableStoresAndTheSeededRoster) {
  {
    // The inner block ends this world, which has no config, before the next one is set up.
    testing::ScratchWorld bare;
    EXPECT_EQ(academyAutoStep(),
              "academy-auto: unavailable\nerror: frobbit.config not found near executable or working directory");
  }
  testing::EvaluationWorld world;
  FakeAcademy fake;
  auto s = fake.services();
  s.readProgressionAttempts = [] { return corvane::Result<std::vector<ProgressionAttempt>>(corvane::fail("ledger gone")); };
  // A ledger that cannot be read is reported with its own error text, not treated as an empty
  // ledger.
  EXPECT_EQ(academyAutoStep(s), "academy-auto: unavailable\nerror: ledger gone");
  EXPECT_NE(world.evaluationFile("agents.tsv").find("wrench"), std::string::npos);  // seeded all the same
  // The seed agents: the Frobbits have no passed foundation row, so nobody is due.
  EXPECT_EQ(academyAutoStep(fake.services()), "academy-auto: idle; no currently eligible progression trial");
}

TEST(AcademyLane, CompactCutsAtCodePoints) {
  EXPECT_EQ(compact(""), "");
  // Each line feed turns into one space, so two in a row leave two spaces; the one at the end is
  // trimmed.
  EXPECT_EQ(compact("a\n\nb\n"), "a  b");
  std::string accents;
  for (int i = 0; i < 1001; ++i) accents += "\xC3\xA9";  // é
  // The limit is 1000 characters: of 1001 two-byte letters 1000 remain, which is 2000 bytes, and
  // no letter is split.
  EXPECT_EQ(compact(accents).size(), 2000u);
}

TEST(AcademyLane, ReadsBothLedgerLayouts) {
  testing::EvaluationWorld world;
  // Row a has twelve columns and row b eleven, with one number fewer before the evidence. The
  // evidence is therefore the ninth column in one and the eighth in the other, and a fixed index
  // would read the wrong field. The heading and the two-column line yield no rows.
  world.write(".frobbits-evaluation/progression-attempts.tsv",
              "agent\tsuite\tstatus\tcompile\tlanded\tintelligence\ttaskflow\toverall\tevidence\thash\tpolicy-hash\tstamp\n"
              "a\ts1\tpassed\t1\t2\t3\t4\t5\tev-12\th\tp\tt\n"
              "b\ts2\tfailed\t1\t3\t4\t5\tev-11\th\tp\tt\n"
              "short\tline\n");
  const auto rows = readLaneProgressionAttempts();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].progressionEvidence, "ev-12");
  EXPECT_EQ((*rows)[1].progressionEvidence, "ev-11");
}

}  // namespace
}  // namespace frobbits::institution
