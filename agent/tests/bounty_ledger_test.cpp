/*
 * Tests the bounty ledger: its row format, the rules for placements and rewards, the settlement
 * that pays an agent, and the leaderboard. A settlement touches three files, the profiles, the
 * spend log and the ledger, so many checks compare a snapshot of all three. Two tests fork, one to
 * make the ledger write fail under a file-size limit and one to let settlements compete for the
 * ledger's lock. The order of rows in the ledger matters throughout, as placements go to whoever
 * settles first.
 */
#include "frobbits/bounties/ledger.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "lock_waiters.hpp"
#include "scratch_world.hpp"

namespace frobbits::bounties {
namespace {

namespace fs = std::filesystem;
using Settled = std::pair<std::string, std::int64_t>;

// The winner earns 120 and the runner-up 40; the expected balances and spend lines below follow
// from these two numbers.
const VadireBounty kBounty{"bounty-toml-reader-001", "TOML reader", 12, 120, 40, "p", "a", {"haskell"}};
// Only its id is used, for rows that must not count towards kBounty.
const VadireBounty kOther{"bounty-other", "other", 12, 60, 20, "p", "a", {}};

// Spend is fixed at 2, placement at "none", evidence at "ev" and the hash at "h". The stamp
// matters only where a row is rendered or compared directly, as appending replaces it.
BountyAttempt attempt(std::string id, std::string op, std::string status, std::int64_t turns = 3,
                      std::int64_t reward = 0, std::string stamp = "2026-01-01T00:00:00Z") {
  return {std::move(id), std::move(op), std::move(status), turns, 2, reward, "none", "ev", "h", std::move(stamp)};
}

class Bounties : public ::testing::Test {
 protected:
  // Stores exactly these agents, so a name left out has no profile. They differ only in name and
  // wallet.
  void store(std::vector<std::pair<std::string, std::int64_t>> wallets) const {
    std::vector<FrobbitOperator> profiles;
    for (const auto& [name, wallet] : wallets) profiles.push_back({name, Rank::Vadire, wallet, {}, {}, 80, 1, 0, "c"});
    ASSERT_TRUE(workboard::writeOperatorProfiles(profiles).ok());
  }
  std::int64_t wallet(const std::string& name) const {
    for (const auto& p : workboard::readOperatorProfiles().value())
      if (p.operatorName == name) return p.operatorWallet;
    // Tells a missing profile from an empty wallet.
    return -1;
  }
  fs::path ledger() const { return world_.evaluationRoot() / "bounty-attempts.tsv"; }
  // Joins the three files a settlement can write, so comparing two snapshots shows that none of
  // them changed.
  std::string snapshot() const {
    return world_.evaluationFile("agents.tsv") + "|" + world_.evaluationFile("bounty-attempts.tsv") + "|" +
           world_.evaluationFile("spend.log");
  }
  static void waitAll(const std::vector<pid_t>& kids) {
    for (pid_t k : kids) {
      int status = 0;
      ::waitpid(k, &status, 0);
      // A child ended by a signal fails here as well as one that returns another code than 0.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  frobbits::testing::EvaluationWorld world_;
};

TEST_F(Bounties, AppendsAreStampedAndANewFileGetsItsHeader) {
  EXPECT_TRUE(readBountyAttempts().value().empty());
  EXPECT_FALSE(fs::exists(world_.evaluationRoot()));  // reading creates nothing
  auto planned = attempt("b", "ledger", "planned");
  planned.attemptPlacement = "none";
  // The stamp given by attempt() is replaced by the time of the append, while the other fields are
  // written as they are.
  ASSERT_TRUE(appendBountyAttempt(planned).ok());
  EXPECT_EQ(world_.evaluationFile("bounty-attempts.tsv"),
            std::string(attemptHeader) + "b\tledger\tplanned\t3\t2\t0\tnone\tev\th\t2026-12-27T08:00:00Z\n");
  auto expected = planned;
  expected.attemptStamp = "2026-12-27T08:00:00Z";
  EXPECT_EQ(readBountyAttempts().value(), std::vector<BountyAttempt>{expected});

  // The header is written only with a new file. One that exists but is empty gets the bare row.
  world_.write(".frobbits-evaluation/bounty-attempts.tsv", "");
  ASSERT_TRUE(recordBountyAttempt("b", "quartz", "planned", 1, 0, "e", "t").ok());
  EXPECT_EQ(world_.evaluationFile("bounty-attempts.tsv"), "b\tquartz\tplanned\t1\t0\t0\tnone\te\tt\t2026-12-27T08:00:00Z\n");
}

TEST(BountyRows, ParseTable) {
  struct Case {
    const char* line;
    std::optional<BountyAttempt> read;
  };
  // A row has ten fields, or eight in the older form, which reads back with reward 0 and placement
  // "legacy". Numbers may have blanks in front, a detached minus, parentheses or a hexadecimal
  // form, so 0x1F is 31, but a blank after the digits spoils the row. A first field "bounty-id"
  // marks the header. The carriage return stays in the last field here.
  const Case cases[] = {
      {"b\tann\tcompleted\t3\t2\t120\twinner\tev\th\ts",
       BountyAttempt{"b", "ann", "completed", 3, 2, 120, "winner", "ev", "h", "s"}},
      {"b\tann\tdone\t3\t2\tev\th\ts", BountyAttempt{"b", "ann", "done", 3, 2, 0, "legacy", "ev", "h", "s"}},
      {"b\tann\tplanned\t 7\t- 3\t(7)\t\t\t\t", BountyAttempt{"b", "ann", "planned", 7, -3, 7, "", "", "", ""}},
      {"b\tann\tplanned\t0x1F\t0\t0\tnone\tev\th\ts\r", BountyAttempt{"b", "ann", "planned", 31, 0, 0, "none", "ev", "h", "s\r"}},
      {"bounty-id\tann\tcompleted\t3\t2\t1\tw\tev\th\ts", std::nullopt},
      {"bounty-id\tann\tdone\t3\t2\tev\th\ts", std::nullopt},
      {"b\tann\tcompleted\t3\t2\tlots\twinner\tev\th\ts", std::nullopt},
      {"b\tann\tcompleted\t3 \t2\t1\twinner\tev\th\ts", std::nullopt},
      {"b\tann\tdone\t3\tx\tev\th\ts", std::nullopt},
      {"", std::nullopt},
      {"b\tann\tcompleted\t3\t2\t1\twinner\tev\th", std::nullopt},
      {"b\tann\tcompleted\t3\t2\t1\twinner\tev\th\ts\tmore", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseStored(c.line), c.read) << c.line;
}

TEST_F(Bounties, ReadingAcceptsCrlfAndSkipsWhatIsNoRow) {
  // The file reader strips the carriage return that the row parser would keep. "junk" and the
  // empty line are skipped without an error, and the last row counts although no line break
  // follows it.
  world_.write(".frobbits-evaluation/bounty-attempts.tsv",
               std::string(attemptHeader) + "a\tx\tcompleted\t1\t1\t1\tw\te\th\ts\r\njunk\n\na\ty\tdone\t1\t1\te\th\ts");
  const auto rows = readBountyAttempts().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].attemptStamp, "s");
  EXPECT_EQ(rows[1].attemptPlacement, "legacy");
}

TEST(BountyRules, StatusRewardsAndSettledRows) {
  // A higher rank comes first on the leaderboard. The comparison is exact, so "Completed" ranks
  // with the unknown words at 0.
  EXPECT_EQ(statusRank("completed"), 2);
  EXPECT_EQ(statusRank("planned"), 1);
  EXPECT_EQ(statusRank("Completed"), 0);
  // The second argument is the number of agents already settled: nobody before makes a winner, one
  // a runner-up, and from two on the completion is accepted without reward.
  EXPECT_EQ(rewardFor(kBounty, 0), (Settled{"winner", 120}));
  EXPECT_EQ(rewardFor(kBounty, 1), (Settled{"runner-up", 40}));
  EXPECT_EQ(rewardFor(kBounty, 2), (Settled{"accepted", 0}));
  // Bounty, agent and the status "completed" must all match; each line after this one changes one
  // of them.
  EXPECT_TRUE(sameSettledOperator(kBounty, "ann", attempt(kBounty.bountyId, "ann", "completed")));
  EXPECT_FALSE(sameSettledOperator(kBounty, "ann", attempt(kBounty.bountyId, "ann", "planned")));
  EXPECT_FALSE(sameSettledOperator(kBounty, "ann", attempt(kBounty.bountyId, "bob", "completed")));
  EXPECT_FALSE(sameSettledOperator(kBounty, "ann", attempt("bounty-other", "ann", "completed")));
  EXPECT_EQ(renderDisplay(attempt("b", "ann", "planned")),
            "  b operator=ann status=planned placement=none reward=0 worker-turns=3 spend=2 evidence=ev "
            "at=2026-01-01T00:00:00Z");
}

TEST_F(Bounties, SettlementPaysEachAgentOncePerBounty) {
  store({{"ann", 5}, {"bob", 0}, {"cid", 0}});
  // Rows that neither block nor count: planning, another spelling, another bounty.
  ASSERT_TRUE(appendBountyAttempt(attempt(kBounty.bountyId, "ann", "planned")).ok());
  ASSERT_TRUE(appendBountyAttempt(attempt(kBounty.bountyId, "ann", "Completed")).ok());
  ASSERT_TRUE(appendBountyAttempt(attempt(kOther.bountyId, "zed", "completed")).ok());

  EXPECT_EQ(settleBountyCompletion(kBounty, "ann", 4, 8, "ev-a", "h-a").value(), (Settled{"winner", 120}));
  EXPECT_EQ(wallet("ann"), 125);
  // The log holds spending, so a reward is entered as a negative amount, followed by the new
  // balance 5 + 120 = 125.
  EXPECT_EQ(world_.evaluationFile("spend.log"), "ann\tbounty-reward:winner:bounty-toml-reader-001\t-120\t125\n");
  EXPECT_EQ(settleBountyCompletion(kBounty, "bob", 4, 8, "ev-b", "h-b").value(), (Settled{"runner-up", 40}));
  const auto spendBefore = world_.evaluationFile("spend.log");
  EXPECT_EQ(settleBountyCompletion(kBounty, "cid", 4, 8, "ev-c", "h-c").value(), (Settled{"accepted", 0}));
  EXPECT_EQ(wallet("cid"), 0);
  // A reward of 0 leaves no spend line, though the completion does get its row in the ledger.
  EXPECT_EQ(world_.evaluationFile("spend.log"), spendBefore);

  const auto before = snapshot();
  // Settling again is a success with a reward of 0, not an error, and it writes to none of the
  // three files.
  EXPECT_EQ(settleBountyCompletion(kBounty, "ann", 1, 1, "e", "h").value(), (Settled{"already-settled", 0}));
  EXPECT_EQ(snapshot(), before);
  const auto rows = readBountyAttempts().value();
  // Three rows from the preparation and three settlements; the refused repeat added nothing. The
  // first settlement is therefore at index 3.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3], (BountyAttempt{kBounty.bountyId, "ann", "completed", 4, 8, 120, "winner", "ev-a", "h-a",
                                    "2026-12-27T08:00:00Z"}));
  EXPECT_EQ(rows[5].attemptPlacement, "accepted");
  EXPECT_EQ(rows[5].attemptReward, 0);
}

