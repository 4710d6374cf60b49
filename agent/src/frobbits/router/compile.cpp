// Router rows: compile, development jobs and drills.
#include <array>

#include "frobbits/docs/meta.hpp"
#include "frobbits/compile.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/development.hpp"
#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/drills/fix.hpp"
#include "frobbits/drills/run.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"

namespace frobbits::router {

// Has external linkage because it also serves as a usage tail, here and for assess-drill in
// agents.cpp. It takes no list, unlike a row handler, which is why compileDrills wraps it for the
// table.
std::string compileDrillsText() { return drills::compileDrillsText(); }

namespace {

std::string compile(const Args& args) { return compileRoute(args); }
std::string compileDrills(const Args&) { return compileDrillsText(); }
std::string compileTarget(const Args& args) { return compileTargetCommand(args); }
std::string compilerChallengesText(const Args&) { return docs::compilerChallengesText(); }
std::string computeText(const Args&) { return docs::computeText(); }
// The job id is read without a size test; the exactly(1) row has already refused an empty or
// longer list.
std::string developmentContinue(const Args& args) { return development::developmentContinueRoute(args[0]); }
std::string developmentState(const Args& args) { return development::developmentStateRoute(args[0]); }
// The full list is passed on, so checking how many words came is left to the development service.
std::string developmentSubmit(const Args& args) { return development::developmentSubmitRoute(args); }
std::string drillFixRun(const Args& args) { return drills::drillFixRun(args.at(0)); }
std::string drillRunOnly(const Args& args) { return drills::drillRunOnly(args.at(0)); }
// The row checks that one word came, not that it is a number; the stage is passed on as text.
std::string drillRunStage(const Args& args) { return drills::drillRunStage(args.at(0)); }

// drill-fix-run and drill-run carry compileDrillsText as a tail, so a refused call prints the
// usage line followed by the drills to choose from. Their usage ends in a line break so that the
// list starts on its own line. drill-stage takes a stage instead of an id and has no tail.
constexpr std::array rows = {
    Row{"compile", wholeList(), "", &compile},
    Row{"compile-drills", ignored(), "", &compileDrills},
    Row{"compile-target", ignored(), "", &compileTarget},
    Row{"compiler-challenges", ignored(), "", &compilerChallengesText},
    Row{"compute", ignored(), "", &computeText},
    Row{"development-continue", exactly(1), "development-continue expects <job-id>", &developmentContinue},
    Row{"development-state", exactly(1), "development-state expects <job-id>", &developmentState},
    Row{"development-submit", wholeList(), "", &developmentSubmit},
    Row{"drill-fix-run", exactly(1), "drill-fix-run expects a drill id\n", &drillFixRun, &compileDrillsText},
    Row{"drill-run", exactly(1), "drill-run expects a drill id\n", &drillRunOnly, &compileDrillsText},
    Row{"drill-stage", exactly(1), "drill-stage expects a stage number", &drillRunStage},
};

}  // namespace

std::span<const Row> compileRows() { return rows; }

}  // namespace frobbits::router
