/*
 * Checks the museum, which joins three curated exhibits with those earned and stored in a
 * TAB-separated ledger. Graduations and scrapheap results become stored rows, recorded once per
 * exhibit id; the listing, the study route and the ring candidates then read curated and stored
 * exhibits together. A study may also name a student, which adds a row to the separate academy
 * experience ledger. The Museum fixture gives each test its own evaluation world, while the row
 * format and the case without configuration are tested outside it.
 */
#include "frobbits/museum.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corvane/core/digest.hpp"
#include "frobbits/academy/experience.hpp"
#include "lock_waiters.hpp"
#include "scratch_world.hpp"

namespace frobbits::museum {
namespace {

namespace fs = std::filesystem;
using ring::TrustClass;

// This file never sets a clock, so the value has to agree with the time that rows get inside
// EvaluationWorld.
const std::string kStamp = "2026-12-27T08:00:00Z";
// The whole listing when nothing is stored. Stored exhibits are appended after it, so tests build
// their expectation as kHeading plus the extra lines.
const std::string kHeading =
    "museum:\n  study: museum-study <exhibit-id> [student]\n"
    "  curated examples are labelled; earned milestones require landed evidence.\n"
    "  header-patch-first-001 [header] patch-first header bundle -- curated foundation example\n"
    "  deep-ring-gearbox-001 [ring] deep-ring gearbox witness -- curated machine example\n"
    "  scrapheap-fluid-method-001 [numerics] fluid timestep fragment -- curated scrapheap seed\n";

class Museum : public ::testing::Test {
 protected:
  std::string ledger() const { return world_.evaluationFile("museum-exhibits.tsv"); }
  // The rows go in as given, so callers supply the line endings and can plant CRLF or malformed
  // lines.
  void store(const std::string& rows) const {
    world_.write(".frobbits-evaluation/museum-exhibits.tsv", std::string(museumHeader) + rows);
  }
  frobbits::testing::EvaluationWorld world_;
};

TEST_F(Museum, GraduationsAreStoredOncePerId) {
  EXPECT_EQ(museumRoute(), kHeading);
  EXPECT_FALSE(fs::exists(world_.evaluationRoot()));
  ASSERT_TRUE(recordMuseumGraduation("patchbit", "frobbit").ok());
  // The repeat reports success but leaves the ledger as it was; a caller cannot tell a new row
  // from a known one by the result.
  ASSERT_TRUE(recordMuseumGraduation("patchbit", "frobbit").ok());
  const std::string row = "graduation-patchbit-frobbit\tpatchbit completes frobbit academy milestone\tgraduation\t"
                          "earned from academy evidence\toperator=patchbit; academy-level=frobbit; evidence remains "
                          "in academy ledgers\t" + kStamp + "\n";
  EXPECT_EQ(ledger(), std::string(museumHeader) + row);
  ASSERT_TRUE(recordMuseumGraduation("patchbit", "vadire").ok());
  auto other = readMuseumExhibits().value()[0];
  // Only the id differs from the stored exhibit, and only by a capital. It still becomes a third
  // row, so ids are compared with case and equal titles do not matter.
  other.exhibitId = "Graduation-patchbit-frobbit";
  ASSERT_TRUE(appendMuseumExhibitOnce(other).ok());
  EXPECT_EQ(readMuseumExhibits().value().size(), 3u);
  EXPECT_EQ(museumRoute(), kHeading +
                               "  graduation-patchbit-frobbit [graduation] patchbit completes frobbit academy milestone "
                               "-- earned from academy evidence\n"
                               "  graduation-patchbit-vadire [graduation] patchbit completes vadire academy milestone "
                               "-- earned from academy evidence\n"
                               "  Graduation-patchbit-frobbit [graduation] patchbit completes frobbit academy milestone "
                               "-- earned from academy evidence\n");
}

TEST_F(Museum, ScrapheapExhibits) {
  struct Case {
    const char* status;
    std::int64_t score;
    const char* id;
    const char* title;
    const char* kind;
  };
  // Only the exact status "awarded" makes a win; "Awarded" takes the noteworthy form. Its id is
  // then scrapheap-noteworthy-a1, which the second case has stored, so three records leave two
  // rows and the score stays -1.
  const Case cases[] = {
      {"awarded", 9, "scrapheap-win-a1", "quartz wins scrapheap-fluid-timestep-001", "scrapheap-win"},
      {"noteworthy", -1, "scrapheap-noteworthy-a1", "quartz produces a noteworthy scrapheap-fluid-timestep-001 entry",
       "scrapheap-noteworthy"},
      {"Awarded", 2, "scrapheap-noteworthy-a1", "", ""},  // the noteworthy form, stored already
  };
  for (const auto& c : cases)
    ASSERT_TRUE(recordMuseumScrapheapEntry(c.status, "quartz", "scrapheap-fluid-timestep-001", "a1", c.score, 3, "e").ok());
  const auto stored = readMuseumExhibits().value();
  ASSERT_EQ(stored.size(), 2u);
  // The third case is left out because it stored nothing; its empty title and kind are never
  // compared.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(stored[i].exhibitId, cases[i].id);
    EXPECT_EQ(stored[i].exhibitTitle, cases[i].title);
    EXPECT_EQ(stored[i].exhibitKind, cases[i].kind);
    EXPECT_EQ(stored[i].exhibitProvenance, "earned from an independently assessed Scrapheap assembly");
    EXPECT_EQ(stored[i].exhibitStamp, kStamp);
  }
  EXPECT_EQ(stored[0].exhibitContent,
            "operator=quartz; challenge=scrapheap-fluid-timestep-001; activity=a1; score=9; novelty=3; evidence-ref=e");
  EXPECT_NE(stored[1].exhibitContent.find("; score=-1; "), std::string::npos);
  // This form takes no novelty argument, and the row shows 0 for it. The new activity a2 gives a
  // new id, hence a third row.
  ASSERT_TRUE(recordMuseumScrapheapWin("quartz", "c", "a2", 9, "e").ok());
  EXPECT_NE(readMuseumExhibits().value()[2].exhibitContent.find("score=9; novelty=0;"), std::string::npos);
}

TEST(MuseumRows, CleaningAndParsing) {
  // The TAB and the line feed in the title each become one blank, so the row keeps six cells on
  // one line. The empty content stays as an empty cell between two TABs.
  const MuseumExhibit odd{"x", "tab\there\nnewline", "k", "p", "", "s"};
  EXPECT_EQ(renderStored(odd), "x\ttab here newline\tk\tp\t\ts\n");
  EXPECT_EQ(parseStored("x\ttab here newline\tk\tp\t\ts"), (MuseumExhibit{"x", "tab here newline", "k", "p", "", "s"}));
  // Refused are five cells, seven cells, a trailing TAB that opens an empty seventh cell, an empty
  // line, and six cells whose first is "id".
  for (const char* line : {"a\tb\tc\td\te", "a\tb\tc\td\te\tf\tg", "a\tb\tc\td\te\tf\t", "", "id\tb\tc\td\te\tf"})
    EXPECT_EQ(parseStored(line), std::nullopt) << line;
}

TEST_F(Museum, StoredExhibitsReadBackAndListAfterTheCurated) {
  // The first row ends in CRLF, and its stamp must read back as "s1" without the carriage return.
  // The second has six cells but starts with "id", so it is skipped.
  store("deep-ring-gearbox-001\tstored gearbox\tring\tlanded\tstored content\ts1\r\nid\tnot\ta\trow\there\tx\n");
  const auto stored = readMuseumExhibits().value();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].exhibitStamp, "s1");
  const auto listing = museumRoute();
  // A stored exhibit with a curated id is not hidden: the listing shows both.
  EXPECT_EQ(listing, kHeading + "  deep-ring-gearbox-001 [ring] stored gearbox -- landed\n");
  // The curated exhibit wins the look-up.
  EXPECT_TRUE(museumStudyRoute("deep-ring-gearbox-001", std::nullopt).starts_with("museum-study: deep-ring gearbox witness\n"));

  const auto candidates = museumCandidates();
  // Three curated candidates come first, so index 3 is the stored exhibit.
  ASSERT_EQ(candidates.size(), 4u);
  EXPECT_EQ(candidates[1].candidateRef.trust, TrustClass::TrustProposed);
  EXPECT_EQ(candidates[3].candidateRef.trust, TrustClass::TrustLanded);
  EXPECT_EQ(candidates[3].candidateRef.sourceKey, "museum/deep-ring-gearbox-001");
  // The hash is taken over the row as rendered again, ending in a plain line feed, not over the
  // CRLF line in the file.
  EXPECT_EQ(candidates[3].candidateRef.contentHash,
            corvane::contentDigest("deep-ring-gearbox-001\tstored gearbox\tring\tlanded\tstored content\ts1\n"));
  EXPECT_EQ(candidates[3].candidateContent, "PROVENANCE: landed\nstored content\n");
  EXPECT_EQ(candidates[3].candidateSummary, "stored gearbox ring");
  EXPECT_EQ(candidates[3].candidateRelevanceHint, "ring");
}

