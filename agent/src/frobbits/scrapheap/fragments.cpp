/*
 * Turns derived fragments into tab-separated ledger rows and back, and joins them with the curated
 * catalogue into one pool. Reads pass the ledger text through storedIn and fragmentFromRow; a
 * write builds its row with fragmentRow and appends it only if the id is not yet stored. Both
 * directions rely on the same order of seven columns, so a change to one needs the same change in
 * the other and in the header.
 */
#include "frobbits/scrapheap/fragments.hpp"

#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::scrapheap {

namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

namespace {

constexpr std::size_t kCodeLimit = 4000;

// A line that does not parse is skipped without an error, which is also how the header drops out.
// The duplicate test in recordDerivedFragment sees the same rows as the readers do.
std::vector<StoredScrapFragment> storedIn(std::string_view text) {
  std::vector<StoredScrapFragment> stored;
  for (const auto line : corvane::lineFeedLines(text))
    if (auto row = fragmentFromRow(line)) stored.push_back(std::move(*row));
  return stored;
}

}  // namespace

std::string fragmentRow(const StoredScrapFragment& s) {
  const auto& f = s.storedFragment;
  return codec::joinTabs({f.fragmentId, f.fragmentTitle, f.fragmentDomain, f.fragmentProvenance, f.fragmentCode,
                          s.storedFragmentEvidence, s.storedFragmentStamp});
}

std::optional<StoredScrapFragment> fragmentFromRow(std::string_view line) {
  auto f = codec::splitOn('\t', line);
  if (f.size() != 7 || f[0] == "fragment-id") return std::nullopt;
  return StoredScrapFragment{
      {std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4])}, std::move(f[5]),
      std::move(f[6])};
}

Result<std::vector<StoredScrapFragment>> readStoredScrapFragments() {
  const auto text = codec::readLedger(fragmentFile, fragmentHeader);
  if (!text) return fail(text.error());
  return storedIn(text.value());
}

Result<std::vector<ScrapFragment>> readAllScrapFragments() {
  const auto stored = readStoredScrapFragments();
  if (!stored) return fail(stored.error());
  // Works on a copy, so the shared catalogue stays unchanged. Curated entries go in first, so
  // lookupAnyFragment prefers them when a stored row has the same id.
  std::vector<ScrapFragment> pool = scrapFragments();
  for (const auto& s : stored.value()) pool.push_back(s.storedFragment);
  return pool;
}

Result<std::optional<ScrapFragment>> lookupAnyFragment(std::string_view fragmentId) {
  const auto pool = readAllScrapFragments();
  if (!pool) return fail(pool.error());
  for (const auto& f : pool.value())
    if (f.fragmentId == fragmentId) return std::optional<ScrapFragment>(f);
  // An unknown id is a success holding nothing; an error means that the pool could not be read.
  return std::optional<ScrapFragment>();
}

Result<ScrapFragment> recordDerivedFragment(std::string_view sourceFragmentId, std::string_view operatorName,
                                            std::string_view targetDomain, std::string_view content,
                                            std::string_view evidenceRef, std::string_view transcriptHash) {
  const std::string stamp = codec::currentWorkflowStamp();
  // Operator and transcript hash alone make the id: "ann" and "ab12" give
  // "fragment-foraged-ann-ab12". The same pair with another source or domain therefore gets the
  // earlier fragment back.
  const std::string id = "fragment-foraged-" + std::string(operatorName) + "-" + std::string(transcriptHash);
  const std::string source(sourceFragmentId);
  const ScrapFragment fresh{id, "foraged derivative of " + source, std::string(targetDomain),
                            "derived by " + std::string(operatorName) + " from " + source + "; evidence=" +
                                std::string(evidenceRef),
                            corvane::utf8::take(content, kCodeLimit)};
  // Compared as the ledger stores it, so an id holding a TAB or a line break is found again.
  const std::string storedId = codec::workflowField(id);
  // Filled from inside the test when it finds the id. The test then returns false, which stops the
  // append, so this value alone tells the two outcomes apart at the end.
  std::optional<ScrapFragment> existing;
  auto appended = codec::appendLedgerIf(
      fragmentFile, fragmentHeader,
      [&](std::string_view text) {
        for (auto& s : storedIn(corvane::files::crlfToLf(std::string(text))))
          if (s.storedFragment.fragmentId == storedId) {
            existing = std::move(s.storedFragment);
            return false;
          }
        return true;
      },
      fragmentRow({fresh, std::string(evidenceRef), stamp}));
  if (!appended) return fail(appended.error());
  return existing ? *existing : fresh;
}

// The digest covers the whole row, evidence and stamp included, not just the code.
ring::MemoryCandidate fragmentCandidate(const StoredScrapFragment& s) {
  const auto& f = s.storedFragment;
  return {{ring::SourceClass::SourceAcademyEvidence, "scrapheap/fragment/" + f.fragmentId,
           corvane::contentDigest(fragmentRow(s)), ring::TrustClass::TrustLanded},
          f.fragmentTitle + " " + f.fragmentDomain,
          f.fragmentProvenance + "\n" + f.fragmentCode + "\nEVIDENCE: " + s.storedFragmentEvidence + "\n",
          f.fragmentDomain};
}

std::vector<ring::MemoryCandidate> scrapFragmentCandidates() {
  std::vector<ring::MemoryCandidate> candidates;
  if (const auto stored = readStoredScrapFragments())
    for (const auto& s : stored.value()) candidates.push_back(fragmentCandidate(s));
  return candidates;
}

}  // namespace frobbits::scrapheap
