// `drill-run` and `drill-stage` under the frobbits program, against the Pallex stand-in: the
// job vector, the report, the stage job's row, its two events and the drill record; refused
// replies; unknown ids and stages; and a stage run that writes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/text.hpp"
#include "frobbits/drills/data.hpp"
#include "goldens.hpp"
#include "call_log.hpp"
#include "harness.hpp"
#include "ring/directive_snippets.hpp"
#include "frobbit/header.hpp"
#include "frobbits/workboard/policy.hpp"

namespace corvane::e2e {
namespace {

class DrillRun : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  RunResult frobbits(const std::vector<std::string>& args) const { return world_.run("frobbits", args); }
  std::string ledger(const std::string& name) const { return world_.read(".frobbits-evaluation/" + name); }
  // The workboard row of the job, as its eight fields.
  std::vector<std::string> row(const std::string& jobId) const {
    // The tab belongs to the match so that a longer job id with the same start is not taken. No
    // match gives an empty vector; check the size or use at() before reading a field.
    for (const auto line : lineFeedLines(ledger("workboard.tsv")))
      if (line.starts_with(jobId + "\t")) return tabFields(line);
    return {};
  }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  static std::string between(const std::string& text, const std::string& from, const std::string& to) {
    // Gives the text after the first occurrence of from, up to the next to. Without from the
    // result is empty; without a later to it runs to the end of the text.
    const auto a = text.find(from);
    if (a == std::string::npos) return "";
    const auto b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
  }
  World world_;
};

TEST_F(DrillRun, ALiveTurnIsReportedAndRecorded) {
  const auto r = frobbits({"drill-run", "drill-hs-101"});
  EXPECT_EQ(r.status, 0);
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& drill = frobbits::drills::compileDrills().front();
  // The system text starts with a line feed because a plain run puts an empty charge in front of
  // the header; a run for an operator has the operator's charge in that place.
  EXPECT_EQ(calls[0], "deep-submit-job\tmirelant-chat/1\traw/1\tgoverned-fix/1\t2\t" +
                          logged(ring::applyMandatoryDirectives("\n" + frobbit::frobbitSystemHeader())) + "\t" +
                          logged(frobbits::drills::drillPrompt(drill)));

  const std::string report =
      "drill: drill-hs-101 [stage 1] missing import\nonline-evidence: live\naction-format: ok\nfix-signals: 2/2\n"
      "anti-signals: 0/1\nreply:\nACTION: replace\nLOCATION: src/Tally.hs\nimport Data.List (sort)\n\n";
  // The hash is taken from the output and not computed here. What is tested is that the row, the
  // events, the record and the file names all agree with it.
  const std::string hash = between(r.out, "transcript-hash: ", "\n");
  const std::string recordId = "drill-drill-hs-101-" + hash;
  const std::string ledgerPath = between(r.out, "ledger: ", "\n");
  EXPECT_TRUE(ledgerPath.ends_with("/.frobbits-evaluation/evaluations.log")) << ledgerPath;
  EXPECT_EQ(r.out, "drill-run: ok\n" + report + "\nlanded: ok\nledger: " + ledgerPath + "\ntranscript-hash: " +
                       hash + "\nevidence-ref: " + recordId + "-transcript.txt\nview: frobbits returns\n\n\n");

  const auto stageRow = row("drill-compile-stage-001");
  // Must stop the test on a short row, since the fields below are read by index without a check.
  ASSERT_EQ(stageRow.size(), 8u);
  EXPECT_EQ(stageRow[1], "returned");
  EXPECT_EQ(stageRow[2], recordId);
  EXPECT_EQ(stageRow[3], "wemble");
  std::string oneLine = report;
  // A row is one line of the table, so the report's line feeds are stored as spaces there; the
  // evidence file keeps the report as it was.
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  EXPECT_EQ(stageRow[4], oneLine);
  EXPECT_EQ(stageRow[5], recordId + "-transcript.txt");
  EXPECT_EQ(stageRow[7], "drill-run drill-hs-101");

  const auto events = ledger("workboard-events.log");
  EXPECT_NE(events.find("status: running\noperator: wemble\n"), std::string::npos) << events;
  EXPECT_NE(events.find("notes: drill-run started drill-hs-101\n"), std::string::npos) << events;
  EXPECT_NE(events.find("status: returned\noperator: wemble\n"), std::string::npos) << events;
  EXPECT_NE(events.find("evidence-ref: " + recordId + "-transcript.txt\nnotes: drill-id=drill-hs-101\n"),
            std::string::npos)
      << events;

  const auto records = ledger("evaluations.log");
  EXPECT_EQ(records.find("--- FROBBITS_DRILL_RECORD ---"), 0u) << records;
  EXPECT_NE(records.find("record-id: " + recordId + "\nrecord-kind: EvalDrill\n"), std::string::npos) << records;
  EXPECT_NE(records.find("operator: wemble\ndrill-id: drill-hs-101\nworkboard-job: drill-compile-stage-001\n"
                         "terminal-status: returned\nprovider: frobbit/pallex fix chain\n"),
            std::string::npos)
      << records;
  EXPECT_EQ(ledger("evidence/" + recordId + "-transcript.txt"), report);
  EXPECT_EQ(ledger("evidence/" + recordId + "-gearbox.log"),
            "evidence-kind: live-pallex-gearbox\nprovider: frobbit/pallex deep-submit-job\ndrill-id: drill-hs-101\n"
            "stage: 1\nonline-evidence: live\nprovider-calls: 1\nquarn-route: pallex.deep-ring\nverdict-escape: 0\n");

  // The same report again shares the record id: the side files are replaced, the ledger holds two blocks.
  EXPECT_EQ(frobbits({"drill-run", "drill-hs-101"}).out, r.out);
  const auto twice = ledger("evaluations.log");
  std::size_t blocks = 0;
  // Stepping one past each hit lets the next search find the following block; without it the loop
  // would find the same one forever.
  for (std::size_t at = 0; (at = twice.find("record-id: " + recordId + "\n", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 2u);
}

TEST_F(DrillRun, RefusedRepliesAreFailedTurns) {
  // A good turn comes first so that the row holds an evidence reference, which the failed turn
  // below must leave in place.
  ASSERT_EQ(frobbits({"drill-run", "drill-hs-101"}).out.rfind("drill-run: ok\n", 0), 0u);
  const auto earlierEvidence = row("drill-compile-stage-001").at(5);

  // The reply has an artifact, a call count and a route but no verdict-escape-count line, so the
  // detail reports that field as missing and the turn is refused.
  world_.queueReply("pallex", "provider-calls: 1\nquarn-route: r\nartifact: a placeholder fix\nverdict: ok\n");
  const auto r = frobbits({"drill-run", "drill-hs-101"});
  const std::string detail =
      "offline evidence rejected (deep)\npolicy: mirelant has no offline mode; fabricated or transport-failed evidence "
      "is false\nartifact-empty: False\nprovider-calls: present\nquarn-route: present\nverdict-escape-count: missing\n"
      "artifact-prefix: a placeholder fix\n\n";
  ASSERT_EQ(r.out.rfind("drill-run: failed: " + detail + "\nlanded: ok\n", 0), 0u) << r.out;
  const std::string hash = between(r.out, "transcript-hash: ", "\n");
  // Failed turns have their own id prefix, so their evidence files do not replace those of a good
  // turn.
  const std::string recordId = "drill-fail-drill-hs-101-" + hash;
  EXPECT_TRUE(r.out.ends_with("evidence-ref: " + recordId + "-transcript.txt\nview: frobbits returns\n\n\n")) << r.out;

  const auto stageRow = row("drill-compile-stage-001");
  EXPECT_EQ(stageRow.at(1), "failed");
  EXPECT_EQ(stageRow.at(2), recordId);
  // The row still points to the earlier transcript although the command prints the new reference.
  EXPECT_EQ(stageRow.at(5), earlierEvidence);
  EXPECT_EQ(stageRow.at(7), "drill-run failed drill-hs-101");
  EXPECT_EQ(ledger("evidence/" + recordId + "-gearbox.log"), "drill-id: drill-hs-101\nerror: " + detail);
  EXPECT_NE(ledger("evaluations.log").find("terminal-status: failed\n"), std::string::npos);

  // The event notes drop the detail's leading white space.
  world_.queueReply("pallex", "  pallex down\n", 3, "boom\n");
  const auto down = frobbits({"drill-run", "drill-hs-101"});
  EXPECT_EQ(down.out.rfind("drill-run: failed: pallex deep-submit-job failed: ", 0), 0u) << down.out;
  EXPECT_NE(ledger("workboard-events.log").find("notes: drill-run failed: pallex deep-submit-job failed: "),
            std::string::npos);
}

TEST_F(DrillRun, ADrillWithoutAStageRowStillRunsAndRecords) {
  const auto r = frobbits({"drill-run", "drill-hs-401"});
  ASSERT_EQ(r.out.rfind("drill-run: ok\ndrill: drill-hs-401 [stage 4] ", 0), 0u) << r.out;
  // The stage has no row and the run does not add one, yet the event and the record still name the
  // job.
  EXPECT_TRUE(row("drill-compile-stage-004").empty());
  const auto events = ledger("workboard-events.log");
  EXPECT_NE(events.find("job-id: drill-compile-stage-004\nstatus: running\n"), std::string::npos) << events;
  EXPECT_NE(ledger("evaluations.log").find("workboard-job: drill-compile-stage-004\n"), std::string::npos);
}

TEST_F(DrillRun, UnknownDrillsAndStagesTouchNothing) {
  // Ids are compared as typed: neither letter case nor a leading space is forgiven, and the space
  // shows up in the message.
  std::vector<Golden> goldens = {
      {{"drill-run", "DRILL-HS-101"}, "drill-run: unknown drill: DRILL-HS-101\n" + frobbits::drills::compileDrillsText()},
      {{"drill-run", " drill-hs-101"}, "drill-run: unknown drill:  drill-hs-101\n" + frobbits::drills::compileDrillsText()},
  };
  // A lenient number reader would take 01, +1 and 1.0 for stage 1; the command refuses them like
  // 0, 8 and the empty word.
  for (const std::string stage : {"01", "+1", "1.0", "0", "8", "x", ""})
    goldens.push_back({{"drill-stage", stage}, "drill-stage: no drills at stage " + stage});
  expectGoldens("frobbits", goldens);
  // The drill words are the worker surface's own.
  EXPECT_EQ(world_.run("corvane-agent", {"drill-run", "drill-hs-101"}).out.rfind("unknown corvane-agent option: ", 0), 0u);
  // A refusal has to come before the provider is asked.
  EXPECT_TRUE(pallexCalls().empty());
}

TEST_F(DrillRun, AStageRunsItsDrillsInOrderAndWritesNothing) {
  const auto r = frobbits({"drill-stage", "1"});
  ASSERT_EQ(r.out.rfind("drill-stage: ok ", 0), 0u) << r.out;
  // The number of clean drills is left open here; what is fixed is that the stage has four.
  EXPECT_NE(r.out.find("/4 clean\n"), std::string::npos);
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 4u);
  const char* order[] = {"drill-hs-101", "drill-hs-102", "drill-hs-103", "drill-hs-104"};
  // Each search starts at the previous hit, so a drill printed out of order is not found.
  std::size_t at = 0;
  for (const char* id : order) {
    const auto next = r.out.find(std::string("drill: ") + id + " ", at);
    ASSERT_NE(next, std::string::npos) << id;
    at = next;
  }
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation"));

  // Each drill makes one call, so four replies with status 1 make the whole stage fail.
  for (int i = 0; i < 4; ++i) world_.queueReply("pallex", "down\n", 1);
  const auto failing = frobbits({"drill-stage", "1"});
  // The first line still says ok when no drill is clean; the result is in the 0/4.
  EXPECT_EQ(failing.out.rfind("drill-stage: ok 0/4 clean\nfailed: ", 0), 0u) << failing.out;
  std::size_t failedLines = 0;
  for (const auto line : lineFeedLines(failing.out))
    if (line.starts_with("failed: ")) ++failedLines;
  EXPECT_EQ(failedLines, 4u);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation"));

  const auto seven = frobbits({"drill-stage", "7"});
  EXPECT_EQ(seven.out.rfind("drill-stage: ok 1/1 clean\ndrill: drill-hs-701 [stage 7] ", 0), 0u) << seven.out;
}

TEST_F(DrillRun, TheFourRunsDifferInChargeVerbDepthAndBudget) {
  InWorld in(world_);
  const auto& drill = frobbits::drills::compileDrills().front();
  frobbits::FrobbitOperator ann{"ann", frobbits::Rank::Frobbit, 40, {"haskell"}, {}, 50, 0, 0, ""};
  ASSERT_TRUE(frobbits::drills::runCompileDrill(drill).ok());
  ASSERT_TRUE(frobbits::drills::runCompileDrillWithCharge("", drill).ok());
  ASSERT_TRUE(frobbits::drills::runCompileDrillFor(ann, drill).ok());
  ASSERT_TRUE(frobbits::drills::runCompileDrillForConfig(ann, 3, 0, drill).ok());
  ASSERT_TRUE(frobbits::drills::runCompileDrillForConfig(ann, 3, 4, drill).ok());
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 5u);
  // A plain run and a run with an empty charge submit the same arguments.
  EXPECT_EQ(calls[0], calls[1]);
  const auto policy = tabFields(calls[2]);
  ASSERT_EQ(policy.size(), 7u);
  EXPECT_EQ(policy[5], logged(ring::applyMandatoryDirectives(frobbits::workboard::agentIntelligenceCharge(ann) + "\n" +
                                                             frobbit::frobbitSystemHeader())));
  const auto config = tabFields(calls[3]);
  // One field more than the plain verb: the 3 stands right after the verb and moves the rest
  // along, so the system text is field 6 here and field 5 there.
  ASSERT_EQ(config.size(), 8u);
  // The budget was passed as 0 and is submitted as 1, while the 4 of the next call goes through
  // unchanged.
  EXPECT_EQ(std::vector<std::string>(config.begin(), config.begin() + 6),
            (std::vector<std::string>{"deep-submit-job-config", "3", "mirelant-chat/1", "raw/1", "governed-fix/1", "1"}));
  EXPECT_EQ(config[6], policy[5]);
  EXPECT_EQ(tabFields(calls[4]).at(5), "4");

  // A reply without an artifact line fails with the verb named.
  world_.queueReply("pallex", "nothing here\n");
  const auto missing = frobbits::drills::runCompileDrillForConfig(ann, 3, 4, drill);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().rfind("pallex deep-submit-job-config failed: ", 0), 0u) << missing.error();
}

}  // namespace
}  // namespace corvane::e2e
