#pragma once
// Frobbits.Drills.Assess: `assess-drill`, a drill turn judged by the assessor "criterion" in a
// second Pallex job, stored as one operator assessment of "wemble" and an assessment record
// in the operator-assessment log. Beside it the one reader of an assessor's DIMENSION lines,
// which the academy and the ring study use for their own assessor replies.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frobbits::drills {

// A dimension's name as the assessor wrote it (trimmed) and its score clamped into 1..10.
using DimensionScore = std::pair<std::string, std::int64_t>;

// "DIMENSION <name>: <integer>..." after leading white space; the integer is read at the front
// of what follows the colon (a literal beyond 64 bits saturates before the clamp), anything
// after it is ignored. Nothing for any other line.
std::optional<DimensionScore> parseDimensionLine(std::string_view line);
// The scores of every readable line of a reply, in reply order.
std::vector<DimensionScore> dimensionScores(std::string_view reply);
// "dimension-scores:" and one "  <name>: <score>" line per score, or "dimension-scores:
// (unparsed)" (no line feed) without any.
std::string renderDimensionAverages(std::string_view reply);

// `assess-drill <drill-id>`: the whole report.
std::string assessDrill(const std::string& drillId);

}  // namespace frobbits::drills