TEST_F(Bounties, AnAgentWithoutProfileIsPaidNothingButAcceptedIsRecorded) {
  store({{"ann", 0}, {"bob", 0}});
  const auto before = snapshot();
  // "ghost" would be the winner here, but a reward needs a wallet. The failure must leave no row,
  // or the first place would be taken by an agent who was not paid.
  EXPECT_EQ(settleBountyCompletion(kBounty, "ghost", 1, 1, "e", "h").error(), "operator not found: ghost");
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(settleBountyCompletion(kBounty, "ann", 1, 1, "e", "h").ok());
  ASSERT_TRUE(settleBountyCompletion(kBounty, "bob", 1, 1, "e", "h").ok());
  // With both paid places gone the reward is 0, no wallet is touched, and the row is written
  // without a profile.
  EXPECT_EQ(settleBountyCompletion(kBounty, "ghost", 1, 1, "e", "h").value(), (Settled{"accepted", 0}));
  EXPECT_EQ(readBountyAttempts().value().back().attemptOperator, "ghost");
}

// A row that cannot be written takes the credit back, so a later run pays once, not twice.
TEST_F(Bounties, ACreditWhoseRowCannotBeWrittenIsTakenBack) {
  store({{"ann", 5}});
  // The ledger has to be larger than the profile store, so that a single size limit can stop the
  // one and let the other through.
  std::string padding = std::string(attemptHeader);
  while (padding.size() < 4096) padding += renderStored(attempt(kOther.bountyId, "zed", "planned"));
  world_.write(".frobbits-evaluation/bounty-attempts.tsv", padding);
  const auto before = snapshot();
  // The limit applies to a whole process, and an ordinary process cannot raise its hard limit
  // again, so it is set in a child only.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The file-size limit stands for a full disk: the profile store still fits, the row does not.
    ::signal(SIGXFSZ, SIG_IGN);
    // Eight bytes more than the ledger holds, too few for another row.
    const rlimit limit{padding.size() + 8, padding.size() + 8};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    // The child leaves with 0 when the settlement fails, as it should here, with 1 when it
    // succeeds and with 2 when the limit could not be set. _exit skips the destructors and exit
    // handlers the child shares with the test program.
    const auto settled = settleBountyCompletion(kBounty, "ann", 1, 1, "e", "h");
    ::_exit(settled.ok() ? 1 : 0);
  }
  waitAll({pid});
  // The wallet, the spend log and the ledger must all be back as they were, so that the settlement
  // below again finds the first place free.
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(settleBountyCompletion(kBounty, "ann", 1, 1, "e", "h").value(), (Settled{"winner", 120}));
  EXPECT_EQ(wallet("ann"), 125);
}

