/*
 * Checks how study outcomes are grouped, averaged, judged eligible, ordered and rendered, and what
 * failed runs, study ids and the results listing look like. Hand-built outcomes go through
 * summarizeOutcomes and then renderSummary, so whole lines of text are compared. The study id test
 * fixes the shared clock and has to release it before it ends.
 */
#include <gtest/gtest.h>

#include <regex>

#include "corvane/core/clock.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

// The parameters do not follow the struct's order: repetition comes last here so that it can
// default, but it is the third member in the initializer.
RingStudyOutcome outcome(std::int64_t depth, std::int64_t maximum, std::int64_t score, bool passed,
                         std::int64_t calls = 0, std::int64_t repetition = 1) {
  return {depth, maximum, repetition, score, passed, calls, 0, "soft-assessed", "", {}};
}

TEST(RingSummaries, GroupInOrderOfFirstAppearance) {
  // A (0, 2) outcome splits the (0, 1) ones, yet they form one group that comes first. Scores 74 +
  // 75 + 80 = 229 over 3 give 76, and calls 3 + 4 + 4 = 11 over 3 give 3.
  const auto summaries = summarizeOutcomes(
      {outcome(0, 1, 74, true, 3), outcome(0, 2, 10, false, 5), outcome(0, 1, 75, false, 4), outcome(0, 1, 80, true, 4)});
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(renderSummary(summaries[0]),
            "config: depth=0 iteration-max=1 repetitions=3 passed=2 mean-score=76 mean-provider-calls=3");
  EXPECT_EQ(renderSummary(summaries[1]),
            "config: depth=0 iteration-max=2 repetitions=1 passed=0 mean-score=10 mean-provider-calls=5");
  // The same repetition number twice still counts twice.
  EXPECT_EQ(summarizeOutcomes({outcome(1, 1, 0, false), outcome(1, 1, 0, false)})[0].summaryRepetitions, 2);
  EXPECT_TRUE(summarizeOutcomes({}).empty());
  EXPECT_EQ(renderSummary({1, 4, 3, 3, 80, 7}),
            "config: depth=1 iteration-max=4 repetitions=3 passed=3 mean-score=80 mean-provider-calls=7");
  EXPECT_EQ(renderSummary({-1, 4, 3, 3, -80, -7}),
            "config: depth=-1 iteration-max=4 repetitions=3 passed=3 mean-score=-80 mean-provider-calls=-7");
}

// Rounding goes toward negative infinity, unlike C++ integer division: -1 over 2 gives -1, not 0.
// An empty list gives 0. INT64_MAX + 1 is expected to wrap to INT64_MIN before the halving.
TEST(RingSummaries, MeanRoundsDown) {
  struct Case {
    std::vector<std::int64_t> values;
    std::int64_t mean;
  };
  for (const auto& c : std::vector<Case>{{{}, 0}, {{74, 75}, 74}, {{-1, 0}, -1}, {{-1, -2}, -2}, {{-7}, -7}, {{-4, 0}, -2}, {{7}, 7},
                                         {{INT64_MAX, 1}, INT64_MIN / 2}}) {
    EXPECT_EQ(mean(c.values), c.mean);
  }
}

TEST(RingSummaries, EligibilityAndPreference) {
  struct Case {
    RingSummary summary;
    bool eligible;
  };
  // The cases sit on both sides of the bounds: 3 repetitions suffice and 2 do not, 4 passes of 5
  // suffice and 3 of 4 do not, a mean score of 75 suffices and 74 does not.
  for (const auto& c : std::vector<Case>{{{0, 1, 3, 3, 75, 0}, true},
                                         {{0, 1, 2, 2, 100, 0}, false},
                                         {{0, 1, 5, 4, 80, 0}, true},
                                         {{0, 1, 4, 3, 80, 0}, false},
                                         {{0, 1, 10, 10, 74, 0}, false},
                                         {{0, 1, 5, 4, 75, 0}, true}}) {
    EXPECT_EQ(summaryEligible(c.summary), c.eligible) << renderSummary(c.summary);
  }
  // All four tie on repetitions, passes and score. Fewer calls then win (a before c despite its
  // depth), next the lower depth (b before a despite 9 iterations against 3), next the lower
  // iteration maximum (d before b).
  const RingSummary a{2, 3, 3, 3, 80, 7}, b{1, 9, 3, 3, 80, 7}, c{0, 1, 3, 3, 80, 9}, d{1, 2, 3, 3, 80, 7};
  EXPECT_LT(summaryOrder(b), summaryOrder(a));
  EXPECT_LT(summaryOrder(a), summaryOrder(c));
  EXPECT_LT(summaryOrder(d), summaryOrder(b));
}

