#pragma once
// Frobbits.Memory.Routes: the memory commands of the worker router. Each handler takes the
// words after its command word and returns its whole report.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ring/memory/types.hpp"

namespace frobbits::memory {

// `memory-write-repair <error-class> <outcome> <evidence-ref> <context> <change>`: records a
// compile-confirmed repair ("memory-write-repair: ok", also when it was stored already).
std::string memoryWriteRepairRoute(const std::vector<std::string>& words);

// `memory-query` and `cog-memory-query <objective> [--symbol N]... [--module N]... [--max N]
// [--local W] [--unresolved N]... [--source CLASS]...`: every candidate of the query.
std::string memoryQueryRoute(const std::vector<std::string>& words);
// `memory-pack <objective> [flags]`: "memory-pack: ok" and the pack of the most trusted ones.
std::string memoryPackRoute(const std::vector<std::string>& words);

// The objective is the words before the first flag word; nothing without one.
std::optional<ring::MemoryQuery> parseRouteQuery(const std::vector<std::string>& words);
// A word that begins with "--".
bool isFlag(std::string_view word);
// Each flag word with the word after it, whatever that is; other words and a last word without
// a follower are dropped.
std::vector<std::pair<std::string, std::string>> parseFlags(const std::vector<std::string>& words);
// The values of the flag's pairs, in order.
std::vector<std::string> flagValues(std::string_view flag, const std::vector<std::string>& words);
// The classes the "--source" values name, repeats dropped; the default three when none reads.
std::vector<ring::SourceClass> parsedSources(const std::vector<std::string>& words);

}  // namespace frobbits::memory
