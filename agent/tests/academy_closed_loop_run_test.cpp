/*
 * Checks a closed-loop drill run from the loop's log to the files it leaves. The plain tests feed
 * log text to the attempt counter, the verdict and the telemetry filter. The run tests stub set-up
 * and loop but keep the standard landing step, so evidence and assessment log are really written
 * under a scratch root. A pass needs both a passing report and evidence that landed. The ledger
 * tests stand apart, because a run leaves that file to its callers.
 */
#include "frobbits/academy/closed_loop/run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

using frobbit::FrobbitReport;
using frobbit::HeaderVariant;

// Holds the markers a passing verdict needs, so a case can break one condition by swapping one
// piece. Calls to replaced() and find() quote parts of it and must change with it.
const std::string kPassingLog =
    "attempt: 1\nbuild-evidence:\nskein:cabal:error\nsource-evidence:\n\nintelligence-telemetry:\nprovider-calls: 1\n"
    "quarn-route: q\nverdict-escape: 0\npallex-proposal:\np\nveyrin-effect:\nhs-json-diff-apply: ok\n";

FrobbitReport report(std::string log = kPassingLog, bool ok = true, std::int64_t repairs = 1) {
  return FrobbitReport{ok, repairs, std::move(log)};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The text searched for has to be present: otherwise find() returns npos and replace() throws
  // std::out_of_range, so a stale pattern cannot leave the log unchanged unnoticed.
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(ClosedLoopOutcomes, CountingAttempts) {
  // A line counts when it begins with exactly "attempt: ", blank included; the number after it is
  // not read. So "attempt: 9" and "attempt: quoted" together give 2, while an indented line or a
  // missing blank gives nothing.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"attempt: 1\nattempt: 2\n", 2}, {"attempt: 1\nattempt: 2", 2}, {"attempt: ", 1},
      {"attempt: 1\r\n", 1},           {"", 0},                        {"Attempt: 1", 0},
      {"attempt:1", 0},                {"  attempt: 1", 0},            {"compile-attempt: 1", 0},
      {"attempts: 3", 0},              {"x\nattempt: 9\nattempt: quoted\n", 2}};
  for (const auto& [text, count] : cases) EXPECT_EQ(countAttempts(text), count) << text;
}

TEST(ClosedLoopOutcomes, FailedOutcomeAndBlock) {
  const CompileDrill drill{"drill-hs-101"};
  const auto empty = failedOutcome(drill, "Triage", "");
  EXPECT_EQ(empty.outcomeHash, "0-0");
  // The hash is the sum of the code points, a dash and the length: 97 + 98 + 99 = 294 for "abc",
  // hence 294-3.
  EXPECT_EQ(failedOutcome(drill, "Triage", "abc").outcomeHash, "294-3");
  // The failure text goes into the hash but not into the rendering, so a text of many lines cannot
  // break up the block.
  EXPECT_EQ(renderClosedLoopOutcome(failedOutcome(drill, "Triage", "many\nlines\nof\ntext")),
            "  drill: drill-hs-101\n  status: failed\n  online: False\n  repairs: 0\n  attempts: 0\n"
            "  header: Triage\n  evidence: \n");
  EXPECT_EQ(renderClosedLoopOutcome({"", true, true, -2, 3, "PatchFirst", "e.txt", "h", "t"}),
            "  drill: \n  status: passed\n  online: True\n  repairs: -2\n  attempts: 3\n  header: PatchFirst\n"
            "  evidence: e.txt\n");
}

