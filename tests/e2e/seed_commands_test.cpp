// The seed commands that call Pallex, end to end through the frobbits program.
#include <gtest/gtest.h>

#include <algorithm>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/text.hpp"
#include "call_log.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::catalog::seedLevel1;
using frobbits::catalog::seedLevel2;

// The search resumes one character after each match, so overlapping matches count as well.
std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The closing " [" ends the number, so the key for scenario 1 could not match a scenario 10. Reply
// rules use it to recognise a prompt.
std::string scenarioKey(std::int64_t n) { return "Level-2 seed scenario " + std::to_string(n) + " ["; }

// A structured report; the deep side's names more of the scenario's signals.
std::string scenarioReply(const frobbits::SeedScenario& s, bool deep) {
  // The shallow report names one expected signal; the deep one names two and a coalescence signal.
  // The scenario must therefore define at least two expected signals and one coalescence signal.
  std::string final = s.scenarioExpectedSignals[0];
  if (deep) final += ", " + s.scenarioExpectedSignals[1] + ", " + s.scenarioCoalescenceSignals[0];
  return "artifact: PHASE-INJECT: split\nINNER-REPORTS: two workers\nPHASE-COALESCE: merged\nFINAL: " + final +
         "\nverdict: ok\nprovider-calls: 1\n";
}

// Only the winner varies; the confidence and both scores are fixed, so differences in the tallies
// come from how many pairs are judged.
std::string judgeReply(const std::string& winner) {
  return "artifact: SOFT-ASSESSMENT:\nwinner: " + winner +
         "\nconfidence: 80\nshallow-score: 5\ndeep-score: 8\nreason: deep coalesced the inner reports\nverdict: ok\n";
}

// Replies are chosen here by rules on the verb, the format and a piece of the prompt instead of by
// a queue, so a test does not depend on the order of the scenario calls. Tests set the rules, run
// a frobbits command and compare its output with the Pallex log and the landed files.
class SeedCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  // Gives each scenario a shallow and a deep rule. A number listed in shallowFailures gets a
  // shallow reply without an artifact, which the client treats as a failure, while its deep side
  // still succeeds. One reply in a rule serves repeated matching calls.
  void scenarioRules(const std::vector<std::int64_t>& shallowFailures = {}) const {
    for (const auto& s : seedLevel2()) {
      const bool fails = std::count(shallowFailures.begin(), shallowFailures.end(), s.scenarioNumber) > 0;
      world_.addReplyRule("pallex", "submit-job", "seed-level-2/1", scenarioKey(s.scenarioNumber),
                          {fails ? std::string("refused\n") : scenarioReply(s, false)});
      world_.addReplyRule("pallex", "deep-submit-job", "seed-level-2/1", scenarioKey(s.scenarioNumber),
                          {scenarioReply(s, true)});
    }
  }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  // Soft judge calls are told apart by their raw/1 format, since the scenario runs use
  // seed-level-2/1.
  std::size_t judgeCalls() const {
    std::size_t n = 0;
    for (const auto& c : pallexCalls()) n += c.starts_with("submit-job\tmirelant-chat/1\traw/1\t") ? 1 : 0;
    return n;
  }
  std::string evidence(const std::string& name) const { return world_.read(".frobbits-evaluation/evidence/" + name); }
  World world_;
};

