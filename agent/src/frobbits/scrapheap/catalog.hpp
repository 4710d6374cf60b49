#pragma once
// Frobbits.Scrapheap.Catalog: the scrapheap's fixed catalogue: the three curated challenges and
// the five curated fragments, the catalogue and challenge listings, and the look-ups by id.
// Constant data and pure texts; the institution's lane matches these ids character for
// character.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace frobbits::scrapheap {

struct ScrapChallenge {
  std::string scrapChallengeId;
  std::string scrapChallengeTitle;
  std::string scrapChallengeBrief;
  std::int64_t scrapChallengeThreshold = 0;  // the lowest judge score (0 to 10) that wins
  std::int64_t scrapChallengePrize = 0;      // wallet units paid for an awarded assembly
  bool operator==(const ScrapChallenge&) const = default;
};
CORVANE_RECORD(ScrapChallenge, scrapChallengeId, scrapChallengeTitle, scrapChallengeBrief, scrapChallengeThreshold,
               scrapChallengePrize)

// A code fragment, curated or derived by a reorganization.
struct ScrapFragment {
  std::string fragmentId;
  std::string fragmentTitle;
  std::string fragmentDomain;
  std::string fragmentProvenance;
  std::string fragmentCode;
  bool operator==(const ScrapFragment&) const = default;
};
CORVANE_RECORD(ScrapFragment, fragmentId, fragmentTitle, fragmentDomain, fragmentProvenance, fragmentCode)

const std::vector<ScrapChallenge>& scrapChallenges();
const std::vector<ScrapFragment>& scrapFragments();
// Eight fixed lines, then "  <id> [<domain>] <title> -- <provenance>" per fragment given.
std::string scrapheapCatalogTextFor(const std::vector<ScrapFragment>& fragments);
std::string scrapheapCatalogText();
// The whole answer of `scrapheap-challenges` (four lines).
std::string scrapheapChallengesText();
// Exact look-ups among the curated entries only.
std::optional<ScrapChallenge> lookupScrapChallenge(std::string_view id);
std::optional<ScrapFragment> lookupFragment(std::string_view id);

}  // namespace frobbits::scrapheap
