// `scrapheap-assess` end to end against the Pallex stand-in: an assembly judged by another
// Vadire at its author's cost, the verdicts and what each leaves, the refusals in their order,
// and a failed prize credit judged again.
#include <gtest/gtest.h>

#include "text_counts.hpp"

#include <filesystem>

#include "corvane/core/text.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using corvane::testing::occurrences;

// The catalog entry behind this id has prize 80 and threshold 7, and the reports expected below
// spell both out, so changing the entry breaks them.
const std::string kChallenge = "scrapheap-fluid-timestep-001";

// Wraps text as the artifact block of a Pallex reply, with a swarm-depth line closing it. The text
// may span lines, such as a SCORE line followed by a NOVELTY line. assembled() uses the same
// wrapper for the assembly's own artifact.
std::string judgeReply(const std::string& lines) { return "artifact: " + lines + "\nswarm-depth: 2\n"; }

// A test usually calls assembled() to create an activity, queues a judge reply, runs assess() on
// the returned id and then reads the ledgers back through evaluation(). Replies are consumed in
// the order queued, so the assembly's reply must come before the judge's.
class ScrapheapAssess : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  // Sets one operator's balance by rewriting the whole roster. A name that is not in the roster
  // changes nothing and raises no failure. The ASSERT returns from this helper only, so the
  // calling test goes on after a failed write.
  void wallet(const std::string& name, std::int64_t units) {
    const InWorld in(world_);
    auto agents = frobbits::workboard::agentsIO().value();
    for (auto& a : agents)
      if (a.operatorName == name) a.operatorWallet = units;
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(agents).ok());
  }
  // A missing file reads as empty text, so a test can take a "before" copy of a ledger that may
  // not exist yet and compare by appending to it.
  std::string evaluation(const std::string& name) const {
    return world_.pathExists(".frobbits-evaluation/" + name) ? world_.read(".frobbits-evaluation/" + name) : "";
  }
  // quartz assembles on the fluid challenge; the id of the "assembled" activity.
  std::string assembled(const std::string& artifact = "couple rk4 with a cfl guard") {
    // The assembly itself costs 1, so quartz leaves this helper with 9 unless the test sets the
    // wallet again.
    wallet("quartz", 10);
    world_.queueReply("pallex", judgeReply(artifact));
    const auto run = world_.run("corvane-agent", {"scrapheap-assemble", "quartz", kChallenge,
                                                  "fragment-rk4-001,fragment-fluid-cfl-001"});
    const auto lines = lineFeedLines(run.out);
    // EXPECT is used because an ASSERT cannot return from a function with a result. The id is what
    // follows the 13 characters of "activity-id: " on the second line, and a failed assembly gives
    // an empty id.
    EXPECT_TRUE(lines.size() > 1 && lines[1].starts_with("activity-id: ")) << run.out << run.err;
    return lines.size() > 1 ? std::string(lines[1].substr(13)) : "";
  }
  // The command is offered by both programs, so the caller may name frobbits instead of the
  // default.
  RunResult assess(const std::string& id, const std::string& program = "corvane-agent") {
    return world_.run(program, {"scrapheap-assess", id});
  }
  World world_;
};

