#pragma once
// The reading side of the memory channel: cutting a named channel out of a text, accepting
// memory query, pack, candidate and reference outputs by their labels, and reading source
// references, labelled value lines, one-line JSON arrays, memory queries and retrieval
// signals out of a model's text. Readers never fail: what they cannot read gives nothing or
// leaves the base value in place. The section trimmer is `trimSection` of
// ring/directive_snippets.hpp, the one trim of the system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ring/directive_snippets.hpp"
#include "ring/memory/render.hpp"
#include "ring/memory/types.hpp"

namespace ring {

// --- channel framing ---
// Whether the line begins with "<<<CHANNEL:" at its very first character.
bool isChannelLine(std::string_view line);
// The lines after the first line equal to the header, up to the next line that begins with
// "<<<CHANNEL:" after its leading white space, each followed by a line feed.
std::string takeSection(std::string_view headerLine, std::string_view text);
// The trimmed first section of the channel "<<<CHANNEL:" name ">>>"; empty when it is missing.
std::string parseChannel(std::string_view name, std::string_view text);

// --- acceptors: labels as exact substrings anywhere ---
bool acceptsMemoryQuery(std::string_view output);
bool acceptsMemoryPack(std::string_view output);
bool acceptsMemoryCandidates(std::string_view output);
// "EVIDENCE-RESULT:", and "REFERENCE:" too when the output claims "PROVENANCE-FREE: True".
bool acceptsMemoryReferences(std::string_view output);

// --- field readers ---
// The value after the label on the first line that begins with it (after leading white
// space), itself without leading white space; trailing white space stays.
std::optional<std::string> lookupField(std::string_view label, const std::vector<std::string>& lines);
// The four source-reference lines, in any order among other lines; class and trust must read
// as their names.
std::optional<SourceRef> parseSourceRefBlock(const std::vector<std::string>& lines);
// The trimmed, non-empty values of every line that begins with the label, in line order.
std::vector<std::string> lineValues(std::string_view label, std::string_view document);
// The quoted texts after the first colon of every line holding "key" in double quotes, up to
// the first "]" after that colon.
std::vector<std::string> jsonArrayValues(std::string_view key, std::string_view document);
// The texts between double quotes, left to right, verbatim: a backslash escapes nothing.
std::vector<std::string> quotedValues(std::string_view text);

// --- memory queries and retrieval signals ---
// The labelled lines of a memory query laid over the base; the maximum is at least 1.
MemoryQuery parseMemoryQuery(const MemoryQuery& base, std::string_view text);
// "DISCOVERED:", "UNRESOLVED:" and "SUGGESTED-QUERY:" lines, then the JSON fields
// "discovered", "unresolved" and "suggestedQueries", first occurrences kept.
RetrievalSignal parseRetrievalSignals(std::string_view text);

}  // namespace ring
