/*
 * Covers the two tab-separated ledgers, teaching sessions and teaching qualifications, along with
 * the tokens and ids built for them. Saving a session replaces the line with its id or appends a
 * new one, while a qualification is only ever appended; both get their stamp from the clock at the
 * time of writing. Many tests compare the whole file, so line order, header and unreadable lines
 * are checked as well as the values. Others write damaged text straight to disk and check what the
 * readers and the next save make of it.
 */
#include "frobbits/academy/teaching/ledger.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "lock_waiters.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy::teaching {
namespace {

namespace fs = std::filesystem;

const std::string kSessionHeader = std::string(sessionHeader) + "\n";
const std::string kQualificationHeader = std::string(qualificationHeader) + "\n";

// The old stamp is deliberate: a save has to replace it, so finding it in the file proves that a
// line was left alone.
TeachingSession session(std::string id, std::string trainee = "patchbit", std::int64_t score = 0) {
  return {std::move(id), std::move(trainee), "ledger", "Code Review", "client-a", "active", "be concise",
          "base ctx",    "policy-v2-1",      "",       "",            score,      "",         "1999-01-01T00:00:00Z"};
}

// The line as the ledger should hold it, built with the ledger's own row writer.
std::string line(const TeachingSession& s) { return sessionRow(s) + "\n"; }

class TeachingLedgers : public ::testing::Test {
 protected:
  // Sets the clock that the stamps are taken from. Tests that do not call it get the fixture's
  // starting time.
  static void at(const char* stamp) { frobbits::testing::EvaluationWorld::at(stamp); }
  fs::path path(std::string_view name) const { return world_.evaluationRoot() / name; }
  std::string file(std::string_view name) const { return world_.evaluationFile(name); }
  // Writes the raw text without the ledger code, so a test can plant damaged or headerless files.
  void store(std::string_view name, const std::string& text) const {
    world_.write(fs::path(".frobbits-evaluation") / name, text);
  }
  frobbits::testing::EvaluationWorld world_;
};

// Letters are lower-cased, beyond ASCII too, and numbers and hyphens are kept. Blanks,
// underscores, punctuation and combining marks are dropped, so "a_b.c/d" becomes "abcd". When
// nothing is left the token is "general", which keeps ids from having an empty part.
TEST(SafeToken, Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"Patch Bit", "patchbit"}, {"Code-Review_Basics", "code-reviewbasics"}, {"ÉCOLE", "école"},
      {"a_b.c/d", "abcd"},       {"--x--", "--x--"},                         {"Type Classes", "typeclasses"},
      {"R&D", "rd"},             {"", "general"},                            {"***", "general"},
      {"Ωμέγα 42", "ωμέγα42"},   {"x\u0301y", "xy"},                         {"٣ⅷ½", "٣ⅷ½"},
  };
  for (const auto& [text, token] : cases) EXPECT_EQ(safeToken(text), token) << text;
}

// Each character alone against a reference table made with Python's unicodedata (runs of code
// points with one outcome: kept lower-cased by a delta, or dropped). Multi-character lower
// cases and unassigned code points are not in it.
TEST(SafeToken, AgreesWithTheUnicodeReference) {
  std::ifstream in(fs::path(CORVANE_AGENT_TESTS_DIR) / "golden" / "safe-token-reference.txt");
  ASSERT_TRUE(in) << "reference table missing";
  std::size_t checked = 0, differing = 0;
  for (std::string row; std::getline(in, row);) {
    // Lines opening with "#" are notes in the table.
    if (row.empty() || row[0] == '#') continue;
    std::istringstream fields(row);
    std::string first, last, delta;
    fields >> first >> last >> delta;
    // The ends of a run are hexadecimal and both belong to it; the delta is decimal.
    const auto from = std::stoul(first, nullptr, 16), to = std::stoul(last, nullptr, 16);
    for (auto cp = from; cp <= to; ++cp) {
      // An "x" marks dropped characters, and a dropped character on its own leaves the fallback
      // "general". Otherwise the delta leads to the lower-case form: with 32, U+0041 becomes
      // U+0061. A negative delta wraps in the unsigned sum and still lands on the right code
      // point.
      const std::string expected =
          delta == "x" ? "general" : corvane::utf8::encode(static_cast<char32_t>(cp + std::stol(delta)));
      const std::string got = safeToken(corvane::utf8::encode(static_cast<char32_t>(cp)));
      ++checked;
      // Each difference is counted, but only the first 20 are printed, so a broad failure stays
      // readable.
      if (got != expected && ++differing <= 20) ADD_FAILURE() << std::hex << "U+" << cp << ": " << got << " != " << expected;
    }
  }
  // Without this check, a table that was cut short would pass with hardly anything compared.
  EXPECT_GT(checked, 100000u);
  EXPECT_EQ(differing, 0u);
}

