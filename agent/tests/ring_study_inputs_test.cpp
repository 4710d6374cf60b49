/*
 * Covers what surrounds a ring study run: the identity of the policy under test, the storing of an
 * outcome, and the reading of the study's inputs. An outcome is written to two places, an
 * evaluation record with evidence files and a row in the study ledger, and the persistence tests
 * check both and what is reported when one or both fail. The input tests pin which texts are
 * accepted, the order of the runs they expand to, and which error comes first.
 */
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/policy.hpp"
#include "ring/memory/config.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

namespace fs = std::filesystem;

// Returns a fresh value on each call, so a test can change one field and compare with an untouched
// operator.
FrobbitOperator nib() { return {"nib", Rank::Frobbit, 10, {"parsing"}, {"ghc"}, 50, 1, 0, "careful"}; }

// --- policy identity ---

TEST(StudyPolicy, HashIsTheAgentHashWithTheRetrievalFingerprint) {
  const std::string fingerprint = ring::retrievalPolicyFingerprint(ring::defaultRetrievalConfig());
  ASSERT_EQ(fingerprint.size(), 163u);
  // The retrieval settings are part of the identity, so results gathered under different retrieval
  // settings do not share a policy hash.
  EXPECT_EQ(studyPolicyHash(nib()), workboard::agentPolicyHash(nib()) + "/retrieval:" + fingerprint);
  auto richer = nib();
  // Wallet and reliability leave the hash alone, so runs before and after such a change still
  // count as one policy. The context does change it.
  richer.operatorWallet = 999;
  richer.operatorReliability = 3;
  EXPECT_EQ(studyPolicyHash(richer), studyPolicyHash(nib()));
  auto changed = nib();
  changed.operatorContext = "hasty";
  EXPECT_NE(studyPolicyHash(changed), studyPolicyHash(nib()));

  const std::string text = studyPolicyText(nib());
  EXPECT_EQ(text, workboard::agentIntelligenceCharge(nib()) + "\nretrieval-policy: " + fingerprint + "\n");
  // The charge ends in a line feed of its own, so the added one produces a blank line before the
  // retrieval line.
  EXPECT_NE(text.find("decisions.\n\nretrieval-policy: "), std::string::npos);
}

class StudyPersistence : public frobbits::testing::EvaluationRootTest {
 protected:
  // Holds time still, so the timestamp in the stored row can be compared exactly.
  frobbits::testing::FixedClock clock_{"2026-12-27T08:00:00Z"};
};

// The hash contains a slash, which cannot stand in a file name; written raw it would create a
// subdirectory. The parent check rules that out, and policyHashFromFileName must turn the name
// back into the exact hash. Common file systems allow at most 255 bytes for a name, hence the
// length check.
TEST_F(StudyPersistence, TheStudyHashNamesOneSnapshotFileUnderTheDirectory) {
  const auto path = recordRingPolicy(studyPolicyHash(nib()), "nib", studyPolicyText(nib()));
  ASSERT_TRUE(path.ok()) << path.error();
  // Compares the directories themselves and not their spelling, so a different path to the same
  // place still passes.
  EXPECT_TRUE(fs::equivalent(fs::path(path.value()).parent_path(), root() / "ring-policies"));
  const auto name = fs::path(path.value()).filename().string();
  EXPECT_LT(name.size(), 255u);
  EXPECT_EQ(policyHashFromFileName(name), studyPolicyHash(nib()));
}

