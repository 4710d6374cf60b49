/*
 * Exercises the experience ledger, a tab-separated file with a header line and thirteen fields a
 * row, from recording through reading to the listing and the candidate built from a row. Recording
 * cleans the fields, stamps the current time and appends the row unless its id is stored already.
 * That duplicate test sees what the reader sees, so a line the reader skips does not block an id.
 * The fixture gives each test its own evaluation root and a clock moved with at(), and the last
 * test lets two processes compete for one id.
 */
#include "frobbits/academy/experience.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corvane/core/clock.hpp"
#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "lock_waiters.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

namespace fs = std::filesystem;
using ring::TrustClass;

const std::string kHeader = std::string(experienceHeader) + "\n";

AcademyExperience row(std::string id, std::string agent = "wrench", std::int64_t score = 0) {
  // The stamp is old on purpose, so a test can tell that recording replaces it.
  return {std::move(id), std::move(agent), "s-1", "assessment", "parsing", "accepted", "careful", "hasty",
          "plan",        "material",       "ev",  score,        "2000-01-01T00:00:00Z"};
}

class Experience : public ::testing::Test {
 protected:
  static void at(const char* stamp) { frobbits::testing::EvaluationWorld::at(stamp); }
  fs::path ledger() const { return world_.evaluationRoot() / experienceFile; }
  std::string file() const { return world_.evaluationFile(experienceFile); }
  // Replaces the whole ledger, which lets a test plant lines the recorders would not write.
  void store(const std::string& body) const { world_.write(fs::path(".frobbits-evaluation") / experienceFile, kHeader + body); }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& r : readAcademyExperience().value()) out.push_back(r.experienceId);
    return out;
  }
  frobbits::testing::EvaluationWorld world_;
};

TEST(ExperienceWithoutConfiguration, NothingIsCreated) {
  frobbits::testing::ScratchWorld world;
  const std::string message = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readAcademyExperience().error(), message);
  EXPECT_EQ(recordAcademyExperience(row("x")).error(), message);
  EXPECT_EQ(recordInstitutionExperience("x", "a", "museum-study", "k", "observed", "m", "e", 0).error(), message);
  EXPECT_EQ(academyExperienceRoute(std::nullopt), "academy-experience: unavailable\nerror: " + message);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST_F(Experience, AFirstReadCreatesTheLedgerWithItsHeader) {
  // Even a listing creates the missing ledger here, unlike the listing of closed-loop attempts,
  // which leaves the disk as it was.
  EXPECT_EQ(academyExperienceRoute(std::nullopt), "academy-experience:\n  none\n");
  EXPECT_EQ(file(), kHeader);
  EXPECT_TRUE(readAcademyExperience().value().empty());
}

TEST_F(Experience, RecordingStampsAndKeepsOneRowPerId) {
  const auto first = recordAcademyExperience(row("e-1"));
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->experienceStamp, "2026-12-27T08:00:00Z");
  EXPECT_EQ(file(), kHeader + experienceRow(*first) + "\n");
  EXPECT_EQ(readAcademyExperience().value(), std::vector<AcademyExperience>{*first});

  at("2026-12-27T09:30:00Z");
  const auto before = file();
  auto again = row("e-1");
  again.experienceStatus = "returned";
  // The id is stored already, so the file stays the same, but the call succeeds and hands back its
  // own row. A caller cannot tell from this result that nothing was written; the ledger still says
  // accepted.
  const auto second = recordAcademyExperience(again);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(second->experienceStamp, "2026-12-27T09:30:00Z");
  EXPECT_EQ(second->experienceStatus, "returned");  // the call's own row, stamped

  ASSERT_TRUE(recordAcademyExperience(row("E-1")).ok());  // letter case makes a new id
  EXPECT_EQ(ids(), (std::vector<std::string>{"e-1", "E-1"}));
}

TEST_F(Experience, IdsCompareAsTheLedgerStoresThem) {
  struct Case {
    const char* name;
    std::string stored;  // ledger body before the two records
    std::string id;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      // A TAB or a line break in the id is stored as a blank: the second record finds it.
      {"tab in id", "", "a\tb", {"a b"}},
      {"line breaks in id", "", "a\r\nb", {"a  b"}},
      // The header's own first field never counts as a stored row.
      {"header id", "", "experience-id", {}},
      // A malformed line with the id is not a stored row.
      {"malformed stored line", "m\tonly\ttwelve\tfields\t\t\t\t\t\t\t0\tx\n", "m", {"m"}},
  };
  for (const auto& c : cases) {
    fs::remove(ledger());
    store(c.stored);
    ASSERT_TRUE(recordAcademyExperience(row(c.id)).ok()) << c.name;
    ASSERT_TRUE(recordAcademyExperience(row(c.id)).ok()) << c.name;
    EXPECT_EQ(ids(), c.after) << c.name;
    const auto text = file();
    const std::size_t lines = std::count(text.begin(), text.end(), '\n');
    // Header and one row make 2 lines, plus 1 for a planted malformed line. The id experience-id
    // gives 3: the reader skips such a row as a header, so the second record finds no duplicate
    // and is appended too.
    const std::size_t expected = c.id == "experience-id" ? 3 : 2 + (c.stored.empty() ? 0 : 1);
    EXPECT_EQ(lines, expected) << c.name << ":\n" << text;
  }
}

