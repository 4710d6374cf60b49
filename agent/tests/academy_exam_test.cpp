/*
 * Runs academy exams with stubbed drill turns and checks the report, ledger row, evidence files
 * and assessment log they leave. The route settles readiness, exam, operator and admission before
 * a drill is asked; then it grades the turns, lands the evidence and appends a ledger row whose
 * status depends on that landing. Operators and prerequisites are read from stored files, so a
 * test has to call profiles(), and pass() where an earlier exam is needed, before the route. The
 * stub step notes each charge and drill it receives.
 */
#include "frobbits/academy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/core/text.hpp"
#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/closed_loop.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/firms.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

using Rows = std::vector<AcademyAttempt>;

const AcademyExam& exam(std::string_view id) {
  // Returns a reference into the list behind academyExams(), and throws on an unknown id so that a
  // mistyped one cannot pass unnoticed.
  for (const auto& e : academyExams())
    if (e.examId == id) return e;
  throw std::runtime_error("no exam");
}
FrobbitOperator agent(std::string name, Rank rank) { return {std::move(name), rank, 10, {}, {}, 50, 0, 0, ""}; }
AcademyAttempt row(std::string who, std::string examId, std::string status = "passed") {
  // Each row made here says stage-1, even for the builder exam of stage-2. Such a builder row
  // still admits to the graduation, so the level plays no part in the prerequisites.
  return {std::move(who), std::move(examId), "stage-1", std::move(status), 1, "", "", ""};
}