TEST_F(Museum, StudiesShowTheExhibitAndRecordTheStudent) {
  const std::string body =
      "museum-study: patch-first header bundle\nid: header-patch-first-001\nkind: header\n"
      "provenance: curated foundation example\n";
  const std::string content =
      "content:\nfrobbitSystemHeaderFor PatchFirst: minimal governed diff when source context is sufficient.\n";
  // Without a student an empty line stands where the student and experience lines would be, and
  // nothing is written.
  EXPECT_EQ(museumStudyRoute("header-patch-first-001", std::nullopt), body + "\n" + content);
  EXPECT_FALSE(fs::exists(world_.evaluationRoot()));

  // Both runs answer "recorded", yet one experience row results, because its id is built from the
  // student and the exhibit.
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(museumStudyRoute("header-patch-first-001", "wrench"),
              body + "student: wrench\nexperience: recorded\n" + content);
  const auto rows = academy::readAcademyExperience().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (academy::AcademyExperience{"museum-study-wrench-header-patch-first-001", "wrench",
                                                 "museum-study-wrench-header-patch-first-001", "museum-study", "header",
                                                 "observed", "", "", "",
                                                 "frobbitSystemHeaderFor PatchFirst: minimal governed diff when "
                                                 "source context is sufficient.",
                                                 "museum/header-patch-first-001", 0, kStamp}));

  EXPECT_EQ(museumStudyRoute("scrapheap-fluid-method-001", "nobody"), "museum-study: agent not found: nobody");
  // Ids are neither trimmed nor folded; the refused id is echoed as it was typed.
  EXPECT_EQ(museumStudyRoute("header-patch-first-001 ", std::nullopt),
            "museum-study: unknown exhibit: header-patch-first-001 ");
  EXPECT_EQ(museumStudyRoute("Header-Patch-First-001", std::nullopt),
            "museum-study: unknown exhibit: Header-Patch-First-001");
  EXPECT_EQ(academy::readAcademyExperience().value().size(), 1u);

  const std::string longContent(5000, 'c');
  store("long-1\tlong one\tlong\tp\t" + longContent + "\ts\n");
  EXPECT_TRUE(museumStudyRoute("long-1", "wrench").ends_with("content:\n" + longContent + "\n"));
  // The reply shows all 5000 characters, while the experience row keeps the first 4000.
  EXPECT_EQ(academy::readAcademyExperience().value().back().experienceMaterial, longContent.substr(0, 4000));
}

