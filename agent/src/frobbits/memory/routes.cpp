/*
 * Turns the words of a memory command into a call on the repair ledger or the memory service, and
 * the result into report text. The two query commands share one parser, which splits the words at
 * the first flag into an objective and flag pairs, and differ only in how they print what was
 * gathered. Wrong arguments come back as a usage line in the report, not as an exception.
 */
#include "frobbits/memory/routes.hpp"

#include <algorithm>

#include "corvane/core/intlex.hpp"
#include "frobbits/memory/service.hpp"
#include "frobbits/memory/writeback.hpp"
#include "ring/memory/render.hpp"

namespace frobbits::memory {

std::string memoryWriteRepairRoute(const std::vector<std::string>& words) {
  // The count is exact, so a context or change with blanks in it must arrive as a single word.
  if (words.size() != 5)
    return "memory-write-repair expects: <error-class> <outcome> <evidence-ref> <context> <change>";
  // The command's word order differs from the field order: the outcome is the second word, while
  // the context and change are the last two.
  const RepairMemory memory{.repairErrorClass = words[0],
                            .repairContext = words[3],
                            .repairChange = words[4],
                            .repairOutcome = words[1],
                            .repairEvidenceRef = words[2]};
  // Only a refused memory or an unknown store path is reported here; a file-system failure in the
  // ledger is thrown and passes through this handler.
  if (auto recorded = recordCompileConfirmedRepair(memory); !recorded)
    return "memory-write-repair failed: " + recorded.error();
  return "memory-write-repair: ok";
}

bool isFlag(std::string_view word) { return word.starts_with("--"); }

std::vector<std::pair<std::string, std::string>> parseFlags(const std::vector<std::string>& words) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Testing i + 1 keeps the follower in range and is sound for an empty list too. The second step
  // over the value means that "--symbol --max 5" pairs "--symbol" with "--max" and drops "5".
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (isFlag(words[i])) {
      pairs.emplace_back(words[i], words[i + 1]);
      ++i;
    }
  return pairs;
}

std::vector<std::string> flagValues(std::string_view flag, const std::vector<std::string>& words) {
  std::vector<std::string> values;
  // The pairs belong to this loop alone, so their values can be moved out. The flag must match
  // whole: "--max=5" is not "--max".
  for (auto& [word, value] : parseFlags(words))
    if (word == flag) values.push_back(std::move(value));
  return values;
}

std::vector<ring::SourceClass> parsedSources(const std::vector<std::string>& words) {
  std::vector<ring::SourceClass> classes;
  for (const auto& value : flagValues("--source", words))
    if (const auto c = ring::readSourceClass(value); c && std::find(classes.begin(), classes.end(), *c) == classes.end())
      classes.push_back(*c);
  // Names that do not read as a class are skipped, so a query with only misspelt sources falls
  // back to the defaults instead of searching nothing.
  if (classes.empty()) return ring::defaultMemoryQuery("").querySourceClasses;
  return classes;
}

std::optional<ring::MemoryQuery> parseRouteQuery(const std::vector<std::string>& words) {
  const auto firstFlag = std::find_if(words.begin(), words.end(), [](const std::string& w) { return isFlag(w); });
  // Covers an empty word list as well, where the search returns end(), which equals begin().
  if (firstFlag == words.begin()) return std::nullopt;
  std::string objective;
  for (auto it = words.begin(); it != firstFlag; ++it) {
    if (it != words.begin()) objective += ' ';
    objective += *it;
  }
  if (objective.empty()) return std::nullopt;
  // Only the flag part is paired: a word after the first flag never joins the objective.
  const std::vector<std::string> flags(firstFlag, words.end());
  ring::MemoryQuery query = ring::defaultMemoryQuery(objective);
  // Of repeated "--local" or "--max" flags the first counts, whereas symbols, modules and
  // unresolved names collect every value.
  if (const auto local = flagValues("--local", flags); !local.empty()) query.queryLocalQuestion = local.front();
  query.querySymbols = flagValues("--symbol", flags);
  query.queryModules = flagValues("--module", flags);
  query.queryUnresolved = flagValues("--unresolved", flags);
  query.querySourceClasses = parsedSources(flags);
  query.queryMaxCandidates = 8;
  // A value that does not read as a number leaves 8 in place, and "0" becomes 1, so both routes
  // pass on a limit of at least 1.
  if (const auto max = flagValues("--max", flags); !max.empty())
    if (const auto n = corvane::intlex::readInteger(max.front(), corvane::intlex::IntMode::FlagCount))
      query.queryMaxCandidates = *n <= 0 ? 1 : *n;
  return query;
}

std::string memoryQueryRoute(const std::vector<std::string>& words) {
  const auto query = parseRouteQuery(words);
  if (!query) return "memory-query expects: <objective> [--symbol NAME]... [--module NAME]... [--max N]";
  return renderQueryResponse(*query, queryMemory(*query));
}

std::string memoryPackRoute(const std::vector<std::string>& words) {
  const auto query = parseRouteQuery(words);
  if (!query) return "memory-pack expects: <objective> [--symbol NAME]... [--max N]";
  // The limit works twice: it bounds the repository reads while gathering, then the size of the
  // pack over all sources.
  return "memory-pack: ok\n" + ring::renderMemoryPack(selectMemoryPack(queryMemory(*query), query->queryMaxCandidates)) +
         "\n";
}

}  // namespace frobbits::memory
