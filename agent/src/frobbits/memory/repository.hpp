#pragma once
// Frobbits.Memory.Repository: memory candidates from the project under work. The agent never
// opens the project's files itself: Veyrin searches the project for each hint of the query and
// prints a numbered read of each kept hit, and the excerpt around the hit line is one candidate.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::memory {

// One line a repository search found, and the hint whose search found it.
struct VeyrinHit {
  std::string hitPath;
  std::int64_t hitLine = 0;
  std::string hitText;
  std::string hitHint;
};
CORVANE_RECORD(VeyrinHit, hitPath, hitLine, hitText, hitHint)

// --- hits and excerpts ---
// Veyrin with "--config", the configuration, "--repo", the repository, then the arguments; the
// standard output on exit status 0, else standard error followed by standard output. A program
// that cannot be started is a failure too.
corvane::Result<std::string> runVeyrinRead(const std::string& program, const std::string& config,
                                           const std::string& repo, const std::vector<std::string>& args);
// "<number>|<text>": the number a whole decimal integer (white space around it allowed), the
// text everything after the first "|".
std::optional<std::pair<std::int64_t, std::string>> parseNumbered(std::string_view line);
// The numbered lines of a read within 8 lines of the hit line (from line 1), as "<n>|<text>"
// each with a line feed, in output order.
std::string excerptAt(std::int64_t line, std::string_view readOutput);
// The candidate of one hit: its excerpt ("read-hs" for a ".hs" file, else "read-project"), or
// the hit text when the read fails or the path would read as an option.
ring::MemoryCandidate readHit(const std::string& program, const std::string& config, const std::string& repo,
                              const VeyrinHit& hit);
// "machine.wembles" unless the repository's last component is exactly that name.
std::optional<std::string> authoritativeSearchRoot(std::string_view repo);
// The first hit of every (path, line), in input order.
std::vector<VeyrinHit> dedupeHits(const std::vector<VeyrinHit>& hits);

// --- search ---
// Symbols, modules, then the words of the local question and the objective: those of at least
// four characters with a letter or number that do not begin with "-" (they would read as
// options), exact repeats dropped, the first 12.
std::vector<std::string> searchHints(const ring::MemoryQuery& query);
// "<path>:<line>:<text>" with a whole integer line; not the search output's own headings.
std::optional<VeyrinHit> parseHit(std::string_view line);
// The hits of "grep-project" then "grep-hs" for the hint; a failed search adds none.
std::vector<VeyrinHit> grepHint(const std::string& program, const std::string& config, const std::string& repo,
                                const std::string& hint);
// Every hint searched, then the first queryMaxCandidates distinct hits read; no candidates
// without a configuration or a resolvable Veyrin.
std::vector<ring::MemoryCandidate> repositoryCandidates(const ring::MemoryQuery& query);

}  // namespace frobbits::memory