// The number starts at one more than the count of sessions, whoever they belong to: four stored
// sessions give 5. It then climbs while the id is taken. With two sessions it starts at 3, finds 3
// stored and 4 on a kept line, and settles on 5.
TEST(SessionIds, CountAndCollisions) {
  const std::vector<TeachingSession> four = {session("a"), session("b"), session("c"), session("d")};
  EXPECT_EQ(nextTeachingSessionId("Patch Bit", "Code Review", four), "teach-patchbit-codereview-5");
  EXPECT_EQ(nextTeachingSessionId("***", "", {}), "teach-general-general-1");
  // A kept line or a stored session already holding the counted id pushes the number on.
  EXPECT_EQ(nextTeachingSessionId("Patch Bit", "Code Review", four, {"teach-patchbit-codereview-5"}),
            "teach-patchbit-codereview-6");
  const std::vector<TeachingSession> taken = {session("teach-x-y-2"), session("teach-x-y-3")};
  EXPECT_EQ(nextTeachingSessionId("x", "y", taken, {"teach-x-y-4"}), "teach-x-y-5");
}

// A plain scratch world has no configuration. Reads and writes must report the same error and
// leave the directory empty.
TEST(TeachingLedgersWithoutConfiguration, NothingIsCreated) {
  frobbits::testing::ScratchWorld world;
  const std::string message = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readTeachingSessions().error(), message);
  EXPECT_EQ(teachingSessionById("x").error(), message);
  EXPECT_EQ(saveTeachingSession(session("x")).error(), message);
  EXPECT_EQ(readTeachingQualifications().error(), message);
  EXPECT_EQ(recordTeachingQualification({"t", "s", "passed", 1, "e", "h", ""}).error(), message);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST_F(TeachingLedgers, SavesAppendNewIdsAndRewriteKnownOnesInPlace) {
  EXPECT_TRUE(readTeachingSessions().value().empty());
  // Reading a missing ledger creates it with just its header.
  EXPECT_EQ(file(sessionFile), kSessionHeader);
  EXPECT_EQ(teachingSessionById("s-1").error(), "teaching session not found: s-1");

  const auto first = saveTeachingSession(session("s-1"));
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->tsStamp, "2026-12-27T08:00:00Z");
  ASSERT_TRUE(saveTeachingSession(session("s-2", "wrench")).ok());
  ASSERT_TRUE(saveTeachingSession(session("s-3")).ok());
  at("2026-12-27T09:00:00Z");
  // A known id with another score and status: the save must replace the old line, not add a second
  // one.
  auto changed = session("s-2", "wrench", -5);
  changed.tsStatus = "proposed";
  const auto saved = saveTeachingSession(changed);
  EXPECT_EQ(saved->tsStamp, "2026-12-27T09:00:00Z");
  EXPECT_EQ(teachingSessionById("s-2").value(), *saved);
  // The changed session keeps its place between the other two, and the first one keeps its earlier
  // stamp.
  EXPECT_EQ(file(sessionFile), kSessionHeader + line(*first) + line(*saved) +
                                   line(teachingSessionById("s-3").value()));
}