TEST_F(Bounties, SettlementsAtOnceTakeOnePlacementEach) {
  struct Case {
    const char* name;
    std::vector<std::string> agents;
    std::int64_t annAfter, bobAfter;
    std::size_t rows;
  };
  // When two agents compete, the winner is not known beforehand; -1 marks that case, and only the
  // sum of the wallets is checked. One agent settling twice must end with one reward of 120 and
  // one row.
  const Case cases[] = {{"one agent twice", {"ann", "ann"}, 120, 0, 1}, {"two agents", {"ann", "bob"}, -1, -1, 2}};
  for (const auto& c : cases) {
    store({{"ann", 0}, {"bob", 0}});
    fs::remove(ledger());
    fs::remove(world_.evaluationRoot() / "spend.log");
    ASSERT_TRUE(appendBountyAttempt(attempt(kOther.bountyId, "zed", "planned")).ok());  // the ledger exists
    std::vector<pid_t> kids;
    {
      // Holding the lock keeps both children from settling until each of them has been started.
      auto held = corvane::files::FileLock::acquire(ledger());
      ASSERT_TRUE(held.ok());
      for (const auto& agent : c.agents) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(settleBountyCompletion(kBounty, agent, 1, 1, "e", "h").ok() ? 0 : 1);
        kids.push_back(pid);
      }
      // Returns once both children wait on the lock file beside the ledger. Only then does the
      // block end and release the lock, so the two settlements really compete.
      corvane::testing::awaitLockWaiters({ledger().string() + ".lock"}, 2);
    }
    waitAll(kids);
    const auto rows = readBountyAttempts().value();
    // The extra row is the one by "zed", written before the children started.
    EXPECT_EQ(rows.size(), 1 + c.rows) << c.name;
    if (c.annAfter >= 0) {
      EXPECT_EQ(wallet("ann"), c.annAfter) << c.name;
    } else {
      // Whoever came first won; the other is the runner-up.
      EXPECT_EQ(wallet("ann") + wallet("bob"), 160) << c.name;
      EXPECT_NE(rows[1].attemptPlacement, rows[2].attemptPlacement) << c.name;
    }
  }
}

