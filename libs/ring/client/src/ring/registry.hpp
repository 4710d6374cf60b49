#pragma once
// The policy header registry of the ring job protocol: the fixed role and format texts, the
// header table that expands a charge into the instruction a model receives, the percolation
// table, the charges of the inject, conjunction, salience and quality turns, and the small
// text operations around them. Everything is pure over constant tables.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "ring/job.hpp"
#include "ring/memory/parse.hpp"

namespace ring {

// --- text operations ---
// The text without its leading and trailing white space.
std::string trimRegistrySection(std::string_view text);
// The name of the job's operation, without its version.
std::string jobOperationName(const Job& job);

// (position counted from 1, score) as a judge gave it for one report.
using SalienceScore = std::pair<std::int64_t, std::int64_t>;
inline constexpr std::int64_t defaultSalience = 5;

// The reports ordered by their scores, least salient first; the sort is stable. A report
// takes the score of the first pair naming its position, or 5 when none does.
template <class Report>
std::vector<Report> rankBySalience(const std::vector<SalienceScore>& scores, std::vector<Report> reports) {
  const std::size_t n = reports.size();
  std::vector<std::optional<std::int64_t>> named(n);
  for (const auto& [position, score] : scores)
    if (position >= 1 && static_cast<std::uint64_t>(position) <= n && !named[position - 1]) named[position - 1] = score;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return named[a].value_or(defaultSalience) < named[b].value_or(defaultSalience);
  });
  std::vector<Report> ranked;
  ranked.reserve(n);
  for (const std::size_t i : order) ranked.push_back(std::move(reports[i]));
  return ranked;
}

// The first line of a salience turn's own text, and the start of an inject turn's.
inline constexpr std::string_view salienceMarker = "The task:";
inline constexpr std::string_view injectMarker = "Design exactly";
// The charge from its first line that begins with the marker on, every line ended by a line
// feed; a charge without such a line comes back unchanged.
std::string salienceJobInline(std::string_view charge);
std::string injectJobInline(std::string_view charge);

// --- fixed texts: their lines, each followed by one line feed ---
const std::string& batchComponentsFormat();
const std::string& workloadEstimateFormat();
const std::string& seedLevel1Role();
const std::string& seedLevel1Format();
const std::string& seedLevel2Role();
const std::string& seedLevel2Format();
const std::string& injectFormat();
const std::string& governedImplementationFormat();
const std::string& conjunctionFormat();
const std::string& memoryQueryFormat();
const std::string& memoryRelevanceFormat();
const std::string& memoryPackFormat();
const std::string& memoryConflictFormat();
const std::string& salienceFormat();
const std::string& qualityRubricFormat();

// Each section trimmed, the blank ones dropped, the rest each followed by one line feed.
std::string stackSections(const std::vector<std::string_view>& sections);
// The mandatory directive sections, then the two texts, stacked.
std::string stackInstruction(std::string_view first, std::string_view second);

// --- the header table ---
using Expander = std::function<std::string(std::string_view charge)>;
struct HeaderRow {
  Key key;
  Expander expand;
};
// Fifteen rows: raw/1 returns the charge untouched; every other row stacks its fixed texts
// and then the charge.
const std::vector<HeaderRow>& headers();
const std::vector<Key>& knownHeaders();
// Eight rows: the format text a header hands out alone, untrimmed.
const std::vector<std::pair<Key, std::string>>& headerPercolations();

std::optional<Expander> lookupHeaderCharge(const Key& key);
std::optional<std::string> lookupHeaderPercolation(const Key& key);
// raw/1 and the charge expanded by the key's row, or "unknown header: " and the key.
corvane::Result<std::pair<Key, std::string>> expandHeaderIntoCharge(const Key& key, std::string_view charge);

// --- turn charges ---
// inject/1 over "Design exactly <count> distinct lower-level tasks for this specification."
// and the charge.
std::string injectTurnCharge(std::int64_t count, std::string_view charge);
// conjunction/1 over the text; of the empty text, the seven format lines alone.
std::string conjunctionTurnCharge(std::string_view text);
// salience/1 over "The task:" and the task.
std::string salienceTurnCharge(std::string_view task);
// quality-rubric/1 over "Dimensions to judge: " and the names joined by blanks.
std::string qualityTurnCharge(const std::vector<std::string>& dimensions);

// --- reply readers ---
// (index, instruction) of a line "BRANCH <i>: <instruction>".
using BranchLine = std::pair<std::int64_t, std::string>;
// The index is one integer literal with nothing after it, not even a blank; a literal beyond
// the signed 64-bit range makes the line no branch line. The instruction is the text after
// the first colon without its leading white space; it keeps its later colons and trailing
// white space and is never empty.
std::optional<BranchLine> parseBranchLine(std::string_view line);
// The branch lines of a reply in line order; nothing when there is none.
std::optional<std::vector<BranchLine>> parseBranchLines(std::string_view reply);
// At least two branch lines whose indices, sorted, are exactly 1 up to their count.
bool acceptsBranches(std::string_view reply);

// A branch line whose instruction is one integer followed by white space at most, clamped to
// 1..10 (a literal beyond 64 bits saturates first).
std::optional<SalienceScore> parseSalienceLine(std::string_view line);
std::optional<std::vector<SalienceScore>> parseSalienceScores(std::string_view reply);
// The scores when the count is at least 2 and each branch 1..count is scored exactly once.
std::optional<std::vector<SalienceScore>> parseSalienceScoresFor(std::int64_t count, std::string_view reply);
// At least one score line, indices exactly 1 up to their count.
bool acceptsSalienceScores(std::string_view reply);
// "PHASE-INJECT:", "INNER-REPORTS:", "PHASE-COALESCE:" and "FINAL:" anywhere.
bool acceptsSeedReport(std::string_view reply);
// The first line after the reply's leading white space: not empty, at most 120 characters,
// without "ACTION:" and "LOCATION:".
bool acceptsSeedAnswer(std::string_view reply);
// The instructions of exactly `arity` branch lines numbered 1..arity, in index order, when
// they are pairwise different.
std::optional<std::vector<std::string>> branchInputsForArity(std::int64_t arity, std::string_view reply);

bool acceptsMemoryPackContract(std::string_view reply);
bool acceptsMemoryQueryContract(std::string_view reply);
bool acceptsMemoryReferencesContract(std::string_view reply);

// --- charge detectors ---
bool isSalienceCharge(std::string_view charge);
bool isInjectCharge(std::string_view charge);

// --- quality scores ---
struct QualityScore {
  std::string dimension;
  std::int64_t score = 0;  // 1..10
  std::string justification;
};
CORVANE_RECORD(QualityScore, dimension, score, justification)
// "DIMENSION <name>: <score> <justification>": the score read from the front of the score
// part, clamped to 1..10; what follows it, trimmed, is the justification.
std::optional<QualityScore> parseQualityLine(std::string_view line);
std::optional<std::vector<QualityScore>> parseQualityLines(std::string_view output);
// At least one quality line, and no sign of another language.
bool acceptsQualityScores(std::string_view output);

// --- output contracts ---
using Acceptor = bool (*)(std::string_view output);
struct ContractRow {
  Key key;
  Acceptor accepts;
};
// Seventeen rows, all of version 1, from any/1 to memory-references/1.
const std::vector<ContractRow>& contracts();
const std::vector<Key>& knownContracts();
std::optional<Acceptor> lookupContract(const Key& key);

}  // namespace ring
