/*
 * Checks the progression ledger from single fields up to the file: reading integers, parsing and
 * rendering rows in two layouts, finding a pass, and appending and reading back. The fixture tests
 * share one evaluation folder per test, and a fixed clock makes the stored stamp predictable.
 * Failures come back as error values whose text is compared.
 */
#include "frobbits/academy/progression_ledger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

const std::string kNotFound = "frobbit.config not found near executable or working directory";

TEST(ProgressionRows, ScoreRule) {
  // This reader accepts more than plain decimals: a leading space, enclosing parentheses, and hex
  // or octal prefixes, so "0x1F" is 31. A sign outside the parentheses or a trailing space is
  // refused. Oversized values wrap modulo 2^64 instead of failing: 18446744073709551617 is 2^64 +
  // 1 and becomes 1.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {" 7", 7},    {"(7)", 7},         {"0x1F", 31},       {"0o17", 15},       {"( -3 )", -3},
      {"(-3)", -3}, {"007", 7},         {"7.0", std::nullopt}, {"+7", std::nullopt}, {"7 ", std::nullopt},
      {"", std::nullopt}, {"-(3)", std::nullopt}, {"1e3", std::nullopt}, {"(7", std::nullopt},
      {"18446744073709551617", 1}};
  for (const auto& [text, value] : cases) EXPECT_EQ(readProgressionInt(text), value) << text;
}

TEST(ProgressionRows, Layouts) {
  const auto row = parseProgressionAttempt("ann\ts\tpassed\t1\t2\t3\t4\t5\tev\th\tp\tst");
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, (ProgressionAttempt{"ann", "s", "passed", 1, 2, 3, 4, 5, "ev", "h", "p", "st"}));
  EXPECT_EQ(renderProgressionAttempt(*row), "ann\ts\tpassed\t1\t2\t3\t4\t5\tev\th\tp\tst\n");
  // Eleven fields are read as the layout without a landed score, which is then set to 0; the
  // scores after it keep their meaning.
  EXPECT_EQ(parseProgressionAttempt("ann\ts\tfailed\t1\t3\t4\t5\tev\th\tp\tst").value(),
            (ProgressionAttempt{"ann", "s", "failed", 1, 0, 3, 4, 5, "ev", "h", "p", "st"}));
  // Refused are a first field of "agent", thirteen or ten fields, an empty line, and a non-numeric
  // score in either layout.
  for (const std::string line :
       {"agent\tsuite\tstatus\tcompile\tlanded\tintelligence\ttaskflow\toverall\tevidence\thash\tpolicy-hash\tstamp",
        "agent\ts\tpassed\t1\t2\t3\t4\t5\tev\th\tp\tst", "ann\ts\tpassed\t1\t2\t3\t4\t5\tev\th\tp\tst\tx",
        "ann\ts\tpassed\t1\t2\t3\t4\tev\th\tp", "", "ann\ts\tpassed\t1\t2\t3\t4\tx\tev\th\tp\tst",
        "ann\ts\tpassed\t1\tx\t4\t5\tev\th\tp\tst"})
    EXPECT_EQ(parseProgressionAttempt(line), std::nullopt) << line;
}

TEST(ProgressionRows, PassedTest) {
  // The status must equal "passed" exactly; neither case nor a trailing space is forgiven.
  const std::vector<ProgressionAttempt> rows = {{"ann", "s", "Passed"}, {"ann", "s", "passed "}, {"bob", "s", "passed"},
                                                {"ann", "t", "passed"}};
  EXPECT_FALSE(progressionHasPassed("ann", "s", rows));
  EXPECT_TRUE(progressionHasPassed("ann", "t", rows));
  EXPECT_FALSE(progressionHasPassed("ann", "s", {}));
}

class ProgressionLedgerFile : public frobbits::testing::EvaluationRootTest {};

TEST_F(ProgressionLedgerFile, AppendAndRead) {
  EXPECT_TRUE(readProgressionAttempts().value().empty());
  EXPECT_FALSE(std::filesystem::exists(root()));
  frobbits::testing::FixedClock clock("2026-12-27T05:06:07Z");
  // The caller's stamp "given" is replaced by the clock's time when the row is stored.
  ASSERT_TRUE(recordProgressionAttempt({"ann", "s", "failed", -3, 0, 1, 2, 3, "ev", "h", "p", "given"}));
  EXPECT_EQ(file("progression-attempts.tsv"),
            progressionHeader() + "ann\ts\tfailed\t-3\t0\t1\t2\t3\tev\th\tp\t2026-12-27T05:06:07Z\n");
  EXPECT_EQ(readProgressionAttempts().value(),
            (std::vector<ProgressionAttempt>{{"ann", "s", "failed", -3, 0, 1, 2, 3, "ev", "h", "p",
                                              "2026-12-27T05:06:07Z"}}));
}

TEST_F(ProgressionLedgerFile, AnEmptyFileGetsNoHeader) {
  world.write(".frobbits-evaluation/progression-attempts.tsv", "");
  // Fields left out here start at zero or empty, so the row is still complete enough to be read
  // back.
  ASSERT_TRUE(recordProgressionAttempt({"ann", "s", "passed"}));
  EXPECT_TRUE(file("progression-attempts.tsv").starts_with("ann\ts\tpassed\t0\t"));
  EXPECT_EQ(readProgressionAttempts().value().size(), 1u);
}

TEST(ProgressionLedgerWithoutRoot, Messages) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(recordProgressionAttempt({}).error(), kNotFound);
  EXPECT_EQ(readProgressionAttempts().error(), kNotFound);
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::academy