TEST(AcademyOverview, LayoutAndEmbeddedTexts) {
  const std::string& text = academyText();
  const auto lines = corvane::lineFeedLines(text);
  const std::vector<std::string> head = {
      "frobbit education centre:",
      "  academy-exam <operator> <exam-id>",
      "  academy-trial <operator> <suite-id>",
      "  progression-status <operator>",
      "  vadire promotion requires the persisted multi-axis qualification suite.",
      "  frobbit-foundation [stage-1] identifier spelling correction from compiler suggestions",
      "  frobbit-builder [stage-2] typed repair and verification",
      "  frobbit-graduation [stage-3] multi-error blocker ordering",
      "  vadire-graduation-exam [vadire-graduate] complete vadire graduation examination",
      "",
      "Veyrin closed-loop academy:"};
  ASSERT_GE(lines.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  // Each embedded text is followed by exactly one empty line; the whole ends with the teaching text.
  EXPECT_TRUE(text.ends_with("examination\n\n" + closedLoopCurriculumText() + "\n\n" + trialCurriculumText() + "\n\n" +
                             firmAcademyCurriculumText() + "\n\n" + teaching::teachingText() + "\n"))
      << text;
  EXPECT_TRUE(text.ends_with("\n\n" + teaching::teachingText() + "\n")) << text;
  // Fails if the teaching text itself came to end in two line breaks, which the ends_with checks
  // above would accept.
  EXPECT_FALSE(text.ends_with("\n\n\n"));
  // The exam is taken by position, so one inserted before the fourth breaks this check. Drill
  // order and required rank are pinned too.
  EXPECT_EQ(corvane::textform::show(academyExams()[3]),
            "AcademyExam {examId = \"vadire-graduation-exam\", examLevel = \"vadire-graduate\", examTitle = "
            "\"complete vadire graduation examination\", examDrills = [\"drill-hs-101\",\"drill-hs-201\","
            "\"drill-hs-301\"], examRequiredRank = Vadire}");
}

TEST(AcademyAdmission, RankAndPrerequisiteTable) {
  struct Case {
    const char* what;
    FrobbitOperator who;
    const char* examId;
    Rows rows;
    bool admitted;
  };
  const auto pre = agent("ann", Rank::PreFrobbit);
  const auto frob = agent("ann", Rank::Frobbit);
  const auto vad = agent("ann", Rank::Vadire);
  const Rows allThree = {row("ann", "frobbit-foundation"), row("ann", "frobbit-builder"),
                         row("ann", "frobbit-graduation")};
  // Admission needs the rank and a passed row for the exam directly before: a builder row alone
  // opens the graduation, with no foundation row. A high rank does not stand in for a row, nor do
  // rows make up for rank. Name, exam id and status compare with case.
  const std::vector<Case> cases = {
      {"PreFrobbit, no rows, foundation", pre, "frobbit-foundation", {}, true},
      {"Frobbit, no rows, foundation", frob, "frobbit-foundation", {}, true},
      {"Vadire, no rows, foundation", vad, "frobbit-foundation", {}, true},
      {"PreFrobbit never sits the builder", pre, "frobbit-builder", {row("ann", "frobbit-foundation")}, false},
      {"Frobbit with foundation sits the builder", frob, "frobbit-builder", {row("ann", "frobbit-foundation")}, true},
      {"Frobbit with foundation not the graduation", frob, "frobbit-graduation", {row("ann", "frobbit-foundation")},
       false},
      {"Frobbit with builder sits the graduation", frob, "frobbit-graduation", {row("ann", "frobbit-builder")}, true},
      {"Frobbit with all three not the Vadire exam", frob, "vadire-graduation-exam", allThree, false},
      {"Vadire with graduation sits the Vadire exam", vad, "vadire-graduation-exam",
       {row("ann", "frobbit-graduation")}, true},
      {"Vadire, no rows, builder", vad, "frobbit-builder", {}, false},
      {"Vadire, no rows, graduation", vad, "frobbit-graduation", {}, false},
      {"Vadire, no rows, Vadire exam", vad, "vadire-graduation-exam", {}, false},
      {"failed row", frob, "frobbit-builder", {row("ann", "frobbit-foundation", "failed")}, false},
      {"status in other case", frob, "frobbit-builder", {row("ann", "frobbit-foundation", "Passed")}, false},
      {"another agent's pass", frob, "frobbit-builder", {row("bob", "frobbit-foundation")}, false},
      {"name in other case", frob, "frobbit-builder", {row("Ann", "frobbit-foundation")}, false},
      {"exam id in other case", frob, "frobbit-builder", {row("ann", "Frobbit-Foundation")}, false},
  };
  for (const auto& c : cases) {
    const auto& e = exam(c.examId);
    // The two checks are joined, so a failing case shows that admission came out wrong but not
    // which half decided.
    EXPECT_EQ(routes::rankAllows(c.who.operatorRank, e.examRequiredRank) && prerequisitesMet(c.who, e, c.rows),
              c.admitted)
        << c.what;
  }
}

// A graded turn with the given grading, or a failure.
DrillOutcome turnOf(const CompileDrill& d, bool online, bool action, std::int64_t signals, std::int64_t anti) {
  // The parameters put online before action, while the struct takes it after the counts. Both are
  // bool, so swapping them would compile and quietly grade the wrong thing.
  return DrillTurn{d, "R", action, signals, anti, online, {}};
}

class AcademyExamRun : public frobbits::testing::EvaluationRootTest {
 protected:
  // A failing ASSERT_TRUE returns from this helper alone: the test is marked failed, but its body
  // runs on.
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  void pass(const std::string& who, const std::string& examId) {
    // Puts a prerequisite in the ledger without running its exam. The row counts in later checks
    // of the ledger's size.
    ASSERT_TRUE(recordAcademyAttempt(who, examId, "x", "passed", 1, "ev", "h"));
  }
  // Every drill answers with the grading given for its id (a good turn when not listed).
  DrillTurnStep fixed(std::map<std::string, DrillOutcome> byDrill = {}) {
    // The map is copied into the closure because callers pass temporaries; the fixture is held by
    // pointer and has to outlive the step.
    return [this, byDrill](std::string_view charge, const CompileDrill& d) -> DrillOutcome {
      charges.emplace_back(charge);
      drillsRun.push_back(d.drillId);
      if (auto it = byDrill.find(d.drillId); it != byDrill.end()) return it->second;
      return turnOf(d, true, true, 1, 0);
    };
  }
  Rows rows() { return readAcademyAttempts().value(); }
  std::vector<std::string> charges, drillsRun;
};

const CompileDrill& drill(std::string_view id) {
  for (const auto& d : drills::compileDrills())
    if (d.drillId == id) return d;
  throw std::runtime_error("no drill");
}

TEST_F(AcademyExamRun, FoundationPassByAPreFrobbit) {
  const auto ann = agent("ann", Rank::PreFrobbit);
  profiles({ann});
  const auto good = turnOf(drill("drill-hs-102"), true, true, 1, 0);
  // The evidence text is rebuilt from the same turn, so that the id, which ends in the hash of
  // that text, is known before the run.
  const std::string evidence = renderOutcome(good) + "\n";
  const std::string id = "academy-ann-frobbit-foundation-" + transcriptHash(evidence);
  // The foundation has one drill, so one good turn gives 1/1. For a PreFrobbit the pass is
  // recorded as a proposal, and the closing lines name the closed-loop exam that leads to the
  // status.
  EXPECT_EQ(academyExamRoute("ann", "frobbit-foundation", fixed()),
            "academy-exam: passed\noperator: ann\nexam: frobbit-foundation\nonline-evidence: live\nscore: 1/1\n" +
                drills::renderDrillTurn(good.value()) +
                "\n\nprogression: proposal evidence recorded; pass veyrin-closed-loop-foundation for frobbit status\n"
                "ledger: recorded\n");
  EXPECT_EQ(charges, std::vector<std::string>{workboard::agentIntelligenceCharge(ann)});
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].academyLevel, "stage-1");
  EXPECT_EQ(r[0].academyStatus, "passed");
  EXPECT_EQ(r[0].academyScore, 1);
  EXPECT_EQ(r[0].academyEvidence, id);
  EXPECT_EQ(r[0].academyHash, transcriptHash(evidence));
  EXPECT_EQ(file("evidence/" + id + "-transcript.txt"), evidence);
  // An exam's gearbox log is this one line without a line break; the turns are in the transcript.
  EXPECT_EQ(file("evidence/" + id + "-gearbox.log"), "academy-exam: frobbit-foundation");
  const auto log = file("operator-assessments.log");
  EXPECT_NE(log.find("--- FROBBITS_ASSESSMENT_RECORD ---\nrecord-id: " + id + "\nrecord-kind: EvalAssessment\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\noperator: ann\nlevel: stage-1\npassed: True\nledger: "), std::string::npos) << log;
  // Read back from storage to show that the pass did not raise the rank.
  EXPECT_EQ(workboard::readOperatorProfiles().value().at(0).operatorRank, Rank::PreFrobbit);
}

