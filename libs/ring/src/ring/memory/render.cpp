/*
 * Turns memory records and worker prompts into labelled lines of text, and cuts single channels
 * back out of such a prompt. The render functions fill a block and take its text at the end; a
 * nested record is rendered to text first and then added like one line, which is where the empty
 * lines between parts come from. Reading goes the other way: a body is found by its marker line
 * and runs to the next channel line, and a new context is seeded from two bodies read that way.
 */
#include "ring/memory/render.hpp"

#include <algorithm>
#include <type_traits>

#include "corvane/core/text.hpp"
#include "corvane/core/textform.hpp"

namespace ring {
namespace {

using corvane::textform::show;

// Items of a block: each is followed by one line feed, so an item that already ends with one
// (a nested block) leaves an empty line after it.
class Block {
 public:
  Block& line(std::string_view text) {
    out_.append(text).push_back('\n');
    return *this;
  }
  Block& labelled(std::string_view label, std::string_view value) {
    out_.append(label).append(": ").append(value).push_back('\n');
    return *this;
  }
  // Moves the text out, so this must be the last call on a block. The result is returned by value
  // and outlives the temporary block of a call chain.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Strings are copied raw, because their text form would add quotes and escapes; other types go
// through show. An empty string still gets its separator: "a", "" and "b" give "a", two blanks,
// "b".
template <class T>
std::string joinedByBlanks(const std::vector<T>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ' ';
    if constexpr (std::is_same_v<T, std::string>)
      out += items[i];
    else
      out += show(items[i]);
  }
  return out;
}

// Strips U+0020 only, so a tab stays. The npos case covers empty and all-blank lines, for which
// substr would throw.
std::string_view withoutBlanks(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

}  // namespace

std::string sourceClassNames(const std::vector<SourceClass>& classes) { return joinedByBlanks(classes); }

std::string renderMemoryQuery(const MemoryQuery& query) {
  return Block()
      .line("MEMORY-QUERY:")
      .labelled("OBJECTIVE", query.queryObjective)
      .labelled("LOCAL", query.queryLocalQuestion)
      .labelled("SYMBOLS", joinedByBlanks(query.querySymbols))
      .labelled("MODULES", joinedByBlanks(query.queryModules))
      .labelled("UNRESOLVED", joinedByBlanks(query.queryUnresolved))
      .labelled("SOURCE-CLASSES", sourceClassNames(query.querySourceClasses))
      .labelled("MAX-CANDIDATES", std::to_string(query.queryMaxCandidates))
      .take();
}

std::string renderSourceRef(const SourceRef& ref) {
  return Block()
      .labelled("SOURCE-CLASS", show(ref.sourceClass))
      .labelled("SOURCE-KEY", ref.sourceKey)
      .labelled("CONTENT-HASH", ref.contentHash)
      .labelled("TRUST", show(ref.trust))
      .take();
}

std::string renderMemoryItem(const MemoryItem& item) {
  return Block()
      .line("MEMORY-ITEM:")
      .line(renderSourceRef(item.itemRef))
      .labelled("SUMMARY", item.itemSummary)
      .line("CONTENT:")
      .line(item.itemContent)
      .line("")
      .take();
}

std::string renderMemoryPack(const MemoryPack& pack) {
  Block block;
  block.line("MEMORY-PACK:").labelled("PROVENANCE-FREE", show(pack.packProvenanceFree)).line("");
  // An item already ends with an empty line and this adds one more line feed: content "x" is
  // written as x and three line feeds, so two empty lines follow it.
  for (const auto& item : pack.packItems) block.line(renderMemoryItem(item));
  if (!pack.packUnresolved.empty()) block.labelled("UNRESOLVED", joinedByBlanks(pack.packUnresolved));
  if (!pack.packFollowUpQueries.empty())
    block.labelled("FOLLOW-UP-QUERIES", std::to_string(pack.packFollowUpQueries.size()));
  return block.take();
}

std::string renderEvidenceResult(const EvidenceResult& result) {
  Block block;
  block.line("EVIDENCE-RESULT:")
      .labelled("PROVENANCE-FREE", show(result.evidenceProvenanceFree))
      .line("CONCLUSIONS:")
      .line(result.evidenceConclusions)
      .line("");
  // The reference text ends with its own line feed, so each reference takes six lines: the
  // heading, four labelled lines and an empty one.
  for (const auto& ref : result.evidenceReferences)
    block.line("REFERENCE:\n" + renderSourceRef(ref));
  for (const auto& conflict : result.evidenceConflicts) block.labelled("CONFLICT", conflict);
  for (const auto& followUp : result.evidenceFollowUp) block.labelled("FOLLOW-UP", followUp);
  return block.take();
}

bool startsChannelLine(std::string_view line, ChannelIndent indent) {
  switch (indent) {
    case ChannelIndent::None:
      break;
    case ChannelIndent::Blanks:
      line = withoutBlanks(line);
      break;
    case ChannelIndent::WhiteSpace:
      line = corvane::trimStartView(line);
      break;
  }
  // substr clips at the end of the line, so a line shorter than the prefix compares unequal
  // instead of throwing.
  return line.substr(0, channelPrefix.size()) == channelPrefix;
}

std::string_view retrievalSignalContract() {
  return "Satisfy the task's required artifact contract first.\n"
         "When your work discovers a symbol or module relevant to later lookup, append DISCOVERED: <names>.\n"
         "When required knowledge remains missing, append UNRESOLVED: <question> and SUGGESTED-QUERY: "
         "<targeted lookup>.\n"
         "If the required artifact is JSON, keep it valid JSON: use top-level discovered, unresolved, "
         "suggestedQueries, and memoryReferences fields instead of appending text.\n"
         "Do not invent sources or claim that unresolved knowledge was retrieved.\n";
}

std::string renderWorkerChannels(std::string_view policy, std::string_view task, std::string_view memory,
                                 std::string_view working) {
  return Block()
      .line(channelPolicy)
      .line(policy)
      .line(channelTask)
      .line(task)
      .line(channelMemory)
      .line(memory)
      .line(channelWorking)
      .line(working)
      .line(channelOutputContract)
      .line(retrievalSignalContract())
      .take();
}

// The marker must match the whole rest of the line, so a trailing blank prevents a match. Only the
// first matching channel is read, and a missing marker gives the same empty text as a channel
// without lines.
std::string parseChannelBody(std::string_view marker, std::string_view text) {
  const auto lines = corvane::lineFeedLines(text);
  auto line = std::find_if(lines.begin(), lines.end(), [&](std::string_view l) { return withoutBlanks(l) == marker; });
  if (line == lines.end()) return "";
  std::vector<std::string_view> taken;
  for (++line; line != lines.end() && !startsChannelLine(*line, ChannelIndent::Blanks); ++line) taken.push_back(*line);
  return corvane::joinLines(taken);
}

// Earlier policy, working and output-contract text is dropped. A body read back already ends with
// a line feed, so a memory line "m" is followed by an empty line here. The task stands last, where
// the end of the text closes it.
std::string seedWorkerContext(std::string_view previous, const std::vector<std::string>& workingLines) {
  return Block()
      .line(channelMemory)
      .line(parseChannelBody(channelMemory, previous))
      .line(channelWorking)
      .line(corvane::unlines(workingLines))
      .line(channelTask)
      .line(parseChannelBody(channelTask, previous))
      .take();
}

}  // namespace ring
