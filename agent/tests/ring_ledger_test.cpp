/*
 * Exercises a tab-separated ledger of study rows and a directory of policy snapshots, both kept
 * below the evaluation root. The first tests settle how one line is parsed and rendered; the
 * ledger tests then build their expected file contents with the same functions. Recording a row
 * stamps it from the clock, puts a missing header in place and retries a failed write. The fixture
 * fixes the clock and collects the pauses, so stamps are predictable and no test waits. A snapshot
 * is written once for each hash, and a later record under that hash must match it.
 */
#include "frobbits/academy/ring_ledger.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

namespace fs = std::filesystem;
// The text ends in a line feed, so tests can put rows straight after it; the parser case below
// cuts it off.
const std::string kHeader(ringStudyHeader);
const std::string kNoRoot = "frobbit.config not found near executable or working directory";

// The stamp stays empty because recording fills it in.
RingStudyRow row(std::string study = "s1", std::string target = "code-hs-001") {
  return {std::move(study), "nib", std::move(target), "policy-v2-7", 2, 5, 3, 4, 1, 80, true, "soft-assessed",
          "294-3", ""};
}

// --- one line ---

struct LineCase {
  const char* name;
  std::string line;
  std::optional<std::string> mode;  // none: the line reads as nothing
  // Read only for lines that parse, so rejected cases leave it out.
  std::int64_t assessorCalls = 0;
  std::int64_t score = 0;
};

// The older layout has 13 fields and no assessment mode; the parser has to work the mode out from
// the target and the assessor field.
std::string fields13(const std::string& target, const std::string& assessor, const std::string& score = "80") {
  return "s\tnib\t" + target + "\tp\t1\t2\t3\t4\t" + assessor + "\t" + score + "\tTrue\tev\tst";
}
// The current layout has 14 fields, with the mode between the passed flag and the evidence.
std::string fields14(const std::string& score = "80", const std::string& passed = "True",
                     const std::string& mode = "soft-assessed", const std::string& study = "s") {
  return study + "\tnib\tcode-hs-001\tp\t1\t2\t3\t4\t1\t" + score + "\t" + passed + "\t" + mode + "\tev\tst";
}

