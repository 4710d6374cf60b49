#pragma once
// Frobbits.Scrapheap.Fragments: the fragments agents derive on the scrapheap, kept in the
// append-only "scrapheap-fragments.tsv" in the evaluation root and offered after the curated
// ones; each stored fragment is also a memory candidate. Curated fragments are never stored and
// never become candidates.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/scrapheap/catalog.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::scrapheap {

struct StoredScrapFragment {
  ScrapFragment storedFragment;
  std::string storedFragmentEvidence;
  std::string storedFragmentStamp;
  bool operator==(const StoredScrapFragment&) const = default;
};
CORVANE_RECORD(StoredScrapFragment, storedFragment, storedFragmentEvidence, storedFragmentStamp)

inline constexpr std::string_view fragmentFile = "scrapheap-fragments.tsv";
inline constexpr std::string_view fragmentHeader = "fragment-id\ttitle\tdomain\tprovenance\tcontent\tevidence\tstamp";

// The row without its line end; TAB, LF and CR inside a field become blanks.
std::string fragmentRow(const StoredScrapFragment& stored);
// Exactly seven fields whose first is not "fragment-id".
std::optional<StoredScrapFragment> fragmentFromRow(std::string_view line);
// Creates the ledger with its header when it is missing.
corvane::Result<std::vector<StoredScrapFragment>> readStoredScrapFragments();
// The pool: the curated fragments, then the stored ones in file order.
corvane::Result<std::vector<ScrapFragment>> readAllScrapFragments();
// The first fragment of the pool with that id, or none.
corvane::Result<std::optional<ScrapFragment>> lookupAnyFragment(std::string_view fragmentId);
// Stores "fragment-foraged-<operator>-<hash>" unless a stored row has that id (the test and the
// append under one hold of the ledger's lock): then that row's fragment comes back and nothing
// is written. The content is cut to 4000 code points; the returned fragment keeps its TABs and
// line breaks, which the file holds as blanks.
corvane::Result<ScrapFragment> recordDerivedFragment(std::string_view sourceFragmentId, std::string_view operatorName,
                                                     std::string_view targetDomain, std::string_view content,
                                                     std::string_view evidenceRef, std::string_view transcriptHash);
ring::MemoryCandidate fragmentCandidate(const StoredScrapFragment& stored);
// The candidates of every stored fragment; none when the ledger cannot be read.
std::vector<ring::MemoryCandidate> scrapFragmentCandidates();

}  // namespace frobbits::scrapheap
