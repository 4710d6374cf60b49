#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "ring/directive_snippets.hpp"
#include "ring/registry.hpp"

namespace ring {
namespace {

std::size_t lineCount(std::string_view text) { return corvane::lineFeedLines(text).size(); }

std::string expanded(const Key& key, std::string_view charge) {
  auto result = expandHeaderIntoCharge(key, charge);
  EXPECT_TRUE(result.ok()) << renderKey(key);
  if (!result.ok()) return "";
  EXPECT_EQ(result->first, Key("raw", 1));
  return result->second;
}

TEST(RegistryHeaders, KnownHeadersInTableOrder) {
  const auto& keys = knownHeaders();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.front(), Key("raw", 1));
  EXPECT_EQ(keys.back(), Key("memory-conflict", 1));
  ASSERT_EQ(headers().size(), 15u);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(headers()[i].key, keys[i]);
}

TEST(RegistryHeaders, FixedLinesOfEveryHeaderOverABlankCharge) {
  const struct {
    Key key;
    std::size_t lines;
  } cases[] = {
      {{"assistant", 1}, 1},         {{"batch-components", 1}, 3},
      {{"workload-estimate", 1}, 3}, {{"seed-level-1", 1}, 5},
      {{"seed-level-2", 1}, 9},      {{"inject", 1}, 9},
      {{"conjunction", 1}, 7},       {{"governed-implementation", 1}, 5},
      {{"salience", 1}, 5},          {{"quality-rubric", 1}, 6},
      {{"memory-query", 1}, 3},      {{"memory-relevance", 1}, 3},
      {{"memory-pack", 1}, 3},       {{"memory-conflict", 1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(renderKey(c.key));
    const std::string alone = expanded(c.key, "");
    EXPECT_EQ(lineCount(alone), c.lines);
    EXPECT_EQ(alone.back(), '\n');
    EXPECT_EQ(expanded(c.key, " \t\r\n\xC2\xA0\n"), alone);
    for (const auto line : corvane::lineFeedLines(alone)) {
      EXPECT_FALSE(line.empty());
      EXPECT_EQ(corvane::trimView(line), line);
    }
    EXPECT_EQ(expanded(c.key, "  task\n\n"), alone + "task\n");
  }
  EXPECT_EQ(expanded({"assistant", 1}, ""), "You are a careful assistant.\n");
  EXPECT_EQ(expanded({"seed-level-1", 1}, ""), seedLevel1Role() + seedLevel1Format());
  EXPECT_EQ(expanded({"seed-level-2", 1}, "q"), seedLevel2Role() + seedLevel2Format() + "q\n");
}

TEST(RegistryHeaders, ExpandHeaderIntoCharge) {
  EXPECT_EQ(expanded({"assistant", 1}, "  words\n\n"), "You are a careful assistant.\nwords\n");
  EXPECT_EQ(expanded({"raw", 1}, "  x\n"), "  x\n");
  EXPECT_EQ(expanded({"raw", 1}, ""), "");

  const struct {
    Key key;
    std::string message;
  } unknown[] = {
      {{"summary", 2}, "unknown header: summary/2"},
      {{"inject", -1}, "unknown header: inject/-1"},
      {{"Raw", 1}, "unknown header: Raw/1"},
      {{"raw", 2}, "unknown header: raw/2"},
  };
  for (const auto& c : unknown) {
    const auto result = expandHeaderIntoCharge(c.key, "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.message);
    EXPECT_FALSE(lookupHeaderCharge(c.key).has_value());
  }
  ASSERT_TRUE(lookupHeaderCharge({"raw", 1}).has_value());
  EXPECT_EQ((*lookupHeaderCharge({"raw", 1}))(" a\r\n"), " a\r\n");
}

TEST(RegistryHeaders, ChargeTrimmedAtTheEndsOnly) {
  const std::string lead = "You are a careful assistant.\n";
  const struct {
    std::string charge, body;
  } cases[] = {
      {"a\rb\r\n", "a\rb\n"},
      {"\n\n  first\n\n  second  \n\n", "first\n\n  second\n"},
      {"\xC2\xA0x\xE3\x80\x80", "x\n"},
      {"\xC2\x85x\xE2\x80\xA8", "\xC2\x85x\xE2\x80\xA8\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(expanded({"assistant", 1}, c.charge), lead + c.body) << c.charge;
}

TEST(RegistryHeaders, FixedTextsAsStored) {
  EXPECT_NE(governedImplementationFormat().find("MUST include \"format\": \"QX_FORK_JSON_PATCH_V1\" and fields"),
            std::string::npos);
  EXPECT_EQ(corvane::lineFeedLines(injectFormat()).at(5),
            "Return exactly one line per branch using: BRANCH <i>: <instruction>");
  EXPECT_EQ(corvane::lineFeedLines(qualityRubricFormat()).at(3),
            "Reply with one line per dimension using exactly: DIMENSION <name>: <score> <one-line justification>");
  EXPECT_EQ(corvane::lineFeedLines(salienceFormat()).at(0),
            "You are an auxiliary judge scoring branch reports for salient percolation.");
}

TEST(RegistryHeaders, Percolations) {
  ASSERT_EQ(headerPercolations().size(), 8u);
  for (const Key& key :
       {Key{"conjunction", 1}, Key{"raw", 1}, Key{"assistant", 1}, Key{"memory-query", 1}, Key{"memory-relevance", 1},
        Key{"memory-pack", 1}, Key{"memory-conflict", 1}, Key{"inject", 2}})
    EXPECT_FALSE(lookupHeaderPercolation(key).has_value()) << renderKey(key);
  EXPECT_EQ(lookupHeaderPercolation({"seed-level-1", 1}), seedLevel1Format());
  EXPECT_EQ(lookupHeaderPercolation({"seed-level-2", 1}), seedLevel2Format());
  EXPECT_EQ(lookupHeaderPercolation({"governed-implementation", 1}), governedImplementationFormat());
}

TEST(RegistryHeaders, Stacking) {
  EXPECT_EQ(stackSections({}), "");
  EXPECT_EQ(stackSections({"", " \n\t", "\xE3\x80\x80"}), "");
  EXPECT_EQ(stackSections({" a \n", "", "b\n\nc"}), "a\nb\n\nc\n");
  EXPECT_EQ(stackInstruction("", ""), applyMandatoryDirectives(""));
  EXPECT_EQ(stackInstruction(" one ", "two\n"), applyMandatoryDirectives("") + "one\ntwo\n");
}

TEST(RegistryTurns, InjectTurnCharge) {
  const std::string charge = injectTurnCharge(3, "line\n\n");
  EXPECT_EQ(charge, injectFormat() + "Design exactly 3 distinct lower-level tasks for this specification.\nline\n");
  EXPECT_EQ(lineCount(charge), 11u);
  EXPECT_EQ(injectTurnCharge(0, "s"),
            injectFormat() + "Design exactly 0 distinct lower-level tasks for this specification.\ns\n");
  EXPECT_EQ(injectTurnCharge(-2, "s"),
            injectFormat() + "Design exactly -2 distinct lower-level tasks for this specification.\ns\n");
  EXPECT_EQ(injectTurnCharge(2, " \n"),
            injectFormat() + "Design exactly 2 distinct lower-level tasks for this specification.\n");
  // The charge's own leading blank lines and indentation follow the lead line untouched.
  EXPECT_EQ(injectTurnCharge(1, "\n  spec"),
            injectFormat() + "Design exactly 1 distinct lower-level tasks for this specification.\n\n  spec\n");
}

TEST(RegistryTurns, ConjunctionSalienceQuality) {
  EXPECT_EQ(conjunctionTurnCharge(""), conjunctionFormat());
  EXPECT_EQ(lineCount(conjunctionTurnCharge("")), 7u);
  EXPECT_EQ(conjunctionTurnCharge("  a\nb  \n"), conjunctionFormat() + "a\nb\n");

  EXPECT_EQ(salienceTurnCharge(""), salienceFormat() + "The task:\n");
  EXPECT_EQ(salienceTurnCharge("  t  \n"), salienceFormat() + "The task:\n  t\n");

  EXPECT_EQ(qualityTurnCharge({}), qualityRubricFormat() + "Dimensions to judge:\n");
  EXPECT_EQ(qualityTurnCharge({"", " "}), qualityRubricFormat() + "Dimensions to judge:\n");
  EXPECT_EQ(qualityTurnCharge({"a", "b"}), qualityRubricFormat() + "Dimensions to judge: a b\n");
  EXPECT_EQ(qualityTurnCharge({" a", "b "}), qualityRubricFormat() + "Dimensions to judge:  a b\n");

  // Each turn charge is what expanding the turn's header over the turn's own text gives.
  EXPECT_EQ(salienceTurnCharge("t"), expanded({"salience", 1}, "The task:\nt\n"));
  EXPECT_EQ(conjunctionTurnCharge("x y"), expanded({"conjunction", 1}, "x y"));
}

}  // namespace
}  // namespace ring