TEST(RingSummaries, GearboxLines) {
  for (const std::string_view line : {"provider-calls: 3", "gearbox-count: 1", "gear: x", "swarm-depth: 2",
                                      "swarm-leaves: 4", "quarn-route: q1"})
    EXPECT_TRUE(isGearboxEvidence(line)) << line;
  // Matching is case-sensitive and starts at the first character, so a capital or a leading blank
  // is enough to fail.
  for (const std::string_view line : {"gearbox: 1", "Gear: x", " provider-calls: 3", "", "verdict-escape: 0"})
    EXPECT_FALSE(isGearboxEvidence(line)) << line;
  EXPECT_EQ(fromRightResult(corvane::Result<int>(4)), 4);
  EXPECT_EQ(fromRightResult(corvane::Result<int>(corvane::fail("no"))), std::nullopt);
}

TEST(RingStudyRuns, AFailedOutcomeKeepsItsRun) {
  const auto o = failedOutcome(1, 4, 2, "M");
  EXPECT_EQ(std::tie(o.studyDepth, o.studyIterationMax, o.studyRepetition, o.studyScore, o.studyPassed,
                     o.studyProviderCalls, o.studyAssessorCalls, o.studyAssessmentMode, o.studyTranscript),
            std::make_tuple(1, 4, 2, 0, false, 0, 0, std::string("infrastructure-failed"), std::string("M")));
  EXPECT_TRUE(o.studyGearbox.empty());
}

TEST(RingStudyRuns, UnknownTargetsRunNothing) {
  const FrobbitOperator nib{"nib", Rank::Frobbit, 0, {}, {}, 0, 0, 0, ""};
  struct Case {
    const char* target;
    const char* transcript;
  };
  // seed-0 and seed-1000 are refused as targets, while seed-7 and seed-999 have an accepted form
  // and are refused as scenarios.
  for (const auto& c : std::vector<Case>{{"DRILL-HS-101", "unknown study target"},
                                         {"seed-0", "unknown study target"},
                                         {"seed-1000", "unknown study target"},
                                         {"seed-x", "unknown study target"},
                                         {"", "unknown study target"},
                                         {"seed-7", "unknown seed scenario"},
                                         {"seed-999", "unknown seed scenario"}}) {
    const auto o = runStudyTarget("s", nib, c.target, {2, 5, 3});
    EXPECT_EQ(o.studyTranscript, c.transcript) << c.target;
    EXPECT_EQ(o.studyAssessmentMode, "infrastructure-failed");
    EXPECT_EQ(std::tie(o.studyDepth, o.studyIterationMax, o.studyRepetition), std::make_tuple(2, 5, 3));
  }
}

TEST(RingStudyId, TwentyEightCharactersFromTheClock) {
  // The extra 1234567 ticks fill the first seven of the twelve digits after the seconds, and zeros
  // fill the rest. The length is 8 + 1 + 6 + 12 + 1 = 28.
  corvane::clock::setFixedTicks(corvane::clock::parseStamp("2026-12-27T08:09:10Z").value() *
                                    corvane::clock::kTicksPerSecond +
                                1234567);
  EXPECT_EQ(newStudyId(), "20261227T080910123456700000Z");
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-12-27T08:09:10Z"));
  EXPECT_EQ(newStudyId(), "20261227T080910000000000000Z");
  // Dropping the fixed time keeps it from reaching later tests. The id then follows the running
  // clock, so just its shape can be checked.
  corvane::clock::setFixedTime(std::nullopt);
  EXPECT_TRUE(std::regex_match(newStudyId(), std::regex(R"(^\d{8}T\d{6}\d{12}Z$)")));
}

TEST(RingStudyResults, NewestFortyFirst) {
  EXPECT_EQ(renderRingStudyResults(corvane::Result<std::vector<RingStudyRow>>(corvane::fail("no root"))),
            "ring-study-results: unavailable\nerror: no root");
  EXPECT_EQ(renderRingStudyResults(std::vector<RingStudyRow>{}), "ring-study-results:\n");
  std::vector<RingStudyRow> rows;
  // One row more than the listing holds: input runs oldest to newest, so s40 is printed first and
  // s0 is left out.
  for (int i = 0; i < 41; ++i)
    rows.push_back({"s" + std::to_string(i), "nib", "code-hs-001", "p", 2, 5, 1, 3, 1, 80, true, "compile-confirmed",
                    "e", "t"});
  rows.back().ringRowScore = -4;
  rows.back().ringRowProviderCalls = -1;
  rows.back().ringRowPassed = false;
  const std::string text = renderRingStudyResults(rows);
  const auto lines = corvane::lineFeedLines(text);
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[0], "ring-study-results:");
  EXPECT_EQ(lines[1], "s40 nib code-hs-001 mode=compile-confirmed depth=2 iteration-max=5 score=-4 calls=-1 passed=False");
  EXPECT_EQ(lines[40], "s1 nib code-hs-001 mode=compile-confirmed depth=2 iteration-max=5 score=80 calls=3 passed=True");
  EXPECT_TRUE(text.ends_with("\n"));
}

}  // namespace
}  // namespace frobbits::academy