TEST_F(StudyPersistence, AnOutcomeLandsItsRecordAndItsRow) {
  const RingStudyOutcome outcome{2, 5, 3, 80, true, 4, 1, "soft-assessed", "the transcript",
                                 {"provider-calls: 4", "quarn-route: q1"}};
  ASSERT_TRUE(persistOutcome("20261227T080000000000000000Z", nib(), "code-hs-001", outcome).ok());
  // The record id joins the study id with depth, iteration limit and repetition, which keeps the
  // evidence files of one study's runs apart.
  const std::string id = "20261227T080000000000000000Z-d2-i5-r3";
  EXPECT_EQ(file("evidence/" + id + "-transcript.txt"),
            workboard::agentIntelligenceCharge(nib()) + "\nthe transcript");
  EXPECT_EQ(file("evidence/" + id + "-gearbox.log"), "provider-calls: 4\nquarn-route: q1\n");
  const std::string log = file("operator-assessments.log");
  // The fields are searched from this record id onward, so a match earlier in the log cannot
  // satisfy the test.
  const auto at = log.find("record-id: " + id + "\n");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("target: code-hs-001\ndepth: 2\niteration-max: 5\nscore: 80\nprovider-calls: 4\n"
                     "assessment-mode: soft-assessed\n",
                     at),
            std::string::npos)
      << log;
  const auto rows = readRingStudyRows().value();
  ASSERT_EQ(rows.size(), 1u);
  // The hash covers the bare transcript, although the evidence file puts the charge in front of
  // it. Hashing the file's content would give another value.
  const std::string hash = transcriptHash("the transcript");
  EXPECT_NE(log.find("transcript-hash: " + hash + "\n"), std::string::npos);
  EXPECT_EQ(rows[0], (RingStudyRow{"20261227T080000000000000000Z", "nib", "code-hs-001", studyPolicyHash(nib()), 2, 5,
                                   3, 4, 1, 80, true, "soft-assessed", hash, "2026-12-27T08:00:00Z"}));
}

TEST_F(StudyPersistence, ARecordThatDidNotLandIsReportedAfterTheRowIsAppended) {
  // A directory at the evidence file's path makes the write fail. The name must match the id built
  // from the outcome below: depth 0, iteration limit 1, repetition 1.
  world.mkdir(".frobbits-evaluation/evidence/s-d0-i1-r1-transcript.txt");  // the evidence cannot be written
  const RingStudyOutcome outcome{0, 1, 1, 0, false, 0, 0, "infrastructure-failed", "", {}};
  const auto persisted = persistOutcome("s", nib(), "x", outcome);
  ASSERT_FALSE(persisted.ok());
  EXPECT_TRUE(persisted.error().starts_with("evaluation record not landed: ")) << persisted.error();
  // The row is kept although the record failed, so the ledger does not lose the run; the caller
  // must not take the error to mean that nothing was stored.
  EXPECT_EQ(readRingStudyRows().value().size(), 1u);
}

TEST_F(StudyPersistence, TheLedgerMessageWinsWhenBothFail) {
  // Replaces the wait between ledger attempts with nothing, so the forced failure does not slow
  // the test.
  auto previous = setLedgerRetrySleeper([](std::chrono::milliseconds) {});
  world.mkdir(".frobbits-evaluation/evidence/s-d0-i1-r1-transcript.txt");
  world.mkdir(fs::path(".frobbits-evaluation") / ringStudyFile);
  const RingStudyOutcome outcome{0, 1, 1, 0, false, 0, 0, "infrastructure-failed", "", {}};
  const auto persisted = persistOutcome("s", nib(), "x", outcome);
  // Put back before the assertions, because a failing ASSERT leaves the test at once and the
  // replaced sleeper would stay in place for later tests.
  setLedgerRetrySleeper(std::move(previous));
  ASSERT_FALSE(persisted.ok());
  EXPECT_TRUE(persisted.error().starts_with("ring study ledger write failed: ")) << persisted.error();
}

// --- inputs ---