TEST_F(SeedCommands, LevelTwoRunsOneScenarioByItsPlainNumber) {
  scenarioRules();
  const auto r = world_.run("frobbits", {"seed-run-level-2", "3"});
  EXPECT_EQ(r.status, 0);
  const auto lines = frobbits::blockLines(r.out);
  // Guards the fixed indexes below, the highest of which is 14.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(lines[0], "seed-run-level-2: ok");
  EXPECT_EQ(lines[6], "questions: 1");
  EXPECT_EQ(lines[7], "structure-score: 1/1");
  EXPECT_EQ(lines[14], "3. compiler triage split structure=ok signals=3/3 coalescence=1/3 anti=0/3");
  // The whole vector is compared, including the budget of 2 and the "-" charge. Index 2 is
  // scenario 3, and logged() puts the prompt in the form the call log uses.
  const std::string vector = "deep-submit-job\tmirelant-chat/1\tseed-level-2/1\tseed-report/1\t2\t-\t" +
                             logged(frobbits::seeds::seedScenarioPrompt(seedLevel2()[2]));
  EXPECT_EQ(pallexCalls(), std::vector<std::string>{vector});
  // Only a plain number from 1 to 6 is accepted: a leading zero, a sign, a space, an empty
  // argument and an out-of-range number are each refused with the argument quoted as given.
  for (const char* selector : {"0", "03", "+3", " 3", "7", "-1", ""}) {
    const auto refused = world_.run("frobbits", {"seed-run-level-2", selector});
    EXPECT_EQ(refused.out,
              "seed-run-level-2: unknown scenario: " + std::string(selector) + " (expected 1..6)\n");
  }
  // The count is still 1, so the refusals were decided before Pallex was called.
  EXPECT_EQ(pallexCalls().size(), 1u);
  EXPECT_EQ(world_.run("frobbits", {"seed-run-level-2", "1", "2"}).out,
            "seed-run-level-2 expects zero or one scenario count\n");
  // The command belongs to frobbits only; a match at position 0 means that the output starts with
  // the refusal.
  EXPECT_EQ(world_.run("corvane-agent", {"seed-run-level-2"}).out.rfind("unknown corvane-agent option:", 0), 0u);
}

TEST_F(SeedCommands, LevelOneThroughTheRouterPrompt) {
  // Each question is answered with its expected text except number 7, which gets a wrong one, so
  // the score must be 19 of 20.
  for (const auto& q : seedLevel1())
    world_.addReplyRule("pallex", "submit-job", "seed-level-1/1",
                        "Level-1 seed question " + std::to_string(q.seedNumber) + " [",
                        {"artifact: " + (q.seedNumber == 7 ? std::string("bishop") : q.seedExpected) + "\nverdict: ok\n"});
  // The command is typed at the program's prompt, and quit ends the session.
  const auto r = world_.run("frobbits", {}, {}, "seed-run-level-1\nquit\n");
  EXPECT_NE(r.out.find("seed-run-level-1: ok\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nscore: 19/20\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n7. bishop (miss)\n8. .hs\n"), std::string::npos);
  EXPECT_EQ(pallexCalls().size(), 20u);
}

TEST_F(SeedCommands, LevelTwoFailureAndTheForkedComparison) {
  world_.addReplyRule("pallex", "deep-submit-job", "seed-level-2/1", scenarioKey(4), {"no report\n"});
  const auto failed = world_.run("frobbits", {"seed-run-level-2"});
  EXPECT_TRUE(failed.out.ends_with("phase-1: inject lower-level subtasks\nphase-2: coalesce inner reports upward\n"
                                   "error: deep-submit-job: pallex deep-submit-job failed: no report\n\n"))
      << failed.out;
  // One failed scenario fails the report, yet all six are still run.
  EXPECT_EQ(pallexCalls().size(), 6u);

  // The extra argument is ignored. Only a deep error is reported, because the shallow side has no
  // failing rule.
  const auto compared = world_.run("frobbits", {"seed-compare-level-2", "extra"});
  EXPECT_EQ(compared.out, "seed-compare-level-2: failed\ndeep-error: deep-submit-job: pallex deep-submit-job failed: "
                          "no report\n\n");
  const auto calls = pallexCalls();
  // Six calls from the first command and twelve from the comparison. The loops below require the
  // shallow six to be logged ahead of the deep six.
  ASSERT_EQ(calls.size(), 18u);
  for (std::size_t i = 6; i < 12; ++i) EXPECT_TRUE(calls[i].starts_with("submit-job\t")) << calls[i];
  for (std::size_t i = 12; i < 18; ++i) EXPECT_TRUE(calls[i].starts_with("deep-submit-job\t")) << calls[i];
}