TEST(RingStudyLine, ReadsTheCurrentAndOlderLayouts) {
  // For 13 fields, the start of the target and the assessor field choose the mode. That field is
  // compared as text: "00" is the number 0 but still counts as assessed. Numbers may have blanks
  // in front but not behind, and one outside 64 bits rejects the whole row. With 14 fields the
  // mode is kept as found, even when unknown or empty.
  const std::vector<LineCase> cases{
      {"header", kHeader.substr(0, kHeader.size() - 1), std::nullopt},
      {"older header", "study\tagent\ttarget\tpolicy-hash\tdepth\titeration-max\trepetition\tprovider-calls\t"
                       "assessor-calls\tscore\tpassed\tevidence-hash\tstamp",
       std::nullopt},
      {"study id study", fields14("80", "True", "soft-assessed", "study"), std::nullopt},
      {"empty line", "", std::nullopt},
      {"twelve fields", "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl", std::nullopt},
      {"fifteen fields", fields14() + "\textra", std::nullopt},
      {"drill, no assessor", fields13("drill-hs-101", "0"), "legacy-signals-only", 0},
      {"drill, assessed", fields13("drill-hs-101", "2"), "signals+soft-haskell", 2},
      {"drill, two zeros", fields13("drill-hs-101", "00"), "signals+soft-haskell", 0},
      {"seed, no assessor", fields13("seed-3", "0"), "structured-signals", 0},
      {"seed, assessed", fields13("seed-3", "1"), "soft-assessed", 1},
      {"negative score", fields14("-5"), "soft-assessed", 1, -5},
      {"blank before", fields14(" 5"), "soft-assessed", 1, 5},
      {"blank after", fields14("5 "), std::nullopt},
      {"plus sign", fields14("+5"), std::nullopt},
      {"fraction", fields14("5.0"), std::nullopt},
      {"empty number", fields14(""), std::nullopt},
      {"blank after minus", fields14("- 5"), std::nullopt},
      {"hexadecimal", fields14("0x5"), std::nullopt},
      {"beyond 64 bits", fields14("99999999999999999999"), std::nullopt},
      {"passed true", fields14("80", "true"), std::nullopt},
      {"passed TRUE", fields14("80", "TRUE"), std::nullopt},
      {"passed 1", fields14("80", "1"), std::nullopt},
      {"unknown mode kept", fields14("80", "False", "hand-judged"), "hand-judged", 1, 80},
      {"empty mode kept", fields14("80", "False", ""), "", 1, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseRingStudyRow(c.line);
    ASSERT_EQ(parsed.has_value(), c.mode.has_value());
    // Rejected lines have nothing further to compare.
    if (!parsed) continue;
    EXPECT_EQ(ringRowAssessmentMode(*parsed), *c.mode);
    EXPECT_EQ(parsed->ringRowAssessorCalls, c.assessorCalls);
    // A score of 0 in the table means that the case does not check the score.
    if (c.score != 0) {
      EXPECT_EQ(parsed->ringRowScore, c.score);
    }
  }
}

TEST(RingStudyLine, OlderLayoutKeepsItsEvidenceAndStamp) {
  const auto parsed = parseRingStudyRow(fields13("drill-hs-101", "0"));
  ASSERT_TRUE(parsed);
  // The derived mode is put in before the last two fields, so "ev" and "st" must not slip into its
  // place.
  EXPECT_EQ(*parsed, (RingStudyRow{"s", "nib", "drill-hs-101", "p", 1, 2, 3, 4, 0, 80, true, "legacy-signals-only",
                                   "ev", "st"}));
}

TEST(RingStudyLine, RenderThenParseIsTheIdentity) {
  RingStudyRow r = row();
  // A negative depth and a False flag are included because the other rows here use neither.
  r.ringRowDepth = -1;
  r.ringRowPassed = false;
  r.ringRowStamp = "2026-12-27T08:00:00Z";
  const auto line = renderRingStudyRow(r);
  EXPECT_EQ(line, "s1\tnib\tcode-hs-001\tpolicy-v2-7\t-1\t5\t3\t4\t1\t80\tFalse\tsoft-assessed\t294-3\t"
                  "2026-12-27T08:00:00Z\n");
  // Rendering ends the row with a line feed, while the parser expects a line without one.
  EXPECT_EQ(parseRingStudyRow(line.substr(0, line.size() - 1)), r);
  EXPECT_TRUE(corvane::textform::show(r).starts_with("RingStudyRow {ringRowStudy = \"s1\""));
  // There is one field more than there are tabs: empty fields at either end count, and an empty
  // text is one empty field.
  EXPECT_EQ(splitTabs("\ta\t").size(), 3u);
  EXPECT_EQ(splitTabs("").size(), 1u);
}

// --- the ledger file ---

class RingLedger : public frobbits::testing::EvaluationRootTest {
 protected:
  void SetUp() override {
    // Swaps the real pause for one that only notes its length, and keeps the previous one for
    // TearDown.
    previous_ = setLedgerRetrySleeper([this](std::chrono::milliseconds pause) { pauses_.push_back(pause); });
  }
  // The installed function holds a pointer to this fixture, so it must be gone before the fixture
  // is destroyed.
  void TearDown() override { setLedgerRetrySleeper(std::move(previous_)); }
  fs::path ledger() const { return root() / ringStudyFile; }
  std::string stored() const { return file(std::string(ringStudyFile)); }
  // Writes the file directly, without the recording code, so that a test can start from any
  // content.
  void store(const std::string& text) const { world.write(fs::path(".frobbits-evaluation") / ringStudyFile, text); }
  std::vector<std::chrono::milliseconds> pauses_;
  // The fixed time is the stamp that recorded rows are expected to carry.
  frobbits::testing::FixedClock clock_{"2026-12-27T08:00:00Z"};
  LedgerRetrySleeper previous_;
};

TEST(RingLedgerWithoutRoot, BothOperationsGiveTheRootMessageAndCreateNothing) {
  // A bare scratch directory without the evaluation fixture, so that no root can be found.
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(readRingStudyRows().error(), kNoRoot);
  EXPECT_EQ(recordRingStudyRow(row()).error(), kNoRoot);
  EXPECT_EQ(ringPolicyDirectoryPath().error(), kNoRoot);
  EXPECT_EQ(recordRingPolicy("h", "nib", "p").error(), kNoRoot);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST_F(RingLedger, AReadOfNoLedgerCreatesNothing) {
  EXPECT_TRUE(readRingStudyRows().value().empty());
  // Reading must not even create the root directory.
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(RingLedger, TheFirstRecordLeavesTheHeaderAndTheStampedRow) {
  auto r = row();
  // The caller's stamp is replaced by the time of recording; the old date must not reach the file.
  r.ringRowStamp = "1999-01-01T00:00:00Z";
  ASSERT_TRUE(recordRingStudyRow(r).ok());
  r.ringRowStamp = "2026-12-27T08:00:00Z";
  EXPECT_EQ(stored(), kHeader + renderRingStudyRow(r));
  EXPECT_EQ(readRingStudyRows().value(), std::vector<RingStudyRow>{r});
}

TEST_F(RingLedger, ACurrentHeaderKeepsEveryEarlierByte) {
  // The garbage, the empty line and the second header stay in the file but are skipped by a read,
  // so of the earlier content only the one real row comes back.
  const std::string before = kHeader + "garbage line\n\n" + kHeader + fields14() + "\n";
  store(before);
  ASSERT_TRUE(recordRingStudyRow(row("s2")).ok());
  EXPECT_EQ(stored().substr(0, before.size()), before);
  const auto rows = readRingStudyRows().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].ringRowStudy, "s2");
}

TEST_F(RingLedger, AMisspeltHeaderIsRewrittenByARecordNotByARead) {
  // The first line is neither the current header nor a readable row. A record puts the header in
  // its place, while a read just passes over it.
  const std::string old = "study\tagent\ttarget\n" + fields13("seed-3", "0") + "\n" + fields14();  // no final LF
  store(old);
  ASSERT_EQ(readRingStudyRows().value().size(), 2u);
  EXPECT_EQ(stored(), old);
  ASSERT_TRUE(recordRingStudyRow(row("s2")).ok());
  auto r = row("s2");
  r.ringRowStamp = "2026-12-27T08:00:00Z";
  // The older 13-field row is kept as it was and not converted to the current layout. The last old
  // row gains the line feed it lacked.
  EXPECT_EQ(stored(), kHeader + fields13("seed-3", "0") + "\n" + fields14() + "\n" + renderRingStudyRow(r));
}

TEST_F(RingLedger, AFirstLineThatIsARowStaysARow) {
  store(fields14() + "\n");
  ASSERT_TRUE(recordRingStudyRow(row("s2")).ok());
  // The header goes in front of the first line instead of replacing it, since that line parses as
  // a row and replacing it would lose data.
  EXPECT_TRUE(stored().starts_with(kHeader + fields14() + "\n"));
  EXPECT_EQ(readRingStudyRows().value().size(), 2u);
}

TEST_F(RingLedger, AnEmptyFileGetsTheHeader) {
  store("");
  ASSERT_TRUE(recordRingStudyRow(row()).ok());
  EXPECT_TRUE(stored().starts_with(kHeader + "s1\t"));
}

TEST_F(RingLedger, ALastLineWithoutLineFeedLeavesTheNewRowOnItsOwnLine) {
  // Appended without a line feed in between, the two rows would merge into one line of 14 + 14 - 1
  // = 27 fields, and the parser would reject it.
  store(kHeader + fields14());
  ASSERT_TRUE(recordRingStudyRow(row("s2")).ok());
  const auto rows = readRingStudyRows().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ringRowStudy, "s");
  EXPECT_EQ(rows[1].ringRowStudy, "s2");
}