// Follows one award through the report, the spend log, the judge's prompt, the activity,
// experience and museum ledgers and the leaderboard, then proves that a second assessment does
// nothing.
TEST_F(ScrapheapAssess, AnAwardPaysTheAuthorAndIsFinal) {
  const auto id = assembled();
  // With the balance back at 10, the fee of 1 leaves 9 and the prize of 80 brings it to 89, the
  // wallet-after expected below.
  wallet("quartz", 10);
  const auto spendBefore = evaluation("spend.log");
  // A score of 7 equals the threshold, which shows that the threshold itself already wins the
  // prize.
  world_.queueReply("pallex", judgeReply("SCORE: 7\nNOVELTY: 2"));
  const auto run = assess(id);
  EXPECT_TRUE(run.out.starts_with("scrapheap-assess: awarded\nactivity-id: " + id +
                                  "\njudge: arbiter\nscore: 7/10\nnovelty: 2/10\nthreshold: 7\nreward: 80\n"
                                  "wallet-after: 89\nmuseum-exhibit: complete\nSCORE: 7\nNOVELTY: 2\n"))
      << run.out << run.err;
  EXPECT_NE(run.out.find("landed: ok"), std::string::npos);
  // Comparing the whole log shows that exactly one line was added. Its last column is the balance
  // after the charge, 9, so the fee is taken before the prize is credited.
  EXPECT_EQ(evaluation("spend.log"), spendBefore + "quartz\tscrapheap:assess:" + id + "\t1\t9\n");
  const auto calls = world_.callsOf("pallex");
  // The first call is the assembly's and the second the judge's. The ASSERT guards the index used
  // next.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[1].starts_with("deep-submit-job\t")) << calls[1];
  EXPECT_NE(calls[1].find("Independently assess this Scrapheap assembly"), std::string::npos);
  EXPECT_NE(calls[1].find("couple rk4 with a cfl guard"), std::string::npos) << calls[1];
  // The leading line feed pins the id to the start of a row, so the match cannot begin in the
  // middle of another field.
  EXPECT_NE(evaluation("scrapheap-activities.tsv")
                .find("\n" + id + "\tquartz\t" + kChallenge + "\tawarded\t1\t80\t" + id + "-assessment-transcript.txt\t"),
            std::string::npos)
      << evaluation("scrapheap-activities.tsv");
  const auto experience = evaluation("academy-experience.tsv");
  EXPECT_EQ(occurrences(experience, id + "-assessment\tquartz\t" + id + "-assessment\tscrapheap-assessment\t"), 1u);
  EXPECT_NE(experience.find("\tcompleted\t"), std::string::npos);
  // The experience score is the judge's score times ten: 7 gives 70.
  EXPECT_NE(experience.find("\t70\t"), std::string::npos) << experience;
  EXPECT_EQ(occurrences(evaluation("museum-exhibits.tsv"), "scrapheap-win-" + id), 1u);
  EXPECT_EQ(world_.run("frobbits", {"scrapheap-leaderboard"}).out,
            "scrapheap leaderboard:\n  quartz challenge=" + kChallenge + " reward=80 status=awarded\n\n");

  // Taken after the award, so the repeat run below must leave the log exactly as the first
  // assessment left it.
  const auto spendAfter = evaluation("spend.log");
  // The repeat goes through the other program, which shows that finality rests on the stored
  // activity and not on the program that judged it.
  EXPECT_EQ(assess(id, "frobbits").out, "scrapheap-assess: already final\nactivity-id: " + id + "\n");
  EXPECT_EQ(evaluation("spend.log"), spendAfter);
  EXPECT_EQ(world_.callsOf("pallex").size(), 2u);
}

// Both scores are 5, below the threshold of 7, so neither wins a prize. Novelty alone decides: 8
// is noteworthy, 7 is merely assessed.
TEST_F(ScrapheapAssess, NoteworthyAndAssessedVerdicts) {
  // An empty exhibit means that no museum row may mention the activity; otherwise it is the prefix
  // of the exhibit's id.
  struct Case {
    std::string artifact, reply, status, exhibit, experience;
  };
  const Case cases[] = {
      {"a first design", "SCORE: 5\nNOVELTY: 8", "noteworthy", "scrapheap-noteworthy-", "observed"},
      {"a second design", "SCORE: 5\nNOVELTY: 7", "assessed", "", "observed"},
  };
  for (const auto& c : cases) {
    // assembled() refills the wallet to 10 on each pass, so both cases end at 8 after two fees of
    // 1. The artifacts differ because both passes share one world and the second id must not be
    // found in the museum row left by the first.
    const auto id = assembled(c.artifact);
    world_.queueReply("pallex", judgeReply(c.reply));
    const auto run = assess(id);
    EXPECT_TRUE(run.out.starts_with("scrapheap-assess: " + c.status + "\n")) << run.out << run.err;
    // The report says "museum-exhibit: complete" even for the plain assessed case, where no
    // exhibit is written.
    EXPECT_NE(run.out.find("\nreward: 0\nwallet-after: 8\nmuseum-exhibit: complete\n"), std::string::npos) << run.out;
    const auto museum = evaluation("museum-exhibits.tsv");
    EXPECT_EQ(museum.find(id) != std::string::npos, !c.exhibit.empty()) << museum;
    if (!c.exhibit.empty()) {
      EXPECT_EQ(occurrences(museum, c.exhibit + id), 1u);
    }
    EXPECT_NE(evaluation("academy-experience.tsv").find(id + "-assessment\tquartz\t" + id +
                                                        "-assessment\tscrapheap-assessment\t"),
              std::string::npos);
  }
}

