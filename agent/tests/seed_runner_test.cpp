/*
 * Checks how scenario prompts go through a runner and how each answer becomes a turn or a labelled
 * error. The first tests cover choosing and scoring a report; the later ones use a fake runner
 * that fails or throws on chosen scenarios and records its calls. The serial and forked runners
 * must both return results in the order of the scenarios passed in. They differ on exceptions: the
 * forked one turns them into errors, and the serial one lets them out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/seeds/soft.hpp"

namespace frobbits::seeds {
namespace {

using catalog::seedLevel2;

// All four markers are present, each at the start of a line, so this text counts as structured and
// comes through selection unchanged.
const std::string kSections = "PHASE-INJECT: split\nINNER-REPORTS: r\nPHASE-COALESCE: c\nFINAL: done";

TEST(SeedScenarioTurn, ReportSelection) {
  // Each case gives a raw artifact, the report expected from it and whether it is structured.
  // Without FINAL the report is the whole text, trimmed at both ends. Markers inside a line do not
  // start a block but still count for structure, so that case keeps its leading x and is
  // structured.
  const struct {
    const char* name;
    std::string artifact;
    std::string report;
    bool structured;
  } cases[] = {
      {"preamble left out", "Sure, here it is.\n  " + kSections + "\n", kSections, true},
      {"restated prompt ends the block", kSections + "\nLevel-2 seed scenario 1 [routing]: x\nPHASE-INJECT: again",
       kSections, true},
      {"two complete sets stay together", kSections + "\n" + kSections, kSections + "\n" + kSections, true},
      {"no FINAL: the whole artifact", "  intro\nPHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\n",
       "intro\nPHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c", false},
      {"markers mid-line count on the whole text",
       "x PHASE-INJECT: a INNER-REPORTS: b PHASE-COALESCE: c FINAL: d\n",
       "x PHASE-INJECT: a INNER-REPORTS: b PHASE-COALESCE: c FINAL: d", true},
      {"empty artifact", "", "", false},
  };
  for (const auto& c : cases) {
    // Puts the case name into failure messages, since all cases share the same checks.
    SCOPED_TRACE(c.name);
    const SeedScenarioTurn turn = seedScenarioTurn(seedLevel2()[0], {c.artifact, {"provider-calls: 1"}});
    EXPECT_EQ(turn.scenarioTurnReport, c.report);
    EXPECT_EQ(turn.scenarioTurnStructureOk, c.structured);
    EXPECT_EQ(turn.scenarioTurnGearbox, std::vector<std::string>{"provider-calls: 1"});
    EXPECT_EQ(turn.scenarioTurnScenario, seedLevel2()[0]);
  }
  const SeedScenarioTurn empty = seedScenarioTurn(seedLevel2()[0], {"", {}});
  EXPECT_EQ(empty.scenarioTurnSignalsHit + empty.scenarioTurnCoalescenceHits + empty.scenarioTurnAntiHits, 0);

  // Counts come from the chosen block, not from the preamble around it.
  const SeedScenarioTurn counted =
      seedScenarioTurn(seedLevel2()[0], {"I might accept both.\n" + kSections + " only Job A, wallet\n", {}});
  // The added words follow FINAL on its own line, so they are part of the block that is counted.
  EXPECT_EQ(counted.scenarioTurnSignalsHit, 2);
  EXPECT_EQ(counted.scenarioTurnCoalescenceHits, 1);
  EXPECT_EQ(counted.scenarioTurnAntiHits, 0);
}

TEST(SeedScenarioAttempt, ErrorsCarryTheLabel) {
  // The label and a colon go before the runner's own error, and the scenario stays with the
  // attempt so the failure can be traced to it.
  const auto failed = seedScenarioAttempt("shallow-submit-job", seedLevel2()[1], corvane::fail("boom"));
  ASSERT_TRUE(failed.seedAttemptOutcome.isLeft());
  EXPECT_EQ(failed.seedAttemptOutcome.leftValue(), "shallow-submit-job: boom");
  EXPECT_EQ(failed.seedAttemptScenario, seedLevel2()[1]);
  const auto ok = seedScenarioAttempt("x", seedLevel2()[1], frobbit::PallexSubmitResult{kSections, {}});
  ASSERT_TRUE(ok.seedAttemptOutcome.isRight());
  EXPECT_TRUE(ok.seedAttemptOutcome.rightValue().scenarioTurnStructureOk);
}

// A runner of the test's own: fails or throws on chosen scenarios, records the prompts it saw
// and the most calls it ever saw at once.
struct FakeRunner {
  // These are scenario numbers from 1, not indexes. A number in both lists throws, because throwOn
  // is looked at first.
  std::vector<std::int64_t> failOn;
  std::vector<std::int64_t> throwOn;
  std::mutex mutex;
  std::vector<std::string> seen;
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};

  frobbit::PallexJob operator()(const std::string& charge, const std::string& prompt) {
    const int now = ++inFlight;
    // Raises the maximum without a lock. A failed exchange loads the current value into m, so the
    // loop goes on only while this call's count is still the larger one.
    for (int m = mostInFlight; now > m && !mostInFlight.compare_exchange_weak(m, now);) {
    }
    // Gives other threads a chance to enter while this call is still counted, so an overlap is
    // more likely to show in mostInFlight.
    std::this_thread::yield();
    {
      std::lock_guard lock(mutex);
      seen.push_back(charge + "|" + prompt);
    }
    // Counted down before the throw and the early return below; otherwise a failing call would
    // stay counted as running and later calls would look like overlaps.
    --inFlight;
    // The space after the number keeps 1 from matching a scenario 10. The prompt is already in
    // seen, so calls that throw are recorded too.
    for (std::int64_t n : throwOn)
      if (prompt.starts_with("Level-2 seed scenario " + std::to_string(n) + " ")) throw std::runtime_error("no start");
    for (std::int64_t n : failOn)
      if (prompt.starts_with("Level-2 seed scenario " + std::to_string(n) + " "))
        return corvane::fail("scenario " + std::to_string(n) + " failed");
    // The report names its scenario, so a mix-up between results would show.
    const std::string header = prompt.substr(0, prompt.find(" ["));
    // For a prompt starting "Level-2 seed scenario 3 [", header ends at the 3, and the text after
    // its last space gives " for 3". It joins the FINAL line and so stays in the chosen report.
    return frobbit::PallexSubmitResult{kSections + " for " + header.substr(header.rfind(' ') + 1), {}};
  }
  // The mutex and the atomics make the struct impossible to copy, so the lambda holds a pointer to
  // it. The FakeRunner must outlive every use of the returned runner.
  SeedScenarioRunner bind() {
    return [this](const std::string& c, const std::string& p) { return (*this)(c, p); };
  }
};

// Reduces attempts, failed ones included, to their scenario numbers, so one comparison finds a
// wrong order, a gap or a repeat.
std::vector<std::int64_t> numbers(const std::vector<SeedScenarioAttempt>& attempts) {
  std::vector<std::int64_t> out;
  for (const auto& a : attempts) out.push_back(a.seedAttemptScenario.scenarioNumber);
  return out;
}

TEST(SeedRunners, FailuresStayWithTheirScenario) {
  const std::vector<std::int64_t> all = {1, 2, 3, 4, 5, 6};
  FakeRunner serial{{2, 5}, {}};
  const auto a = runSeedScenarioAttemptsSerialWith("deep-submit-job", serial.bind(), seedLevel2());
  FakeRunner forked{{2, 5}, {}};
  const auto b = runSeedScenarioAttemptsWith("deep-submit-job", forked.bind(), seedLevel2());
  // Both runners must return all six attempts in order; two of them are errors, which leaves 6 - 2
  // = 4 turns.
  for (const auto* attempts : {&a, &b}) {
    EXPECT_EQ(numbers(*attempts), all);
    EXPECT_EQ(seedAttemptErrors(*attempts), (std::vector<std::string>{"deep-submit-job: scenario 2 failed",
                                                                       "deep-submit-job: scenario 5 failed"}));
    EXPECT_EQ(seedAttemptTurns(*attempts).size(), 4u);
  }
  // Every call sends the empty charge and the scenario's prompt.
  ASSERT_EQ(serial.seen.size(), 6u);
  // Only the serial record is indexed, since its calls follow the order of the list.
  EXPECT_EQ(serial.seen[0], "|" + seedScenarioPrompt(seedLevel2()[0]));
  EXPECT_EQ(a, b);

  FakeRunner folded{{2, 5}, {}};
  // Scenarios 2 and 5 both fail, but the result holds just the first error in list order, and the
  // four good turns are not returned.
  const auto r = runSeedScenariosWith("deep-submit-job", folded.bind(), seedLevel2());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "deep-submit-job: scenario 2 failed");
  FakeRunner clean{{}, {}};
  const auto good = runSeedScenariosWith("deep-submit-job", clean.bind(), seedLevel2());
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value().size(), 6u);
}

TEST(SeedRunners, ForkedRunnerCatchesThrowsAndNeverOverlapsCalls) {
  // Thread timing differs from run to run, so repeating gives a mistake in order or locking more
  // chances to show.
  for (int round = 0; round < 20; ++round) {
    FakeRunner runner{{}, {1}};
    const auto attempts = runSeedScenarioAttemptsWith("deep-submit-job", runner.bind(), seedLevel2());
    ASSERT_EQ(numbers(attempts), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    // The exception's text takes the place of a returned error and gets the same label.
    EXPECT_EQ(seedAttemptErrors(attempts), std::vector<std::string>{"deep-submit-job: no start"});
    // Each turn belongs to its own scenario, whatever order the calls ran in.
    const auto turns = seedAttemptTurns(attempts);
    ASSERT_EQ(turns.size(), 5u);
    for (const auto& t : turns)
      EXPECT_TRUE(t.scenarioTurnReport.ends_with(" for " + std::to_string(t.scenarioTurnScenario.scenarioNumber)));
    EXPECT_EQ(runner.seen.size(), 6u);
    EXPECT_EQ(runner.mostInFlight.load(), 1);
  }
  // The serial runner lets an exception end the run.
  FakeRunner throwing{{}, {3}};
  EXPECT_THROW(runSeedScenarioAttemptsSerialWith("x", throwing.bind(), seedLevel2()), std::runtime_error);
  // Scenario 3 is recorded before it throws and 4 to 6 are not called, so the count is 3.
  EXPECT_EQ(throwing.seen.size(), 3u);
}

TEST(SeedRunners, ResultsFollowScenarioOrderWhenCallsFinishOutOfOrder) {
  std::vector<SeedScenario> scenarios = seedLevel2();
  // Reverses a copy of the catalogue. A runner that sorted by scenario number instead of keeping
  // list order would fail here.
  std::reverse(scenarios.begin(), scenarios.end());
  FakeRunner runner{{}, {}};
  const auto attempts = runSeedScenarioAttemptsWith("l", runner.bind(), scenarios);
  ASSERT_EQ(numbers(attempts), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
  for (const auto& t : seedAttemptTurns(attempts))
    EXPECT_TRUE(t.scenarioTurnReport.ends_with(" for " + std::to_string(t.scenarioTurnScenario.scenarioNumber)));
}

TEST(SeedRunners, EmptyListsAndDoneLists) {
  FakeRunner runner{{}, {}};
  EXPECT_TRUE(runSeedScenarioAttemptsWith("l", runner.bind(), {}).empty());
  EXPECT_TRUE(runSeedScenarioAttemptsSerialWith("l", runner.bind(), {}).empty());
  // Nothing to run is a success with no turns, not an error, and the runner is not called.
  const auto none = runSeedScenariosWith("l", runner.bind(), {});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  EXPECT_TRUE(runner.seen.empty());
  const auto done = runSeedScenarioAttemptsSerialWith("l", runner.bind(), {}, std::vector<SeedScenarioAttempt>{});
  EXPECT_TRUE(done.empty());

  // Records already made come first, oldest first.
  std::vector<SeedScenarioAttempt> made = {seedScenarioAttempt("l", seedLevel2()[4], corvane::fail("b")),
                                           seedScenarioAttempt("l", seedLevel2()[3], corvane::fail("a"))};
  // The earlier records go in newest first, 5 then 4, and come out reversed as 4, 5, followed by
  // the new attempt for scenario 1.
  const auto joined = runSeedScenarioAttemptsSerialWith("l", runner.bind(), {seedLevel2()[0]}, made);
  EXPECT_EQ(numbers(joined), (std::vector<std::int64_t>{4, 5, 1}));
  const auto turns = runSeedTurns({}, {});
  ASSERT_TRUE(turns.ok());
  EXPECT_TRUE(turns.value().empty());
}

}  // namespace
}  // namespace frobbits::seeds
