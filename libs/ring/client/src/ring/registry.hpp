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

}  // namespace ring