TEST(StudyInputs, ReadBoundedAcceptsOneWholeLiteralWithinItsBounds) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> value;
  };
  for (const auto& c : std::vector<Case>{{"7", 7},
                                         {" 7", 7},
                                         {"(7)", 7},
                                         {"0x0A", 10},
                                         {"0o7", 7},
                                         {"1", 1},
                                         {"10", 10},
                                         {"7 ", std::nullopt},
                                         {"+7", std::nullopt},
                                         {"7.0", std::nullopt},
                                         {"0", std::nullopt},
                                         {"11", std::nullopt},
                                         {"", std::nullopt},
                                         {"12345678901234567890", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    const auto read = readBounded(1, 10, c.text);
    if (c.value) EXPECT_EQ(read.value(), *c.value);
    else EXPECT_EQ(read.error(), "invalid number: " + c.text);
  }
  // With the widest bounds no range check can refuse this number, so it is the overflow itself
  // that must be caught and not wrapped.
  EXPECT_FALSE(readBounded(INT64_MIN, INT64_MAX, "12345678901234567890").ok());
}

// Runs are listed by depth, then iteration limit, then repetition, and a repeated depth keeps its
// first place: 2,0,2 expands as 2 then 0. List entries are trimmed and blank ones skipped, so an
// empty list gives no runs and no error. Numbers are read before the matrix limits apply: depth
// 101 is an invalid number, while 4 is a valid number outside the matrix. That is why 5 with
// repetitions y reports y.
TEST(StudyInputs, TheMatrixAndItsMessages) {
  const std::string matrix(ringMatrixMessage);
  struct Case {
    const char* depths;
    const char* maxima;
    const char* repetitions;
    std::variant<std::vector<StudyRun>, std::string> expected;
  };
  const std::vector<Case> cases{
      {"2,0,2", "5", "2", std::vector<StudyRun>{{2, 5, 1}, {2, 5, 2}, {0, 5, 1}, {0, 5, 2}}},
      {" 1 ,, 0 ", "3,4", "1", std::vector<StudyRun>{{1, 3, 1}, {1, 4, 1}, {0, 3, 1}, {0, 4, 1}}},
      {"0x2", "(3)", "1", std::vector<StudyRun>{{2, 3, 1}}},
      {"", "5", "3", std::vector<StudyRun>{}},
      {",", ",", "3", std::vector<StudyRun>{}},
      {"4", "5", "1", matrix},
      {"101", "5", "1", std::string("invalid number: 101")},
      {"-1", "5", "1", std::string("invalid number: -1")},
      {"x", "5", "1", std::string("invalid number: x")},
      {"0", "0", "1", matrix},
      {"0", "26", "1", matrix},
      {"0", "100", "1", matrix},
      {"0", "101", "1", std::string("invalid number: 101")},
      {"0", "5", "0", std::string("invalid number: 0")},
      {"0", "5", "11", std::string("invalid number: 11")},
      {"0", "5", " 3", std::vector<StudyRun>{{0, 5, 1}, {0, 5, 2}, {0, 5, 3}}},
      {"0", "5", "3 ", std::string("invalid number: 3 ")},
      {"x", "5", "y", std::string("invalid number: x")},
      {"5", "5", "y", std::string("invalid number: y")},
      {"0,1,2,3", "1,2,3,4", "1", matrix},
      {"0,0,0,0,0,0,0,0,0,0,0,0,0", "1", "1", matrix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.depths) + " | " + c.maxima + " | " + c.repetitions);
    const auto parsed = parseStudyInputs(c.depths, c.maxima, c.repetitions);
    if (const auto* runs = std::get_if<std::vector<StudyRun>>(&c.expected)) EXPECT_EQ(parsed.value(), *runs);
    else EXPECT_EQ(parsed.error(), std::get<std::string>(c.expected));
  }
  // Twelve pairs of depth and limit with ten repetitions pass as 120 runs, while the sixteen pairs
  // above fail with one repetition, so repetitions do not count toward that limit. Thirteen zeros
  // fail although they name one depth: entries are counted before duplicates go.
  EXPECT_EQ(parseStudyInputs("0,1,2,3", "1,2,3", "10").value().size(), 120u);
}

TEST(StudyInputs, SeedTargetsAndProviderCalls) {
  struct Seed {
    const char* target;
    std::optional<std::int64_t> number;
  };
  // Numbers run from 1 to 999 and are read as decimal despite leading zeros, so 012 is 12. The
  // prefix is case-sensitive and nothing may follow the digits.
  for (const auto& c : std::vector<Seed>{{"seed-7", 7},
                                         {"seed-012", 12},
                                         {"seed-999", 999},
                                         {"seed-0", std::nullopt},
                                         {"seed-1000", std::nullopt},
                                         {"Seed-3", std::nullopt},
                                         {"seed-", std::nullopt},
                                         {"seed-3a", std::nullopt}}) {
    EXPECT_EQ(parseSeedTarget(c.target), c.number) << c.target;
  }
  // The first line with a readable number wins: many is skipped, 4 is taken and the later 9 is
  // ignored.
  EXPECT_EQ(callsFromLines({"provider-calls: many", "provider-calls: 4", "provider-calls: 9"}), 4);
  // The prefix must start the line and the number must end it. With no usable line the result is
  // 0, the same as a reported zero.
  EXPECT_EQ(callsFromLines({"  provider-calls: 4", "provider-calls: 4 calls"}), 0);
  EXPECT_EQ(callsFromLines({"provider-calls:-2"}), -2);
  EXPECT_EQ(callsFromLines({}), 0);
}

}  // namespace
}  // namespace frobbits::academy