TEST_F(SeedCommands, ForkedComparisonOfTwoGoodSides) {
  scenarioRules();
  const auto r = world_.run("frobbits", {"seed-compare-level-2"});
  const auto lines = frobbits::blockLines(r.out);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "seed-compare-level-2: ok");
  // This fits one more expected signal named by the deep report in each of the six scenarios: 6 ×
  // 1 = 6.
  EXPECT_EQ(lines[12], "signal-delta: 6");
  EXPECT_EQ(lines[19], "shallow-transcript:");
  EXPECT_TRUE(r.out.ends_with("\n\n\n\n"));
  // The plain comparison only prints; the soft comparison in the next test is the one that lands a
  // record.
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evaluations.log"));
}

TEST_F(SeedCommands, SoftComparisonLandsItsRecord) {
  // Scenario 2 loses its shallow side, so only five pairs are left to judge and the result is
  // partial.
  scenarioRules({2});
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", {judgeReply("deep")});
  const auto r = world_.run("frobbits", {"seed-compare-level-2-soft"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(judgeCalls(), 5u);
  EXPECT_EQ(r.out.rfind("seed-compare-level-2-soft: partial\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nshallow-completed: 5/6\ndeep-completed: 6/6\nsoft-assessment: ok paired=5\n"),
            std::string::npos);
  const std::string log = world_.read(".frobbits-evaluation/evaluations.log");
  EXPECT_NE(log.find("--- FROBBITS_COMPARE_SOFT_RECORD ---\nrecord-id: compare-soft-"), std::string::npos) << log;
  EXPECT_NE(log.find("\nprovider-shallow: pallex:submit-job\nprovider-deep: pallex:deep-submit-job\nledger: "),
            std::string::npos);
  // The search takes the last match, and adding 2 skips the two line feeds, so the text starts at
  // "landed: ok".
  const auto landing = r.out.substr(r.out.rfind("\n\nlanded: ok\n") + 2);
  EXPECT_EQ(frobbits::blockLines(landing).size(), 6u) << landing;  // five lines and the program's line feed
  EXPECT_TRUE(landing.ends_with("view: frobbits leaderboard\n\n"));
  // 14 is the length of "evidence-ref: "; the name runs up to the line that starts with "view:".
  const auto from = landing.find("evidence-ref: ") + 14;
  const auto ref = landing.substr(from, landing.find("\nview:") - from);
  // Dropping the landing and one separating line feed leaves the report with its own line end, and
  // that must be exactly the stored transcript.
  EXPECT_EQ(r.out.substr(0, r.out.size() - landing.size() - 1), evidence(ref));
  // The gearbox log shares the transcript's stem; 15 is the length of "-transcript.txt".
  EXPECT_EQ(evidence(ref.substr(0, ref.size() - 15) + "-gearbox.log").rfind("shallow-gearbox:\n  scenario-1:\n", 0), 0u);
}

TEST_F(SeedCommands, LeaderboardRanksLandsAndClosesItsJob) {
  scenarioRules();
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", {judgeReply("deep")});
  const auto r = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(judgeCalls(), 6u);
  const auto split = r.out.rfind("\n\nlanded: ok\n");
  ASSERT_NE(split, std::string::npos) << r.out;
  // Keeps the first of the two line feeds, which belongs to the report and is part of the stored
  // transcript.
  const std::string report = r.out.substr(0, split + 1);
  const auto landing = frobbits::blockLines(r.out.substr(split + 2));
  ASSERT_EQ(landing.size(), 7u);  // six lines and the program's line feed
  EXPECT_EQ(landing[4], "winner: deep-submit-job");
  EXPECT_EQ(landing[5], "view: frobbits leaderboard");
  EXPECT_EQ(report.rfind("workboard-leaderboard: seed-level-2-soft\nchallenge: seed-level-2\n"
                         "competition: shallow-submit-job vs deep-submit-job\nstatus: complete\n",
                         0),
            0u);
  const std::string ledger = world_.read(".frobbits-evaluation/leaderboard-seed-level-2-soft.log");
  // The totals add mechanical and soft points: 14 + 0 = 14 for shallow and 26 + 18 = 44 for deep.
  // The 18 comes from six judgements won by deep, three points each.
  EXPECT_NE(ledger.find("\njob-id: job-seed-l2-eval-001\nchallenge: seed-level-2-soft\nstatus: complete\n"
                        "shallow-submit-job: total=14 mechanical=14 soft=0\n"
                        "deep-submit-job: total=44 mechanical=26 soft=18\nwinner: deep-submit-job\n"
                        "soft-summary: deep=6 shallow=0 tie=0 unknown=0\nledger: "),
            std::string::npos)
      << ledger;
  // Cuts the 14 characters of "evidence-ref: " from the front and the 15 of "-transcript.txt" from
  // the end. The 17 below is the length of "transcript-hash: ".
  const std::string id = landing[3].substr(14, landing[3].size() - 14 - 15);
  EXPECT_EQ(id, "leaderboard-" + landing[2].substr(17));
  EXPECT_EQ(evidence(id + "-transcript.txt"), report);
  EXPECT_EQ(evidence(id + "-gearbox.log").rfind("shallow-gearbox:\n  scenario-1:\n    provider-calls: 1\n", 0), 0u);
  const std::string board = world_.read(".frobbits-evaluation/workboard.tsv");
  // Landing also closes the evaluation job: its row is done and refers to the same id and
  // transcript as the ledger.
  EXPECT_NE(board.find("job-seed-l2-eval-001\tdone\t" + id + "\tfrobbits\t\t" + id +
                       "-transcript.txt\t\tseed-leaderboard-level-2-soft"),
            std::string::npos)
      << board;
  // The record landed by one program must be readable through the other.
  EXPECT_NE(world_.run("corvane-agent", {"leaderboard"}).out.find("record-id: " + id + "\n"), std::string::npos);
}

// Both sides fail on each scenario, and the leaderboard must still land a record instead of giving
// up.
TEST_F(SeedCommands, LeaderboardWithEveryPallexRunFailing) {
  // The key stops before the number, so one rule for each verb covers the six scenarios.
  for (const char* verb : {"submit-job", "deep-submit-job"})
    world_.addReplyRule("pallex", verb, "seed-level-2/1", "Level-2 seed scenario ", {"busy\n"});
  const auto r = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  // The judge needs two completed reports to compare, and here there is no such pair.
  EXPECT_EQ(judgeCalls(), 0u);
  // Six shallow and six deep calls: a failure does not stop the remaining scenarios.
  EXPECT_EQ(pallexCalls().size(), 12u);
  EXPECT_NE(r.out.find("\nstatus: partial\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  deep=0 shallow=0 tie=0 unknown=0\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nlanded: ok\n"), std::string::npos);
  // With nothing scored on either side the result is a tie.
  EXPECT_NE(r.out.find("\nwinner: tie\n"), std::string::npos);
  // This still contains the rest of the output; the next statement cuts it at "-transcript.txt".
  const std::string id = r.out.substr(r.out.find("evidence-ref: ") + 14);
  const std::string gear = evidence(id.substr(0, id.find("-transcript.txt")) + "-gearbox.log");
  EXPECT_EQ(count(gear, ": error=shallow-submit-job: pallex submit-job failed: busy"), 6u) << gear;
  EXPECT_EQ(count(gear, ": error=deep-submit-job: pallex deep-submit-job failed: busy"), 6u);
}

TEST(SeedCommandsWithoutConfig, LeaderboardReportsTheLandingFailureAndWritesNothing) {
  World world;
  // The exit status stays 0 and the report is printed anyway, with the scenario errors and the
  // landing error inside it. The list of written files must be empty.
  const auto r = world.run("frobbits", {"seed-leaderboard-level-2-soft"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("\n\nlanded: no\nland-error: frobbit.config not found near executable or working "
                              "directory\n"))
      << r.out;
  EXPECT_NE(r.out.find("1. budgeted route selection failed: shallow-submit-job: frobbit.config not found"),
            std::string::npos);
  EXPECT_TRUE(r.written.empty());
}

TEST_F(SeedCommands, ReportsSharingAHashLandUnderTheirOwnIds) {
  scenarioRules();
  // The second run's judge replies swap two characters: same code-point sum and length.
  std::string swapped = judgeReply("deep");
  const auto at = swapped.find("coalesced");
  // Turns "coalesced" into "ocalesced". A sum of character codes does not depend on their order,
  // so the hash stays equal while the text differs.
  std::swap(swapped[at], swapped[at + 1]);
  // Each run makes six judge calls, so the first six replies serve run one, the next six run two
  // and the last six run three. Runs two and three therefore print identical reports.
  std::vector<std::string> replies(6, judgeReply("deep"));
  replies.insert(replies.end(), 6, swapped);
  replies.insert(replies.end(), 6, swapped);
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", replies);
  const auto first = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  const auto second = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  const auto third = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  // Takes the text between "evidence-ref: " and "-transcript.txt", which is the record's id.
  const auto idOf = [](const std::string& out) {
    const auto from = out.find("evidence-ref: ") + 14;
    return out.substr(from, out.find("-transcript.txt", from) - from);
  };
  const auto hashOf = [](const std::string& out) {
    const auto from = out.find("transcript-hash: ") + 17;
    return out.substr(from, out.find('\n', from) - from);
  };
  // The test means nothing unless the two hashes collide, so it stops here if they do not.
  ASSERT_EQ(hashOf(first.out), hashOf(second.out));
  EXPECT_EQ(idOf(first.out), "leaderboard-" + hashOf(first.out));
  // A taken id with different content gets the suffix "-2", so the first transcript is not
  // overwritten.
  EXPECT_EQ(idOf(second.out), "leaderboard-" + hashOf(first.out) + "-2");
  EXPECT_EQ(idOf(third.out), idOf(second.out));  // identical reports keep one id
  EXPECT_EQ(evidence(idOf(first.out) + "-transcript.txt"), first.out.substr(0, first.out.rfind("\n\nlanded:") + 1));
  EXPECT_NE(evidence(idOf(first.out) + "-transcript.txt"), evidence(idOf(second.out) + "-transcript.txt"));
  const std::string ledger = world_.read(".frobbits-evaluation/leaderboard-seed-level-2-soft.log");
  // Runs two and three both append to the ledger under the shared id; only the evidence is stored
  // once.
  EXPECT_EQ(count(ledger, "record-id: " + idOf(second.out) + "\n"), 2u);
  EXPECT_NE(world_.read(".frobbits-evaluation/workboard.tsv").find("\tdone\t" + idOf(second.out) + "\t"),
            std::string::npos);
}

TEST_F(SeedCommands, AFailedJudgeIsKeptInTheLeaderboardRecord) {
  scenarioRules();
  // The first judgement succeeds and the second exits with status 4 and a message of two lines.
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", {judgeReply("deep"), "judge lost\nits way\n"},
                      {0, 4});
  const auto r = world_.run("frobbits", {"seed-leaderboard-level-2-soft"});
  // Judging stops at the first failure, so the other four pairs are not sent.
  EXPECT_EQ(judgeCalls(), 2u);
  // The one judgement already won by deep is dropped from the tally as well, so the counts are
  // zero beside the error.
  EXPECT_NE(r.out.find("\n  deep=0 shallow=0 tie=0 unknown=0\n  soft-error: pallex submit-job failed: "),
            std::string::npos)
      << r.out;
  const std::string ledger = world_.read(".frobbits-evaluation/leaderboard-seed-level-2-soft.log");
  const auto field = ledger.find("\nsoft-summary: deep=0 shallow=0 tie=0 unknown=0\nsoft-error: pallex submit-job failed: ");
  ASSERT_NE(field, std::string::npos) << ledger;
  // Starts after the leading line feed and ends before the ledger field, leaving the summary and
  // the error.
  const std::string line = ledger.substr(field + 1, ledger.find("\nledger: ", field) - field - 1);
  // Two lines in total show that the judge's line feed was folded into a space; kept as it was, it
  // would have broken the record's one line per field.
  EXPECT_EQ(frobbits::blockLines(line).size(), 2u) << line;
  EXPECT_NE(line.find("judge lost its way"), std::string::npos) << line;
  // The status follows the scenario runs, which succeeded, and not the judge.
  EXPECT_NE(ledger.find("\nstatus: complete\n"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
