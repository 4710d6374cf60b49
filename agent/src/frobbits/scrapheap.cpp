#include "frobbits/scrapheap.hpp"

#include "frobbits/scrapheap/fragments.hpp"

namespace frobbits::scrapheap {

std::string renderFragments(const std::vector<ScrapFragment>& fragments) {
  std::string text;
  for (const auto& f : fragments)
    text += f.fragmentId + " | " + f.fragmentTitle + " | " + f.fragmentDomain + " | " + f.fragmentProvenance + " | " +
            f.fragmentCode + "\n";
  return text;
}

std::string foragePrompt(const std::vector<ScrapFragment>& fragments) {
  return "Forage these partially organised fragments for reusable relationships. Return fragment ids, discarded "
         "fragments, a novel connection, and the next assembly hypothesis.\n" +
         renderFragments(fragments);
}

std::string reorganizePrompt(const ScrapFragment& fragment, std::string_view targetDomain) {
  return "Reorganize this fragment into the requested context without claiming a filesystem edit.\nsource: " +
         fragment.fragmentId + "\ntarget-domain: " + std::string(targetDomain) +
         "\nprovenance: " + fragment.fragmentProvenance + "\ncontent: " + fragment.fragmentCode +
         "\nReturn a reusable fragment, placement rationale, and dependency warning.\n";
}

std::string assemblyPrompt(const ScrapChallenge& challenge, const std::vector<ScrapFragment>& fragments) {
  return "Assemble a novel bounded design for this Scrapheap challenge.\n" + challenge.scrapChallengeBrief +
         "\nFragments:\n" + renderFragments(fragments) +
         "\nState expected evidence, provenance, engineering tradeoffs, and explicit failure risks. Do not claim files "
         "were edited.\n";
}

corvane::Result<std::vector<ScrapFragment>> loadFragments(const std::vector<std::string>& ids) {
  if (ids.empty()) return std::vector<ScrapFragment>{};
  // One read of the pool serves every id; each id takes the first fragment of the pool with it.
  const auto pool = readAllScrapFragments();
  if (!pool) return corvane::fail(pool.error());
  std::vector<ScrapFragment> found;
  for (const auto& id : ids) {
    const ScrapFragment* match = nullptr;
    for (const auto& f : pool.value())
      if (f.fragmentId == id) {
        match = &f;
        break;
      }
    if (!match) return corvane::fail("one or more fragment ids are unknown");
    found.push_back(*match);
  }
  return found;
}

std::string scrapheapRoute() {
  const auto pool = readAllScrapFragments();
  if (!pool) return "scrapheap: unavailable\nerror: " + pool.error();
  return scrapheapCatalogTextFor(pool.value()) + "\n" + scrapheapChallengesText();
}

}  // namespace frobbits::scrapheap
