/*
 * Holds the built-in challenges and fragments and renders them as the text of the scrapheap
 * overview. Both tables live in function-local statics, built on first use and never changed, and
 * the lookups search them by exact id. The catalog text can be rendered for the built-in fragments
 * or for a list supplied by the caller, which is how the overview shows the whole pool.
 */
#include "frobbits/scrapheap/catalog.hpp"

namespace frobbits::scrapheap {

// The returned reference stays valid until the program ends. Table order is also listing order,
// and the ids are what users type and what ledger rows store, so renaming one cuts it off from
// rows already written.
const std::vector<ScrapChallenge>& scrapChallenges() {
  static const std::vector<ScrapChallenge> challenges = {
      {"scrapheap-fluid-timestep-001", "competitive fluid timestep",
       "Assemble a stable, efficient timestep proposal and state the engineering evidence required.", 7, 80},
      {"scrapheap-trader-net-profit-001", "net-profitable trading component",
       "Assemble a bounded trading component with risk controls and evidence for net profitability.", 8, 120},
      {"scrapheap-novel-abstraction-001", "novel higher-order abstraction",
       "Forage the heap and explain whether the assembly is a genuinely reusable abstraction rather than a renamed "
       "helper.",
       8, 100},
  };
  return challenges;
}

// These entries are only the built-in fragments; derived ones are stored elsewhere. The code field
// is plain text for prompts and is not run here.
const std::vector<ScrapFragment>& scrapFragments() {
  static const std::vector<ScrapFragment> fragments = {
      {"fragment-higher-order-handle-seed-001", "representation-hiding state handle prompt", "higher-order abstraction",
       "curated teaching seed; not an existing framework or earned discovery",
       "Explore whether observation and replacement can be separated behind a reusable representation-hiding handle."},
      {"fragment-rk4-001", "Runge-Kutta timestep", "numerics", "curated engineering seed",
       "stepRK4 :: (t -> y -> y) -> t -> t -> y -> y"},
      {"fragment-fluid-cfl-001", "CFL stability guard", "fluid solver", "curated engineering seed",
       "stableDt = min requestedDt (cflNumber * cellWidth / waveSpeed)"},
      {"fragment-risk-001", "position risk limiter", "trading", "curated finance seed",
       "riskLimitedSize equity riskBudget volatility = min riskBudget (equity * riskBudget / volatility)"},
      {"fragment-ring-buffer-001", "bounded ring buffer", "systems", "recovered code fragment",
       "pushBounded capacity item buffer = take capacity (item : buffer)"},
  };
  return fragments;
}

// The fixed usage text comes first, then one line per fragment. The code itself is left out, so a
// line reads "  fragment-risk-001 [trading] position risk limiter -- curated finance seed".
std::string scrapheapCatalogTextFor(const std::vector<ScrapFragment>& fragments) {
  std::string text =
      "scrapheap:\n"
      "  participation requires graduated Vadire status.\n"
      "  fragments remain provenance-bearing context, not silently landed source files.\n"
      "  forage: scrapheap-forage <operator>\n"
      "  reorganize: scrapheap-reorganize <operator> <fragment-id> <target-domain>\n"
      "  assemble: scrapheap-assemble <operator> <challenge-id> <fragment-id,fragment-id,...>\n"
      "  assess: scrapheap-assess <activity-id>\n"
      "  Mirelant calls are free; one wallet unit records subsidised institutional overhead.\n";
  for (const auto& f : fragments)
    text += "  " + f.fragmentId + " [" + f.fragmentDomain + "] " + f.fragmentTitle + " -- " + f.fragmentProvenance + "\n";
  return text;
}

std::string scrapheapCatalogText() { return scrapheapCatalogTextFor(scrapFragments()); }

std::string scrapheapChallengesText() {
  std::string text = "scrapheap challenges:\n";
  for (const auto& c : scrapChallenges())
    text += "  " + c.scrapChallengeId + " prize=" + std::to_string(c.scrapChallengePrize) +
            " threshold=" + std::to_string(c.scrapChallengeThreshold) + " -- " + c.scrapChallengeTitle + "\n";
  return text;
}

// Returns a copy, or nothing for an unknown id; the assemble route turns the latter into its
// "unknown challenge" answer. The match is exact, including case.
std::optional<ScrapChallenge> lookupScrapChallenge(std::string_view id) {
  for (const auto& c : scrapChallenges())
    if (c.scrapChallengeId == id) return c;
  return std::nullopt;
}

// Searches the built-in table alone, so the id of a derived fragment is not found here. The
// reorganize route uses lookupAnyFragment instead.
std::optional<ScrapFragment> lookupFragment(std::string_view id) {
  for (const auto& f : scrapFragments())
    if (f.fragmentId == id) return f;
  return std::nullopt;
}

}  // namespace frobbits::scrapheap