TEST_F(TeachingLedgers, ValuesAreCleanedAndOtherwiseKept) {
  auto odd = session("s-odd", "", -42);
  // Tabs and line ends would break the row format, so each becomes one blank. Other blanks, such
  // as those around the baseline context, are kept.
  odd.tsGuidance = "one\ttwo\nthree\rfour";
  odd.tsTeacher = "";
  odd.tsBaselineContext = "  spaced  ";
  ASSERT_TRUE(saveTeachingSession(odd).ok());
  const auto back = teachingSessionById("s-odd").value();
  EXPECT_EQ(back.tsGuidance, "one two three four");
  EXPECT_EQ(back.tsBaselineContext, "  spaced  ");
  EXPECT_EQ(back.tsScore, -42);
  EXPECT_EQ(back.tsTrainee, "");
  // Apart from the stamp, the stored session gives the same row as the uncleaned one, because the
  // row writer does the cleaning. The 20 is the length of the stamp.
  EXPECT_EQ(sessionRow(back), sessionRow(odd).replace(sessionRow(odd).find("1999-01-01T00:00:00Z"), 20,
                                                      "2026-12-27T08:00:00Z"));
}

TEST_F(TeachingLedgers, LinesThatAreNoSessions) {
  const std::string good = sessionRow(session("good"));
  // The score is the only field that is a lone 0, so searching for it between two tabs finds the
  // right place.
  const auto withScore = [&](const std::string& score) {
    auto fields = good;
    const auto at = fields.find("\t0\t");
    return fields.replace(at, 3, "\t" + score + "\t");
  };
  // A row needs exactly 14 fields and a readable score. The last case has the header's first word
  // as its id, so it is not taken for a session.
  const std::string cases[] = {
      good.substr(0, good.rfind('\t')),  // 13 fields
      good + "\textra",                  // 15 fields
      withScore("5 "),
      withScore("five"),
      "session" + good.substr(good.find('\t')),
  };
  for (const auto& c : cases) EXPECT_EQ(sessionFromRow(c), std::nullopt) << c;
  // The score reader takes more than plain decimals: a leading blank, hexadecimal (1 * 16 + 15 =
  // 31) and a negative number in parentheses. A trailing blank, as in "5 " above, is refused.
  EXPECT_EQ(sessionFromRow(withScore(" 0x1F"))->tsScore, 31);
  EXPECT_EQ(sessionFromRow(withScore("(-3)"))->tsScore, -3);
}

TEST_F(TeachingLedgers, ASaveKeepsLinesThatDoNotReadBackInTheirPlace) {
  const std::string damaged = "teach-x-y-2\thand edited\tline";
  const std::string badScore = sessionRow(session("s-bad")).replace(sessionRow(session("s-bad")).find("\t0\t"), 3,
                                                                     "\tten\t");
  // No header first: the save puts it back, before everything else.
  store(sessionFile, line(session("s-1")) + damaged + "\r\n\n" + badScore + "\n" + line(session("dup")) +
                         line(session("dup", "other")));
  const auto ledger = readTeachingSessionLedger().value();
  // The three sessions are "s-1" and both "dup" lines. The two unreadable lines are reported by
  // their first field only, and the blank line counts as neither.
  EXPECT_EQ(ledger.sessions.size(), 3u);
  EXPECT_EQ(ledger.keptLineIds, (std::vector<std::string>{"teach-x-y-2", "s-bad"}));
  EXPECT_EQ(teachingSessionById("dup")->tsTrainee, "patchbit");  // the first of two lines

  auto dup = session("dup", "third");
  const auto saved = saveTeachingSession(dup).value();
  // Both lines with the id "dup" are replaced by the saved session. The damaged lines stay where
  // they were, losing only the carriage return, and the blank line disappears. "s-1" keeps its old
  // stamp because it was not the one saved.
  EXPECT_EQ(file(sessionFile), kSessionHeader + line(session("s-1")) + damaged + "\n" + badScore + "\n" +
                                   line(saved) + line(saved));
  // The new id passes over the kept line's id.
  EXPECT_EQ(nextTeachingSessionId("x", "y", ledger.sessions, ledger.keptLineIds), "teach-x-y-4");
  // With one session the count gives 2, which a kept line holds, so the id moves on to 3. Kept
  // lines block ids but do not add to the count.
  EXPECT_EQ(nextTeachingSessionId("x", "y", {session("a")}, ledger.keptLineIds), "teach-x-y-3");
}

