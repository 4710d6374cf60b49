#pragma once
// Frobbits.Workboard.Realize: which compile drill a compiler job of the workboard stands for.
// A job id "drill-compile-stage-<n>" names stage n; the job's drill is the first drill of that
// stage in the catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frobbits::workboard {

// The stage an id "drill-compile-stage-" followed by one integer literal names (white space
// before it allowed, nothing after it); any other id has none.
std::optional<std::int64_t> drillStageFromWorkboardJobId(std::string_view jobId);
// The id of the first catalogue drill of that stage, or none.
std::optional<std::string> canonicalDrillForWorkboardJob(std::string_view jobId);

}  // namespace frobbits::workboard
