/*
 * Turns a header key and a charge into the instruction text for a model, and turns the model's
 * reply back into typed values or a yes or no. Charges pass from the header table through an
 * expander into stackSections, which puts the fixed texts in front of the caller's text. Replies
 * go the other way: a reader for one line is run over the whole reply by readLines, and the
 * acceptors add checks on count and numbering. The wording of the fixed texts and the readers
 * depend on each other, because labels and phrases asked for in the formats are searched for again
 * further down. The tables and texts are function-local statics, built on first use and not
 * changed afterwards, so no set-up call is needed.
 */
#include "ring/registry.hpp"

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "ring/directive_snippets.hpp"

namespace ring {
namespace {

using corvane::joinLines;

// The marker must stand at the very start of a line; an indented marker is not found. With the
// marker "The task:", the text "intro\nThe task:\nsort" becomes "The task:\nsort\n". A line
// shorter than the marker is harmless, since substr stops at the end of the line and the
// comparison simply fails.
std::string cutAtMarkerLine(std::string_view text, std::string_view marker) {
  const auto lines = corvane::lineFeedLines(text);
  auto first = std::find_if(lines.begin(), lines.end(),
                            [&](std::string_view line) { return line.substr(0, marker.size()) == marker; });
  const std::string kept = joinLines(std::vector<std::string_view>(first, lines.end()));
  // Without a marker line the range is empty and so is the joined text; handing back the whole
  // input then keeps a charge from being lost.
  if (corvane::trimView(kept).empty()) return std::string(text);
  return kept;
}

// The expander that stacks the given fixed texts and then the charge.
Expander stacking(std::vector<std::string_view> fixed) {
  // The closure owns the list but not the characters: it stores views, so the texts passed to
  // stacking must outlive the expander. String literals and the static format texts of this
  // namespace meet that.
  return [fixed = std::move(fixed)](std::string_view charge) {
    // The list is copied on each call, so one charge does not remain in the expander for the next
    // one.
    std::vector<std::string_view> sections = fixed;
    sections.push_back(charge);
    // Blank sections are dropped while stacking, so an empty charge yields the fixed texts alone.
    return stackSections(sections);
  };
}

// The expander of a header, looked up once; a header the table lacks leaves the body alone.
std::string expandWith(const std::optional<Expander>& expander, std::string_view body) {
  return expander ? (*expander)(body) : std::string(body);
}

// An exact, case-sensitive search with no regard to line starts or word limits.
bool has(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether the indices, sorted, are exactly 1, 2, ... up to their count.
bool numberedFromOne(std::vector<std::int64_t> indices) {
  // The vector came in by value, so sorting here leaves the caller's order alone. After sorting,
  // gaps and duplicates both show up as a mismatch: {3,1,2} passes, while {1,1,2} fails at its
  // second element, where 2 is expected. An empty list would pass, which is why the callers first
  // make sure that at least one line was read.
  std::sort(indices.begin(), indices.end());
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] != static_cast<std::int64_t>(i + 1)) return false;
  return true;
}

// Works for branch lines and salience scores alike, as both are pairs with the index first.
template <class Pair>
std::vector<std::int64_t> indicesOf(const std::vector<Pair>& pairs) {
  std::vector<std::int64_t> indices;
  indices.reserve(pairs.size());
  for (const auto& pair : pairs) indices.push_back(pair.first);
  return indices;
}

// A score out of range is pulled to the nearest end rather than refused: 0 becomes 1 and 42
// becomes 10.
std::int64_t clampScore(std::int64_t score) { return std::clamp<std::int64_t>(score, 1, 10); }

// The keys of a table's rows, in table order.
template <class Row>
std::vector<Key> keysOf(const std::vector<Row>& rows) {
  std::vector<Key> keys;
  keys.reserve(rows.size());
  for (const auto& row : rows) keys.push_back(row.key);
  return keys;
}

// What the reader takes from each line of the text, in line order; nothing when no line reads.
template <class T>
std::optional<std::vector<T>> readLines(std::string_view text, std::optional<T> (*read)(std::string_view)) {
  // Lines the reader refuses are skipped without notice, so prose around the wanted lines does not
  // spoil a reply. It also means a malformed line is noticed only through the later checks on
  // count and numbering.
  std::vector<T> found;
  for (const auto line : corvane::lineFeedLines(text))
    if (auto value = read(line)) found.push_back(std::move(*value));
  // An empty result is turned into no result, so callers may take a present vector as holding at
  // least one element.
  if (found.empty()) return std::nullopt;
  return found;
}

}  // namespace

