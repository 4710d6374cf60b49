#pragma once
// Frobbits.Scrapheap: the fragment pool as the scrapheap's commands see it, the three work
// prompts sent to Pallex (forage, reorganize, assembly) and the `scrapheap` overview.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/scrapheap/catalog.hpp"
#include "frobbits/types.hpp"

namespace frobbits::scrapheap {

// One "<id> | <title> | <domain> | <provenance> | <code>" entry per fragment, each followed by a
// line feed; nothing escaped.
std::string renderFragments(const std::vector<ScrapFragment>& fragments);
std::string foragePrompt(const std::vector<ScrapFragment>& fragments);
std::string reorganizePrompt(const ScrapFragment& fragment, std::string_view targetDomain);
std::string assemblyPrompt(const ScrapChallenge& challenge, const std::vector<ScrapFragment>& fragments);
// The fragments of the ids, in id order (an id given twice gives the fragment twice), or
// "one or more fragment ids are unknown", or the store's message.
corvane::Result<std::vector<ScrapFragment>> loadFragments(const std::vector<std::string>& ids);
// The whole report of `scrapheap`.
std::string scrapheapRoute();

// `scrapheap-assemble <operator> <challenge-id> <fragment-id,...>`: the Vadire gate, the
// challenge, the fragments, then one charged deep turn whose live answer lands as a record
// waiting for its judge. Every outcome is the answer text.
std::string scrapheapAssembleRoute(const std::string& operatorName, const std::string& challengeId,
                                   const std::string& fragmentList);
std::string assemble(const FrobbitOperator& profile, const ScrapChallenge& challenge,
                     const std::vector<ScrapFragment>& fragments);
std::string persistAssembly(const FrobbitOperator& profile, const ScrapChallenge& challenge, std::int64_t walletAfter,
                            const std::string& artifact, const std::string& gearText);

// `scrapheap-reorganize <operator> <fragment-id> <target-domain>`: one charged shallow turn that
// re-casts a fragment for another domain and stores the answer as a derived fragment.
std::string scrapheapReorganizeRoute(const std::string& operatorName, const std::string& fragmentId,
                                     const std::string& targetDomain);
std::string reorganize(const FrobbitOperator& profile, const ScrapFragment& fragment, const std::string& targetDomain);
std::string persistReorganization(const FrobbitOperator& profile, const ScrapFragment& fragment,
                                  const std::string& targetDomain, std::int64_t walletAfter,
                                  const std::string& artifact, const std::string& gearText);

// `scrapheap-forage <operator>`: one charged shallow turn over the first 24 fragments of the pool.
std::string scrapheapForageRoute(const std::string& operatorName);
std::string finishForage(const FrobbitOperator& profile, std::int64_t walletAfter,
                         const corvane::Result<std::pair<std::string, std::string>>& outcome);

}  // namespace frobbits::scrapheap
