/*
 * Pins the catalogue's challenge, category and bounty data, mostly by exact value, so a change to
 * that data usually needs a matching change here. The list functions hand out references to shared
 * lists, which is why some checks compare addresses and others contents. The challenge tests go
 * from order, through rules that hold for every entry, to the builder that fills the fixed fields.
 * The bounty tests follow one id through lookup, the world job with the same id, the workflow
 * steps and the printed text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "frobbits/catalog.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/text.hpp"

namespace frobbits {
namespace {

// Keeps list order and duplicates, so comparing two results checks the sequence and not just
// membership.
std::vector<std::string> ids(const std::vector<Challenge>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.challengeId);
  return out;
}

TEST(ChallengeCatalogue, ListsInTrackOrder) {
  const auto& all = allChallenges();
  ASSERT_EQ(all.size(), 21u);
  EXPECT_EQ(all.front().challengeId, "code-hs-001");
  // Index 15 is the first entry after the 15 coding challenges, so this line and the next fix
  // where the tracks meet: 15 + 3 + 3 = 21.
  EXPECT_EQ(all[15].challengeId, "assist-hs-001");
  EXPECT_EQ(all.back().challengeId, "retrieval-code-003");
  ASSERT_EQ(codingChallenges().size(), 15u);
  EXPECT_EQ(codingChallenges().back().challengeId, "code-hs-015");
  ASSERT_EQ(graduatedHaskellChallenges().size(), 12u);
  EXPECT_EQ(graduatedHaskellChallenges().front().challengeId, "code-hs-004");
  EXPECT_EQ(compilerAssistantChallenges().size(), 3u);
  EXPECT_EQ(retrievalChallenges().size(), 3u);

  // The coding list is the three hand-written ones followed by the graduated ones.
  std::vector<std::string> coding = ids(codingChallenges());
  // Skipping three entries is valid because the ASSERT above has already stopped the test unless
  // the coding list holds 15.
  EXPECT_EQ(std::vector<std::string>(coding.begin() + 3, coding.end()), ids(graduatedHaskellChallenges()));
  // The ids must run without a gap: i = 0 wants code-hs-001 and i = 14 wants code-hs-015. Each is
  // 11 characters plus the terminator, which fits in the 16 bytes of want.
  for (int i = 0; i < 15; ++i) {
    char want[16];
    std::snprintf(want, sizeof want, "code-hs-%03d", i + 1);
    EXPECT_EQ(coding[static_cast<std::size_t>(i)], want);
  }
  std::vector<std::string> joined = coding;
  for (const auto* l : {&compilerAssistantChallenges(), &retrievalChallenges()})
    for (const auto& c : *l) joined.push_back(c.challengeId);
  EXPECT_EQ(ids(all), joined);
  // A set drops repeats, so a size of 21 means no id occurs twice, even across tracks. The id
  // searches further down rely on that.
  EXPECT_EQ(std::set<std::string>(joined.begin(), joined.end()).size(), 21u);

  // Made once: a second call hands out the very same list.
  EXPECT_EQ(&allChallenges(), &all);
  EXPECT_EQ(allChallenges(), all);
}

TEST(ChallengeCatalogue, FirstUseFromSeveralThreadsSeesOneList) {
  std::vector<const std::vector<Challenge>*> seen(4);
  std::vector<std::thread> threads;
  // The vector has its full size before any thread starts and each thread writes only its own
  // slot, so no lock is needed. The index is captured by value because the loop goes on changing
  // it.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &allChallenges(); });
  for (auto& t : threads) t.join();
  for (const auto* s : seen) {
    // Compares pointers, not contents: two equal lists built separately would fail here.
    EXPECT_EQ(s, seen.front());
    EXPECT_EQ(s->size(), 21u);
  }
}

TEST(ChallengeCatalogue, EveryChallengeKeepsItsInvariants) {
  // Each row pairs the address of a shared list with the track name that all its entries must
  // carry.
  const std::pair<const std::vector<Challenge>*, std::string> tracks[] = {
      {&codingChallenges(), "coding"},
      {&compilerAssistantChallenges(), "compiler-assistant"},
      {&retrievalChallenges(), "intelligence-retrieval"},
  };
  // Counts entries over the three tracks. The comparison with allChallenges() after the loops
  // would fail if an entry were added to the full list but to none of these.
  std::size_t walked = 0;
  for (const auto& [list, track] : tracks) {
    for (const auto& c : *list) {
      ++walked;
      // The checks below run once per challenge, so the trace adds the id to a failure message
      // that would otherwise not tell which entry broke.
      SCOPED_TRACE(c.challengeId);
      EXPECT_EQ(c.challengeTrack, track);
      // The seed is derived from the id, so code-hs-001 must carry seed:code-hs-001:v1. Renaming a
      // challenge means changing both.
      EXPECT_EQ(c.challengeStableSeed, "seed:" + c.challengeId + ":v1");
      EXPECT_EQ(c.challengeMaxScore, 100);
      EXPECT_GE(c.challengeDifficultyBand, 1);
      EXPECT_LE(c.challengeDifficultyBand, 7);
      EXPECT_GT(c.challengeBudget, 0);
      EXPECT_FALSE(c.challengeTitle.empty());
      EXPECT_FALSE(c.challengePrompt.empty());
      EXPECT_FALSE(c.challengeEvidence.empty());
      std::int64_t total = 0;
      // Starting at 100 caps the first scoring entry. Each later entry may equal the one before
      // but not exceed it, so 25, 25, 25, 25 passes and 20, 30 does not.
      std::int64_t previous = 100;
      for (const auto& entry : c.challengeScoring) {
        // A scoring entry is a number, a blank and a description. The two ASSERTs end the test on
        // an entry with no blank, or with nothing after it, before its points are used.
        const auto blank = entry.find(' ');
        ASSERT_NE(blank, std::string::npos) << entry;
        ASSERT_LT(blank + 1, entry.size()) << entry;
        const std::int64_t points = std::stoll(entry.substr(0, blank));
        // stoll accepts more than plain digits: "025", "+25" and "25x" all parse as 25. Turning
        // the number back into text and comparing rejects such spellings.
        EXPECT_EQ(std::to_string(points), entry.substr(0, blank)) << entry;
        EXPECT_LE(points, previous) << entry;
        previous = points;
        total += points;
      }
      // The points must add up to the maximum score, as four entries of 25 do. A challenge with no
      // scoring entries totals 0 and fails here too.
      EXPECT_EQ(total, c.challengeMaxScore);
    }
  }
  EXPECT_EQ(walked, allChallenges().size());

  // Returns a copy, and a default Challenge for an unknown id, so a missing entry shows up as
  // failed comparisons below and not as a crash.
  const auto byId = [](const std::string& id) {
    for (const auto& c : allChallenges())
      if (c.challengeId == id) return c;
    return Challenge{};
  };
  EXPECT_EQ(byId("assist-hs-001").challengeScoring.size(), 5u);
  EXPECT_EQ(byId("retrieval-code-003").challengeScoring,
            (std::vector<std::string>{"25 searched all required surfaces", "25 no false positive",
                                      "25 budgeted termination", "25 actionable recommendation"}));
  const Challenge first = byId("code-hs-001");
  EXPECT_EQ(first.challengeTitle, "type-directed list repair");
  EXPECT_EQ(first.challengeBudget, 8);
  EXPECT_EQ(first.challengeDifficultyBand, 2);
  EXPECT_EQ(first.challengeEvidence,
            (std::vector<std::string>{"compiler diagnostic", "minimal patch", "re-run evidence", "diff summary"}));
  const Challenge last = byId("code-hs-015");
  EXPECT_EQ(last.challengeDifficultyBand, 7);
  EXPECT_EQ(last.challengeBudget, 20);
}

TEST(ChallengeCatalogue, HaskellChallengeFillsTheFixedFields) {
  // The two numbers are the difficulty band and then the budget, both integers, so swapping them
  // would still compile; 1 and 6 differ so that the test notices. Track, seed and maximum score
  // are not passed in and must come from the builder.
  const Challenge c = haskellChallenge("code-hs-004", 1, 6, "total list head", "p", {"e"}, {"100 all"});
  EXPECT_EQ(c.challengeTrack, "coding");
  EXPECT_EQ(c.challengeStableSeed, "seed:code-hs-004:v1");
  EXPECT_EQ(c.challengeMaxScore, 100);
  EXPECT_EQ(c.challengeDifficultyBand, 1);
  EXPECT_EQ(c.challengeBudget, 6);
  EXPECT_EQ(c.challengeTitle, "total list head");
  EXPECT_EQ(c.challengePrompt, "p");
  EXPECT_EQ(c.challengeEvidence, std::vector<std::string>{"e"});
  EXPECT_EQ(c.challengeScoring, std::vector<std::string>{"100 all"});
  const Challenge& catalogued = graduatedHaskellChallenges().front();
  // Rebuilds a catalogued entry from the seven values the builder takes. Equality of the whole
  // struct then shows that the fields it fills by itself match the catalogue as well.
  EXPECT_EQ(haskellChallenge(catalogued.challengeId, catalogued.challengeDifficultyBand, catalogued.challengeBudget,
                             catalogued.challengeTitle, catalogued.challengePrompt, catalogued.challengeEvidence,
                             catalogued.challengeScoring),
            catalogued);
}

TEST(ChallengeCatalogue, CategoryLists) {
  // Collects the names and checks the descriptions on the way. The check has to be an EXPECT,
  // because a failing ASSERT returns without a value and this lambda returns a vector.
  const auto firsts = [](const std::vector<NamedCategory>& list) {
    std::vector<std::string> out;
    for (const auto& [id, description] : list) {
      EXPECT_FALSE(description.empty()) << id;
      out.push_back(id);
    }
    return out;
  };
  EXPECT_EQ(firsts(benchmarkSuites()), (std::vector<std::string>{"compiler-corrections", "seed-test",
                                                                 "intelligence-retrieval", "cerebral-games",
                                                                 "morphism-trials"}));
  // The suite name and the challenge track are separate strings that must stay equal, so renaming
  // one means renaming the other.
  EXPECT_EQ(benchmarkSuites()[2].first, retrievalChallenges().front().challengeTrack);
  EXPECT_EQ(firsts(gameArenas()), (std::vector<std::string>{"checkers", "chess"}));
  EXPECT_EQ(firsts(morphismKinds()),
            (std::vector<std::string>{"context-pack", "header-policy", "validation-loop", "budget-policy"}));
}

TEST(BountyCatalogue, LookupIsExact) {
  ASSERT_EQ(vadireBounties().size(), 3u);
  // The index is the expected position in vadireBounties(), and nullopt means nothing may be
  // found. A different case, a trailing blank and the empty id all miss.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"bounty-yaml-parser-001", 0},
      {"bounty-toml-reader-001", 1},
      {"bounty-json-lines-001", 2},
      {"BOUNTY-JSON-LINES-001", std::nullopt},
      {"bounty-json-lines-001 ", std::nullopt},
      {"bounty-csv-001", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, index] : cases) {
    const auto found = lookupVadireBounty(id);
    // Comparing presence with an ASSERT comes first, since found is dereferenced below whenever an
    // index is expected.
    ASSERT_EQ(found.has_value(), index.has_value()) << id;
    if (index) {
      EXPECT_EQ(*found, vadireBounties()[*index]) << id;
    }
  }
  for (const auto& b : vadireBounties())
    EXPECT_EQ(b.bountySkills, (std::vector<std::string>{"haskell", "implementation", "accelerate"}));
}

TEST(BountyCatalogue, MatchesItsWorldJobs) {
  for (const auto& b : vadireBounties()) {
    // Without this flag a bounty with no matching job would pass, because the inner loop would
    // simply check nothing. That loop does not stop at the first match, so a second job with the
    // same id would be checked too.
    bool found = false;
    for (const auto& j : jobs()) {
      if (j.jobId != b.bountyId) continue;
      found = true;
      EXPECT_EQ(j.jobReward, b.bountyWinnerReward) << b.bountyId;
      EXPECT_EQ(j.jobComputeBudget, b.bountyMaxMirelantTurns) << b.bountyId;
    }
    EXPECT_TRUE(found) << b.bountyId;
  }
}

TEST(BountyCatalogue, PlanStepsByIdAlone) {
  // The plan for ids that have no steps of their own. It also has four steps, like two of the
  // bounties below, so the count alone cannot tell them apart and the contents are compared as
  // well.
  const std::vector<std::string> generic = {"plan module layout and acceptance checks",
                                            "implement core parser or validator logic", "add fixture tests",
                                            "compile and report evidence"};
  const std::pair<std::string, std::size_t> cases[] = {
      {"bounty-yaml-parser-001", 5}, {"bounty-toml-reader-001", 4}, {"bounty-json-lines-001", 4}};
  for (const auto& [id, count] : cases) {
    const auto steps = bountyWorkflowSteps(*lookupVadireBounty(id));
    EXPECT_EQ(steps.size(), count) << id;
    EXPECT_NE(steps, generic) << id;
    // Only the id chooses: the other fields of the bounty play no part.
    VadireBounty renamed;
    renamed.bountyId = id;
    EXPECT_EQ(bountyWorkflowSteps(renamed), steps) << id;
  }
  EXPECT_EQ(bountyWorkflowSteps(*lookupVadireBounty("bounty-yaml-parser-001")).back(),
            "add fixture roundtrip tests and report compile status");
  // The reverse of the check above: a complete real bounty under a foreign id falls back to the
  // generic plan, and an id in the wrong case counts as foreign.
  for (const char* other : {"bounty-csv-001", "", "BOUNTY-YAML-PARSER-001"}) {
    VadireBounty b = vadireBounties().front();
    b.bountyId = other;
    EXPECT_EQ(bountyWorkflowSteps(b), generic) << other;
  }
}

TEST(BountyCatalogue, CommandText) {
  const std::string text = catalog::vadireBountiesText();
  ASSERT_TRUE(text.ends_with("\n"));
  const auto lines = blockLines(text);
  // Counts newlines in the raw text, independently of how blockLines splits it. With the final
  // newline checked above, this means eight terminated lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "vadire-bounties:");
  EXPECT_EQ(lines[3],
            "  implement: challenge-accelerate-implement <workflow-id-or-bounty-id> <manager> [<veyrin.config> <repo> "
            "<positive-attempts>]");
  EXPECT_EQ(lines[5], "  bounty-yaml-parser-001: write a simple YAML parser turns<=25 winner=120 runner-up=40");
  EXPECT_EQ(lines[6], "  bounty-toml-reader-001: write a minimal TOML table reader turns<=20 winner=100 runner-up=30");
  EXPECT_EQ(lines[7], "  bounty-json-lines-001: write a JSON lines validator turns<=18 winner=90 runner-up=25");
  EXPECT_EQ(catalog::vadireBountiesText(), text);
}

}  // namespace
}  // namespace frobbits