std::string trimRegistrySection(std::string_view text) { return corvane::trim(text); }

std::string jobOperationName(const Job& job) { return job.jobOperation.first; }

// Undoes the framing of salienceTurnCharge: the fixed format text in front is cut away and the
// marker line with the task remains. This works because no line of salienceFormat begins with the
// marker.
std::string salienceJobInline(std::string_view charge) { return cutAtMarkerLine(charge, salienceMarker); }

// The counterpart for injectTurnCharge. The first format line begins "Design staged", so only the
// full marker "Design exactly" finds the start of the turn's own text.
std::string injectJobInline(std::string_view charge) { return cutAtMarkerLine(charge, injectMarker); }

// Like the other fixed texts, this is built on the first call and returned by reference to a
// static. The expanders keep views into these strings, so returning a temporary instead would
// leave those views dangling.
const std::string& batchComponentsFormat() {
  static const std::string text = joinLines({
      "You may receive multiple independent Quarn jobs in one request.",
      "Return one result line per component using exactly: JOB <job-id>: <answer>",
      "Do not merge components. Keep each answer scoped to its job id.",
  });
  return text;
}

const std::string& workloadEstimateFormat() {
  static const std::string text = joinLines({
      "Estimate each Quarn job complexity on a 1-10 scale (1=trivial, 10=heavy).",
      "Reply with one line per job using exactly: JOB <job-id>: <score>",
      "Scores guide batching: Quarn groups small jobs into one provider call.",
  });
  return text;
}

// Kept apart from the format text because headerPercolations hands out the format without the
// role, while the header row stacks both.
const std::string& seedLevel1Role() {
  static const std::string text = joinLines({
      "You are a weak frobbit taking a level-1 seed test.",
      "You receive one question at a time.",
  });
  return text;
}

const std::string& seedLevel1Format() {
  static const std::string text = joinLines({
      "Reply with only the answer.",
      "Keep it short. Do not explain.",
      "Do not prefix the answer with a number or label.",
  });
  return text;
}

const std::string& seedLevel2Role() {
  static const std::string text = joinLines({
      "You are a deep-ring evaluation subject.",
      "Solve tasks by delegating independent subproblems inward, then coalescing the reports upward.",
      "The outer layer must explain orchestration decisions rather than only giving an answer.",
  });
  return text;
}

// The four labels with their colons are what acceptsSeedReport searches for; rename one here and
// reports that follow the new text are refused.
const std::string& seedLevel2Format() {
  static const std::string text = joinLines({
      "Return exactly these sections:",
      "PHASE-INJECT: list the inner subprocess calls you would initiate.",
      "INNER-REPORTS: summarize each inner result or check.",
      "PHASE-COALESCE: explain how the inner reports combine and resolve conflicts.",
      "FINAL: give the final answer.",
      "Keep the report concise but preserve the two call phases.",
  });
  return text;
}

// Three things here are relied on by code below: the "BRANCH <i>:" form is read by
// parseBranchLine, numbering from 1 is demanded by numberedFromOne, and the words "branch
// instructions for an intelligent ring" are how isInjectCharge recognises the charge. Reword them
// only together with that code.
const std::string& injectFormat() {
  static const std::string text = joinLines({
      "Design staged branch instructions for an intelligent ring, not parallel copies of the same job.",
      "Branches execute in scan order: each later branch receives the earlier branches' evaluated results as working context, so its instruction should say what to do with what the earlier stages are expected to produce.",
      "Branches should take different useful roles, perspectives, checks, or subproblems implied by the specification, forming a principled progression toward completing the task.",
      "Use the MEMORY channel when present. Do not duplicate retrieved material into every branch unless the branch needs it.",
      "Beyond earlier branch results and the memory pack, a branch sees only its own instruction.",
      "Return exactly one line per branch using: BRANCH <i>: <instruction>",
      "Number branches consecutively from 1.",
      "Each branch instruction must stay within Haskell source repair for the cited .hs context.",
      "Do not solve the branches. Output only the branch lines.",
  });
  return text;
}