TEST_F(Experience, ValuesAreCleanedAndReadBack) {
  auto r = row("v");
  // Tab, line feed and carriage return each become one blank; a tab left in would shift the fields
  // and a line feed would split the row.
  r.experienceMaterial = "a\tb\nc\rd";
  r.experienceScore = -5;
  ASSERT_TRUE(recordAcademyExperience(r).ok());
  const auto back = readAcademyExperience().value().at(0);
  EXPECT_EQ(back.experienceMaterial, "a b c d");
  EXPECT_EQ(back.experienceScore, -5);
  EXPECT_NE(file().find("\ta b c d\tev\t-5\t2026-12-27T08:00:00Z\n"), std::string::npos);
}

TEST_F(Experience, TheReaderSkipsMalformedLines) {
  struct Case {
    std::string score;
    std::optional<std::int64_t> read;
  };
  // A blank before the number is accepted, one after it is not. A score that does not parse drops
  // the whole row rather than counting as 0.
  const Case scores[] = {{"", std::nullopt},    {"abc", std::nullopt}, {"1.5", std::nullopt}, {"7 x", std::nullopt},
                         {"7 ", std::nullopt},  {" 7", 7},             {"-3", -3},             {"0", 0}};
  const std::string twelve = "p\ta\ts\tk\tsp\tst\tg\tw\tc\tm\te\t1";
  // Lines to be skipped: bare text, one with 12 fields, one with 14, an empty one, and one with
  // the right 13 that starts like the header. The line added in the loop alone decides the row
  // count.
  const std::string other = "skipped lines:\n" + twelve + "\n" + twelve + "\t1\tz\n\nexperience-id\ta\ts\tk\tsp\tst\tg\tw\tc\tm\te\t1\tz\n";
  for (const auto& c : scores) {
    store(other + "id\ta\ts\tk\tsp\tst\tg\tw\tc\tm\te\t" + c.score + "\tz");  // no last line end
    const auto rows = readAcademyExperience().value();
    if (!c.read) {
      EXPECT_TRUE(rows.empty()) << '"' << c.score << '"';
    } else {
      ASSERT_EQ(rows.size(), 1u) << '"' << c.score << '"';
      EXPECT_EQ(rows[0].experienceScore, *c.read);
      EXPECT_EQ(rows[0].experienceStamp, "z");
    }
  }
}

TEST_F(Experience, EveryStoredLineRendersBackExactly) {
  std::string body;
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    // Varies what a parser may lose: empty fields, blanks at the ends, non-ASCII text, commas,
    // quotes, and a backslash followed by n that must stay two characters.
    const std::string line = "id-" + std::to_string(i) + "\t" + (i % 3 ? "wrench" : " é agent ") + "\t\t" +
                             "act" + std::string(i % 5, ' ') + "\tspec\tst\t\t,w,\t\"c\"\tm\\n" + std::to_string(i) +
                             "\tev\t" + std::to_string(i * 7919 - 500000) + "\t2026-01-01T00:00:00Z";
    // Kept without its line ending, so the odd lines, which end in CR LF, prove that the reader
    // drops the CR as well.
    lines.push_back(line);
    body += line + (i % 2 ? "\r\n" : "\n");
  }
  store(body);
  const auto rows = readAcademyExperience().value();
  ASSERT_EQ(rows.size(), lines.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(experienceRow(rows[i]), lines[i]);
}

TEST(ResponseField, Table) {
  struct Case {
    const char* label;
    const char* reply;
    const char* value;
  };
  // The label has to start the line in the same case, and the first such line wins. Blanks right
  // after it are dropped, but a tab there stays, as do trailing blanks and the CR of a CR LF line.
  // An empty label fits at once and returns the first line.
  const Case cases[] = {
      {"STRENGTHS:", "STRENGTHS:   tidy proofs\n", "tidy proofs"},
      {"STRENGTHS:", "STRENGTHS:\t tidy", "\t tidy"},
      {"STRENGTHS:", "  STRENGTHS: indented\nstrengths: lower\n", ""},
      {"WEAKNESSES:", "x\nWEAKNESSES: first\nWEAKNESSES: second\n", "first"},
      {"STRENGTHS:", "STRENGTHS: crlf\r\nnext\r\n", "crlf\r"},
      {"TRAINING-PLAN:", "TRAINING-PLAN: step one\n  step two\n", "step one"},
      {"STRENGTHS:", "STRENGTHS: trailing  ", "trailing  "},
      {"STRENGTHS:", "", ""},
      {"", "first line\nsecond", "first line"},
  };
  for (const auto& c : cases) EXPECT_EQ(responseField(c.label, c.reply), c.value) << c.reply;
}