TEST_F(AcademyExamRun, GradingTable) {
  // One grading is checked in three places: score is the text in the report, stored the number in
  // the ledger, and passedField the wording in the assessment log.
  struct Case {
    const char* what;
    const char* who;
    Rank rank;
    const char* examId;
    std::map<std::string, DrillOutcome> byDrill;
    const char* online;
    const char* score;
    const char* status;
    std::int64_t stored;
    const char* passedField;
  };
  const auto& d102 = drill("drill-hs-102");
  // A turn scores when it is online, its action format was accepted, and it shows an expected
  // signal and no anti-signal; the first four rows each break one of these. The online line is
  // judged apart from the score, so three rows fail with live evidence. One failed call out of
  // three rejects the exam, yet 2/3 is still reported and 2 stored.
  const std::vector<Case> cases = {
      {"no expected signal", "ann", Rank::PreFrobbit, "frobbit-foundation",
       {{"drill-hs-102", turnOf(d102, true, true, 0, 0)}}, "live", "0/1", "failed", 0, "False"},
      {"a signal and an anti-signal", "ann", Rank::PreFrobbit, "frobbit-foundation",
       {{"drill-hs-102", turnOf(d102, true, true, 1, 1)}}, "live", "0/1", "failed", 0, "False"},
      {"action format refused", "ann", Rank::PreFrobbit, "frobbit-foundation",
       {{"drill-hs-102", turnOf(d102, true, false, 1, 0)}}, "live", "0/1", "failed", 0, "False"},
      {"graded but offline", "ann", Rank::PreFrobbit, "frobbit-foundation",
       {{"drill-hs-102", turnOf(d102, false, true, 1, 0)}}, "rejected", "0/1", "failed", 0, "False"},
      {"call failed", "ann", Rank::PreFrobbit, "frobbit-foundation",
       {{"drill-hs-102", DrillOutcome(corvane::fail("pallex down"))}}, "rejected", "0/1", "failed", 0, "False"},
      {"Vadire exam with one failed drill", "vic", Rank::Vadire, "vadire-graduation-exam",
       {{"drill-hs-201", DrillOutcome(corvane::fail("offline evidence rejected (deep)\n"))}}, "rejected", "2/3",
       "failed", 2, "False"},
      {"Vadire exam, three good turns", "vic", Rank::Vadire, "vadire-graduation-exam", {}, "live", "3/3", "passed", 3,
       "True"},
  };
  profiles({agent("ann", Rank::PreFrobbit), agent("vic", Rank::Vadire)});
  pass("vic", "frobbit-graduation");
  // Starts at 1 for the row pass() has just stored for vic; the first case therefore expects 2
  // rows.
  std::size_t n = 1;
  for (const auto& c : cases) {
    drillsRun.clear();
    const auto report = academyExamRoute(c.who, c.examId, fixed(c.byDrill));
    const std::string verdict = std::string(c.status) == "passed" ? "passed" : "failed";
    EXPECT_TRUE(report.starts_with("academy-exam: " + verdict + "\noperator: " + c.who + "\nexam: " + c.examId +
                                   "\nonline-evidence: " + c.online + "\nscore: " + c.score + "\n"))
        << c.what << "\n" << report;
    if (verdict == "failed") {
      EXPECT_TRUE(report.ends_with("\n\npromotion: none; evidence or ledger not accepted\nledger: recorded\n"))
          << c.what << "\n" << report;
    }
    // A failed drill does not cut the exam short: when the second Vadire drill fails, the third
    // must still run.
    EXPECT_EQ(drillsRun.size(), exam(c.examId).examDrills.size()) << c.what;
    const auto r = rows();
    ASSERT_EQ(r.size(), ++n) << c.what;
    EXPECT_EQ(r.back().academyStatus, c.status) << c.what;
    EXPECT_EQ(r.back().academyScore, c.stored) << c.what;
    EXPECT_NE(file("operator-assessments.log").rfind(std::string("\npassed: ") + c.passedField + "\nledger: "),
              std::string::npos)
        << c.what;
  }
  // Relies on the passing Vadire exam being last in the table, and shows that drills run in the
  // order the exam lists them.
  EXPECT_EQ(drillsRun, (std::vector<std::string>{"drill-hs-101", "drill-hs-201", "drill-hs-301"}));
}