const std::string& governedImplementationFormat() {
  static const std::string text = joinLines({
      "Return exactly one sole JSON object as the entire artefact and nothing else.",
      "No markdown fence, no prose, no <<<CHANNEL wrappers, no second JSON object, no trailing text after the closing brace.",
      "For a new file, multiple files, or a non-Haskell support artefact, the object MUST include \"format\": \"QX_FORK_JSON_PATCH_V1\" and fields agent, title, and files with op, path, and content upsert entries.",
      "For one existing Haskell or project-descriptor edit only, the object may be QX_HS_UNIFIED_DIFF_V1 or QX_HASKELL_PROJECT_UNIFIED_DIFF_V1 with action, location, and diff.",
      "When coalescing, emit one sole object that already satisfies this format; never concatenate two reports.",
  });
  return text;
}

const std::string& conjunctionFormat() {
  static const std::string text = joinLines({
      "You are the conjunction operator of a ring machine, coalescing branch reports upward.",
      "Merge the two texts below into one report of what is salient to the original specification: keep decisions, answers, conflicts and their resolutions, and the evidence that bears on the task; discard repetition, transcripts, and detail that no longer matters one level up.",
      "Preserve how different lower-level roles or subproblems constrain the combined answer, rather than flattening them into a generic summary.",
      "Preserve SOURCE-CLASS, SOURCE-KEY, CONTENT-HASH, and TRUST provenance for retrieved facts that survive the merge.",
      "Preserve DISCOVERED, UNRESOLVED, and SUGGESTED-QUERY signals that still matter to the parent level.",
      "When one of the texts is the task itself, treat it as the salience criterion rather than material to merge.",
      "Output only the merged text.",
  });
  return text;
}

const std::string& memoryQueryFormat() {
  static const std::string text = joinLines({
      "Form a structured MEMORY-QUERY from the task and local ring state.",
      "Return MEMORY-QUERY with OBJECTIVE, LOCAL, SYMBOLS, MODULES, UNRESOLVED, SOURCE-CLASSES, and MAX-CANDIDATES lines.",
      "Do not invent repository facts. List only unresolved questions and search intents.",
  });
  return text;
}

const std::string& memoryRelevanceFormat() {
  static const std::string text = joinLines({
      "Rank candidate memory items for the stated task.",
      "Keep the most relevant excerpts. Drop irrelevant or duplicate material.",
      "Preserve SOURCE-CLASS, SOURCE-KEY, CONTENT-HASH, and TRUST lines for kept items.",
  });
  return text;
}

const std::string& memoryPackFormat() {
  static const std::string text = joinLines({
      "Compress selected memory into a MEMORY-PACK for one ring stage.",
      "Each kept item must appear as MEMORY-ITEM with SUMMARY, CONTENT, and source reference lines.",
      "List UNRESOLVED questions and suggested follow-up queries when material remains missing.",
  });
  return text;
}

const std::string& memoryConflictFormat() {
  static const std::string text = joinLines({
      "Compare incompatible memory candidates and choose stronger standing by trust and evidence.",
      "Return EVIDENCE-RESULT with CONCLUSIONS, REFERENCE blocks, CONFLICT lines, and FOLLOW-UP lines.",
  });
  return text;
}

// The phrase "salient percolation" is what isSalienceCharge looks for, and the requested line is
// read by parseSalienceLine, which accepts nothing but white space after the score.
const std::string& salienceFormat() {
  static const std::string text = joinLines({
      "You are an auxiliary judge scoring branch reports for salient percolation.",
      "Score how salient each branch report is to the stated specification on a 1-10 scale (1=irrelevant, 10=directly answers, constrains, verifies, or decides the task).",
      "Reward reports that contribute a distinct useful role or subproblem result; do not reward generic parallel restatements.",
      "Reply with one line per branch using exactly: BRANCH <i>: <score>",
      "Scores guide which findings percolate upward. Output only the score lines.",
  });
  return text;
}

