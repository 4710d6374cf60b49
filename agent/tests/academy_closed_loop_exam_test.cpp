/*
 * Tests the closed-loop academy exams from catalogue and admission rules to a whole exam run with
 * its report, ledger row and promotion. The catalogue tests work on values in memory, while the
 * run tests write profiles and proposal passes into a scratch evaluation root and then call the
 * route. Fake steps stand in for the drill run and can make the store fail, so the result depends
 * on the two flags given to steps(). The order of calls matters within a test, because ledger rows
 * and ranks left by one run feed the next.
 */
#include "frobbits/academy/closed_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

using Rows = std::vector<AcademyAttempt>;
using LoopRows = std::vector<ClosedLoopAttempt>;

// Index 0 is the foundation, 1 the builder and 2 the graduation; at() throws for an index beyond
// the catalogue.
const ClosedLoopExam& exam(std::size_t i) { return closedLoopExams().at(i); }

// Builds a profile in which name, rank and wallet vary and the other fields hold fixed filler.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t wallet = 10) {
  return {std::move(name), rank, wallet, {}, {}, 50, 0, 0, ""};
}
// A row of the proposal ledger, the first of the two kinds of evidence that admission looks at.
AcademyAttempt proposal(std::string who, std::string examId, std::string status = "passed") {
  return {std::move(who), std::move(examId), "stage-1", std::move(status), 1, "", "", ""};
}
// A row of the closed-loop ledger, the second kind of evidence; status "passed" is the default in
// both helpers.
ClosedLoopAttempt loopRow(std::string who, std::string examId, std::string status = "passed") {
  return {std::move(who), std::move(examId), std::move(status), "d", 1, 1, "", "", "", ""};
}

// Pins the curriculum text to the letter, including which exams name a closed-loop prerequisite.
TEST(ClosedLoopCatalogue, CurriculumText) {
  EXPECT_EQ(closedLoopCurriculumText(),
            "Veyrin closed-loop academy:\n"
            "  academy-closed-loop-exam <operator> <exam-id>\n"
            "  proposal qualification precedes landed-compilation qualification.\n"
            "  each attempt requires real vaziroz failure, Veyrin context retrieval and landing, then clean vaziroz.\n"
            "  veyrin-closed-loop-foundation [PreFrobbit] drills=drill-hs-102 header=Triage "
            "proposal-prerequisite=frobbit-foundation\n"
            "  veyrin-closed-loop-builder [Frobbit] drills=drill-hs-201 header=RiruvaveVizoz "
            "proposal-prerequisite=frobbit-builder closed-loop-prerequisite=veyrin-closed-loop-foundation\n"
            "  veyrin-closed-loop-graduation [Frobbit] drills=drill-hs-301 header=PatchFirst "
            "proposal-prerequisite=frobbit-graduation closed-loop-prerequisite=veyrin-closed-loop-builder\n");
  // An exam with empty lists and prerequisites shows the edge of the format: the labels for drills
  // and proposal prerequisite stay with nothing after them, while the closed-loop prerequisite
  // disappears together with its label.
  ClosedLoopExam odd{"x", "t", Rank::Vadire, "", "", {}, frobbit::HeaderVariant::Triage, 1};
  EXPECT_EQ(renderClosedLoopExam(odd), "  x [Vadire] drills= header=Triage proposal-prerequisite=");
  odd.closedExamDrills = {"a", "b"};
  EXPECT_EQ(renderClosedLoopExam(odd), "  x [Vadire] drills=a,b header=Triage proposal-prerequisite=");
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // remaining fields open.
  EXPECT_EQ(corvane::textform::show(odd).rfind("ClosedLoopExam {closedExamId = \"x\"", 0), 0u);
}

