#pragma once
// Frobbits.Drills.Run: the format-only drill commands. `drill-run` runs one drill as the drill
// operator "wemble" and records it: the stage's workboard job set running and then finished,
// an event at each step, the outcome offered to the operator's profile, and a drill record
// with its evidence files. `drill-stage` runs every drill of a stage and writes nothing.
#include <string>
#include <string_view>

#include "frobbits/types.hpp"

namespace frobbits::drills {

// The operator every `drill-run` row, event and record names.
inline constexpr std::string_view kDrillOperator = "wemble";

// `drill-run <drill-id>`: the id matched exactly; the whole report.
std::string drillRunOnly(const std::string& drillId);
// The landing of a completed turn: row, event, profile step and record; "drill-run: ok", the
// turn's report and the landing text.
std::string landDrillWork(const std::string& operatorName, const CompileDrill& drill, const DrillTurn& turn);
// The landing of a failed turn; "drill-run: failed: " and the detail, then the landing text.
std::string drillRunFailed(const std::string& operatorName, const CompileDrill& drill, const std::string& detail);
// `drill-stage <n>`: the stage matched as its decimal text; a summary of the clean turns
// (action format and no anti-signal), then every turn's report or failure.
std::string drillRunStage(const std::string& stage);

}  // namespace frobbits::drills