TEST_F(RingLedger, LineBreaksAndTabsInFieldsBecomeBlanks) {
  // Written as they are, the tab would shift the later fields and the line feed would begin a
  // second line. Each such character becomes one blank.
  auto typed = row("s1", "code\thas-001\nforged\tline");
  typed.ringRowAgent = "ni\rb";
  ASSERT_TRUE(recordRingStudyRow(typed).ok());
  const auto rows = readRingStudyRows().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ringRowTarget, "code has-001 forged line");
  EXPECT_EQ(rows[0].ringRowAgent, "ni b");
}

TEST_F(RingLedger, AnUnwritableLedgerTakesTwentyAttemptsAndNineteenPauses) {
  // A directory in the ledger's place makes every attempt to write the file fail.
  world.mkdir(fs::path(".frobbits-evaluation") / ringStudyFile);
  const auto recorded = recordRingStudyRow(row());
  ASSERT_FALSE(recorded.ok());
  EXPECT_TRUE(recorded.error().starts_with("ring study ledger write failed: ")) << recorded.error();
  // The message must carry a reason after the fixed beginning.
  EXPECT_GT(recorded.error().size(), std::string("ring study ledger write failed: ").size());
  // A pause stands between two attempts and none follows the last, so 20 attempts give 19 pauses
  // of 100 ms.
  EXPECT_EQ(pauses_, std::vector<std::chrono::milliseconds>(19, std::chrono::milliseconds(100)));
}