TEST(ClosedLoopOutcomes, Verdict) {
  struct Case {
    const char* what;
    FrobbitReport report;
    bool passes;
  };
  // Each row changes one thing in the base. The compiler marker is matched with case, while the
  // attempt-limit phrase is found in mixed case. Either of two compiler markers and either of two
  // landing markers will do, and one disqualifying phrase added to a passing log is enough to
  // refuse it.
  const std::vector<Case> cases = {
      {"the passing base", report(), true},
      {"no repair", report(kPassingLog, true, 0), false},
      {"loop failed", report(kPassingLog, false), false},
      {"non-zero escape", report(replaced(kPassingLog, "verdict-escape: 0", "verdict-escape: 2")), false},
      {"no escape line", report(replaced(kPassingLog, "verdict-escape: 0\n", "")), false},
      {"compiler marker in capitals", report(replaced(kPassingLog, "skein:cabal:error", "SKEIN:CABAL:ERROR")), false},
      {"the other compiler marker", report(replaced(kPassingLog, "skein:cabal:error", "skein:cabal:failed")), true},
      {"no landing marker", report(replaced(kPassingLog, "hs-json-diff-apply: ok", "hs-json-diff-apply: no")), false},
      {"reconcile landing", report(replaced(kPassingLog, "hs-json-diff-apply: ok", "hs-reconcile-submit: ok")), true},
      {"attempt limit", report(kPassingLog + "terminal: Attempt Limit Reached\n"), false},
      {"shielding", report(kPassingLog + "effect: import/export shielding REJECTED\n"), false},
      {"an offline word", report(kPassingLog + "a mock reply\n"), false},
      {"no provider calls", report(replaced(kPassingLog, "provider-calls: 1", "calls: 1")), false},
      {"no route", report(replaced(kPassingLog, "quarn-route: q", "route: q")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(closedLoopReportPasses(c.report), c.passes) << c.what;
}

TEST(ClosedLoopOutcomes, TelemetryLines) {
  // Leading whitespace is treated differently by label: a tab is accepted before provider-calls
  // but not before intelligence-telemetry, where two blanks are. Other text before the label rules
  // the line out.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"  intelligence-telemetry: x", true}, {"\tintelligence-telemetry: x", false},
      {"\tprovider-calls: 3", true},         {"quarn-route: q", true},
      {"verdict-escape: 1", true},           {"intelligence: x", false},
      {"x provider-calls: 3", false}};
  for (const auto& [line, telemetry] : cases) EXPECT_EQ(closedLoopLiveTelemetryLine(line), telemetry) << line;
}

class ClosedLoopDrillRun : public frobbits::testing::EvaluationRootTest {
 protected:
  // The stubs write what they were called with into the fixture, so the steps must not outlive it.
  // The loop stub checks its context and header during the call, which ties these steps to runs
  // with HeaderVariant::Triage.
  ClosedLoopDrillSteps steps(FrobbitReport r) {
    return {[this](const CompileDrill& d) {
              setUpFor = d.drillId;
              return DrillFixture{"/fx", "/fx/auth", "f", "/fx/repo", "/fx/veyrin.config"};
            },
            [this, r](const std::string& who, const CompileTarget& t, std::string_view context, HeaderVariant h) {
              loopedAs = who;
              target = t;
              EXPECT_EQ(context, "");
              EXPECT_EQ(h, HeaderVariant::Triage);
              return r;
            },
            standardClosedLoopDrillSteps().land};
  }
  // An absent file reads as "<missing>", which keeps it distinct from an empty one.
  std::string evidence(const std::string& name) const { return file("evidence/" + name); }
  std::string setUpFor, loopedAs;
  CompileTarget target;
};

TEST_F(ClosedLoopDrillRun, LandsAndJudges) {
  const auto outcome =
      runClosedLoopDrill("wrench", "veyrin-closed-loop-foundation", HeaderVariant::Triage, 3, {"drill-hs-102"},
                         steps(report()));
  EXPECT_EQ(setUpFor, "drill-hs-102");
  EXPECT_EQ(loopedAs, "wrench");
  EXPECT_EQ(target.ctMaxAttempts, 3);
  EXPECT_EQ(target.ctRepository, "/fx/repo");
  EXPECT_EQ(target.ctLanding, "diff-apply");
  EXPECT_TRUE(outcome.outcomePassed);
  EXPECT_TRUE(outcome.outcomeOnline);
  EXPECT_EQ(outcome.outcomeAttempts, 1);
  EXPECT_EQ(outcome.outcomeHeader, "Triage");
  EXPECT_EQ(outcome.outcomeHash, transcriptHash(outcome.outcomeTranscript));
  // The id joins operator, exam, drill and transcript hash. Both evidence files and the assessment
  // record carry it, which is how they are matched up.
  const std::string id = "closed-loop-wrench-veyrin-closed-loop-foundation-drill-hs-102-" + outcome.outcomeHash;
  EXPECT_EQ(outcome.outcomeEvidence, id + "-transcript.txt");
  EXPECT_EQ(evidence(id + "-transcript.txt"), outcome.outcomeTranscript);
  // The four lines with a telemetry label are copied in log order; attempt, build evidence and
  // proposal lines drop out.
  EXPECT_EQ(evidence(id + "-gearbox.log"),
            "intelligence-telemetry:\nprovider-calls: 1\nquarn-route: q\nverdict-escape: 0\n");
  const std::string log = file("operator-assessments.log");
  EXPECT_NE(log.find("--- FROBBITS_ASSESSMENT_RECORD ---\nrecord-id: " + id + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("operator: wrench\nexam: veyrin-closed-loop-foundation\ndrill: drill-hs-102\nstatus: passed\n"
                     "header: Triage\nrepairs: 1\n"),
            std::string::npos)
      << log;
  // The run keeps no ledger row; its callers do.
  EXPECT_EQ(file("academy-closed-loop-attempts.tsv"), "<missing>");
}

TEST_F(ClosedLoopDrillRun, FailedLoopStillLandsAndEmptyTelemetry) {
  // This log has no telemetry line, so the run counts as offline and the gearbox log is written
  // but empty. A failed loop is still landed, with a record that says failed.
  const auto outcome = runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"},
                                          steps(report("terminal: attempt limit reached\n", false, 0)));
  EXPECT_FALSE(outcome.outcomePassed);
  EXPECT_FALSE(outcome.outcomeOnline);
  EXPECT_NE(file("operator-assessments.log").find("status: failed\n"), std::string::npos);
  EXPECT_EQ(evidence("closed-loop-wrench-e-d-" + outcome.outcomeHash + "-gearbox.log"), "");
}

TEST_F(ClosedLoopDrillRun, TranscriptsThatHashAlikeKeepTheirOwnEvidence) {
  const auto first = runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"}, steps(report()));
  // The same transcript again lands under the same id.
  const auto again = runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"}, steps(report()));
  EXPECT_EQ(again.outcomeEvidence, first.outcomeEvidence);
  // One letter up and one down keep the sum and the length, so the hash.
  std::string alike = kPassingLog;
  // p to q adds 1 to the sum and q to p takes 1 away. The counts 18 and 14 are the lengths of the
  // texts searched for and have to match them.
  alike.replace(alike.find("pallex-proposal:\np"), 18, "pallex-proposal:\nq");
  alike.replace(alike.find("quarn-route: q"), 14, "quarn-route: p");
  const auto second = runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"}, steps(report(alike)));
  ASSERT_EQ(second.outcomeHash, first.outcomeHash);
  EXPECT_NE(second.outcomeTranscript, first.outcomeTranscript);
  // Other content already stored under the id makes the landing add -2 instead of overwriting;
  // equal content reuses the id.
  EXPECT_EQ(second.outcomeEvidence,
            "closed-loop-wrench-e-d-" + first.outcomeHash + "-2-transcript.txt");
  EXPECT_EQ(evidence(first.outcomeEvidence), first.outcomeTranscript);
  EXPECT_EQ(evidence(second.outcomeEvidence), second.outcomeTranscript);
}

TEST_F(ClosedLoopDrillRun, AnOperatorNameWithASlashLandsNothing) {
  // The report itself passes, so the failed outcome comes from the landing: an id built from this
  // name would hold path separators. The scan covers the whole scratch world, because such a path
  // could lead out of the evidence folder.
  const auto outcome = runClosedLoopDrill("../../x", "e", HeaderVariant::Triage, 3, {"d"}, steps(report()));
  EXPECT_FALSE(outcome.outcomePassed);
  EXPECT_EQ(file("operator-assessments.log"), "<missing>");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world.root()))
    EXPECT_EQ(entry.path().filename().string().find("-transcript.txt"), std::string::npos) << entry.path();
}