// Each refusal is set up so that a later check would fail too or could not yet be reached, which
// fixes the order. None of them may touch the spend log or call the judge.
TEST_F(ScrapheapAssess, RefusalsInTheirOrderChargeNothing) {
  EXPECT_EQ(assess("nope").out, "scrapheap-assess: unknown activity: nope\n");
  const auto id = assembled();
  const std::string header = "activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n";
  // Builds an assembled row with spend 1 and reward 0, leaving the author, challenge and evidence
  // file to choose which check refuses it.
  const auto line = [](const std::string& aid, const std::string& op, const std::string& challenge,
                       const std::string& evidence) {
    return aid + "\t" + op + "\t" + challenge + "\tassembled\t1\t0\t" + evidence + "\th\t2026-12-27T08:00:00Z\n";
  };
  // The rows are appended to the real ledger. Row a1 borrows the genuine transcript of the
  // assembly, so that only the lack of a judge can stop it, while m1 names a file that is not
  // there.
  world_.write(".frobbits-evaluation/scrapheap-activities.tsv",
               evaluation("scrapheap-activities.tsv") +
                   "f1\tquartz\tforage\tforaged\t1\t0\tf1-transcript.txt\th\t2026-12-27T08:00:00Z\n" +
                   line("m1", "arbiter", kChallenge, "missing.txt") +
                   line("a1", "arbiter", kChallenge, id + "-transcript.txt") + line("o1", "quartz", kChallenge, "off.txt"));
  world_.write(".frobbits-evaluation/evidence/off.txt", "mirelant offline\n");
  // The copy already holds the assembly's own charge, so the final comparison covers the refusals
  // alone.
  const auto spend = evaluation("spend.log");
  // arbiter as the author with every other Vadire demoted: no judge, yet the evidence is told.
  {
    const InWorld in(world_);
    auto agents = frobbits::workboard::agentsIO().value();
    for (auto& a : agents)
      if (a.operatorName != "arbiter") a.operatorRank = frobbits::Rank::Frobbit;
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(agents).ok());
  }
  // No judge is available at this point either, so naming the evidence shows that it is checked
  // before the search for a judge.
  const auto missing = assess("m1").out;
  EXPECT_TRUE(missing.starts_with("scrapheap-assess: evidence unavailable: missing evidence file: ")) << missing;
  EXPECT_TRUE(missing.ends_with("missing.txt\n")) << missing;
  EXPECT_EQ(assess("a1").out, "scrapheap-assess: no independent Vadire judge is available\n");
  {
    // With arbiter and quartz both Vadires, quartz's activities have a judge other than their
    // author, and the remaining refusals must come from later or unrelated checks.
    const InWorld in(world_);
    auto agents = frobbits::workboard::agentsIO().value();
    for (auto& a : agents)
      if (a.operatorName == "arbiter") a.operatorRank = frobbits::Rank::Vadire;
    for (auto& a : agents)
      if (a.operatorName == "quartz") a.operatorRank = frobbits::Rank::Vadire;
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(agents).ok());
  }
  // The test writes no f1-transcript.txt, yet the answer names the challenge, so the challenge is
  // looked up before the evidence is read.
  EXPECT_EQ(assess("f1").out, "scrapheap-assess: challenge definition missing\n");
  // Here the stored assembly evidence carries the offline mark, so it is rejected before a judge
  // is paid or called.
  EXPECT_EQ(assess("o1").out, "scrapheap-assess: offline-evidence-rejected\n");
  // The genuine assembly passes the other checks, which leaves the empty wallet as the only reason
  // to refuse.
  wallet("quartz", 0);
  EXPECT_EQ(assess(id).out,
            "scrapheap-assess: insufficient wallet for scrapheap:assess:" + id + ": need 1 have 0\n");
  EXPECT_EQ(evaluation("spend.log"), spend);
  // The single call is the assembly's.
  EXPECT_EQ(world_.callsOf("pallex").size(), 1u);
}

