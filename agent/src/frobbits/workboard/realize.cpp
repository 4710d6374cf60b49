#include "frobbits/workboard/realize.hpp"

#include "corvane/core/intlex.hpp"
#include "frobbits/drills/data.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kStagePrefix = "drill-compile-stage-";

}  // namespace

std::optional<std::int64_t> drillStageFromWorkboardJobId(std::string_view jobId) {
  if (!jobId.starts_with(kStagePrefix)) return std::nullopt;
  // The stage is a plain count with no bound: a literal beyond 64 bits wraps as the reader
  // takes it, and nothing may follow it.
  const auto stage = corvane::intlex::readIntegerPrefix(jobId.substr(kStagePrefix.size()), corvane::intlex::IntMode::Wrapping);
  if (!stage || !stage->rest.empty()) return std::nullopt;
  return stage->value;
}

std::optional<std::string> canonicalDrillForWorkboardJob(std::string_view jobId) {
  const auto stage = drillStageFromWorkboardJobId(jobId);
  if (!stage) return std::nullopt;
  for (const auto& drill : drills::compileDrills())
    if (drill.drillStage == *stage) return drill.drillId;
  return std::nullopt;
}

}  // namespace frobbits::workboard