TEST(ClosedLoopDrillRunWithoutRoot, APassingReportIsNotPassed) {
  frobbits::testing::ScratchWorld world;
  // With no evaluation root, landing has nowhere to write. Online is judged from the log and stays
  // true, while passed also needs landed evidence.
  ClosedLoopDrillSteps steps{[](const CompileDrill&) { return DrillFixture{}; },
                             [](const std::string&, const CompileTarget&, std::string_view, HeaderVariant) {
                               return report();
                             },
                             standardClosedLoopDrillSteps().land};
  const auto outcome = runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"}, steps);
  EXPECT_FALSE(outcome.outcomePassed);
  EXPECT_TRUE(outcome.outcomeOnline);
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

TEST(ClosedLoopDrillRunSetUp, AFailureIsRaised) {
  // The return type is written out because a body that only throws would deduce void, which cannot
  // stand in for a step returning DrillFixture.
  ClosedLoopDrillSteps steps{[](const CompileDrill&) -> DrillFixture {
                               throw std::runtime_error("fixture setup failed with exit 3");
                             },
                             [](const std::string&, const CompileTarget&, std::string_view, HeaderVariant) {
                               // Reaching this stub is the error. ADD_FAILURE records it and
                               // carries on; FAIL would return without a value, which this lambda
                               // cannot do.
                               ADD_FAILURE() << "no loop after a failed set-up";
                               return report();
                             },
                             standardClosedLoopDrillSteps().land};
  EXPECT_THROW(runClosedLoopDrill("wrench", "e", HeaderVariant::Triage, 3, {"d"}, steps), std::runtime_error);
}

class ClosedLoopLedgerWrites : public frobbits::testing::EvaluationRootTest {};

TEST_F(ClosedLoopLedgerWrites, AppendAndList) {
  // The time is fixed because a row is stamped when it is recorded: the "old-stamp" passed in
  // below is replaced by this one.
  frobbits::testing::FixedClock clock("2026-12-27T09:10:11Z");
  EXPECT_EQ(closedLoopLedgerRoute(), "academy closed-loop ledger:\n");
  EXPECT_EQ(file("academy-closed-loop-attempts.tsv"), "<missing>");
  const ClosedLoopAttempt a{"ann", "x", "passed", "d1", 1, -2, "Triage", "ev.txt", "h", "old-stamp"};
  ASSERT_TRUE(recordClosedLoopAttempt(a));
  EXPECT_EQ(file("academy-closed-loop-attempts.tsv"),
            closedLoopHeaderRow() + "ann\tx\tpassed\td1\t1\t-2\tTriage\tev.txt\th\t2026-12-27T09:10:11Z\n");
  auto stamped = a;
  stamped.closedLoopStamp = "2026-12-27T09:10:11Z";
  EXPECT_EQ(readClosedLoopAttempts().value(), std::vector<ClosedLoopAttempt>{stamped});
  EXPECT_EQ(renderClosedLoopAttempt(stamped), "ann\tx\tpassed\td1\t1\t-2\tTriage\tev.txt\th\t2026-12-27T09:10:11Z\n");
  EXPECT_EQ(closedLoopLedgerRoute(),
            "academy closed-loop ledger:\n  ann exam=x drill=d1 status=passed repairs=1 attempts=-2 header=Triage "
            "evidence=ev.txt\n");
  // A field holding a line break or a TAB cannot split the row.
  auto broken = a;
  broken.closedLoopOperator = "b\tob";
  broken.closedLoopEvidence = "e\nv";
  ASSERT_TRUE(recordClosedLoopAttempt(broken));
  EXPECT_EQ(readClosedLoopAttempts().value().at(1).closedLoopOperator, "b ob");
}

TEST_F(ClosedLoopLedgerWrites, AnEmptyFileGetsTheRowAlone) {
  world.write(".frobbits-evaluation/academy-closed-loop-attempts.tsv", "");
  // The header is written when the file is missing, not when it is empty, and the reader still
  // returns the first row of a ledger without one.
  ASSERT_TRUE(recordClosedLoopAttempt({"ann", "x", "failed", "d", 0, 0, "", "", "", ""}));
  const auto text = file("academy-closed-loop-attempts.tsv");
  EXPECT_TRUE(text.starts_with("ann\tx\tfailed\t")) << text;
  EXPECT_EQ(readClosedLoopAttempts().value().size(), 1u);
}

TEST(ClosedLoopLedgerWithoutRoot, MessagesAndNothingCreated) {
  frobbits::testing::ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(recordClosedLoopAttempt({}).error(), notFound);
  EXPECT_EQ(closedLoopLedgerRoute(), "academy closed-loop ledger unavailable\nerror: " + notFound);
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

TEST_F(ClosedLoopLedgerWrites, FirstAppendMakesTheRoot) {
  // Guards the premise: had the fixture already made the folder, the append would not prove that
  // it creates it.
  ASSERT_FALSE(std::filesystem::exists(root()));
  ASSERT_TRUE(recordClosedLoopAttempt({"ann", "x", "passed", "d", 0, 0, "", "", "", ""}));
  EXPECT_TRUE(file("academy-closed-loop-attempts.tsv").starts_with(closedLoopHeaderRow()));
}

}  // namespace
}  // namespace frobbits::academy