TEST_F(AcademyExamRun, AFailedDrillIsShownOnOneLine) {
  profiles({agent("ann", Rank::PreFrobbit)});
  const auto report =
      academyExamRoute("ann", "frobbit-foundation", fixed({{"drill-hs-102", DrillOutcome(corvane::fail("boom"))}}));
  EXPECT_EQ(report,
            "academy-exam: failed\noperator: ann\nexam: frobbit-foundation\nonline-evidence: rejected\nscore: 0/1\n"
            "drill: failed: boom\n\npromotion: none; evidence or ledger not accepted\nledger: recorded\n");
  // An id the drill catalogue lacks makes no turn.
  const AcademyExam ghost{"frobbit-foundation", "stage-1", "t", {"drill-hs-999", "drill-hs-102"}, Rank::PreFrobbit};
  drillsRun.clear();
  // runExam takes the exam itself, so a made-up drill list can be used; the route would look the
  // real one up by id.
  const auto ghostly = runExam(ghost, agent("ann", Rank::PreFrobbit), fixed());
  // The unknown drill counts in the total but earns no point, hence 1/2. The step is not called
  // for it, and the known drill after it still runs.
  EXPECT_NE(ghostly.find("\nscore: 1/2\ndrill: failed: unknown drill: drill-hs-999\ndrill: "), std::string::npos)
      << ghostly;
  EXPECT_EQ(drillsRun, std::vector<std::string>{"drill-hs-102"});
  EXPECT_EQ(rows().back().academyStatus, "failed");
}

