/*
 * Runs the commands that list agents, enrol one and set its traits, and checks both the full text
 * of each reply and the profiles kept in .frobbits-evaluation/agents.tsv. The Roster fixture gives
 * each test its own ScratchWorld with a frobbit.config; the last test leaves that file out to get
 * the "unavailable" replies. Until a change writes the store, the listing consists of the seed
 * agents, and the first enrolment saves them together with the new one.
 */
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/agents.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::agents {
namespace {

using frobbits::testing::ScratchWorld;
using Words = std::vector<std::string>;

// The scratch directory has no machine.wemble, so the lane step is skipped. That does not stop an
// enrolment: the reply still begins with ok.
const std::string kNoLane = "lane: skipped\nerror: machine.wemble not found from cwd or executable";

class Roster : public ::testing::Test {
 protected:
  // Without this file the commands answer "unavailable", so it has to exist before any of them
  // runs.
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  std::string store() const {
    const auto path = world_.root() / ".frobbits-evaluation/agents.tsv";
    return corvane::files::isFile(path) ? corvane::files::readFile(path).value() : "<none>";
  }
  // Reads the profile back from the store, so a test sees what was saved and not just what the
  // reply claims.
  static std::optional<FrobbitOperator> stored(const std::string& name) {
    for (const auto& p : workboard::readOperatorProfiles().value())
      if (p.operatorName == name) return p;
    return std::nullopt;
  }
  ScratchWorld world_;
};

TEST_F(Roster, EnrolAfterTheSeedAgents) {
  EXPECT_EQ(agentEnrolRoute({"scout-1"}), "agent-enrol: ok\nagent: scout-1\nstatus: pre-frobbit\n" + kNoLane +
                                             "\nnext: corvane-agent academy-exam scout-1 frobbit-foundation\n");
  const auto profiles = workboard::readOperatorProfiles().value();
  // This has to be an ASSERT: std::equal below walks the full length of the seed list through
  // profiles, and back() needs an element.
  ASSERT_EQ(profiles.size(), seedAgents().size() + 1);
  EXPECT_TRUE(std::equal(seedAgents().begin(), seedAgents().end(), profiles.begin()));
  EXPECT_EQ(workboard::renderOperatorProfileRow(profiles.back()),
            "scout-1\tpre-frobbit\t0\thaskell\tfrobbit\t0\t0\t0\tenrolled agent");

  const std::string before = store();
  EXPECT_EQ(agentEnrolRoute({"scout-1"}), "agent-enrol: agent already exists: scout-1\n" + kNoLane + "\n");
  // wrench is a seed agent, so seed names count as taken too, whichever form of the command is
  // used.
  EXPECT_EQ(agentEnrolRoute({"wrench", "5", "a", "b", "c"}), "agent-enrol: agent already exists: wrench\n" + kNoLane + "\n");
  EXPECT_EQ(store(), before);
  // Letter case makes another agent.
  EXPECT_TRUE(agentEnrolRoute({"Scout-1"}).starts_with("agent-enrol: ok\n"));
}

// Every refused shape answers with the usage and leaves no trace.
TEST_F(Roster, EnrolUsageTable) {
  // Supplies valid words for everything but the value under test, so a refusal can only come from
  // that value.
  const auto five = [](std::string name, std::string wallet, std::string context = "ctx") {
    return Words{std::move(name), std::move(wallet), "s", "t", std::move(context)};
  };
  // One word or five are the accepted counts. The wallet 9223372036854775808 is one more than a
  // signed 64-bit number can hold, and a context of blanks is as good as none.
  const std::vector<Words> cases = {
      {}, {"a", "1"}, {"a", "1", "s"}, {"a", "1", "s", "t"}, {"a", "1", "s", "t", "c", "x"},
      {"a b"}, {"a/b"}, {""}, {"."}, {".."}, {"-rf"}, {"agent-name-x"}, {"operator-name"},
      five("a b", "1"), five("agent-name", "1"),
      five("a", "-1"), five("a", "+5"), five("a", "5 "), five("a", "1e3"), five("a", ""),
      five("a", "9223372036854775808"), five("a", "--1"), five("a", "5", "   "),
  };
  for (const auto& words : cases) {
    EXPECT_EQ(agentEnrolRoute(words), enrolUsage) << ::testing::PrintToString(words);
  }
  // Refusal comes before any write: not even the directory of the store is created.
  EXPECT_FALSE(corvane::files::pathExists(world_.root() / ".frobbits-evaluation"));
}

TEST_F(Roster, EnrolAcceptedShapes) {
  // A wallet may have a leading space, parentheses or a hex prefix: 0x10 is stored as 16. Lists
  // are split at commas, trimmed and stripped of blank entries, so " a, ,b " gives a and b, but
  // "a,a" keeps both. The context is trimmed as well.
  const struct {
    Words words;
    FrobbitOperator profile;
  } cases[] = {
      {{"zoë_7-x.y", " 5", "s", "t", "c"}, {"zoë_7-x.y", Rank::PreFrobbit, 5, {"s"}, {"t"}, 0, 0, 0, "c"}},
      {{"p1", "(5)", " a, ,b ", ",", "  c  "}, {"p1", Rank::PreFrobbit, 5, {"a", "b"}, {}, 0, 0, 0, "c"}},
      {{"p2", "0x10", "", "x", "c"}, {"p2", Rank::PreFrobbit, 16, {}, {"x"}, 0, 0, 0, "c"}},
      {{"p3", "-0", "a,a", "t", "c d"}, {"p3", Rank::PreFrobbit, 0, {"a", "a"}, {"t"}, 0, 0, 0, "c d"}},
  };
  // The cases share one store, so each needs a name of its own.
  for (const auto& c : cases) {
    EXPECT_TRUE(agentEnrolRoute(c.words).starts_with("agent-enrol: ok\nagent: " + c.words[0] + "\n"));
    EXPECT_EQ(stored(c.words[0]), c.profile);
  }
}

TEST_F(Roster, TraitsReplaceOnlySkillsToolsAndContext) {
  EXPECT_EQ(agentTraitsSetRoute({"bob", "a", "b", "c"}), "agent-traits-set: agent not found: bob");
  for (const Words& words : {Words{"wrench", "a", "b"}, Words{"wrench", "a", "b", "c", "d"}, Words{"wrench", "a", "b", "  "}})
    EXPECT_EQ(agentTraitsSetRoute(words), "agent-traits-set expects <name> <skills-csv> <tools-csv> <context>");

  const FrobbitOperator before = stored("wrench").value();
  // Starting from the stored profile means that rank, wallet and record are compared too and must
  // not change.
  FrobbitOperator expected = before;
  expected.operatorSkills = {"x", "y"};
  expected.operatorTools = {};
  expected.operatorContext = "new context";
  // The hash is computed from the expected profile, so the reply must describe the new traits and
  // not the old ones.
  const std::string report = "agent-traits-set: ok\nagent: wrench\npolicy-hash: " + workboard::agentPolicyHash(expected) + "\n";
  EXPECT_EQ(agentTraitsSetRoute({"wrench", "x, y", " , ", " new context "}), report);
  EXPECT_EQ(stored("wrench"), expected);
  // Setting the same traits again is no error and gives the same hash.
  EXPECT_EQ(agentTraitsSetRoute({"wrench", "x, y", " , ", " new context "}), report);
  EXPECT_NE(workboard::agentPolicyHash(before), workboard::agentPolicyHash(expected));
}

TEST_F(Roster, Listing) {
  const std::string path = workboard::operatorProfilesPath().value();
  std::string entries;
  // Each rendered agent is followed by an empty line, the last one included, which is why the
  // listing ends in two newlines.
  for (const auto& seed : seedAgents()) entries += catalog::renderOperator(seed) + "\n";
  EXPECT_EQ(agentsRoute(), "agents:\n  source: " + path + "\n  count: 6\n" + entries);
  ASSERT_TRUE(agentEnrolRoute({"new"}).starts_with("agent-enrol: ok"));
  const std::string listed = agentsRoute();
  EXPECT_TRUE(listed.starts_with("agents:\n  source: " + path + "\n  count: 7\n")) << listed;
  EXPECT_TRUE(listed.ends_with("  new (status: pre-frobbit)\n    wallet: 0\n    reliability: 0%\n"
                               "    record: 0 completed, 0 failed\n    skills: haskell\n    tools: frobbit\n"
                               "    context: enrolled agent\n\n"));
}

// A line the roster cannot read is not lost when a change rewrites the store.
TEST_F(Roster, UnreadableLinesAreKeptAside) {
  // The second ann line has an unknown rank and cannot be read as a profile; the first is valid.
  world_.write(".frobbits-evaluation/agents.tsv", workboard::operatorProfilesTsvHeader +
                                                      "\nann\tfrobbit\t1\t\t\t50\t0\t0\t\nann\tnot-a-rank\t1\n");
  ASSERT_TRUE(agentEnrolRoute({"bo"}).starts_with("agent-enrol: ok\n"));
  // This second rewrite must not wipe out what the first one set aside.
  ASSERT_TRUE(agentTraitsSetRoute({"ann", "s", "t", "c"}).starts_with("agent-traits-set: ok\n"));
  // Just ann and bo: a store that already exists is not topped up with the seed agents.
  EXPECT_EQ(workboard::readOperatorProfiles().value().size(), 2u);
  const auto kept = corvane::files::readFile(world_.root() / ".frobbits-evaluation/agents.tsv.dropped");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_NE(kept->find("ann\tnot-a-rank\t1\n"), std::string::npos) << *kept;
}

TEST(RosterWithoutConfiguration, EveryCommandIsUnavailable) {
  ScratchWorld world;
  const std::string error = "\nerror: frobbit.config not found near executable or working directory";
  EXPECT_EQ(agentsRoute(), "agents: unavailable" + error);
  EXPECT_EQ(agentEnrolRoute({"a"}), "agent-enrol: unavailable" + error);
  EXPECT_EQ(agentTraitsSetRoute({"a", "b", "c", "d"}), "agent-traits-set: unavailable" + error);
  // The failed commands must not leave a store or a configuration behind.
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::agents
