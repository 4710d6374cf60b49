#pragma once
// Frobbits.Scrapheap: the fragment pool as the scrapheap's commands see it, the three work
// prompts sent to Pallex (forage, reorganize, assembly) and the `scrapheap` overview.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/scrapheap/catalog.hpp"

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

}  // namespace frobbits::scrapheap