TEST_F(RingLedger, RetryStopsAtTheFirstSuccess) {
  int runs = 0;
  EXPECT_TRUE(retryLedgerWrite(20, [&]() -> corvane::Result<void> {
                // Runs 1 and 2 fail and run 3 succeeds, which leaves two pauses.
                if (++runs < 3) return corvane::fail("busy");
                return corvane::success();
              }).ok());
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(pauses_.size(), 2u);
  runs = 0;
  // A limit of 0 still makes one attempt, and the error of that attempt is handed back.
  EXPECT_EQ(retryLedgerWrite(0, [&]() -> corvane::Result<void> {
              ++runs;
              return corvane::fail("busy");
            }).error(),
            "busy");
  EXPECT_EQ(runs, 1);
}

// --- policy snapshots ---

class RingPolicies : public frobbits::testing::EvaluationRootTest {};

TEST_F(RingPolicies, ASnapshotIsWrittenOnceAndCollisionsAreRefused) {
  const auto path = recordRingPolicy("policy-v2-42", "nib", "line one\nline two");
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_TRUE(fs::equivalent(fs::path(path.value()), root() / "ring-policies" / "policy-v2-42.txt"));
  // The hash and the agent are stored in front of the text, so both take part when a later record
  // is compared with the file.
  const std::string text = "FROBBITS_RING_POLICY_V1\npolicy-hash: policy-v2-42\nagent: nib\nline one\nline two\n";
  EXPECT_EQ(file("ring-policies/policy-v2-42.txt"), text);

  const auto mtime = fs::last_write_time(path.value());
  EXPECT_EQ(recordRingPolicy("policy-v2-42", "nib", "line one\nline two").value(), path.value());
  // An unchanged time of writing shows that the identical record did not write the file again.
  EXPECT_EQ(fs::last_write_time(path.value()), mtime);
  EXPECT_EQ(recordRingPolicy("policy-v2-42", "nib", "other").error(), "policy hash collision: policy-v2-42");
  // The text is the same but the agent differs in case, and that is already a collision.
  EXPECT_EQ(recordRingPolicy("policy-v2-42", "Nib", "line one\nline two").error(),
            "policy hash collision: policy-v2-42");
  // Neither refused record may alter the snapshot.
  EXPECT_EQ(file("ring-policies/policy-v2-42.txt"), text);
}

