/*
 * Picks labelled values out of loosely formatted text, line by line. The accepts functions only
 * test whether labels occur; the parsers build on lineValues, which collects what follows a label,
 * and on jsonArrayValues, which finds quoted entries on a line that names a key. A query is read
 * as changes to a base query, while retrieval signals merge both notations and drop repeats.
 */
#include "ring/memory/parse.hpp"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/words.hpp"

namespace ring {
namespace {

bool has(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool hasAll(std::string_view text, std::initializer_list<std::string_view> labels) {
  return std::all_of(labels.begin(), labels.end(), [&](std::string_view label) { return has(text, label); });
}

// The entries in order, each one equal to an earlier entry dropped.
std::vector<std::string> withoutDuplicates(std::vector<std::string> items) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (auto& item : items)
    if (seen.insert(item).second) kept.push_back(std::move(item));
  return kept;
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Since lineValues leaves out empty values, this is the first value with content: an empty
// "LOCAL:" line followed by "LOCAL: x" gives x.
std::optional<std::string> firstValue(std::string_view label, std::string_view text) {
  auto values = lineValues(label, text);
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

std::vector<std::string> wordsOf(const std::vector<std::string>& values) {
  std::vector<std::string> words;
  for (const auto& value : values) append(words, corvane::splitWords(value));
  return words;
}

}  // namespace

bool isChannelLine(std::string_view line) { return startsChannelLine(line, ChannelIndent::None); }

// The header must equal a whole line, and only its first occurrence counts. A missing header and
// an empty section both give the empty string.
std::string takeSection(std::string_view headerLine, std::string_view text) {
  const auto lines = corvane::lineFeedLines(text);
  auto line = std::find(lines.begin(), lines.end(), headerLine);
  if (line == lines.end()) return "";
  std::vector<std::string_view> taken;
  // Stops at the next channel line even when that line is indented, which is looser than
  // isChannelLine, where no indent is allowed.
  for (++line; line != lines.end() && !startsChannelLine(*line, ChannelIndent::WhiteSpace); ++line) taken.push_back(*line);
  return corvane::joinLines(taken);
}

std::string parseChannel(std::string_view name, std::string_view text) {
  const std::string header = std::string(channelPrefix) + std::string(name) + ">>>";
  return trimSection(takeSection(header, text));
}

// A label counts wherever it stands in the output, not just at the start of a line, and what
// follows it is not looked at.
bool acceptsMemoryQuery(std::string_view output) {
  return hasAll(output, {"MEMORY-QUERY:", "OBJECTIVE:", "LOCAL:", "SYMBOLS:", "MODULES:", "UNRESOLVED:",
                         "SOURCE-CLASSES:", "MAX-CANDIDATES:"});
}

bool acceptsMemoryPack(std::string_view output) {
  return hasAll(output, {"MEMORY-PACK:", "MEMORY-ITEM:", "SOURCE-CLASS:", "SOURCE-KEY:", "CONTENT-HASH:", "TRUST:"});
}

bool acceptsMemoryCandidates(std::string_view output) {
  return hasAll(output, {"CANDIDATE:", "MEMORY-ITEM:", "SOURCE-CLASS:", "SOURCE-KEY:", "CONTENT-HASH:", "TRUST:"});
}

bool acceptsMemoryReferences(std::string_view output) {
  if (!has(output, "EVIDENCE-RESULT:")) return false;
  // A reference is required only of output that carries this exact text; other evidence results
  // pass without one.
  if (!has(output, "PROVENANCE-FREE: True")) return true;
  return has(output, "REFERENCE:");
}

// Differs from lineValues: the first line with the label decides even when nothing follows it,
// giving an empty string and not nullopt, and white space at the end of the value is kept.
std::optional<std::string> lookupField(std::string_view label, const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    const auto body = corvane::trimStartView(line);
    if (startsWith(body, label)) return std::string(corvane::trimStartView(body.substr(label.size())));
  }
  return std::nullopt;
}

std::optional<SourceRef> parseSourceRefBlock(const std::vector<std::string>& lines) {
  auto sourceClass = lookupField("SOURCE-CLASS:", lines);
  auto sourceKey = lookupField("SOURCE-KEY:", lines);
  auto contentHash = lookupField("CONTENT-HASH:", lines);
  auto trust = lookupField("TRUST:", lines);
  // All four labels must be present, in any order, and both classes must be readable; otherwise
  // there is no reference at all. An empty key or hash still counts as present.
  if (!sourceClass || !sourceKey || !contentHash || !trust) return std::nullopt;
  const auto readClass = readSourceClass(*sourceClass);
  const auto readTrust = readTrustClass(*trust);
  if (!readClass || !readTrust) return std::nullopt;
  return SourceRef{*readClass, std::move(*sourceKey), std::move(*contentHash), *readTrust};
}

std::vector<std::string> lineValues(std::string_view label, std::string_view document) {
  std::vector<std::string> values;
  for (const auto line : corvane::lineFeedLines(document)) {
    const auto body = corvane::trimStartView(line);
    if (!startsWith(body, label)) continue;
    const auto value = corvane::trimView(body.substr(label.size()));
    // Labels with nothing after them are skipped, so callers can take an empty result to mean that
    // no value was given. Repeated values are kept.
    if (!value.empty()) values.emplace_back(value);
  }
  return values;
}

// Works on single lines and does not parse JSON: the key, its colon and the entries have to share
// a line. An array spread over several lines yields only the entries on the line of its key.
std::vector<std::string> jsonArrayValues(std::string_view key, std::string_view document) {
  const std::string needle = "\"" + std::string(key) + "\"";
  std::vector<std::string> values;
  for (const auto line : corvane::lineFeedLines(document)) {
    if (!has(line, needle)) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view segment = line.substr(colon + 1);
    // Ends at the first closing bracket, or at the end of the line if there is none: from
    // "discovered": ["a"], "x": ["b"] only a is taken.
    segment = segment.substr(0, segment.find(']'));
    append(values, quotedValues(segment));
  }
  return values;
}

// Pairs up quotes from left to right; a backslash has no special meaning. A last quote without a
// partner takes the rest of the text, so "a", "b yields a and b.
std::vector<std::string> quotedValues(std::string_view text) {
  std::vector<std::string> values;
  std::size_t pos = 0;
  while ((pos = text.find('"', pos)) != std::string_view::npos) {
    const std::size_t close = text.find('"', pos + 1);
    if (close == std::string_view::npos) {
      values.emplace_back(text.substr(pos + 1));
      break;
    }
    values.emplace_back(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
  }
  return values;
}

MemoryQuery parseMemoryQuery(const MemoryQuery& base, std::string_view text) {
  // Starts from the base, so a label that is missing or empty leaves that field as it was.
  MemoryQuery query = base;
  if (auto objective = firstValue("OBJECTIVE:", text)) query.queryObjective = std::move(*objective);
  if (auto local = firstValue("LOCAL:", text)) query.queryLocalQuestion = std::move(*local);
  if (auto symbols = firstValue("SYMBOLS:", text))
    query.querySymbols = withoutDuplicates(corvane::splitWords(*symbols));
  if (auto modules = firstValue("MODULES:", text))
    query.queryModules = withoutDuplicates(corvane::splitWords(*modules));
  if (auto unresolved = lineValues("UNRESOLVED:", text); !unresolved.empty()) {
    // New entries come first and those of the base follow; repeats between the two are kept.
    append(unresolved, base.queryUnresolved);
    query.queryUnresolved = std::move(unresolved);
  }
  if (auto classes = firstValue("SOURCE-CLASSES:", text)) {
    std::vector<SourceClass> read;
    for (const auto& word : withoutDuplicates(corvane::splitWords(*classes)))
      if (const auto sourceClass = readSourceClass(word)) read.push_back(*sourceClass);
    // Unknown words are skipped. If none can be read, the classes of the base stay, so the text
    // cannot empty the list.
    if (!read.empty()) query.querySourceClasses = std::move(read);
  }
  std::optional<std::int64_t> maximum;
  if (const auto value = firstValue("MAX-CANDIDATES:", text))
    maximum = corvane::intlex::readInteger(*value, corvane::intlex::IntMode::RingCount);
  // A missing or unreadable number falls back to the base, and the result is at least 1 either
  // way: a 0 from the text or from the base becomes 1.
  query.queryMaxCandidates = std::max<std::int64_t>(1, maximum.value_or(base.queryMaxCandidates));
  return query;
}

RetrievalSignal parseRetrievalSignals(std::string_view text) {
  RetrievalSignal signal;
  // The labelled form is split into words, while each entry of the array form stays whole. Repeats
  // are dropped only after joining, so an entry given in both forms appears once.
  signal.signalDiscovered = wordsOf(lineValues("DISCOVERED:", text));
  append(signal.signalDiscovered, jsonArrayValues("discovered", text));
  signal.signalDiscovered = withoutDuplicates(std::move(signal.signalDiscovered));

  // Unlike discovered entries, these are not split: each line is one entry.
  signal.signalUnresolved = lineValues("UNRESOLVED:", text);
  append(signal.signalUnresolved, jsonArrayValues("unresolved", text));
  signal.signalUnresolved = withoutDuplicates(std::move(signal.signalUnresolved));

  auto lookups = lineValues("SUGGESTED-QUERY:", text);
  append(lookups, jsonArrayValues("suggestedQueries", text));
  for (auto& lookup : withoutDuplicates(std::move(lookups))) {
    // Uses lookup before the next line moves it away. The move is allowed because the loop runs
    // over a temporary list that lives until the loop ends.
    MemoryQuery query = defaultMemoryQuery(lookup);
    query.queryLocalQuestion = std::move(lookup);
    signal.signalSuggestedQueries.push_back(std::move(query));
  }
  return signal;
}

}  // namespace ring
