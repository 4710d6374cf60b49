#pragma once
// The labelled plain-text blocks of the memory records, and the named channels of a worker
// prompt. The memory parser reads the same labels and channel lines back, so every label,
// blank and line feed here is format. Values are written as stored: a value holding a line
// feed spans physical lines, and nothing is escaped.
#include <string>
#include <string_view>
#include <vector>

#include "ring/memory/types.hpp"

namespace ring {

// The class names joined by single blanks; the empty list gives the empty text.
std::string sourceClassNames(const std::vector<SourceClass>& classes);

// --- memory record blocks ---
// Always eight lines: the heading, objective, local question, symbols, modules, unresolved
// names, source classes and the candidate maximum.
std::string renderMemoryQuery(const MemoryQuery& query);
// The four source-reference lines, with no heading of their own.
std::string renderSourceRef(const SourceRef& ref);
// The heading, the reference lines, an empty line, the summary, "CONTENT:", the content and
// an empty line.
std::string renderMemoryItem(const MemoryItem& item);
// The heading, the provenance flag, an empty line, every item followed by an empty line, then
// the unresolved names and the count of follow-up queries, each only when there are any.
std::string renderMemoryPack(const MemoryPack& pack);
// The heading, the provenance flag, the conclusions, each reference, each conflict and each
// follow-up on its own line.
std::string renderEvidenceResult(const EvidenceResult& result);

// --- worker prompt channels ---
// Every channel line begins with this prefix; the reader of the channels uses it too.
inline constexpr std::string_view channelPrefix = "<<<CHANNEL:";
inline constexpr std::string_view channelPolicy = "<<<CHANNEL:policy>>>";
inline constexpr std::string_view channelTask = "<<<CHANNEL:task>>>";
inline constexpr std::string_view channelMemory = "<<<CHANNEL:memory>>>";
inline constexpr std::string_view channelWorking = "<<<CHANNEL:working>>>";
inline constexpr std::string_view channelOutputContract = "<<<CHANNEL:output-contract>>>";

// What may stand before the prefix of a channel line.
enum class ChannelIndent {
  None,        // the prefix must be the line's first character
  Blanks,      // U+0020 blanks only; a tab makes the line an ordinary one
  WhiteSpace,  // any white space of the one Unicode test
};
// Whether the line, without the indentation the mode allows, begins with "<<<CHANNEL:".
bool startsChannelLine(std::string_view line, ChannelIndent indent);

// The five instructions on reporting discovered names, missing knowledge and lookups, each
// followed by a line feed.
std::string_view retrievalSignalContract();

// The five channels in their fixed order (policy, task, memory, working, output contract),
// each marker and section followed by a line feed; the last channel holds the contract.
std::string renderWorkerChannels(std::string_view policy, std::string_view task, std::string_view memory,
                                 std::string_view working);
// The lines after the first line equal to the marker once its leading blanks are dropped, up
// to the next channel line (blank-indented) or the end, each followed by a line feed; empty
// when the marker is missing.
std::string parseChannelBody(std::string_view marker, std::string_view text);
// A new context from an earlier prompt: its memory channel, the given working lines, then its
// task channel.
std::string seedWorkerContext(std::string_view previous, const std::vector<std::string>& workingLines);

}  // namespace ring
