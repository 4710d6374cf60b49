/*
 * Tests the reading side of the closed-loop ledger and the compile gate that depends on it. Rows
 * are first parsed one by one, then read as a whole file from a scratch evaluation root; the gate
 * tests add the manifest switch that decides whether the ledger is consulted. Malformed rows are
 * skipped without an error, whereas a missing root or an unreadable ledger surfaces as an error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/gate.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

// The header line as it stands in the file, naming the ten columns a row must have.
const std::string kHeader = "operator\texam\tstatus\tdrill\trepairs\tattempts\theader\tevidence\thash\tstamp\n";

// Builds a ten-field row without its line feed, so callers can also test an unterminated last
// line.
std::string row(const std::string& op, const std::string& exam, const std::string& status,
                const std::string& repairs = "1", const std::string& attempts = "2", const std::string& stamp = "st") {
  return op + "\t" + exam + "\t" + status + "\tdrill-1\t" + repairs + "\t" + attempts + "\ttriage\tev.txt\th\t" +
         stamp;
}

TEST(ClosedLoopRows, ParsingRule) {
  struct Case {
    std::string line;
    // The expected repairs and attempts, in that order.
    std::optional<std::pair<std::int64_t, std::int64_t>> counts;  // none: no row
  };
  // The two counts may have leading blanks, a minus sign followed by blanks, and leading zeros: "
  // 12" is 12, "- 4" is -4 and "007" is 7. Trailing blanks, a plus sign, other notations and
  // values beyond 64 bits reject the row. So does any field count but ten, or "operator" in the
  // first field, which marks the header line. An empty stamp still counts as a field.
  const std::vector<Case> cases = {
      {row("ann", "e", "passed"), std::pair{1, 2}},
      {row("ann", "e", "passed", " 12", "-3"), std::pair{12, -3}},
      {row("ann", "e", "passed", "- 4", "\t0"), std::nullopt},  // a TAB is a field break, not white space
      {row("ann", "e", "passed", "- 4", "007"), std::pair{-4, 7}},
      {row("ann", "e", "passed", "12 ", "1"), std::nullopt},
      {row("ann", "e", "passed", "+1", "1"), std::nullopt},
      {row("ann", "e", "passed", "1.0", "1"), std::nullopt},
      {row("ann", "e", "passed", "1e3", "1"), std::nullopt},
      {row("ann", "e", "passed", "1", "x"), std::nullopt},
      {row("ann", "e", "passed", "", "1"), std::nullopt},
      {row("ann", "e", "passed", "0x1f", "1"), std::nullopt},
      {row("ann", "e", "passed", "(3)", "1"), std::nullopt},
      {row("ann", "e", "passed", "99999999999999999999", "1"), std::nullopt},
      {row("operator", "e", "passed"), std::nullopt},
      {row("ann", "e", "passed") + "\textra", std::nullopt},
      {"ann\te\tpassed\td\t1\t2\th\tev\thash", std::nullopt},
      {"", std::nullopt},
      {row("ann", "e", "passed", "1", "2", ""), std::pair{1, 2}},
  };
  for (const auto& c : cases) {
    const auto parsed = parseClosedLoopAttempt(c.line);
    // A mismatch ends the test here, before the code below could read a row that is not there.
    ASSERT_EQ(parsed.has_value(), c.counts.has_value()) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(parsed->closedLoopRepairs, c.counts->first) << c.line;
    EXPECT_EQ(parsed->closedLoopAttempts, c.counts->second) << c.line;
  }
  // Texts stand as written, untrimmed.
  EXPECT_EQ(parseClosedLoopAttempt(" ann \te\tpassed\t d\t1\t2\th \tev\thash\t").value(),
            (ClosedLoopAttempt{" ann ", "e", "passed", " d", 1, 2, "h ", "ev", "hash", ""}));
  // Splitting keeps empty fields: an empty text is one field and "a" with a TAB after it is two. A
  // row with an empty stamp relies on this to reach ten.
  EXPECT_EQ(splitClosedLoopTabs("").size(), 1u);
  EXPECT_EQ(splitClosedLoopTabs("a\t").size(), 2u);
}

// One passed row is enough, and a later failed row for the same exam does not cancel it. Operator,
// exam and status must match exactly, so "Passed" is no pass.
TEST(ClosedLoopRows, PassedTest) {
  const std::vector<ClosedLoopAttempt> rows = {
      {"ann", "x", "passed", "d", 0, 0, "", "", "", ""},
      {"ann", "x", "failed", "d", 0, 0, "", "", "", ""},
      {"bob", "y", "Passed", "d", 0, 0, "", "", "", ""},
  };
  EXPECT_TRUE(closedLoopHasPassed("ann", "x", rows));
  EXPECT_FALSE(closedLoopHasPassed("Ann", "x", rows));
  EXPECT_FALSE(closedLoopHasPassed("ann", "y", rows));
  EXPECT_FALSE(closedLoopHasPassed("bob", "y", rows));
  EXPECT_FALSE(closedLoopHasPassed("ann", "x", {}));
}

class ClosedLoopReading : public frobbits::testing::EvaluationRootTest {
 protected:
  // Puts the text where the reader looks for the ledger, bypassing the code that records attempts.
  void ledger(const std::string& text) { world.write(".frobbits-evaluation/academy-closed-loop-attempts.tsv", text); }
};

TEST_F(ClosedLoopReading, WholeFile) {
  // No file: no rows, and none is created.
  ASSERT_TRUE(readClosedLoopAttempts().value().empty());
  EXPECT_EQ(file("academy-closed-loop-attempts.tsv"), "<missing>");
  ledger(kHeader);
  EXPECT_TRUE(readClosedLoopAttempts().value().empty());
  // The empty line and the broken line between the two good rows are dropped, and reading goes on
  // after them.
  ledger(kHeader + row("ann", "a", "passed") + "\n\nbroken line\n" + row("bob", "b", "failed"));
  const auto rows = readClosedLoopAttempts().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].closedLoopOperator, "ann");
  EXPECT_EQ(rows[1].closedLoopStamp, "st");  // a last line without its line feed still counts
}

// Without a root there is no place to look, which is an error, unlike a missing ledger inside a
// root. The gate passes the same error on instead of admitting.
TEST(ClosedLoopReadingWithoutRoot, GivesTheLocationError) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(readClosedLoopAttempts().error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(compilerClosedLoopGate("wrench").error(),
            "frobbit.config not found near executable or working directory");
}

// The gate is on unless the manifest clearly turns it off. The key must start the line and match
// in case; the value may follow blanks and ignores case, but a trailing blank or further text
// makes it unknown, which means required. A line with the key but no colon is passed over, and the
// first proper one decides, so "required" before "off" keeps the gate on.
TEST(GateSwitch, ManifestLines) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"compile-qualification-gate: off\n", false},
      {"compile-qualification-gate:OFF\n", false},
      {"compile-qualification-gate:   DisAbled\n", false},
      {"compile-qualification-gate: false\r\n", true},  // text reading takes the CR off first, not parseGate
      {"x: 1\ncompile-qualification-gate: optional", false},
      {"compile-qualification-gate: off \n", true},
      {" compile-qualification-gate: off\n", true},
      {"compile-qualification-gate : off\n", true},
      {"COMPILE-QUALIFICATION-GATE: off\n", true},
      {"compile-qualification-gate: off:more\n", true},
      {"compile-qualification-gate\ncompile-qualification-gate: off\n", false},
      {"compile-qualification-gate: required\ncompile-qualification-gate: off\n", true},
      {"compile-qualification-gate:\n", true},
      {"", true},
  };
  for (const auto& [text, required] : cases) EXPECT_EQ(parseGate(text), required) << text;
}

// Fixture that writes both files the gate depends on, the manifest and the ledger.
class Gate : public frobbits::testing::EvaluationRootTest {
 protected:
  void manifest(const std::string& text) { world.write(".frobbits-evaluation/manifest.txt", text); }
  void ledger(const std::string& text) { world.write(".frobbits-evaluation/academy-closed-loop-attempts.tsv", text); }
};

TEST_F(Gate, AdmitsOnlyAFoundationPass) {
  EXPECT_TRUE(qualificationGateRequired());  // no manifest
  EXPECT_EQ(compilerClosedLoopGate("wrench").error(), "operator wrench has not passed veyrin-closed-loop-foundation");
  manifest("compile-qualification-gate: required\r\n");
  // Three near misses for "wrench": the right exam failed, another exam passed, and the right pass
  // under a name in other case. The last one admits "Wrench" alone.
  ledger(kHeader + row("wrench", "veyrin-closed-loop-foundation", "failed") + "\n" +
         row("wrench", "veyrin-closed-loop-builder", "passed") + "\n" +
         row("Wrench", "veyrin-closed-loop-foundation", "passed") + "\n");
  EXPECT_FALSE(compilerClosedLoopGate("wrench"));
  EXPECT_TRUE(compilerClosedLoopGate("Wrench"));
  EXPECT_FALSE(compilerClosedLoopGate("nobody"));
  ledger(kHeader + row("wrench", "veyrin-closed-loop-foundation", "passed") + "\n");
  EXPECT_TRUE(compilerClosedLoopGate("wrench"));
}

TEST_F(Gate, SwitchedOffAdmitsWithoutTheLedger) {
  // Mixed case and a CR before the line feed still switch the gate off when the manifest is read
  // from a file.
  manifest("compile-qualification-gate: Off\r\n");
  EXPECT_FALSE(qualificationGateRequired());
  // A folder where the ledger belongs cannot be read, and does not matter while the gate is off.
  world.mkdir(".frobbits-evaluation/academy-closed-loop-attempts.tsv");
  EXPECT_TRUE(compilerClosedLoopGate("anyone"));
  // "on" is not one of the words that switch the gate off, so the same folder now matters and its
  // read error becomes the refusal.
  manifest("compile-qualification-gate: on\n");
  const auto refused = compilerClosedLoopGate("anyone");
  // Must hold before error() is read below, since an admitted result carries no error.
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("not a regular file"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace frobbits::academy