// Admission needs three things together: a sufficient rank, a passed proposal row for the exam's
// proposal prerequisite and, where the exam names one, a passed closed-loop row. Names and
// statuses are compared exactly, so "Ann" or "Passed" does not count.
TEST(ClosedLoopCatalogue, AdmissionTable) {
  struct Case {
    const char* what;
    FrobbitOperator who;
    std::size_t examIndex;
    Rows proposals;
    LoopRows loops;
    bool admitted;
  };
  const auto pre = agent("ann", Rank::PreFrobbit);
  const auto frob = agent("ann", Rank::Frobbit);
  // Most refusals differ from an admitted case in one respect, so a wrong answer points to one
  // rule. The PreFrobbit at the builder holds both passes and is refused for rank alone; the
  // Vadire has rank enough and is refused for lack of rows.
  const std::vector<Case> cases = {
      {"foundation with its proposal pass", pre, 0, {proposal("ann", "frobbit-foundation")}, {}, true},
      {"no rows", pre, 0, {}, {}, false},
      {"only a failed row", pre, 0, {proposal("ann", "frobbit-foundation", "failed")}, {}, false},
      {"another agent's pass", pre, 0, {proposal("bob", "frobbit-foundation")}, {}, false},
      {"name in other case", pre, 0, {proposal("Ann", "frobbit-foundation")}, {}, false},
      {"status in other case", pre, 0, {proposal("ann", "frobbit-foundation", "Passed")}, {}, false},
      {"a PreFrobbit never sits the builder", pre, 1, {proposal("ann", "frobbit-builder")},
       {loopRow("ann", "veyrin-closed-loop-foundation")}, false},
      {"builder with both passes", frob, 1, {proposal("ann", "frobbit-builder")},
       {loopRow("ann", "veyrin-closed-loop-foundation")}, true},
      {"builder without the foundation pass", frob, 1, {proposal("ann", "frobbit-builder")}, {}, false},
      {"builder with a failed foundation", frob, 1, {proposal("ann", "frobbit-builder")},
       {loopRow("ann", "veyrin-closed-loop-foundation", "failed")}, false},
      {"graduation with both passes", frob, 2, {proposal("ann", "frobbit-graduation")},
       {loopRow("ann", "veyrin-closed-loop-builder")}, true},
      {"graduation with the wrong closed-loop pass", frob, 2, {proposal("ann", "frobbit-graduation")},
       {loopRow("ann", "veyrin-closed-loop-foundation")}, false},
      {"a Vadire with no rows", agent("ann", Rank::Vadire), 0, {}, {}, false},
  };
  // The case's description is printed on a mismatch, since the values compared are bare booleans.
  for (const auto& c : cases)
    EXPECT_EQ(closedLoopPrerequisitesMet(c.who, exam(c.examIndex), c.proposals, c.loops), c.admitted) << c.what;
  // Covers the nine pairs of ranks and relies on the enum being declared in rising order: a
  // Frobbit may sit a PreFrobbit exam, but not the reverse.
  for (const Rank required : {Rank::PreFrobbit, Rank::Frobbit, Rank::Vadire})
    for (const Rank status : {Rank::PreFrobbit, Rank::Frobbit, Rank::Vadire})
      EXPECT_EQ(rankPermits(status, required), static_cast<int>(required) <= static_cast<int>(status));
}

// Fixture for runs against a scratch evaluation root, with helpers that fill the stores an exam
// reads.
class ClosedLoopExamRun : public frobbits::testing::EvaluationRootTest {
 protected:
  // ASSERT_TRUE returns from the function it stands in, so these helpers must be void, and a
  // failure here does not by itself end the calling test.
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  void proposalPass(const std::string& who, const std::string& examId) {
    ASSERT_TRUE(recordAcademyAttempt(who, examId, "stage-1", "passed", 1, "ev", "h"));
  }
  // Gives the rank of the first profile with the name. A missing profile yields Vadire, a rank no
  // test here expects from it, so absence cannot pass for PreFrobbit or Frobbit.
  Rank rankOf(const std::string& name) {
    for (const auto& p : workboard::readOperatorProfiles().value())
      if (p.operatorName == name) return p.operatorRank;
    return Rank::Vadire;
  }
  // Builds the two steps the exam calls: the drill runner, then the store for the attempt row. The
  // runner captures the fixture to count its calls, so the steps must not outlive the test.
  ClosedLoopExamSteps steps(bool passes, bool storeFails = false) {
    return {[this, passes](const std::string& who, const std::string& examId, frobbit::HeaderVariant h,
                           std::int64_t limit, const CompileDrill& d) {
              ++runs;
              // The attempt limit has to arrive from the exam definition unchanged.
              EXPECT_EQ(limit, 3);
              return ClosedLoopOutcome{d.drillId, passes, true, passes ? 1 : 0, 2, corvane::textform::show(h),
                                       "closed-loop-" + who + "-" + examId + "-transcript.txt", "9-9", "t"};
            },
            [storeFails](const ClosedLoopAttempt& row) -> corvane::Result<void> {
              // Fails before anything is written, so a run with storeFails leaves the ledger as it
              // was.
              if (storeFails) return corvane::fail("disk full");
              return recordClosedLoopAttempt(row);
            }};
  }
  // Counts drill runs across the whole test; a test that wants the count of one call must reset it
  // first.
  int runs = 0;
};

