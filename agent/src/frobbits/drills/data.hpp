#pragma once
// Frobbits.Drills.Data: the fixed catalogue of compile drills, each a tiny Haskell module with
// one known compiler diagnostic: the six base drills, then the expanded drills, twenty-four in
// all. Constant data; users select drills by id or by stage. Beside it, the texts of a drill:
// its prompt, the report and gearbox evidence of one turn, its stage's workboard job and the
// listing of every drill.
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::drills {

const std::vector<CompileDrill>& compileDrills();

// "Compiler error:", the error, an empty line, "Source:" and the broken code, each followed by
// a line feed; nothing trimmed or cut.
std::string drillPrompt(const CompileDrill& drill);

// "<id> [stage <n>] <title>".
std::string drillTitleLine(const CompileDrill& drill);
// Seven lines: the drill, the online and action words, the signal counts, "reply:" and the reply.
std::string renderDrillTurn(const DrillTurn& turn);
// The gearbox side file of a turn; the drill and stage come from `drill`, not from the turn.
std::string drillGearboxText(const CompileDrill& drill, const DrillTurn& turn);
// "drill-compile-stage-00" and the stage in decimal (stage 10 gives "...-0010").
std::string drillWorkboardJobId(const CompileDrill& drill);
// Four guidance lines, then "  " and the title line of every catalogue drill. Built once.
const std::string& compileDrillsText();

}  // namespace frobbits::drills
