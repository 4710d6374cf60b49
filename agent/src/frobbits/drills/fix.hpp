#pragma once
// Frobbits.Drills.Fix: compile drills run for real. The drill's broken module sits in a
// buildable fixture project, and the closed compile-repair loop builds it through Veyrin, asks
// Pallex for fixes and lands them. `drill-fix-run` runs the persistent fixture as the operator
// of the drill's workboard job and lands the outcome like any compile job; a study run uses a
// fresh fixture with fixed settings and lands nothing.
#include <cstdint>
#include <string>

#include "frobbit/compile_loop.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/fixtures.hpp"
#include "frobbits/types.hpp"

namespace frobbits::drills {

// The fixture's Veyrin configuration, authority, target and repository, the attempt limit,
// closed-loop mode and "diff-apply"; the implementation fields keep the manifest defaults.
CompileTarget fixtureCompileTarget(const DrillFixture& fixture, std::int64_t attempts);

// `drill-fix-run <drill-id>`: the whole report. A failed fixture build is not answered here:
// it ends the command.
std::string drillFixRun(const std::string& drillId);

// One drill in a fresh study fixture under the run label: three attempts, Triage, nothing paid,
// the ring depth given and the budget as deep budget and iteration maximum. A fixture that
// cannot be built gives a failed report "fixture unavailable: " and the failure.
frobbit::FrobbitReport runDrillFixStudy(const std::string& operatorName, const std::string& runLabel,
                                        const CompileDrill& drill, std::int64_t ringDepth, std::int64_t budget);

}  // namespace frobbits::drills