TEST(MuseumWithoutConfiguration, UnavailableButCuratedCandidatesRemain) {
  frobbits::testing::ScratchWorld world;
  const std::string message = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(museumRoute(), "museum: unavailable\nerror: " + message);
  EXPECT_EQ(museumStudyRoute("header-patch-first-001", std::nullopt), "museum-study: unavailable\nerror: " + message);
  EXPECT_EQ(recordMuseumGraduation("a", "frobbit").error(), message);
  // The candidate list has no place for an error, so the missing configuration costs the stored
  // exhibits alone; both routes above report it instead.
  const auto candidates = museumCandidates();
  ASSERT_EQ(candidates.size(), 3u);
  for (const auto& c : candidates) {
    EXPECT_EQ(c.candidateRef.trust, TrustClass::TrustProposed);
    EXPECT_TRUE(c.candidateRef.sourceKey.starts_with("museum/"));
    EXPECT_TRUE(c.candidateContent.starts_with("PROVENANCE: "));
  }
  EXPECT_TRUE(fs::is_empty(world.root()));
}

// Two commands recording one exhibit at once store it once.
TEST_F(Museum, TwoRecordsOfOneIdAtOnceStoreOneRow) {
  ASSERT_TRUE(recordMuseumGraduation("other", "frobbit").ok());  // the ledger exists
  const auto lockFile = world_.evaluationRoot() / "museum-exhibits.tsv";
  std::vector<pid_t> kids;
  {
    // Holding the ledger's lock keeps both children from finishing before the other has started.
    // Once two waiters are seen on the .lock file, the end of this block releases them together.
    auto held = corvane::files::FileLock::acquire(lockFile);
    ASSERT_TRUE(held.ok());
    for (int p = 0; p < 2; ++p) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) ::_exit(recordMuseumGraduation("patchbit", "vadire").ok() ? 0 : 1);
      kids.push_back(pid);
    }
    corvane::testing::awaitLockWaiters({lockFile.string() + ".lock"}, 2);
  }
  // Waiting must come after the block: the children need the lock that it holds, so waiting inside
  // would never end.
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // One row from the setup and one from the two children.
  EXPECT_EQ(readMuseumExhibits().value().size(), 2u);
}

}  // namespace
}  // namespace frobbits::museum