// The report block for one passed foundation drill, built from the fake outcome: 1 repair, 2
// attempts and the shown header name. It ends with an empty line.
const std::string kBlock =
    "  drill: drill-hs-102\n  status: passed\n  online: True\n  repairs: 1\n  attempts: 2\n  header: Triage\n"
    "  evidence: closed-loop-ann-veyrin-closed-loop-foundation-transcript.txt\n\n";

TEST_F(ClosedLoopExamRun, FoundationPassPromotesOnce) {
  // "ann" stands in the store twice, with wallets 7 and 1, around an unrelated "bob", to show how
  // promotion treats duplicate names.
  profiles({agent("ann", Rank::PreFrobbit, 7), agent("bob", Rank::Frobbit), agent("ann", Rank::PreFrobbit, 1)});
  proposalPass("ann", "frobbit-foundation");
  EXPECT_EQ(closedLoopExamRoute("ann", "veyrin-closed-loop-foundation", steps(true)),
            "academy-closed-loop-exam: passed\noperator: ann\nexam: veyrin-closed-loop-foundation\nscore: 1/1\n"
            "ledger: recorded\npromotion: trained pre-frobbit -> frobbit\n" + kBlock);
  const auto stored = workboard::readOperatorProfiles().value();
  EXPECT_EQ(stored.at(0).operatorRank, Rank::Frobbit);
  // Promotion changes the rank and leaves the wallet at 7.
  EXPECT_EQ(stored.at(0).operatorWallet, 7);
  // The second "ann" row is promoted as well, so promotion does not stop at the first match.
  EXPECT_EQ(stored.at(2).operatorRank, Rank::Frobbit);
  EXPECT_EQ(stored.at(1).operatorRank, Rank::Frobbit);
  // The promotion also leaves a graduation entry among the museum exhibits.
  EXPECT_NE(file("museum-exhibits.tsv").find("graduation-ann-frobbit"), std::string::npos) << file("museum-exhibits.tsv");
  const auto rows = readClosedLoopAttempts().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].closedLoopStatus, "passed");
  EXPECT_FALSE(rows[0].closedLoopStamp.empty());

  // Taken again: a second row, and the agent, now a Frobbit, keeps its rank.
  const auto again = closedLoopExamRoute("ann", "veyrin-closed-loop-foundation", steps(true));
  EXPECT_NE(again.find("\npromotion: none; existing status retained\n"), std::string::npos) << again;
  EXPECT_EQ(readClosedLoopAttempts().value().size(), 2u);

  // The builder exam promotes nobody.
  proposalPass("ann", "frobbit-builder");
  // Admission to the builder rests on state built up above: the Frobbit rank, the foundation rows
  // in the closed-loop ledger and the new proposal pass.
  const auto builder = closedLoopExamRoute("ann", "veyrin-closed-loop-builder", steps(true));
  EXPECT_TRUE(builder.starts_with("academy-closed-loop-exam: passed\n")) << builder;
  // The line feeds on both sides demand the bare "none", without the reason that other outcomes
  // append.
  EXPECT_NE(builder.find("\npromotion: none\n"), std::string::npos) << builder;
}