// The requested line is the one parseQualityLine takes apart. The request not to name other
// languages matters because acceptsQualityScores also passes the whole reply through
// acceptsNoPython.
const std::string& qualityRubricFormat() {
  static const std::string text = joinLines({
      "You are a senior corvane-agent assessor judging another agent's implementation work.",
      "Judge the submission qualitatively on each dimension named in the request, on a 1-10 scale.",
      "Judge substance: correctness of the outcome, minimality and hygiene of the change, clarity and formatting of the code, and insight beyond the obvious.",
      "Reply with one line per dimension using exactly: DIMENSION <name>: <score> <one-line justification>",
      "Describe mistakes without naming forbidden languages; say non-Haskell syntax instead.",
      "Output only the dimension lines.",
  });
  return text;
}

std::string stackSections(const std::vector<std::string_view>& sections) { return stackTrimmedSections(sections); }

std::string stackInstruction(std::string_view first, std::string_view second) {
  // The two ends of the range come from two separate calls, so this relies on
  // mandatoryDirectiveSections returning the same container both times.
  std::vector<std::string_view> sections(mandatoryDirectiveSections().begin(), mandatoryDirectiveSections().end());
  sections.push_back(first);
  sections.push_back(second);
  return stackSections(sections);
}

// Building the table calls the format functions, so their static texts are complete before the
// table is, and they are destroyed after it. That order keeps the views inside the expanders valid
// for as long as the table exists. The raw row bypasses stacking, so its charge is not even
// trimmed.
const std::vector<HeaderRow>& headers() {
  static const std::vector<HeaderRow> table = {
      {{"raw", 1}, [](std::string_view charge) { return std::string(charge); }},
      {{"assistant", 1}, stacking({"You are a careful assistant."})},
      {{"batch-components", 1}, stacking({batchComponentsFormat()})},
      {{"workload-estimate", 1}, stacking({workloadEstimateFormat()})},
      {{"seed-level-1", 1}, stacking({seedLevel1Role(), seedLevel1Format()})},
      {{"seed-level-2", 1}, stacking({seedLevel2Role(), seedLevel2Format()})},
      {{"inject", 1}, stacking({injectFormat()})},
      {{"conjunction", 1}, stacking({conjunctionFormat()})},
      {{"governed-implementation", 1}, stacking({governedImplementationFormat()})},
      {{"salience", 1}, stacking({salienceFormat()})},
      {{"quality-rubric", 1}, stacking({qualityRubricFormat()})},
      {{"memory-query", 1}, stacking({memoryQueryFormat()})},
      {{"memory-relevance", 1}, stacking({memoryRelevanceFormat()})},
      {{"memory-pack", 1}, stacking({memoryPackFormat()})},
      {{"memory-conflict", 1}, stacking({memoryConflictFormat()})},
  };
  return table;
}

const std::vector<Key>& knownHeaders() {
  static const std::vector<Key> keys = keysOf(headers());
  return keys;
}

// Rows exist only for headers with a reply format to hand out alone; raw, assistant, conjunction
// and the four memory headers have none, and looking them up gives nothing. A new header therefore
// needs a decision on whether it belongs here as well.
const std::vector<std::pair<Key, std::string>>& headerPercolations() {
  static const std::vector<std::pair<Key, std::string>> table = {
      {{"seed-level-1", 1}, seedLevel1Format()},
      {{"seed-level-2", 1}, seedLevel2Format()},
      {{"batch-components", 1}, batchComponentsFormat()},
      {{"workload-estimate", 1}, workloadEstimateFormat()},
      {{"quality-rubric", 1}, qualityRubricFormat()},
      {{"inject", 1}, injectFormat()},
      {{"salience", 1}, salienceFormat()},
      {{"governed-implementation", 1}, governedImplementationFormat()},
  };
  return table;
}