TEST_F(Experience, RecordersFillTheirFields) {
  // Strengths, weaknesses and coursework come from the labelled lines of the reply; the material
  // is a fixed sentence, not the reply.
  const auto assessed = recordTeachingAssessment(
      "s-proposal-1", "s", "wrench", "parsing", "accepted",
      "intro\nSTRENGTHS: tidy\nWEAKNESSES: slow\nTRAINING-PLAN: drills\n", "s-proposal-1-transcript.txt", 85);
  EXPECT_EQ(*assessed, (AcademyExperience{"s-proposal-1", "wrench", "s", "assessment", "parsing", "accepted", "tidy",
                                          "slow", "drills", "Director-of-studies assessment and coursework indication.",
                                          "s-proposal-1-transcript.txt", 85, "2026-12-27T08:00:00Z"}));
  const std::string longText(5000, 'x');
  // An exposure keeps its whole text of 5000 characters, where the coursework and institution
  // recorders cut at 4000.
  const auto exposed = recordTeachingExposure("s-direct-1", "s", "wrench", "parsing", "why?", longText, "ev");
  EXPECT_EQ(exposed->experienceMaterial, longText);
  EXPECT_EQ(exposed->experienceStatus, "observed");
  EXPECT_EQ(exposed->experienceCoursework, "why?");
  EXPECT_EQ(exposed->experienceActivity, "exposure");

  // Outputs are cut at 4000 code points, not bytes.
  const std::string e = "é";
  std::string of4000, of4001;
  // The letter takes two bytes in UTF-8, so this text is 8000 bytes and would come back halved if
  // bytes were counted. The z is code point 4001 and has to go.
  for (int i = 0; i < 4000; ++i) of4000 += e;
  of4001 = of4000 + "z";
  const auto passed = recordCourseworkOutcome("s-coursework-a", "s", "wrench", "parsing", "a", true, of4001, "ev");
  EXPECT_EQ(passed->experienceStatus, "completed");
  EXPECT_EQ(passed->experienceScore, 100);
  EXPECT_EQ(passed->experienceMaterial, of4000);
  // A failed outcome is stored as returned with score 0, and a text of exactly 4000 code points
  // stays whole.
  const auto failed = recordCourseworkOutcome("s-coursework-b", "s", "wrench", "parsing", "b", false, of4000, "ev");
  EXPECT_EQ(failed->experienceStatus, "returned");
  EXPECT_EQ(failed->experienceScore, 0);
  EXPECT_EQ(failed->experienceMaterial, of4000);

  const auto studied = recordInstitutionExperience("museum-study-wrench-x", "wrench", "museum-study", "kind",
                                                   "observed", of4001, "museum/x", 0);
  EXPECT_EQ(studied->experienceSession, "museum-study-wrench-x");
  EXPECT_EQ(studied->experienceMaterial, of4000);
  EXPECT_EQ(studied->experienceStrengths + studied->experienceWeaknesses + studied->experienceCoursework, "");
  // What the recorders return is what the ledger holds.
  const auto stored = readAcademyExperience().value();
  // Five records under five different ids; a repeated id would have been dropped and left fewer
  // rows.
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[4], *studied);
}

TEST(ExperienceTrust, OnlyFourStatusesAreLanded) {
  // The match is exact: a capital letter or a trailing blank turns accepted into a status that
  // counts as proposed.
  const std::pair<const char*, TrustClass> cases[] = {
      {"accepted", TrustClass::TrustLanded},   {"completed", TrustClass::TrustLanded},
      {"passed", TrustClass::TrustLanded},     {"directed", TrustClass::TrustLanded},
      {"observed", TrustClass::TrustProposed}, {"returned", TrustClass::TrustProposed},
      {"", TrustClass::TrustProposed},         {"Accepted", TrustClass::TrustProposed},
      {"accepted ", TrustClass::TrustProposed},
  };
  for (const auto& [status, trust] : cases) {
    auto r = row("t");
    r.experienceStatus = status;
    EXPECT_EQ(experienceTrust(r), trust) << '"' << status << '"';
  }
}