TEST_F(AcademyExamRun, Refusals) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // Operator and exam id are both wrong here and the exam is what gets reported, so it is looked
  // up first.
  EXPECT_EQ(academyExamRoute("nobody", "Frobbit-Foundation", fixed()),
            "academy-exam: unknown exam: Frobbit-Foundation\n" + academyText());
  EXPECT_EQ(academyExamRoute("Ann", "frobbit-foundation", fixed()), "academy-exam: unknown operator: Ann");
  EXPECT_EQ(academyExamRoute("ann", "frobbit-builder", fixed()),
            "academy-exam: prerequisites or rank not met for frobbit-builder");
  // A refusal comes before the first drill and leaves neither ledger row nor assessment record.
  EXPECT_TRUE(drillsRun.empty());
  EXPECT_EQ(file("academy-attempts.tsv"), "<missing>");
  EXPECT_EQ(file("operator-assessments.log"), "<missing>");
  // An unreadable ledger is no rows: only the foundation stays open.
  profiles({agent("ann", Rank::Frobbit)});
  // A folder in the ledger's place makes the read fail. The rank was raised to Frobbit first, so
  // the missing rows, not the rank, are what refuses the builder.
  world.mkdir(".frobbits-evaluation/academy-attempts.tsv");
  EXPECT_EQ(academyExamRoute("ann", "frobbit-builder", fixed()),
            "academy-exam: prerequisites or rank not met for frobbit-builder");
  EXPECT_TRUE(drillsRun.empty());
}

TEST_F(AcademyExamRun, AnUnwritableLedgerFailsAGoodExam) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // A folder here makes the append fail too. The foundation needs no earlier row, so the exam is
  // admitted although the ledger cannot be read.
  world.mkdir(".frobbits-evaluation/academy-attempts.tsv");
  const auto report = academyExamRoute("ann", "frobbit-foundation", fixed());
  EXPECT_TRUE(report.starts_with("academy-exam: failed\noperator: ann\n")) << report;
  EXPECT_NE(report.find("\n\npromotion: none; evidence or ledger not accepted\nledger: failed: "), std::string::npos)
      << report;
  // The assessment log keeps the result of the exam itself, while the report says failed because
  // the row could not be stored.
  EXPECT_NE(file("operator-assessments.log").find("\npassed: True\n"), std::string::npos);
}

TEST(AcademyExamWithoutRoot, ReadinessWins) {
  frobbits::testing::ScratchWorld world;
  // "nope" is no exam, yet the answer is about the environment, so readiness is tested before the
  // lookup.
  EXPECT_EQ(academyExamRoute("ann", "nope"),
            "academy-exam: environment not ready\nerror: frobbit.config not found near executable or "
            "working directory");
}

