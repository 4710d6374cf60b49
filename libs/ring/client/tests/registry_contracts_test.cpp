#include <gtest/gtest.h>

#include "ring/registry.hpp"

namespace ring {
namespace {

TEST(RegistryContracts, KnownContractsInTableOrder) {
  const std::vector<std::string> names = {"any",
                                          "nonempty",
                                          "never",
                                          "action-location",
                                          "seed-answer",
                                          "seed-report",
                                          "branches",
                                          "salience-scores",
                                          "quality-scores",
                                          "no-python",
                                          "governed-fix",
                                          "governed-implementation",
                                          "governed-fork",
                                          "memory-pack",
                                          "memory-candidates",
                                          "memory-query",
                                          "memory-references"};
  ASSERT_EQ(knownContracts().size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(knownContracts()[i], Key(names[i], 1));
  for (const auto& key : knownContracts()) EXPECT_TRUE(lookupContract(key).has_value()) << renderKey(key);
  EXPECT_FALSE(lookupContract({"any", 2}).has_value());
  EXPECT_FALSE(lookupContract({"ANY", 1}).has_value());
}

bool accepts(const char* name, std::string_view output) { return (*lookupContract({name, 1}))(output); }

TEST(RegistryContracts, BuiltInAcceptors) {
  const struct {
    std::string output;
    bool any, nonempty, never, actionLocation;
  } cases[] = {
      {"", true, false, false, false},
      {" \t\n\r\n", true, false, false, false},
      {"x", true, true, false, false},
      {"ACTION: a", true, true, false, false},
      {"LOCATION: b ACTION: a", true, true, false, true},
      {"ACTION:\nLOCATION:", true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(accepts("any", c.output), c.any);
    EXPECT_EQ(accepts("nonempty", c.output), c.nonempty);
    EXPECT_EQ(accepts("never", c.output), c.never);
    EXPECT_EQ(accepts("action-location", c.output), c.actionLocation);
  }
}

TEST(RegistryContracts, NamedRowsAnswerAsTheirAcceptors) {
  const std::string items = "MEMORY-ITEM: SOURCE-CLASS: SOURCE-KEY: CONTENT-HASH: TRUST:";
  const std::vector<std::string> replies = {
      "",
      "MEMORY-PACK: " + items,
      "CANDIDATE: " + items,
      "MEMORY-QUERY: OBJECTIVE: LOCAL: SYMBOLS: MODULES: UNRESOLVED: SOURCE-CLASSES: MAX-CANDIDATES:",
      "EVIDENCE-RESULT:",
      "EVIDENCE-RESULT: PROVENANCE-FREE: True",
      "EVIDENCE-RESULT: PROVENANCE-FREE: True REFERENCE:",
      "BRANCH 1: a\nBRANCH 2: b",
      "BRANCH 1: 4",
      "PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE: FINAL:",
      "DIMENSION x: 4 ok",
      "ACTION: a\nLOCATION: b",
      "QX_FORK_JSON_PATCH_V1 agent title files op path content",
      "def f(x):",
  };
  const struct {
    const char* name;
    Acceptor acceptor;
  } rows[] = {
      {"memory-pack", acceptsMemoryPack},
      {"memory-candidates", acceptsMemoryCandidates},
      {"memory-query", acceptsMemoryQuery},
      {"memory-references", acceptsMemoryReferences},
      {"seed-answer", acceptsSeedAnswer},
      {"seed-report", acceptsSeedReport},
      {"branches", acceptsBranches},
      {"salience-scores", acceptsSalienceScores},
      {"quality-scores", acceptsQualityScores},
      {"no-python", acceptsNoPython},
      {"governed-fix", acceptsGovernedFix},
      {"governed-implementation", acceptsGovernedImplementation},
      {"governed-fork", acceptsGovernedForkJson},
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply);
    for (const auto& row : rows) EXPECT_EQ(accepts(row.name, reply), row.acceptor(reply)) << row.name;
    EXPECT_EQ(acceptsMemoryPackContract(reply), acceptsMemoryPack(reply));
    EXPECT_EQ(acceptsMemoryQueryContract(reply), acceptsMemoryQuery(reply));
    EXPECT_EQ(acceptsMemoryReferencesContract(reply), acceptsMemoryReferences(reply));
  }
  // The table holds the memory acceptors themselves, not the registry's forwarding names.
  EXPECT_EQ(*lookupContract({"memory-pack", 1}), &acceptsMemoryPack);
  EXPECT_EQ(*lookupContract({"memory-query", 1}), &acceptsMemoryQuery);
  EXPECT_EQ(*lookupContract({"memory-references", 1}), &acceptsMemoryReferences);
}

}  // namespace
}  // namespace ring