TEST(ExperienceCandidate, KeyHashContentAndHints) {
  auto r = row("e-9", "wrench", -4);
  r.experienceStrengths = "";
  const auto c = experienceCandidate(r);
  EXPECT_EQ(c.candidateRef.sourceClass, ring::SourceClass::SourceAcademyEvidence);
  EXPECT_EQ(c.candidateRef.sourceKey, "experience/wrench/e-9");
  // The hash is taken over the ledger line, not over the candidate's content, so a change in a
  // field the content leaves out, such as the session, still changes it.
  EXPECT_EQ(c.candidateRef.contentHash, corvane::contentDigest(experienceRow(r)));
  EXPECT_EQ(c.candidateRef.trust, TrustClass::TrustLanded);
  EXPECT_EQ(c.candidateSummary, "wrench assessment accepted parsing");
  EXPECT_EQ(c.candidateRelevanceHint, "wrench parsing assessment");
  EXPECT_EQ(c.candidateContent,
            "TRAINEE: wrench\nACTIVITY: assessment\nSTATUS: accepted\nSTRENGTHS: \nWEAKNESSES: hasty\n"
            "COURSEWORK: plan\nEXPERIENCE: material\nEVIDENCE: ev\nSCORE: -4\n");
  // The stamp is part of the hashed line.
  auto later = r;
  later.experienceStamp = "2000-01-01T00:00:01Z";
  EXPECT_NE(experienceCandidate(later).candidateRef.contentHash, c.candidateRef.contentHash);
}

TEST_F(Experience, TheListing) {
  ASSERT_TRUE(recordAcademyExperience(row("one", "wrench", -12)).ok());
  ASSERT_TRUE(recordAcademyExperience(row("two", "patchbit")).ok());
  ASSERT_TRUE(recordAcademyExperience(row("three", "wrench")).ok());
  const std::string block =
      "experience: one\ntrainee: wrench\nactivity: assessment\nspecialism: parsing\nstatus: accepted\n"
      "strengths: careful\nweaknesses: hasty\ncoursework: plan\nevidence: ev\nscore: -12\n"
      "recorded: 2026-12-27T08:00:00Z\n";
  EXPECT_EQ(renderAcademyExperience(readAcademyExperience().value()[0]), block);
  const auto wrench = academyExperienceRoute("wrench");
  // The row for patchbit lies between these two in the ledger, so the filter must drop it; an
  // empty line parts the entries.
  EXPECT_TRUE(wrench.starts_with("academy-experience:\n" + block + "\nexperience: three\n")) << wrench;
  EXPECT_EQ(wrench.find("s-1"), std::string::npos);       // the session is not shown
  EXPECT_EQ(wrench.find("material"), std::string::npos);  // nor the material
  const auto all = academyExperienceRoute(std::nullopt);
  EXPECT_LT(all.find("experience: one"), all.find("experience: two"));
  EXPECT_LT(all.find("experience: two"), all.find("experience: three"));
  EXPECT_EQ(academyExperienceRoute("patchbit"), "academy-experience:\n" +
                                                    renderAcademyExperience(readAcademyExperience().value()[1]) + "\n");
  // The filter compares with case, and no match reads like an empty ledger.
  EXPECT_EQ(academyExperienceRoute("Wrench"), "academy-experience:\n  none\n");
  const auto one = academyExperienceRoute("patchbit");
  // 13 is the title, the eleven lines of one entry and the empty line after it.
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 13);
}

// Two processes recording one id at once leave one row: the duplicate test and the append
// happen under the ledger's lock.
TEST_F(Experience, TwoProcessesRecordingOneIdLeaveOneRow) {
  ASSERT_TRUE(readAcademyExperience().ok());  // the ledger exists
  std::vector<pid_t> kids;
  {
    // Holding the lock makes both children queue before either can look at the ledger; the end of
    // this block lets them go.
    auto held = corvane::files::FileLock::acquire(ledger());
    ASSERT_TRUE(held.ok());
    for (int p = 0; p < 2; ++p) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      // _exit ends the child without atexit handlers or a flush of stdio buffers copied by fork,
      // and keeps it out of the rest of the test. Recording a duplicate also succeeds, so both
      // children should return 0.
      if (pid == 0) ::_exit(recordAcademyExperience(row("shared")).ok() ? 0 : 1);
      kids.push_back(pid);
    }
    // Waits until both children are blocked on the lock file. Released earlier, one could finish
    // before the other starts, and the race would not be tested.
    corvane::testing::awaitLockWaiters({ledger().string() + ".lock"}, 2);
  }
  // Has to come after the block: waiting for the children with the lock still held would not end.
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ids(), std::vector<std::string>{"shared"});
}

}  // namespace
}  // namespace frobbits::academy