TEST_F(AcademyExamRun, Consequences) {
  struct Case {
    Rank rank;
    const char* examId;
    const char* line;
  };
  // The line depends on rank and exam together: the graduation gives a Frobbit the checkpoint line
  // and a Vadire none, and the foundation gives a Frobbit none although a PreFrobbit gets the
  // proposal line.
  const std::vector<Case> cases = {
      {Rank::Frobbit, "frobbit-graduation",
       "progression: repair checkpoint recorded; run vadire qualification curriculum before promotion"},
      {Rank::Vadire, "vadire-graduation-exam", "progression: vadire graduation recorded"},
      {Rank::Frobbit, "frobbit-builder", "promotion: none"},
      {Rank::Vadire, "frobbit-foundation", "promotion: none"},
      {Rank::Frobbit, "frobbit-foundation", "promotion: none"},
      {Rank::Vadire, "frobbit-graduation", "promotion: none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proposalConsequence(agent("vic", c.rank), exam(c.examId)), c.line) << c.examId;
  // The Vadire exhibit is written once, however often the exam is passed; no rank changes.
  profiles({agent("vic", Rank::Vadire)});
  pass("vic", "frobbit-graduation");
  // Both passes are recorded in the ledger; the second must find the exhibit's key present and add
  // no other.
  for (int i = 0; i < 2; ++i) {
    const auto report = academyExamRoute("vic", "vadire-graduation-exam", fixed());
    EXPECT_NE(report.find("\n\nprogression: vadire graduation recorded\nledger: recorded\n"), std::string::npos)
        << report;
  }
  const auto museum = file("museum-exhibits.tsv");
  const auto first = museum.find("graduation-vic-vadire-graduate\t");
  ASSERT_NE(first, std::string::npos) << museum;
  EXPECT_EQ(museum.find("graduation-vic-vadire-graduate\t", first + 1), std::string::npos) << museum;
}

TEST_F(AcademyExamRun, ANameWithASlashLandsNothingOutsideEvidence) {
  profiles({agent("../ann", Rank::PreFrobbit)});
  // The drill is answered well; what fails the exam is evidence that cannot be stored under an id
  // with a slash. The ledger row is still written, with status failed, so the attempt stays on
  // record.
  const auto report = academyExamRoute("../ann", "frobbit-foundation", fixed());
  EXPECT_TRUE(report.starts_with("academy-exam: failed\n")) << report;
  EXPECT_NE(report.find("\npromotion: none; evidence or ledger not accepted\nledger: recorded\n"), std::string::npos)
      << report;
  EXPECT_EQ(rows().back().academyStatus, "failed");
  EXPECT_EQ(file("operator-assessments.log"), "<missing>");
  EXPECT_FALSE(std::filesystem::exists(root() / "academy-"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root()))
    EXPECT_EQ(entry.path().filename().string().find("frobbit-foundation-"), std::string::npos) << entry.path();
}

TEST_F(AcademyExamRun, EvidenceOfEqualHashIsKeptApart) {
  profiles({agent("ann", Rank::PreFrobbit)});
  // Replies "ab" and "ba" render to texts of equal code-point sum and length.
  const auto& d = drill("drill-hs-102");
  const auto reply = [&](std::string text) {
    return fixed({{"drill-hs-102", DrillOutcome(DrillTurn{d, std::move(text), true, 1, 0, true, {}})}});
  };
  (void)academyExamRoute("ann", "frobbit-foundation", reply("ab"));
  (void)academyExamRoute("ann", "frobbit-foundation", reply("ba"));
  (void)academyExamRoute("ann", "frobbit-foundation", reply("ab"));
  // 97 + 98 is the same sum either way round, so the hashes match and the second run's evidence
  // gets -2. The third run repeats the first one's content and reuses its id: three rows, two sets
  // of evidence.
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].academyHash, r[1].academyHash);
  EXPECT_NE(r[0].academyEvidence, r[1].academyEvidence);
  EXPECT_EQ(r[1].academyEvidence, r[0].academyEvidence + "-2");
  EXPECT_EQ(r[2].academyEvidence, r[0].academyEvidence);
  EXPECT_NE(file("evidence/" + r[0].academyEvidence + "-transcript.txt").find("\nab\n"), std::string::npos);
  EXPECT_NE(file("evidence/" + r[1].academyEvidence + "-transcript.txt").find("\nba\n"), std::string::npos);
}

TEST(AcademyExamPieces, OutcomeTests) {
  const auto& d = drill("drill-hs-102");
  EXPECT_FALSE(outcomeIsOnline(DrillOutcome(corvane::fail("x"))));
  // Online is judged apart from the grading: a refused action with three anti-signals still counts
  // as online.
  EXPECT_TRUE(outcomeIsOnline(turnOf(d, true, false, 0, 3)));
  EXPECT_EQ(renderOutcome(DrillOutcome(corvane::fail("x"))), "drill: failed: x");
  // One "landed: ok" line is enough, even after a line that says partial; without it the evidence
  // counts as not landed.
  EXPECT_TRUE(evalEvidenceLanded("landed: partial\nlanded: ok"));
  EXPECT_FALSE(evalEvidenceLanded("landed: no\nland-error: e"));
  EXPECT_TRUE(isRightUnit(corvane::success()));
  EXPECT_FALSE(isRightUnit(corvane::fail("x")));
}

}  // namespace
}  // namespace frobbits::academy
