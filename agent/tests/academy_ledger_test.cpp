/*
 * Checks how an academy attempt moves between memory and its tab-separated ledger: parsed from one
 * line, rendered back, searched for a pass, appended to a file and listed for display. The row
 * checks need no files, while the fixture-based ones use an evaluation folder in a scratch world,
 * where each step reads what an earlier one wrote. The closed-loop eligibility report is checked
 * last; its answer depends on a second ledger and a manifest setting. Reports are compared as
 * whole texts, so a changed space or line feed fails.
 */
#include "frobbits/academy/ledger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/gate.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

const std::string kNotFound = "frobbit.config not found near executable or working directory";
const std::string kHeading =
    "academy ledger:\n  passed attempts are evidence; rank changes require the complete exam sequence.\n";

TEST(AcademyRows, ParsingRule) {
  // A row needs exactly eight tab-separated fields. The fifth must be an integer, where a leading
  // space and a minus sign are accepted but a plus, fraction, exponent or trailing space is not: "
  // -2" gives -2, "3 " gives nothing. Other fields may be empty, but a first field of "operator"
  // marks a header and rejects the line even with a numeric score.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"ann\tfrobbit-foundation\tstage-1\tpassed\t3\tev\th\tst", 3},
      {"ann\te\tl\tpassed\t -2\tev\th\tst", -2},
      {"\t\t\t\t0\t\t\t", 0},
      {"ann\te\tl\tpassed\t3 \tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\t+3\tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\t3.0\tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\t3e0\tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\tthree\tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\t\tev\th\tst", std::nullopt},
      {"operator\texam\tlevel\tstatus\tscore\tevidence\thash\tstamp", std::nullopt},
      {"operator\te\tl\tpassed\t1\tev\th\tst", std::nullopt},
      {"ann\te\tl\tpassed\t1\tev\th", std::nullopt},
      {"ann\te\tl\tpassed\t1\tev\th\tst\tx", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, score] : cases) {
    const auto row = parseAttempt(line);
    // This has to stop the test on a mismatch: past it, score is known to hold a value whenever
    // row does, so the dereference below is valid.
    ASSERT_EQ(row.has_value(), score.has_value()) << line;
    if (row) {
      EXPECT_EQ(row->academyScore, *score) << line;
    }
  }
  const AcademyAttempt a{"ann", "x", "stage-1", "passed", 4, "ev", "h", "st"};
  // Cutting the last character removes the line feed of the rendered row, and the bare line must
  // parse back to an equal value. The display form leaves out the hash and the stamp.
  EXPECT_EQ(parseAttempt(std::string(renderAttempt(a)).substr(0, renderAttempt(a).size() - 1)).value(), a);
  EXPECT_EQ(renderDisplay(a), "  ann exam=x level=stage-1 status=passed score=4 evidence=ev");
}

TEST(AcademyRows, PassedTest) {
  // Names and status match by exact case, and a later failed row does not cancel ann's earlier
  // pass.
  const std::vector<AcademyAttempt> rows = {{"ann", "x", "", "passed", 0, "", "", ""},
                                            {"ann", "x", "", "failed", 0, "", "", ""},
                                            {"bob", "x", "", "PASSED", 0, "", "", ""}};
  EXPECT_TRUE(academyHasPassed("ann", "x", rows));
  EXPECT_FALSE(academyHasPassed("Ann", "x", rows));
  EXPECT_FALSE(academyHasPassed("bob", "x", rows));
  EXPECT_FALSE(academyHasPassed("ann", "y", rows));
}

class AcademyLedgerFile : public frobbits::testing::EvaluationRootTest {};