// Two saves at once: each one's session is in the file afterwards.
TEST_F(TeachingLedgers, TwoSavesAtOnceLoseNothing) {
  // Creates the ledger before the processes start, so they compete over an existing file.
  ASSERT_TRUE(readTeachingSessions().ok());
  std::vector<pid_t> kids;
  {
    // Holding the lock here keeps both saves waiting, so they really overlap instead of happening
    // to run one after the other.
    auto held = corvane::files::FileLock::acquire(path(sessionFile));
    ASSERT_TRUE(held.ok());
    for (const char* id : {"p-1", "p-2"}) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      // The child leaves through _exit, which skips destructors and exit handlers; otherwise it
      // could clean up the scratch world its parent still uses.
      if (pid == 0) ::_exit(saveTeachingSession(session(id)).ok() ? 0 : 1);
      kids.push_back(pid);
    }
    // Wait until both children queue for the lock. It is released at the end of this block, and
    // only then can a save go through.
    corvane::testing::awaitLockWaiters({path(sessionFile).string() + ".lock"}, 2);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> ids;
  for (const auto& s : readTeachingSessions().value()) ids.push_back(s.tsId);
  // Which child gets the lock first is open, so the ids are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"p-1", "p-2"}));
}

TEST_F(TeachingLedgers, TheSessionView) {
  const auto fresh = saveTeachingSession(session("teach-patchbit-codereview-1")).value();
  EXPECT_EQ(renderTeachingSession(fresh),
            "session: teach-patchbit-codereview-1\ntrainee: patchbit\nteacher: ledger\nspecialism: Code Review\n"
            "initiator: client-a\nstatus: active\nscore: 0\nbaseline-policy: policy-v2-1\nproposed-policy: \n"
            "guidance: be concise\nevidence: \nupdated: 2026-12-27T08:00:00Z\n");
  EXPECT_NE(renderTeachingSession(session("x", "y", -5)).find("\nscore: -5\n"), std::string::npos);
  EXPECT_EQ(renderTeachingSession(TeachingSession{}),
            "session: \ntrainee: \nteacher: \nspecialism: \ninitiator: \nstatus: \nscore: 0\nbaseline-policy: \n"
            "proposed-policy: \nguidance: \nevidence: \nupdated: \n");
  // The view shows the policy hashes but leaves out the context texts.
  EXPECT_EQ(renderTeachingSession(fresh).find("base ctx"), std::string::npos);
}

// The text form names each field, escapes nothing here but quotes its strings, and writes a
// negative number without parentheses inside a record. An optional value is wrapped as "Just
// (...)", and list items are joined by a comma with no blank after it.
TEST(TeachingTextForms, RecordsArgumentsAndLists) {
  const TeachingSession s{"i", "t", "", "", "", "", "", "", "", "", "", -1, "", ""};
  EXPECT_EQ(corvane::textform::show(s),
            "TeachingSession {tsId = \"i\", tsTrainee = \"t\", tsTeacher = \"\", tsSpecialism = \"\", "
            "tsInitiator = \"\", tsStatus = \"\", tsGuidance = \"\", tsBaselineContext = \"\", tsBaselineHash = \"\", "
            "tsProposedContext = \"\", tsProposedHash = \"\", tsScore = -1, tsEvidence = \"\", tsStamp = \"\"}");
  const TeachingQualification q{"a", "b", "passed", 7, "e", "h", "s"};
  EXPECT_EQ(corvane::textform::show(std::optional<TeachingQualification>(q)),
            "Just (TeachingQualification {tqTeacher = \"a\", tqSpecialism = \"b\", tqStatus = \"passed\", tqScore = 7, "
            "tqEvidence = \"e\", tqPolicyHash = \"h\", tqStamp = \"s\"})");
  const auto list = corvane::textform::show(std::vector<TeachingQualification>{q, q});
  EXPECT_TRUE(list.starts_with("[TeachingQualification {tqTeacher = ")) << list;
  EXPECT_NE(list.find("\"s\"},TeachingQualification {"), std::string::npos) << list;
}