// Scans the rows in order and returns a copy of the expander, so the first row with an equal key
// wins.
std::optional<Expander> lookupHeaderCharge(const Key& key) {
  for (const auto& row : headers())
    if (row.key == key) return row.expand;
  return std::nullopt;
}

std::optional<std::string> lookupHeaderPercolation(const Key& key) {
  for (const auto& [rowKey, text] : headerPercolations())
    if (rowKey == key) return text;
  return std::nullopt;
}

corvane::Result<std::pair<Key, std::string>> expandHeaderIntoCharge(const Key& key, std::string_view charge) {
  const auto expander = lookupHeaderCharge(key);
  if (!expander) return corvane::fail("unknown header: " + renderKey(key));
  // The result carries the default header in place of the given key. As raw/1 leaves a charge
  // untouched, expanding the result once more does not stack the fixed texts a second time.
  return std::pair<Key, std::string>{defaultHeader(), (*expander)(charge)};
}

// The count is written into the text as given, without a range check. For a count of 3 the body
// starts "Design exactly 3 distinct lower-level tasks for this specification.", with the charge on
// the following lines.
std::string injectTurnCharge(std::int64_t count, std::string_view charge) {
  // The lookup runs once, on the first call, and the static keeps its own copy of the expander.
  static const std::optional<Expander> expander = lookupHeaderCharge({"inject", 1});
  const std::string lead =
      std::string(injectMarker) + " " + std::to_string(count) + " distinct lower-level tasks for this specification.";
  return expandWith(expander, joinLines({lead, charge}));
}

std::string conjunctionTurnCharge(std::string_view text) {
  static const std::optional<Expander> expander = lookupHeaderCharge({"conjunction", 1});
  return expandWith(expander, text);
}

std::string salienceTurnCharge(std::string_view task) {
  static const std::optional<Expander> expander = lookupHeaderCharge({"salience", 1});
  // The marker gets a line of its own, which is what lets salienceJobInline find the task again.
  return expandWith(expander, joinLines({salienceMarker, task}));
}

std::string qualityTurnCharge(const std::vector<std::string>& dimensions) {
  static const std::optional<Expander> expander = lookupHeaderCharge({"quality-rubric", 1});
  std::string body = "Dimensions to judge: ";
  // A blank goes before every name but the first: "clarity" and "hygiene" give "Dimensions to
  // judge: clarity hygiene". The names are not quoted, so one that contains a blank cannot be told
  // from two names.
  for (std::size_t i = 0; i < dimensions.size(); ++i) body += (i ? " " : "") + dimensions[i];
  return expandWith(expander, body);
}

// Traced on "  BRANCH 2: check: types": the indent goes, the label is cut off, the first colon
// ends the index 2, and the instruction is "check: types".
std::optional<BranchLine> parseBranchLine(std::string_view line) {
  std::string_view rest = corvane::trimStartView(line);
  if (!startsWith(rest, "BRANCH ")) return std::nullopt;
  // Seven is the length of "BRANCH " with its blank. Further white space before the index is
  // skipped, whereas white space between the index and the colon makes the line unreadable.
  rest = corvane::trimStartView(rest.substr(7));
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto index = corvane::intlex::readInteger(rest.substr(0, colon), corvane::intlex::IntMode::BranchIndex);
  if (!index) return std::nullopt;
  const auto instruction = corvane::trimStartView(rest.substr(colon + 1));
  // "BRANCH 1:" with nothing or only white space behind it counts as no branch line, so it is also
  // missing from the numbering.
  if (instruction.empty()) return std::nullopt;
  return BranchLine{*index, std::string(instruction)};
}

std::optional<std::vector<BranchLine>> parseBranchLines(std::string_view reply) {
  return readLines(reply, parseBranchLine);
}

// The order of the lines does not matter, and equal instructions pass here; branchInputsForArity
// is the stricter check that refuses them.
bool acceptsBranches(std::string_view reply) {
  const auto lines = parseBranchLines(reply);
  return lines && lines->size() >= 2 && numberedFromOne(indicesOf(*lines));
}

