#pragma once
// Frobbits.Drills.Data: the fixed catalogue of compile drills, each a tiny Haskell module with
// one known compiler diagnostic: the six base drills, then the expanded drills, twenty-four in
// all. Constant data; users select drills by id or by stage. Beside it, the texts of a drill:
// its prompt, the report and gearbox evidence of one turn, its stage's workboard job and the
// listing of every drill.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/types.hpp"

namespace frobbits::drills {

const std::vector<CompileDrill>& compileDrills();

// "Compiler error:", the error, an empty line, "Source:" and the broken code, each followed by
// a line feed; nothing trimmed or cut.
std::string drillPrompt(const CompileDrill& drill);

// --- live drill turns ---
// A drill turn: the drill prompt sent to Pallex as one deep governed-fix job ("raw/1",
// "governed-fix/1"), the charge (charge, a line feed, the system header) behind the mandatory
// directives. A reply that is not live deep evidence is refused with the "deep" rejection
// report; a live one is graded. The Pallex client's failures come back unchanged.
using DrillTurnResult = corvane::Result<DrillTurn>;
DrillTurnResult runCompileDrill(const CompileDrill& drill);
DrillTurnResult runCompileDrillWithCharge(std::string_view charge, const CompileDrill& drill);
// The operator's policy block as the charge.
DrillTurnResult runCompileDrillFor(const FrobbitOperator& agent, const CompileDrill& drill);
// As runCompileDrillFor, through "deep-submit-job-config" with the ring depth and budget given.
DrillTurnResult runCompileDrillForConfig(const FrobbitOperator& agent, std::int64_t ringDepth, std::int64_t budget,
                                         const CompileDrill& drill);
// The action format (text form, then JSON form) and the exact, case-sensitive counts of the
// drill's expected and anti signals, each entry once (an empty entry always counts).
DrillTurn gradeDrill(const CompileDrill& drill, std::string_view reply, const frobbit::PallexSubmitResult& parsed);
// "returned" when the action format was accepted, else "failed".
std::string drillTerminalStatus(const DrillTurn& turn);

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