TEST_F(TeachingLedgers, QualificationsAreAppended) {
  EXPECT_TRUE(readTeachingQualifications().value().empty());
  EXPECT_EQ(file(qualificationFile), kQualificationHeader);
  // The tab inside the specialism must become a blank, and the stamp passed in is replaced by the
  // clock's.
  ASSERT_TRUE(recordTeachingQualification({"ledger", "Code\tReview", "passed", -3, "e1", "policy-v2-9", "old"}).ok());
  EXPECT_EQ(file(qualificationFile),
            kQualificationHeader + "ledger\tCode Review\tpassed\t-3\te1\tpolicy-v2-9\t2026-12-27T08:00:00Z\n");

  // A last line without its line end, and lines that are no rows.
  store(qualificationFile, kQualificationHeader + "a\tb\tfailed\t1\te\th\ts\n" + "six\tb\tc\t1\te\th\n" +
                               "eight\tb\tc\t1\te\th\ts\tx\n" + "sp\tb\tc\t5 \te\th\ts\n" + "teacher\tb\tc\t1\te\th\ts\n" +
                               "\nlast\tb\tpassed\t2\te\th\ts");
  ASSERT_TRUE(recordTeachingQualification({"new", "b", "failed", 0, "e", "h", ""}).ok());
  const auto rows = readTeachingQualifications().value();
  // The two readable rows plus the new one. The append has to end the unfinished last line first,
  // or "last" and "new" would run together and neither would read back.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].tqTeacher, "a");
  EXPECT_EQ(rows[1], (TeachingQualification{"last", "b", "passed", 2, "e", "h", "s"}));
  EXPECT_EQ(rows[2].tqStamp, "2026-12-27T08:00:00Z");

  // An existing empty file gets no header.
  store(qualificationFile, "");
  ASSERT_TRUE(recordTeachingQualification({"x", "y", "passed", 1, "e", "h", ""}).ok());
  EXPECT_EQ(file(qualificationFile), "x\ty\tpassed\t1\te\th\t2026-12-27T08:00:00Z\n");
}

// One pass is enough, even when later rows for the same teacher and specialism failed. Both names
// must match in letter case, so "Ledger" finds nothing and the "parsing" row of quartz does not
// count for "Parsing".
TEST(QualificationPassed, AnyPassCountsAndNamesCompareExactly) {
  const std::vector<TeachingQualification> rows = {{"ledger", "Parsing", "passed", 9, "e", "h1", "s"},
                                                   {"ledger", "Parsing", "failed", 2, "e", "h2", "s"},
                                                   {"ledger", "Parsing", "failed", 1, "e", "h3", "s"},
                                                   {"quartz", "parsing", "passed", 9, "e", "h", "s"}};
  EXPECT_TRUE(qualificationPassed("ledger", "Parsing", rows));
  EXPECT_FALSE(qualificationPassed("Ledger", "Parsing", rows));
  EXPECT_FALSE(qualificationPassed("quartz", "Parsing", rows));
  EXPECT_FALSE(qualificationPassed("ledger", "Parsing", {}));
}

}  // namespace
}  // namespace frobbits::academy::teaching
