#pragma once
// Frobbits.Academy.RingReport.Html: the pieces of the ring-study report page. Pure text
// functions: equal inputs give byte-identical text. Every computed coordinate goes through
// `number`, whose rounding works on the shortest round-trip digits of a double, so the order of
// the floating-point operations below is part of the output (the build turns off contraction
// into fused multiply-adds for the same reason).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/ring_report.hpp"
#include "frobbits/academy/ring_targets.hpp"

namespace frobbits::academy::ring_html {

// --- escaping and the policy section ---

// "&", "<", ">" and '"' as entities; everything else as it is.
std::string html(std::string_view text);
using PolicySnapshot = std::pair<std::string, std::string>;  // hash, whole snapshot text
std::string renderPolicies(const std::vector<PolicySnapshot>& snapshots);

// --- scales, series, colours and numbers ---

template <class T>
std::int64_t indexOf(const T& x, const std::vector<T>& xs) {
  for (std::size_t i = 0; i < xs.size(); ++i)
    if (xs[i] == x) return static_cast<std::int64_t>(i);
  return 0;
}
// 465 for a one-element list; else 60 + 810 * i / (n - 1).
double xPosition(const std::vector<std::int64_t>& values, std::int64_t v);
// 25 + 225 * (1 - p / 100).
double yPosition(std::int64_t p);
using academy::percent;
// "{policy} / {mode}".
std::string studySeries(const RingStudyRow& row);
// The place of the key among the rows' series in first-occurrence order; 0 when absent.
std::int64_t seriesIndex(const std::vector<RingStudyRow>& rows, std::string_view key);
// The palette colour k modulo 7 (remainder toward negative infinity).
std::string colour(std::int64_t k);
// Fixed notation with one decimal, rounded half to even on the shortest round-trip digits.
std::string number(double x);
// The value, or the replacement when the value is empty.
std::string fallback(std::string_view replacement, std::string_view value);

// --- SVG frame ---

extern const std::string svgOpen;
std::string svgText(double x, double y, std::string_view label);
// The two axes, then a grid line with its label for 0, 25, 50, 75 and 100 per cent.
const std::vector<std::string>& axisLines();
std::string svgAxes(const std::vector<std::int64_t>& values, std::string_view title);
std::string svgCostAxes(std::int64_t maxCalls);

// --- success charts ---

struct SuccessPoint {
  std::string pointSeries;
  std::int64_t pointX = 0;
  std::int64_t pointSamples = 0;
  std::int64_t pointPasses = 0;
};
using RowSelector = std::function<std::int64_t(const RingStudyRow&)>;
// One point per (series, x) in order of first occurrence.
std::vector<SuccessPoint> successPoints(const RowSelector& selector, const std::vector<RingStudyRow>& rows);
// The 95% Wilson score interval in whole percent; (0, 100) for no samples or counts that give
// no finite bound (passes below 0 or above the samples).
std::pair<std::int64_t, std::int64_t> wilson(std::int64_t passes, std::int64_t samples);
std::string renderSuccessSvg(const RowSelector& selector, std::string_view title, const std::vector<RingStudyRow>& rows);
std::vector<std::string> renderSeries(const std::vector<std::int64_t>& xs, std::string_view colour,
                                      const std::vector<SuccessPoint>& points);
std::vector<std::string> renderSuccessPoint(const std::vector<std::int64_t>& xs, std::string_view colour,
                                            const SuccessPoint& point);

// --- cost chart and legend ---

std::string renderCostSvg(const std::vector<RingStudyRow>& rows);
std::string renderLegend(const std::vector<RingStudyRow>& rows);

// --- tables, the definition block and the page ---

std::string catalogRow(const RingTarget& target);
std::string renderCatalog(const std::vector<RingTarget>& targets);
std::string evidenceRow(const RingStudyRow& row);
std::string renderEvidenceTable(const std::vector<RingStudyRow>& rows);
// Title line, note line (observed difficulty once there are 6 runs) and the definition block.
std::string renderDefinition(const RingTarget& target, const std::vector<RingStudyRow>& rows);
// The distinct targets of the rows in order of first appearance.
std::vector<std::string> observedTargetIds(const std::vector<RingStudyRow>& rows);
// The study section of one target, from all rows (filtered here).
std::string renderTargetStudy(const std::vector<RingStudyRow>& rows, const std::vector<RingTarget>& targets,
                              std::string_view targetId);
// The whole page: head, style, header, status line, one study section per observed target,
// the catalogue and the policy snapshots.
std::string renderRingStudyHtml(const std::vector<RingStudyRow>& rows, const std::vector<PolicySnapshot>& snapshots,
                                const std::vector<RingTarget>& targets);

}  // namespace frobbits::academy::ring_html