// A failed prize credit is not final; judging again shows the judge the assembly, not the
// first judge's transcript, and charges again.
TEST_F(ScrapheapAssess, AFailedPayoutIsJudgedAgainOnTheAssembly) {
  const auto id = assembled();
  wallet("quartz", 10);
  const std::string failed = id + "\tquartz\t" + kChallenge + "\taward-payout-failed\t1\t0\t" + id +
                             "-assessment-transcript.txt\th\t2026-12-27T08:00:00Z\n";
  // The failed row is appended after the assembled one, so the ledger holds two rows for the same
  // id, and the later row names the judge's transcript as its evidence.
  world_.write(".frobbits-evaluation/scrapheap-activities.tsv", evaluation("scrapheap-activities.tsv") + failed);
  // This text is planted so that reading the wrong evidence would show up in the second judge's
  // prompt.
  world_.write(".frobbits-evaluation/evidence/" + id + "-assessment-transcript.txt", "SCORE: 1\nearlier judgement\n");
  world_.queueReply("pallex", judgeReply("SCORE: 9\nNOVELTY: 1"));
  const auto run = assess(id);
  EXPECT_TRUE(run.out.starts_with("scrapheap-assess: awarded\n")) << run.out << run.err;
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[1].find("couple rk4 with a cfl guard"), std::string::npos) << calls[1];
  EXPECT_EQ(calls[1].find("earlier judgement"), std::string::npos) << calls[1];
  // The wallet was set to 10 after the assembly, so the new fee leaves 9.
  EXPECT_TRUE(evaluation("spend.log").ends_with("quartz\tscrapheap:assess:" + id + "\t1\t9\n"));
}

// An offline or failed judge turn keeps only the charge; the activity stays assessable, and a
// clamped SCORE of 12 gives the experience score 100.
TEST_F(ScrapheapAssess, AnOfflineJudgeKeepsOnlyTheCharge) {
  const auto id = assembled();
  const auto rows = evaluation("scrapheap-activities.tsv");
  const auto log = evaluation("operator-assessments.log");
  world_.queueReply("pallex", "artifact: mirelant offline\nprovider-calls: 1\n");
  // The score would win a prize, but exit status 3 makes the turn a failure, so the text must not
  // be used.
  world_.queueReply("pallex", judgeReply("SCORE: 9"), 3);
  // These are the balances after each charge: the assembly leaves 9, the offline turn 8 and the
  // failed turn 7.
  for (const std::string wallet : {"8", "7"}) {
    const auto run = assess(id);
    EXPECT_TRUE(run.out.starts_with("scrapheap-assess: offline-evidence-rejected\n")) << run.out;
    EXPECT_TRUE(evaluation("spend.log").ends_with("quartz\tscrapheap:assess:" + id + "\t1\t" + wallet + "\n"));
  }
  // The activity row is unchanged, which is what allows the same id to be assessed again below.
  EXPECT_EQ(evaluation("scrapheap-activities.tsv"), rows);
  EXPECT_EQ(evaluation("operator-assessments.log"), log);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evidence/" + id + "-assessment-transcript.txt"));

  // There is no NOVELTY line here, and the award still goes through. The 12 is reported as 10/10.
  world_.queueReply("pallex", judgeReply("SCORE: 12"));
  EXPECT_TRUE(assess(id).out.starts_with("scrapheap-assess: awarded\nactivity-id: " + id +
                                         "\njudge: arbiter\nscore: 10/10\n"));
  EXPECT_NE(evaluation("academy-experience.tsv").find("\tcompleted\t"), std::string::npos);
  EXPECT_NE(evaluation("academy-experience.tsv").find("\t100\t"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