TEST_F(Bounties, TheLeaderboardOrdersEveryRow) {
  // An empty ledger still yields the heading and the rule for ranking.
  EXPECT_EQ(bountyLeaderboardRoute(),
            "bounty-leaderboard:\nranking: compile-clean completions are settled once as winner, runner-up, then "
            "accepted; planning records earn nothing.\n");
  // Status comes first, so the 5000 of an "abandoned" row still ends last. Then a higher reward,
  // fewer turns and the later stamp decide: "fewer-turns" leads "late" in spite of its older
  // stamp. "zero-reward" and "tie-1" are equal in all of these and keep their order in the file.
  const std::vector<BountyAttempt> stored = {
      attempt("p", "planned-high", "planned", 1, 999),
      attempt("x", "other-status", "abandoned", 0, 5000),
      attempt("c", "zero-reward", "completed", 9, 0),
      attempt("c", "late", "completed", 3, 40, "2026-02-01T00:00:00Z"),
      attempt("c", "early", "completed", 3, 40, "2026-01-01T00:00:00Z"),
      attempt("c", "fewer-turns", "completed", 2, 40, "2025-01-01T00:00:00Z"),
      attempt("c", "top", "completed", 50, 120),
      attempt("c", "tie-1", "completed", 9, 0),
  };
  std::string text = std::string(attemptHeader);
  for (const auto& a : stored) text += renderStored(a);
  // A row in the older form of eight fields. Its reward reads as 0, and its single turn puts it
  // ahead of the other completions without a reward.
  text += "c\tlegacy-row\tcompleted\t1\t0\tev\th\t2026-01-01T00:00:00Z\n";
  world_.write(".frobbits-evaluation/bounty-attempts.tsv", text);
  std::vector<std::string> order;
  const auto report = bountyLeaderboardRoute();
  for (const auto line : corvane::lineFeedLines(report))
    if (const auto at = line.find(" operator="); at != std::string_view::npos)
      order.emplace_back(line.substr(at + 10, line.find(' ', at + 1) - at - 10));
  EXPECT_EQ(order, (std::vector<std::string>{"top", "fewer-turns", "late", "early", "legacy-row", "zero-reward",
                                             "tie-1", "planned-high", "other-status"}));
  EXPECT_NE(report.find("\n" + renderDisplay(stored[6]) + "\n"), std::string::npos);
}

TEST(BountyLeaderboardWithoutConfiguration, IsUnavailable) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(bountyLeaderboardRoute(),
            "bounty-leaderboard: unavailable\nerror: frobbit.config not found near executable or working directory");
  // Settling fails with the same error, before any folder or file is created.
  EXPECT_EQ(settleBountyCompletion(kBounty, "ann", 1, 1, "e", "h").error(),
            "frobbit.config not found near executable or working directory");
  EXPECT_TRUE(fs::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::bounties