// Reuses the branch reader and then reads the instruction as a number. "BRANCH 2: 14" gives
// position 2 with score 10, while "BRANCH 2: 7 good" gives nothing because of the trailing word.
std::optional<SalienceScore> parseSalienceLine(std::string_view line) {
  const auto branch = parseBranchLine(line);
  if (!branch) return std::nullopt;
  const auto score = corvane::intlex::readInteger(branch->second, corvane::intlex::IntMode::SalienceScore);
  if (!score) return std::nullopt;
  return SalienceScore{branch->first, clampScore(*score)};
}

std::optional<std::vector<SalienceScore>> parseSalienceScores(std::string_view reply) {
  return readLines(reply, parseSalienceLine);
}

std::optional<std::vector<SalienceScore>> parseSalienceScoresFor(std::int64_t count, std::string_view reply) {
  auto scores = parseSalienceScores(reply);
  // Counts below 2 leave here, so the cast to unsigned on the next line does not meet a negative
  // number.
  if (!scores || count < 2) return std::nullopt;
  // Equal size and gapless numbering together mean one score per branch. For a count of 3, scores
  // for 1, 2 and 2 have the right size but fail the numbering. The returned scores stay in line
  // order, not in branch order.
  if (scores->size() != static_cast<std::uint64_t>(count) || !numberedFromOne(indicesOf(*scores))) return std::nullopt;
  return scores;
}

// There is no lower limit of two here: a lone "BRANCH 1: 8" is accepted, although
// parseSalienceScoresFor would refuse it.
bool acceptsSalienceScores(std::string_view reply) {
  const auto scores = parseSalienceScores(reply);
  return scores && numberedFromOne(indicesOf(*scores));
}

// Only the presence of the labels is tested; their order and whether text follows them are left
// open.
bool acceptsSeedReport(std::string_view reply) {
  return has(reply, "PHASE-INJECT:") && has(reply, "INNER-REPORTS:") && has(reply, "PHASE-COALESCE:") &&
         has(reply, "FINAL:");
}

bool acceptsSeedAnswer(std::string_view reply) {
  std::string_view answer = corvane::trimStartView(reply);
  // Leading blank lines are already trimmed, so this is the first line with content. Without a
  // line feed, find returns npos and substr keeps the whole text. Later lines are ignored by all
  // the checks below.
  answer = answer.substr(0, answer.find('\n'));
  // The length is counted in UTF-8 characters rather than bytes, so accented text is not cut short
  // by its encoding.
  if (answer.empty() || corvane::utf8::count(answer) > 120) return false;
  return !has(answer, "ACTION:") && !has(answer, "LOCATION:");
}

std::optional<std::vector<std::string>> branchInputsForArity(std::int64_t arity, std::string_view reply) {
  auto lines = parseBranchLines(reply);
  // The arity is tested before the cast, which keeps negative values out of the unsigned
  // comparison. An arity of 1 is allowed here, unlike in acceptsBranches.
  if (!lines || arity < 1 || lines->size() != static_cast<std::uint64_t>(arity)) return std::nullopt;
  // Sorting puts the instruction of branch i at position i - 1 of the result. With arity 2, the
  // lines "BRANCH 2: b" and "BRANCH 1: a" come back as "a", "b".
  std::stable_sort(lines->begin(), lines->end(),
                   [](const BranchLine& a, const BranchLine& b) { return a.first < b.first; });
  if (!numberedFromOne(indicesOf(*lines))) return std::nullopt;
  std::vector<std::string> inputs;
  for (auto& line : *lines) {
    if (corvane::trimView(line.second).empty()) return std::nullopt;
    // The comparison is exact, so two instructions that differ only in case or in trailing white
    // space count as different. One repeat discards the whole reply, not just the repeated line.
    if (std::find(inputs.begin(), inputs.end(), line.second) != inputs.end()) return std::nullopt;
    inputs.push_back(std::move(line.second));
  }
  return inputs;
}

