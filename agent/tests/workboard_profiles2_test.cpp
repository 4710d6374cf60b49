/*
 * The tests cover the agent profile store: its row format, its seeding from the catalogue, lookups
 * by name and the move from an older file. Plain reading never seeds, but it does migrate the
 * older file when "agents.tsv" is missing. The agent list goes further and seeds the catalogue
 * agents whenever reading yields no profile. Without a configuration, functions that can return an
 * error do so and the others fall back to a default.
 */
#include "frobbits/workboard/profiles2.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

const std::string kHeader = "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext";
// Differs from the current header only in the name of its first column.
const std::string kLegacyHeader = "operator-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext";

std::string readAgents(const ScratchWorld& w) {
  return corvane::files::readFile(w.root() / ".frobbits-evaluation/agents.tsv").valueOr("<missing>");
}

TEST(Profiles2, RowReading) {
  const FrobbitOperator full{"bolt", Rank::Frobbit, -3, {"a", "b"}, {}, 50, 1, 2, ""};
  EXPECT_EQ(renderOperatorProfileRow(full), "bolt\tfrobbit\t-3\ta,b\t\t50\t1\t2\t");
  EXPECT_EQ(parseOperatorProfileRow(renderOperatorProfileRow(full)), full);

  struct Case {
    std::string line;
    bool read;
  };
  // A row needs exactly nine fields, a known rank in lower case and four readable numbers; a plus
  // sign, a fraction or an empty number makes it unusable. Lines starting with "agent-name" or
  // "operator-name" are taken for headers, so "agent-name-2" can't be stored as an agent.
  const Case cases[] = {
      {" bolt \t frobbit \t 7 \t a , ,b, \t\t1\t2\t3\t ctx ", true},
      {"bolt\tcorvane-agent\t7\t\t\t1\t2\t3\tc", true},
      {"bolt\tfrobbit\t(0x1F)\t\t\t0o17\t007\t- 3\tc", true},
      {"bolt\tfrobbit\t7\t\t\t1\t2\t3", false},           // eight fields
      {"bolt\tfrobbit\t7\t\t\t1\t2\t3\tc\tx", false},     // ten fields
      {"bolt\tFrobbit\t7\t\t\t1\t2\t3\tc", false},
      {"bolt\t\t7\t\t\t1\t2\t3\tc", false},
      {"bolt\tfrobbit\t7a\t\t\t1\t2\t3\tc", false},
      {"bolt\tfrobbit\t7.5\t\t\t1\t2\t3\tc", false},
      {"bolt\tfrobbit\t+7\t\t\t1\t2\t3\tc", false},
      {"bolt\tfrobbit\t\t\t\t1\t2\t3\tc", false},
      {"agent-name-2\tfrobbit\t7\t\t\t1\t2\t3\tc", false},
      {"operator-name\tfrobbit\t7\t\t\t1\t2\t3\tc", false},
      {"  ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseOperatorProfileRow(c.line).has_value(), c.read) << c.line;

  const auto padded = parseOperatorProfileRow(cases[0].line).value();
  EXPECT_EQ(padded.operatorName, "bolt");
  EXPECT_EQ(padded.operatorSkills, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(padded.operatorContext, "ctx");
  // Numbers are read as literals: "(0x1F)" is 31, "0o17" is octal and gives 15, "007" is 7, and "-
  // 3" is -3 despite the blank.
  const auto literal = parseOperatorProfileRow(cases[2].line).value();
  EXPECT_EQ(literal.operatorWallet, 31);
  EXPECT_EQ(literal.operatorReliability, 15);
  EXPECT_EQ(literal.operatorCompleted, 7);
  EXPECT_EQ(literal.operatorFailed, -3);
  // A stored rank "corvane-agent" is written back as "vadire".
  EXPECT_EQ(renderOperatorProfileRow(parseOperatorProfileRow(cases[1].line).value()).substr(0, 12), "bolt\tvadire\t");
  // Beyond 64 bits the column wraps rather than losing the profile.
  EXPECT_EQ(parseOperatorProfileRow("b\tfrobbit\t18446744073709551617\t\t\t1\t2\t3\tc")->operatorWallet, 1);
  EXPECT_EQ(renderOperatorProfilesText({}), kHeader + "\n\n");
}

TEST(Profiles2, SeedingAndLookups) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // Reading alone creates nothing.
  EXPECT_TRUE(readOperatorProfiles().value().empty());
  EXPECT_FALSE(corvane::files::pathExists(world.root() / ".frobbits-evaluation"));

  // This call does the seeding; the plain read after it shows that the agents were stored, not
  // just returned.
  const auto agents = agentsIO().value();
  EXPECT_EQ(agents, seedAgents());
  EXPECT_EQ(readOperatorProfiles().value(), seedAgents());
  EXPECT_EQ(agentByNameIO("wrench")->operatorWallet, 42);
  // Names must match exactly, in case and in blanks. The error repeats the name as it was asked
  // for.
  for (const char* unknown : {"Wrench", " wrench", "nobody"})
    EXPECT_EQ(agentByNameIO(unknown).error(), std::string("agent not found: ") + unknown);
  EXPECT_TRUE(isKnownAgentIO("arbiter"));
  EXPECT_FALSE(isKnownAgentIO("Wrench"));
  EXPECT_EQ(agentStatusIO("ledger"), Rank::Vadire);
  // An unknown agent gets the rank PreFrobbit instead of an error, so the rank alone does not show
  // that an agent exists.
  EXPECT_EQ(agentStatusIO("nobody"), Rank::PreFrobbit);
  const auto [list, source] = operatorsForMatchIO();
  EXPECT_EQ(source, "persisted");
  EXPECT_EQ(list.size(), 6u);

  // A store of unusable lines counts as nothing persisted.
  world.write(".frobbits-evaluation/agents.tsv", kHeader + "\n\nbad line\n");
  EXPECT_TRUE(readOperatorProfiles().value().empty());
  // Seeding looks at usable profiles, not at whether the file exists, so it replaces the text of
  // this store.
  ASSERT_TRUE(seedOperatorProfilesFromCatalog());
  EXPECT_EQ(readOperatorProfiles().value(), seedAgents());

  // Duplicate names both stay; the first wins a lookup.
  world.write(".frobbits-evaluation/agents.tsv",
              kHeader + "\r\nbolt\tfrobbit\t1\t\t\t1\t2\t3\tfirst\r\n" + kHeader + "\r\nbolt\tvadire\t2\t\t\t1\t2\t3\tsecond\r\n");
  // The repeated header between the two rows is skipped wherever it stands, and CRLF ends are
  // accepted.
  EXPECT_EQ(agentsIO()->size(), 2u);
  EXPECT_EQ(agentByNameIO("bolt")->operatorContext, "first");
}

TEST(Profiles2, LegacyMigration) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  const std::string legacy = kLegacyHeader + "\nbolt\tfrobbit\t1\t\t\t1\t2\t3\tc\nnut\tvadire\t2\tx\t\t1\t2\t3\td\n";
  world.write(".frobbits-evaluation/operator-profiles.tsv", legacy);
  // The read itself performs the migration: it writes the profiles to "agents.tsv" under the
  // current header and leaves the older file untouched.
  const auto migrated = readOperatorProfiles().value();
  ASSERT_EQ(migrated.size(), 2u);
  EXPECT_EQ(readAgents(world),
            kHeader + "\nbolt\tfrobbit\t1\t\t\t1\t2\t3\tc\nnut\tvadire\t2\tx\t\t1\t2\t3\td\n\n");
  EXPECT_EQ(corvane::files::readFile(world.root() / ".frobbits-evaluation/operator-profiles.tsv").value(), legacy);
  // Once "agents.tsv" exists it alone is read.
  world.write(".frobbits-evaluation/agents.tsv", kHeader + "\n\n");
  EXPECT_TRUE(readOperatorProfiles().value().empty());
  // An existing store without profiles is never migrated over: the seeding step seeds it.
  EXPECT_EQ(agentsIO().value(), seedAgents());
}

TEST(Profiles2, LegacyWithoutUsableLines) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // Migration happens even when no older line is usable and leaves a store with just the header.
  // The agent list then finds no profiles and seeds it.
  world.write(".frobbits-evaluation/operator-profiles.tsv", kLegacyHeader + "\nbroken\n");
  EXPECT_TRUE(readOperatorProfiles().value().empty());
  EXPECT_EQ(readAgents(world), kHeader + "\n\n");
  EXPECT_EQ(agentsIO().value(), seedAgents());
}

TEST(Profiles2, NoConfiguration) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(agentsIO().error(), notFound);
  EXPECT_EQ(agentByNameIO("wrench").error(), notFound);
  EXPECT_EQ(readOperatorProfiles().error(), notFound);
  EXPECT_EQ(writeOperatorProfiles({}).error(), notFound);
  EXPECT_FALSE(isKnownAgentIO("wrench"));
  // "ledger" is Vadire in the seeded store, so this result shows that the rank lookup does not
  // fall back to the catalogue.
  EXPECT_EQ(agentStatusIO("ledger"), Rank::PreFrobbit);
  // Matching does fall back to the catalogue agents and names that source, where a stored list is
  // reported as "persisted".
  const auto [list, source] = operatorsForMatchIO();
  EXPECT_EQ(list, seedAgents());
  EXPECT_EQ(source, "catalog");
  // None of the calls above may create a file or folder without a configuration.
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::workboard