TEST_F(ClosedLoopExamRun, FailuresOfDrillAndStore) {
  profiles({agent("ann", Rank::PreFrobbit)});
  proposalPass("ann", "frobbit-foundation");
  // A failed drill is still recorded: the score is 0/1, the ledger gets a "failed" row and there
  // is no promotion.
  const auto failed = closedLoopExamRoute("ann", "veyrin-closed-loop-foundation", steps(false));
  EXPECT_TRUE(failed.starts_with("academy-closed-loop-exam: failed\noperator: ann\nexam: veyrin-closed-loop-foundation\n"
                                 "score: 0/1\nledger: recorded\npromotion: none; evidence or ledger not accepted\n"))
      << failed;
  EXPECT_EQ(readClosedLoopAttempts().value().at(0).closedLoopStatus, "failed");
  // The earlier failure does not bar a retake. Here the drill passes with 1/1, but the row cannot
  // be stored, and that alone turns the exam into a failure.
  const auto unstored = closedLoopExamRoute("ann", "veyrin-closed-loop-foundation", steps(true, true));
  EXPECT_TRUE(unstored.starts_with("academy-closed-loop-exam: failed\noperator: ann\nexam: veyrin-closed-loop-foundation\n"
                                   "score: 1/1\nledger: failed\npromotion: none; evidence or ledger not accepted\n"))
      << unstored;
  EXPECT_EQ(rankOf("ann"), Rank::PreFrobbit);

  // An exam whose drill is not in the catalogue runs nothing and stores nothing.
  const ClosedLoopExam ghost{"veyrin-closed-loop-foundation", "t", Rank::PreFrobbit, "frobbit-foundation", "",
                             {"drill-hs-999"}, frobbit::HeaderVariant::Triage, 3};
  // Clears the count left by the two runs above, so that the zero below speaks for the ghost exam
  // alone.
  runs = 0;
  // Called beneath the route, because the route looks exams up in the catalogue and would not find
  // this drill list. The score counts the listed drill, giving 0/1, and the ledger reads
  // "recorded" as no store call failed.
  EXPECT_EQ(runEligibleClosedLoopExam(agent("ann", Rank::PreFrobbit), ghost, readAcademyAttempts().value(), {},
                                      steps(true)),
            "academy-closed-loop-exam: failed\noperator: ann\nexam: veyrin-closed-loop-foundation\nscore: 0/1\n"
            "ledger: recorded\npromotion: none; evidence or ledger not accepted\n");
  EXPECT_EQ(runs, 0);
  // The one row is from the first, failed run; neither the failing store nor the ghost exam added
  // another.
  EXPECT_EQ(readClosedLoopAttempts().value().size(), 1u);
}

TEST_F(ClosedLoopExamRun, Refusals) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // Both the operator and the exam are unknown here, and the exam is reported, so it is checked
  // first. Exam ids are case-sensitive.
  EXPECT_EQ(closedLoopExamRoute("nobody", "VEYRIN-closed-loop-foundation", steps(true)),
            "academy-closed-loop-exam: unknown exam: VEYRIN-closed-loop-foundation\n" + closedLoopCurriculumText());
  EXPECT_EQ(closedLoopExamRoute("Ann", "veyrin-closed-loop-foundation", steps(true)),
            "academy-closed-loop-exam: unknown operator: Ann");
  // The operator exists but has neither the rank nor a pass, and gets one common message for both.
  EXPECT_EQ(closedLoopExamRoute("ann", "veyrin-closed-loop-builder", steps(true)),
            "academy-closed-loop-exam: prerequisites or rank not met for veyrin-closed-loop-builder");
  // The refusals come before any drill is run, and they leave no ledger file behind.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(file("academy-closed-loop-attempts.tsv"), "<missing>");
  // An unreadable closed-loop ledger is reported after the readable stores.
  world.mkdir(".frobbits-evaluation/academy-closed-loop-attempts.tsv");
  // No proposal pass was recorded for "ann", yet the ledger error is reported, so the ledger is
  // read before the prerequisites are judged.
  EXPECT_TRUE(closedLoopExamRoute("ann", "veyrin-closed-loop-foundation", steps(true))
                  .starts_with("academy-closed-loop-exam: closed-loop ledger unavailable\nerror: "));
}

// With no evaluation root, the missing configuration is reported ahead of the unknown operator.
TEST(ClosedLoopExamWithoutRoot, ReadinessWins) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(closedLoopExamRoute("ann", "veyrin-closed-loop-foundation"),
            "academy-closed-loop-exam: environment not ready\nerror: frobbit.config not found near executable or "
            "working directory");
}

// Promotion looks the agent up in the stored profiles, not in the value passed in. When the name
// is missing, it reports a failure, writes no exhibit and leaves other profiles alone.
TEST_F(ClosedLoopExamRun, AVanishedProfileIsNotPromoted) {
  profiles({agent("bob", Rank::Frobbit)});
  EXPECT_EQ(promoteFoundationRepair(agent("ann", Rank::PreFrobbit), exam(0)), "promotion: failed: agent not found: ann");
  EXPECT_EQ(file("museum-exhibits.tsv").find("graduation-ann"), std::string::npos);
  EXPECT_EQ(rankOf("bob"), Rank::Frobbit);
}

}  // namespace
}  // namespace frobbits::academy
