// The scrapheap's ground: its catalogue, the activity ledger, the derived-fragment store and
// pool, the work prompts and the listings.
#include <gtest/gtest.h>

#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/scrapheap.hpp"
#include "frobbits/scrapheap/fragments.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "scratch_world.hpp"

namespace frobbits::scrapheap {
namespace {

namespace fs = std::filesystem;

// Expected whenever the evaluation root cannot be found; recorders and loaders return it as their
// error, and the routes print it after "error: ".
const std::string kRootMessage = "frobbit.config not found near executable or working directory";
// The first line of the fragment store, with the line feed the constant lacks.
const std::string kFragmentHeader = std::string(fragmentHeader) + "\n";

std::vector<std::string> lines(const std::string& text) { return corvane::files::splitLines(text); }

TEST(ScrapheapCatalog, ListingsAndLookups) {
  const auto catalogue = lines(scrapheapCatalogText());
  // Eight fixed lines and then five curated fragments, so index 8 is the first fragment. The 7 in
  // the store test below rests on the same five.
  ASSERT_EQ(catalogue.size(), 13u);
  EXPECT_EQ(catalogue[8],
            "  fragment-higher-order-handle-seed-001 [higher-order abstraction] representation-hiding state handle "
            "prompt -- curated teaching seed; not an existing framework or earned discovery");
  EXPECT_EQ(catalogue[9], "  fragment-rk4-001 [numerics] Runge-Kutta timestep -- curated engineering seed");
  // With no fragments the fixed lines remain, and the full catalogue begins with exactly this
  // text.
  const auto fixed = scrapheapCatalogTextFor({});
  EXPECT_EQ(lines(fixed).size(), 8u);
  EXPECT_TRUE(scrapheapCatalogText().starts_with(fixed));
  // The fields are id, title, domain, provenance and code. The code is left out of the listing,
  // which keeps an entry to one line, and an empty domain still shows its brackets.
  EXPECT_TRUE(scrapheapCatalogTextFor({{"x", "t", "", "p", "never\tshown"}}).ends_with("\n  x [] t -- p\n"));
  EXPECT_EQ(scrapheapChallengesText(),
            "scrapheap challenges:\n"
            "  scrapheap-fluid-timestep-001 prize=80 threshold=7 -- competitive fluid timestep\n"
            "  scrapheap-trader-net-profit-001 prize=120 threshold=8 -- net-profitable trading component\n"
            "  scrapheap-novel-abstraction-001 prize=100 threshold=8 -- novel higher-order abstraction\n");
  EXPECT_EQ(lookupScrapChallenge("scrapheap-fluid-timestep-001")->scrapChallengePrize, 80);
  // Lookups compare the id exactly: no folding of letter case and no trimming.
  EXPECT_FALSE(lookupScrapChallenge("SCRAPHEAP-FLUID-TIMESTEP-001"));
  EXPECT_FALSE(lookupScrapChallenge("scrapheap-fluid-timestep-001 "));
  EXPECT_EQ(lookupFragment("fragment-ring-buffer-001")->fragmentProvenance, "recovered code fragment");
  // An id of the shape given to derived fragments is not found among the curated ones.
  EXPECT_FALSE(lookupFragment("fragment-foraged-x-1"));
}

TEST(ScrapheapActivityRows, ParseTable) {
  // The nine columns are id, operator, challenge, status, spend, reward, evidence, hash and stamp.
  const std::string good = "scrap-forage-x\to\tforage\tforaged\t1\t0\te\th\ts";
  const auto withSpend = [&](const std::string& spend) {
    return "scrap-forage-x\to\tforage\tforaged\t" + spend + "\t0\te\th\ts";
  };
  // In order: eight columns, ten columns, an empty line, four spends that are not accepted as
  // whole numbers, and a heading row. The last has valid numbers on purpose, so it is the word
  // "activity-id" in the first column that rules it out.
  for (const std::string& skipped :
       {good.substr(0, good.rfind('\t')), good + "\tx", std::string(), withSpend(""), withSpend("1.5"), withSpend("1 "),
        withSpend("+1"), std::string("activity-id\to\tc\ts\t1\t0\te\th\ts")})
    EXPECT_EQ(parseStored(skipped), std::nullopt) << skipped;
  // The number reader is lenient in front and strict behind: leading blanks and a blank after the
  // minus sign pass, while "1 " and "+1" were refused above.
  EXPECT_EQ(parseStored(withSpend(" 7"))->activitySpend, 7);
  EXPECT_EQ(parseStored(withSpend("-3"))->activitySpend, -3);
  EXPECT_EQ(parseStored(withSpend("- 3"))->activitySpend, -3);
  // An empty cell keeps its place, so the count of nine holds and the row is written back
  // unchanged, with a line feed added.
  const auto emptyEvidence = parseStored("a\to\tc\ts\t1\t0\t\th\ts");
  ASSERT_TRUE(emptyEvidence);
  EXPECT_EQ(emptyEvidence->activityEvidence, "");
  EXPECT_EQ(renderStored(*emptyEvidence), "a\to\tc\ts\t1\t0\t\th\ts\n");
  // The listing leaves out the hash and the stamp.
  EXPECT_EQ(renderDisplay(*parseStored(good)),
            "  scrap-forage-x operator=o challenge=forage status=foraged spend=1 reward=0 evidence=e");
}

TEST(ScrapheapActivities, AppendsAndTheListing) {
  frobbits::testing::EvaluationWorld world;
  EXPECT_EQ(scrapheapActivitiesRoute(), "scrapheap activities:\n");
  // Listing an absent ledger must not create the evaluation folder.
  EXPECT_FALSE(fs::exists(world.evaluationRoot()));
  ASSERT_TRUE(recordScrapActivity("scrap-forage-x", "o", "forage", "foraged", 1, 0, "e", "h").ok());
  // Moves the fixed clock on by five seconds, so the second row shows that the stamp is taken at
  // the time of writing.
  frobbits::testing::EvaluationWorld::at("2026-12-27T08:00:05Z");
  // The same id again is appended as a new row; the first row stays as it was.
  ASSERT_TRUE(recordScrapActivity("scrap-forage-x", "o", "forage", "assessed", 1, -3, "e2", "h").ok());
  EXPECT_EQ(world.evaluationFile("scrapheap-activities.tsv"),
            std::string(activityHeader) + "scrap-forage-x\to\tforage\tforaged\t1\t0\te\th\t2026-12-27T08:00:00Z\n" +
                "scrap-forage-x\to\tforage\tassessed\t1\t-3\te2\th\t2026-12-27T08:00:05Z\n");
  EXPECT_EQ(scrapheapActivitiesRoute(),
            "scrapheap activities:\n"
            "  scrap-forage-x operator=o challenge=forage status=foraged spend=1 reward=0 evidence=e\n"
            "  scrap-forage-x operator=o challenge=forage status=assessed spend=1 reward=-3 evidence=e2\n");
  // The heading belongs to creating the file, not to its being empty: an existing empty ledger
  // gets the bare row.
  world.write(".frobbits-evaluation/scrapheap-activities.tsv", "");
  ASSERT_TRUE(recordScrapActivity("a", "o", "c", "s", 1, 0, "e", "h").ok());
  EXPECT_EQ(world.evaluationFile("scrapheap-activities.tsv"), "a\to\tc\ts\t1\t0\te\th\t2026-12-27T08:00:05Z\n");
}

TEST(ScrapheapWithoutConfiguration, NothingIsCreated) {
  // A plain scratch world has no "frobbit.config", so the evaluation root cannot be found.
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(scrapheapActivitiesRoute(), "scrapheap-activities: unavailable\nerror: " + kRootMessage);
  EXPECT_EQ(scrapheapRoute(), "scrapheap: unavailable\nerror: " + kRootMessage);
  EXPECT_EQ(recordScrapActivity("a", "o", "c", "s", 1, 0, "e", "h").error(), kRootMessage);
  EXPECT_EQ(recordDerivedFragment("s", "o", "d", "c", "e", "h").error(), kRootMessage);
  // This fails even though the id is a curated one, because loading needs the stored fragments as
  // well.
  EXPECT_EQ(loadFragments({"fragment-rk4-001"}).error(), kRootMessage);
  // This call has no way to report the error here and gives an empty list instead.
  EXPECT_TRUE(scrapFragmentCandidates().empty());
  // Refused calls must leave nothing behind, neither a folder nor a file.
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST(ScrapheapFragments, DerivedFragmentsAreStoredOncePerOperatorAndHash) {
  frobbits::testing::EvaluationWorld world;
  // Unlike listing the activities, reading the fragments creates the store with its heading line.
  // With nothing stored, the pool is the curated list.
  EXPECT_EQ(readAllScrapFragments().value(), scrapFragments());
  EXPECT_EQ(world.evaluationFile("scrapheap-fragments.tsv"), kFragmentHeader);

  // Holds a line feed, a tab and a carriage return, which would all break a row of tab-separated
  // columns.
  const std::string code = "line one\n\tindented\r\nend";
  const auto first = recordDerivedFragment("fragment-rk4-001", "quartz", "fluid", code, "ev-1.txt", "77-3");
  ASSERT_TRUE(first.ok()) << first.error();
  // The id is made from operator and hash, which is what makes the pair unique in the store. The
  // returned fragment still has the code as it was given.
  EXPECT_EQ(*first, (ScrapFragment{"fragment-foraged-quartz-77-3", "foraged derivative of fragment-rk4-001", "fluid",
                                   "derived by quartz from fragment-rk4-001; evidence=ev-1.txt", code}));
  // In the file each of those control characters has become one blank, so "\n\t" and "\r\n" both
  // turn into two blanks. The original line breaks cannot be recovered from the store.
  const std::string row = "fragment-foraged-quartz-77-3\tforaged derivative of fragment-rk4-001\tfluid\tderived by "
                          "quartz from fragment-rk4-001; evidence=ev-1.txt\tline one  indented  end\tev-1.txt\t"
                          "2026-12-27T08:00:00Z";
  EXPECT_EQ(world.evaluationFile("scrapheap-fragments.tsv"), kFragmentHeader + row + "\n");

  // Same operator and hash: nothing written, the stored fragment comes back as read.
  const auto again = recordDerivedFragment("fragment-risk-001", "quartz", "trading", "other", "ev-2.txt", "77-3");
  // The domain is still "fluid" although "trading" was passed, so the new arguments were ignored
  // altogether.
  EXPECT_EQ(again->fragmentDomain, "fluid");
  EXPECT_EQ(again->fragmentCode, "line one  indented  end");
  EXPECT_EQ(world.evaluationFile("scrapheap-fragments.tsv"), kFragmentHeader + row + "\n");

  const auto longOne = recordDerivedFragment("s", "quartz", "d", std::string(5000, 'z'), "e", "h2");
  // The code is cut to 4000 characters, and here the returned fragment is cut as well, not just
  // the stored row.
  EXPECT_EQ(longOne->fragmentCode.size(), 4000u);
  EXPECT_EQ(readStoredScrapFragments().value().back().storedFragment.fragmentCode, std::string(4000, 'z'));
  // Five curated fragments and two stored ones.
  EXPECT_EQ(readAllScrapFragments().value().size(), 7u);

  const auto stored = readStoredScrapFragments().value().front();
  const auto candidate = fragmentCandidate(stored);
  EXPECT_EQ(candidate.candidateRef.sourceKey, "scrapheap/fragment/fragment-foraged-quartz-77-3");
  EXPECT_EQ(candidate.candidateRef.trust, ring::TrustClass::TrustLanded);
  // The digest covers the whole stored row without its line feed, so a change in any column, the
  // stamp included, gives another hash.
  EXPECT_EQ(candidate.candidateRef.contentHash, corvane::contentDigest(row));
  EXPECT_EQ(candidate.candidateSummary, "foraged derivative of fragment-rk4-001 fluid");
  EXPECT_EQ(candidate.candidateContent,
            "derived by quartz from fragment-rk4-001; evidence=ev-1.txt\nline one  indented  end\nEVIDENCE: ev-1.txt\n");
  // Two, not seven: curated fragments are not offered as candidates.
  EXPECT_EQ(scrapFragmentCandidates().size(), 2u);
}

TEST(ScrapheapFragments, RowsThatAreNoFragments) {
  // Six columns, eight columns, an empty line, and the heading recognised by its first cell. A
  // fragment row has seven.
  for (const char* line : {"a\tb\tc\td\te\tf", "a\tb\tc\td\te\tf\tg\th", "", "fragment-id\tb\tc\td\te\tf\tg"})
    EXPECT_EQ(fragmentFromRow(line), std::nullopt) << line;
  // An empty column is allowed as long as it is there.
  EXPECT_EQ(fragmentFromRow("a\tb\t\td\te\tf\tg")->storedFragment.fragmentDomain, "");
}

TEST(ScrapheapPool, ListingResolutionAndShadowing) {
  frobbits::testing::EvaluationWorld world;
  // A stored row that uses the id of a curated fragment.
  world.write(".frobbits-evaluation/scrapheap-fragments.tsv",
              kFragmentHeader + "fragment-rk4-001\tstored rk4\tnumerics\tshadowed\tcode\te\ts\n");
  const auto overview = scrapheapRoute();
  EXPECT_EQ(overview, scrapheapCatalogTextFor(readAllScrapFragments().value()) + "\n" + scrapheapChallengesText());
  // The listing shows the stored row under that id, although the lookups below resolve the id to
  // the curated fragment.
  EXPECT_NE(overview.find("\n  fragment-rk4-001 [numerics] stored rk4 -- shadowed\n"), std::string::npos);
  EXPECT_EQ(lookupAnyFragment("fragment-rk4-001")->value(), *lookupFragment("fragment-rk4-001"));
  // Not finding an id is a success with an empty value here; for loadFragments it is an error.
  EXPECT_EQ(lookupAnyFragment("nothing").value(), std::nullopt);

  // Repeated ids are not merged; the fragment comes back once per request.
  const auto twice = loadFragments({"fragment-rk4-001", "fragment-rk4-001"}).value();
  EXPECT_EQ(twice, (std::vector<ScrapFragment>{*lookupFragment("fragment-rk4-001"), *lookupFragment("fragment-rk4-001")}));
  // One unknown id fails the whole request, and the known fragment is not returned.
  EXPECT_EQ(loadFragments({"fragment-rk4-001", "nothing"}).error(), "one or more fragment ids are unknown");
  EXPECT_TRUE(loadFragments({}).value().empty());
}

TEST(ScrapheapPrompts, LineForLine) {
  std::vector<ScrapFragment> pool = scrapFragments();
  // Pads the five curated fragments to 30. Entry s0 lands at index 5, so the last of the first 24,
  // index 23, is s18.
  for (int i = 0; pool.size() < 30; ++i) pool.push_back({"s" + std::to_string(i), "t", "d", "p", "c"});
  const std::vector<ScrapFragment> first24(pool.begin(), pool.begin() + 24);
  const auto forage = foragePrompt(first24);
  // One instruction line and one line for each of the 24 fragments.
  EXPECT_EQ(lines(forage).size(), 25u);
  EXPECT_TRUE(forage.starts_with("Forage these partially organised fragments for reusable relationships. Return "
                                 "fragment ids, discarded fragments, a novel connection, and the next assembly "
                                 "hypothesis.\nfragment-higher-order-handle-seed-001 | "));
  EXPECT_TRUE(forage.ends_with("\ns18 | t | d | p | c\n"));

  // The line break in the code goes into the prompts as it is, so a fragment may take several
  // lines there.
  const ScrapFragment multi{"m", "title", "dom", "prov", "a\nb"};
  EXPECT_EQ(reorganizePrompt(multi, ""),
            "Reorganize this fragment into the requested context without claiming a filesystem edit.\nsource: m\n"
            "target-domain: \nprovenance: prov\ncontent: a\nb\n"
            "Return a reusable fragment, placement rationale, and dependency warning.\n");
  const auto challenge = *lookupScrapChallenge("scrapheap-fluid-timestep-001");
  const std::string closing =
      "State expected evidence, provenance, engineering tradeoffs, and explicit failure risks. Do not claim files were "
      "edited.\n";
  // Without fragments the heading stays and is followed by one blank line. With fragments the same
  // blank line separates the last of them from the closing text.
  EXPECT_EQ(assemblyPrompt(challenge, {}),
            "Assemble a novel bounded design for this Scrapheap challenge.\n" + challenge.scrapChallengeBrief +
                "\nFragments:\n\n" + closing);
  EXPECT_EQ(assemblyPrompt(challenge, {multi}),
            "Assemble a novel bounded design for this Scrapheap challenge.\n" + challenge.scrapChallengeBrief +
                "\nFragments:\nm | title | dom | prov | a\nb\n\n" + closing);
}

}  // namespace
}  // namespace frobbits::scrapheap