TEST_F(RingPolicies, ATextEndingInALineFeedEndsTheFileWithTwo) {
  const auto path = recordRingPolicy("h", "nib", "block\n");
  ASSERT_TRUE(path.ok());
  // One line feed is added whatever the text ends in, so the text's own is not lost.
  EXPECT_TRUE(file("ring-policies/h.txt").ends_with("block\n\n"));
  // The comparison must include the added line feed, or this repeat would be taken for a
  // collision.
  EXPECT_TRUE(recordRingPolicy("h", "nib", "block\n").ok());
  EXPECT_TRUE(recordRingPolicy("e", "nib", "").ok());
  EXPECT_TRUE(file("ring-policies/e.txt").ends_with("agent: nib\n\n"));
}

TEST_F(RingPolicies, AHashWithSlashesColonsAndBlanksIsOneFileThatMapsBack) {
  const std::string hash =
      "policy-v2--42/retrieval:True 2 12 6 1 trust-then-relevance repository compiler-transcripts repair-summaries "
      "closed-loop-attempts academy-evidence plans 100%";
  const auto path = recordRingPolicy(hash, "nib", "p");
  ASSERT_TRUE(path.ok()) << path.error();
  // The slash in the hash must not open a subdirectory.
  EXPECT_TRUE(fs::equivalent(fs::path(path.value()).parent_path(), root() / "ring-policies"));
  const std::string name = fs::path(path.value()).filename().string();
  // Common file systems allow at most 255 bytes in one file name.
  EXPECT_LT(name.size(), 255u);
  EXPECT_EQ(name.find_first_of("/: "), std::string::npos);
  EXPECT_EQ(policyHashFromFileName(name), hash);
  // Inside the file the hash stands unencoded; just the file name is changed.
  EXPECT_TRUE(file("ring-policies/" + name).find("policy-hash: " + hash + "\n") != std::string::npos);
}

TEST(RingPolicyNames, MapBothWays) {
  struct Case {
    std::string hash, name;
  };
  // Slash, colon, blank and the percent sign become % and two hexadecimal digits. Encoding the
  // percent sign too keeps the way back clear: "50%" becomes "50%25" and returns as "50%".
  for (const auto& c : std::vector<Case>{{"policy-v2--42", "policy-v2--42.txt"},
                                         {"a/b:c d", "a%2Fb%3Ac%20d.txt"},
                                         {"50%", "50%25.txt"},
                                         {"", ".txt"}}) {
    EXPECT_EQ(policySnapshotFileName(c.hash), c.name);
    EXPECT_EQ(policyHashFromFileName(c.name), c.hash);
  }
  EXPECT_EQ(policyHashFromFileName("bad%2.txt"), "bad%2");  // does not decode: stands for itself
  EXPECT_EQ(policyHashFromFileName("bad%zz.txt"), "bad%zz");
  EXPECT_EQ(policyHashFromFileName("notes.md"), std::nullopt);

  // A hash too long for one file name beside its temporary: shortened, still one file of its own.
  const std::string longHash = "policy-v2-1/retrieval:" + std::string(120, ' ');
  // Each blank takes three characters when encoded, so the 120 blanks alone would need 360.
  const std::string shortened = policySnapshotFileName(longHash);
  EXPECT_LE(shortened.size(), 230u);
  // The tilde appears in the shortened name, though the hash itself has none.
  EXPECT_NE(shortened.find('~'), std::string::npos);
  // The two hashes differ just in their last character, beyond what a plain cut would keep, so the
  // name must depend on the whole hash.
  EXPECT_NE(policySnapshotFileName(longHash + "x"), shortened);
  // The same hash must give the same name each time, or a repeated record would not find its
  // earlier snapshot.
  EXPECT_EQ(policySnapshotFileName(longHash), shortened);
}

}  // namespace
}  // namespace frobbits::academy