// These three forward unchanged, so they agree with the memory-pack, memory-query and
// memory-references rows of contracts(), which name the same acceptors directly.
bool acceptsMemoryPackContract(std::string_view reply) { return acceptsMemoryPack(reply); }
bool acceptsMemoryQueryContract(std::string_view reply) { return acceptsMemoryQuery(reply); }
bool acceptsMemoryReferencesContract(std::string_view reply) { return acceptsMemoryReferences(reply); }

// Recognition rests on a phrase from the first line of salienceFormat, so a different charge that
// happens to quote the phrase is recognised too.
bool isSalienceCharge(std::string_view charge) { return has(charge, "salient percolation"); }
bool isInjectCharge(std::string_view charge) { return has(charge, "branch instructions for an intelligent ring"); }

// Traced on "DIMENSION clarity: 14 well laid out": the name is "clarity", the score 14 is clamped
// to 10, and "well laid out" is the justification.
std::optional<QualityScore> parseQualityLine(std::string_view line) {
  std::string_view rest = corvane::trimStartView(line);
  if (!startsWith(rest, "DIMENSION ")) return std::nullopt;
  rest = rest.substr(10);
  // The first colon ends the name, so a dimension name cannot contain one; later colons stay in
  // the justification.
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Reads a number from the front and keeps the rest, unlike the salience reader, which wants the
  // number alone.
  const auto score = corvane::intlex::readIntegerPrefix(corvane::trimStartView(rest.substr(colon + 1)),
                                                        corvane::intlex::IntMode::QualityScore);
  if (!score) return std::nullopt;
  std::string name = trimRegistrySection(rest.substr(0, colon));
  // A blank name refuses the line, whereas an empty justification is let through.
  if (name.empty()) return std::nullopt;
  return QualityScore{std::move(name), clampScore(score->value), trimRegistrySection(score->rest)};
}

std::optional<std::vector<QualityScore>> parseQualityLines(std::string_view output) {
  return readLines(output, parseQualityLine);
}

// One readable line is enough; whether every requested dimension was scored is for the caller to
// compare.
bool acceptsQualityScores(std::string_view output) {
  return parseQualityLines(output).has_value() && acceptsNoPython(output);
}

// Rows hold plain function pointers, so an acceptor judges by the output alone; the lambdas
// convert only because they capture nothing.
const std::vector<ContractRow>& contracts() {
  static const std::vector<ContractRow> table = {
      {{"any", 1}, [](std::string_view) { return true; }},
      {{"nonempty", 1}, [](std::string_view output) { return !corvane::trimView(output).empty(); }},
      {{"never", 1}, [](std::string_view) { return false; }},
      {{"action-location", 1},
       [](std::string_view output) { return has(output, "ACTION:") && has(output, "LOCATION:"); }},
      {{"seed-answer", 1}, acceptsSeedAnswer},
      {{"seed-report", 1}, acceptsSeedReport},
      {{"branches", 1}, acceptsBranches},
      {{"salience-scores", 1}, acceptsSalienceScores},
      {{"quality-scores", 1}, acceptsQualityScores},
      {{"no-python", 1}, acceptsNoPython},
      {{"governed-fix", 1}, acceptsGovernedFix},
      {{"governed-implementation", 1}, acceptsGovernedImplementation},
      {{"governed-fork", 1}, acceptsGovernedForkJson},
      {{"memory-pack", 1}, acceptsMemoryPack},
      {{"memory-candidates", 1}, acceptsMemoryCandidates},
      {{"memory-query", 1}, acceptsMemoryQuery},
      {{"memory-references", 1}, acceptsMemoryReferences},
  };
  return table;
}

const std::vector<Key>& knownContracts() {
  static const std::vector<Key> keys = keysOf(contracts());
  return keys;
}

// No value means the key is unknown, which differs from never/1, a known contract that refuses
// every output. Callers should test for the value before calling the acceptor.
std::optional<Acceptor> lookupContract(const Key& key) {
  for (const auto& row : contracts())
    if (row.key == key) return row.accepts;
  return std::nullopt;
}

}  // namespace ring