TEST_F(AcademyLedgerFile, AppendReadAndList) {
  EXPECT_EQ(academyLedgerRoute(), kHeading);
  // A missing ledger reads as an empty list, not as an error, and reading must not create the
  // evaluation folder.
  EXPECT_TRUE(readAcademyAttempts().value().empty());
  EXPECT_FALSE(std::filesystem::exists(root()));
  // The stamp comes from the clock, not the caller, so it is fixed before the append.
  frobbits::testing::FixedClock clock("2026-12-27T01:02:03Z");
  ASSERT_TRUE(recordAcademyAttempt("ann", "frobbit-foundation", "stage-1", "passed", 3, "academy-ann-x-1-1", "1-1"));
  EXPECT_EQ(file("academy-attempts.tsv"),
            academyHeader() + "ann\tfrobbit-foundation\tstage-1\tpassed\t3\tacademy-ann-x-1-1\t1-1\t2026-12-27T01:02:03Z\n");
  // Adds a line with too few fields, a blank line and a last row without a line feed. The listing
  // skips the first two and still shows bob.
  world.write(".frobbits-evaluation/academy-attempts.tsv",
              file("academy-attempts.tsv") + "broken\n\nbob\te\tl\tfailed\t-1\tev\th\tst");
  EXPECT_EQ(academyLedgerRoute(), kHeading +
                                      "  ann exam=frobbit-foundation level=stage-1 status=passed score=3 "
                                      "evidence=academy-ann-x-1-1\n  bob exam=e level=l status=failed score=-1 evidence=ev\n");
}

TEST_F(AcademyLedgerFile, AnEmptyFileGetsNoHeader) {
  // The header is written only when the file is absent. An existing empty file gets ann's row as
  // its first line, which must still read back as a row.
  world.write(".frobbits-evaluation/academy-attempts.tsv", "");
  ASSERT_TRUE(recordAcademyAttempt("ann", "x", "l", "failed", 0, "", ""));
  EXPECT_TRUE(file("academy-attempts.tsv").starts_with("ann\tx\tl\tfailed\t0\t\t\t"));
  EXPECT_EQ(readAcademyAttempts().value().size(), 1u);
}

TEST(AcademyLedgerWithoutRoot, Messages) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(recordAcademyAttempt("a", "b", "c", "d", 1, "e", "f").error(), kNotFound);
  EXPECT_EQ(academyLedgerRoute(), "academy: ledger unavailable\nerror: " + kNotFound);
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

TEST(ClosedLoopEligibilityReport, WithoutConfiguration) {
  frobbits::testing::ScratchWorld world;
  // Without configuration the gate counts as required and the answer is blocked, so a failed
  // lookup does not let an operator through.
  EXPECT_EQ(closedLoopEligibilityRoute("wrench"),
            "academy-closed-loop-eligibility:\noperator: wrench\ngate-required: True\nstatus: blocked\nreason: " +
                kNotFound + "\n");
}

class ClosedLoopEligibility : public frobbits::testing::EvaluationRootTest {
 protected:
  void ledger(const std::string& rows) {
    world.write(".frobbits-evaluation/academy-closed-loop-attempts.tsv",
                "operator\texam\tstatus\tdrill\trepairs\tattempts\theader\tevidence\thash\tstamp\n" + rows);
  }
};

TEST_F(ClosedLoopEligibility, Reports) {
  ledger("wrench\tveyrin-closed-loop-builder\tpassed\td\t1\t1\th\te\th\ts\n");
  EXPECT_EQ(closedLoopEligibilityRoute("wrench"),
            "academy-closed-loop-eligibility:\noperator: wrench\ngate-required: True\nstatus: blocked\n"
            "reason: operator wrench has not passed veyrin-closed-loop-foundation\n");
  // Replaces the earlier ledger instead of adding to it, so the foundation pass alone makes the
  // operator eligible.
  ledger("wrench\tveyrin-closed-loop-foundation\tpassed\td\t1\t1\th\te\th\ts\n");
  EXPECT_EQ(closedLoopEligibilityRoute("wrench"),
            "academy-closed-loop-eligibility:\noperator: wrench\ngate-required: True\nstatus: eligible\n\n");
  // Switched off, an unknown name is eligible even when the ledger cannot be read.
  std::filesystem::remove(root() / "academy-closed-loop-attempts.tsv");
  // The folder takes the ledger's own path, which is why the file is removed first.
  world.mkdir(".frobbits-evaluation/academy-closed-loop-attempts.tsv");
  world.write(".frobbits-evaluation/manifest.txt", "compile-qualification-gate: optional\n");
  EXPECT_EQ(closedLoopEligibilityRoute("Nobody"),
            "academy-closed-loop-eligibility:\noperator: Nobody\ngate-required: False\nstatus: eligible\n\n");
}

}  // namespace
}  // namespace frobbits::academy
