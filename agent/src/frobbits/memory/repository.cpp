/*
 * Turns a memory query into candidates by running Veyrin as a child process, first to search and
 * then to read. The query is boiled down to a few hints, each hint is searched with two verbs, and
 * the output lines that parse become hits tagged with their hint. Hits from all the hints are
 * merged and stripped of repeats before any is read, since each read costs another child process.
 * The text around a hit is then hashed and wrapped as a candidate. Nothing is kept between calls:
 * the program, configuration and repository are handed down as arguments.
 */
#include "frobbits/memory/repository.hpp"

#include <algorithm>
#include <set>

#include "corvane/core/digest.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/process.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "corvane/core/words.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::memory {
namespace {

constexpr std::string_view kSearchRoot = "machine.wembles";
constexpr std::size_t kMaxHints = 12;

// The text after the last "/" or "\".
std::string_view lastComponent(std::string_view path) {
  // A path that ends in a separator gives an empty name, as cut + 1 is then the length, which
  // substr accepts.
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A whole decimal integer, white space around it allowed.
std::optional<std::int64_t> wholeDecimal(std::string_view text) {
  return corvane::intlex::readInteger(corvane::trimView(text), corvane::intlex::IntMode::Decimal);
}

// Says whether a text can go on the command line as a search word: "map" is too short, "-Wall"
// would read as an option, and "====" holds nothing to look for.
bool usableHint(const std::string& text) {
  // The length is in code points, not bytes. This test also keeps front() below from being called
  // on an empty text.
  if (corvane::utf8::count(text) < 4) return false;
  if (text.front() == '-') return false;
  // The loop has no step of its own because next moves pos past the code point it decodes.
  for (std::size_t pos = 0; pos < text.size();)
    if (corvane::unicode::isAlphaNum(corvane::utf8::next(text, pos))) return true;
  return false;
}

}  // namespace

corvane::Result<std::string> runVeyrinRead(const std::string& program, const std::string& config,
                                           const std::string& repo, const std::vector<std::string>& args) {
  corvane::process::Spec spec;
  // The caller's words follow the fixed options, so args must begin with the verb, such as
  // "grep-hs" or "read-project".
  spec.argv = {program, "--config", config, "--repo", repo};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.stdinMode = corvane::process::Stdin::Empty;
  auto outcome = corvane::process::run(spec);
  if (!outcome) return corvane::fail(outcome.error());
  if (!outcome->succeeded()) return corvane::fail(outcome->err + outcome->out);
  return std::move(outcome->out);
}

std::optional<std::pair<std::int64_t, std::string>> parseNumbered(std::string_view line) {
  const auto bar = line.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const auto number = wholeDecimal(line.substr(0, bar));
  if (!number) return std::nullopt;
  return std::pair{*number, std::string(line.substr(bar + 1))};
}

std::string excerptAt(std::int64_t line, std::string_view readOutput) {
  const std::int64_t from = std::max<std::int64_t>(1, line - 8);
  const std::int64_t to = line + 8;
  std::string out;
  for (auto text : corvane::lineFeedLines(readOutput)) {
    // A carriage return before the line feed is the child's line end, not part of the line.
    if (text.ends_with('\r')) text.remove_suffix(1);
    const auto numbered = parseNumbered(text);
    // Unnumbered lines are passed over, and the scan goes on beyond the window, so the result does
    // not depend on the read being in ascending order.
    if (!numbered || numbered->first < from || numbered->first > to) continue;
    // The number is printed afresh, so padding before it is lost: "  12|x" becomes "12|x".
    out.append(std::to_string(numbered->first)).append("|").append(numbered->second).append("\n");
  }
  return out;
}

ring::MemoryCandidate readHit(const std::string& program, const std::string& config, const std::string& repo,
                              const VeyrinHit& hit) {
  const std::string_view name = lastComponent(hit.hitPath);
  // The dot is sought in the last component only, so a folder named "old.hs" does not make the
  // file "notes" in it a Haskell one.
  const auto dot = name.rfind('.');
  const bool haskell = dot != std::string_view::npos && name.substr(dot) == ".hs";
  // The matched line itself is the fallback and stands unless a read succeeds.
  std::string content = hit.hitText;
  // A path that begins with "-" would be read by Veyrin as an option, not as a file.
  if (!hit.hitPath.starts_with("-")) {
    if (auto read = runVeyrinRead(program, config, repo, {haskell ? "read-hs" : "read-project", hit.hitPath}))
      content = excerptAt(hit.hitLine, read.value());
  }
  // The hash covers the excerpt actually used, not the whole file, and is taken before content is
  // moved away below. Together with "path:line" it is the key by which dedupeCandidates tells
  // candidates apart.
  const std::string hash = corvane::contentDigest(content);
  return ring::MemoryCandidate{
      ring::SourceRef{ring::SourceClass::SourceRepository, hit.hitPath + ":" + std::to_string(hit.hitLine), hash,
                      ring::TrustClass::TrustLanded},
      "Veyrin-governed repository excerpt for " + hit.hitHint, std::move(content), hit.hitHint};
}

// Nothing means that the repository is itself the search root, and grepHint then passes no root
// argument.
std::optional<std::string> authoritativeSearchRoot(std::string_view repo) {
  if (lastComponent(repo) == kSearchRoot) return std::nullopt;
  return std::string(kSearchRoot);
}

std::vector<VeyrinHit> dedupeHits(const std::vector<VeyrinHit>& hits) {
  // The views point into hits, which must stay unchanged while the set lives. The hint is not part
  // of the key, so a line found through two hints keeps only the earlier hint.
  std::set<std::pair<std::string_view, std::int64_t>> seen;
  std::vector<VeyrinHit> kept;
  for (const auto& hit : hits)
    if (seen.insert({hit.hitPath, hit.hitLine}).second) kept.push_back(hit);
  return kept;
}

std::vector<std::string> searchHints(const ring::MemoryQuery& query) {
  // The order is a priority, because the cap cuts from the end: with 12 usable symbols, no module
  // or question word is searched.
  std::vector<std::string> gathered(query.querySymbols.begin(), query.querySymbols.end());
  gathered.insert(gathered.end(), query.queryModules.begin(), query.queryModules.end());
  for (const auto* text : {&query.queryLocalQuestion, &query.queryObjective}) {
    auto words = corvane::splitWords(*text);
    gathered.insert(gathered.end(), words.begin(), words.end());
  }
  std::vector<std::string> hints;
  // Views into gathered, which is complete by now; adding to it later could move the strings and
  // leave the views dangling.
  std::set<std::string_view> seen;
  for (const auto& text : gathered) {
    // Only kept hints count, so short words and repeats take up no place.
    if (hints.size() == kMaxHints) break;
    if (usableHint(text) && seen.insert(text).second) hints.push_back(text);
  }
  return hints;
}

std::optional<VeyrinHit> parseHit(std::string_view line) {
  const auto first = line.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = line.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto number = wholeDecimal(line.substr(first + 1, second - first - 1));
  if (!number) return std::nullopt;
  const std::string_view path = line.substr(0, first);
  // The match is exact, including the two leading blanks, so a path that merely contains such a
  // word is kept.
  for (const std::string_view heading : {"", "grep-hs", "grep-project", "  pattern", "  root", "  hits"})
    if (path == heading) return std::nullopt;
  return VeyrinHit{std::string(path), *number, std::string(line.substr(second + 1)), ""};
}

std::vector<VeyrinHit> grepHint(const std::string& program, const std::string& config, const std::string& repo,
                                const std::string& hint) {
  const auto root = authoritativeSearchRoot(repo);
  std::vector<VeyrinHit> hits;
  for (const char* verb : {"grep-project", "grep-hs"}) {
    std::vector<std::string> args = {verb, hint};
    if (root) args.push_back(*root);
    const auto found = runVeyrinRead(program, config, repo, args);
    // A failed search is skipped without a message, and the other verb still runs.
    if (!found) continue;
    for (auto line : corvane::lineFeedLines(found.value())) {
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (auto hit = parseHit(line)) {
        hit->hitHint = hint;
        hits.push_back(std::move(*hit));
      }
    }
  }
  return hits;
}

std::vector<ring::MemoryCandidate> repositoryCandidates(const ring::MemoryQuery& query) {
  const auto paths = frobbit::defaultCompilePaths();
  const auto program = frobbit::resolveVeyrinProgram();
  if (!paths || !program) return {};
  const auto& [config, repo] = paths.value();
  std::vector<VeyrinHit> hits;
  for (const auto& hint : searchHints(query)) {
    auto found = grepHint(program.value(), config, repo, hint);
    hits.insert(hits.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  // The limit is tested only after the searches, at most 12 hints times two verbs, or 24 runs.
  if (query.queryMaxCandidates <= 0) return {};
  std::vector<ring::MemoryCandidate> candidates;
  // Repeats go before the limit is applied, so they do not use up places that distinct hits could
  // fill.
  for (const auto& hit : dedupeHits(hits)) {
    if (static_cast<std::int64_t>(candidates.size()) >= query.queryMaxCandidates) break;
    candidates.push_back(readHit(program.value(), config, repo, hit));
  }
  return candidates;
}

}  // namespace frobbits::memory
