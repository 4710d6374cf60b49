// The agent dispatcher's own words. Most call the router's services under shorter words
// (frobbits/router/services.hpp); their refusals name the router word of the service.
#include "frobbits/agent/own_words.hpp"

#include <array>

#include "frobbits/agent.hpp"
#include "frobbits/notes.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/routes.hpp"
#include "frobbits/workboard/turn.hpp"

namespace frobbits::agent {
namespace {

using router::Args;
using router::Row;
using namespace router;  // the shape constructors

std::string help(const Args&) { return agentHelpText(); }
// Shows the same array the help text joins, so the two cannot list different words.
std::string list(const Args&) { return listDisplay(agentCommandList); }
// The arguments are not looked at, so "repl" followed by anything still opens the prompt.
std::string repl(const Args&) { return runAgentRepl(); }
std::string stack(const Args&) { return readProjectNote("corvane-agent-stack"); }
std::string turn(const Args& a) {
  // A missing job id is passed on as nullopt rather than as an empty string, and a[0] is read only
  // when it exists.
  return workboard::workboardTurnRoute(a.empty() ? std::nullopt : std::optional<std::string>(a[0]));
}

// compile-run: one argument runs the job against the manifest's target through the router's
// agent-compile-run; three run it against the named target with 3 attempts; four also name
// the attempt count, read before anything runs.
std::string compileRun(const Args& a) {
  // Goes back through the router by word, so the one-argument form takes the path that
  // agent-compile-run takes there.
  if (a.size() == 1) return go("agent-compile-run", a);
  if (a.size() == 3) return router::agentCompileRun(a[0], a[1], a[2], 3);
  // The row's shape admits 1, 3 or 4 arguments, and the first two cases have returned, so a[3]
  // exists here. Widening the shape without a new case above would read past the end. With a
  // fourth argument of 5 the job gets 5 attempts; one that is no positive count returns the
  // message and runs nothing.
  const auto attempts = readPositiveCount(a[3]);
  if (!attempts) return "compile-run expects a positive attempt count";
  return router::agentCompileRun(a[0], a[1], a[2], *attempts);
}

// Each row holds the word, the shape its arguments must have, the refusal text and the function
// that answers. Several words share a function: setup, init and environment-setup are one service,
// as are realize and workboard-realize. Note that dispatch runs the realize batch, while
// quarn-dispatch and workboard-dispatch run workboardDispatch. The array's size follows from the
// rows, but a new word appears in the help text only if it is added to agentCommandList as well.
constexpr std::array rows = {
    Row{"--help", ignored(), "", &help},
    Row{"--list", ignored(), "", &list},
    Row{"assessments", ignored(), "", &router::assessments},
    Row{"assign", atLeast(2), "assign expects <operator> <job-id>", &router::workboardAssign},
    Row{"auto-assign", exactly(1), "auto-assign expects <job-id>", &router::workboardAutoAssign},
    Row{"cog-quarn-echo-pipeline", aloneOnly(), "", &router::cogQuarnEchoPipeline},
    Row{"cog-workboard-dispatch", aloneOnly(), "", &router::cogWorkboardDispatch},
    Row{"compile-run", oneOf(1, 3, 4), "compile-run expects <job-id> [<veyrin.config> <repo> [positive-attempts]]",
        &compileRun},
    Row{"dispatch", exactly(1), "dispatch expects a positive integer job count", &router::workboardRealizeBatch},
    Row{"environment-setup", ignored(), "", &router::environmentSetup},
    Row{"init", ignored(), "", &router::environmentSetup},
    Row{"jobs", ignored(), "", &router::jobs},
    Row{"leaderboard", ignored(), "", &router::leaderboard},
    Row{"match", ignored(), "", &router::match},
    Row{"quarn", optionAndRest(), "quarn expects <option> [args...]  (proxies resolved quarn binary)",
        &router::quarn},
    Row{"quarn-dispatch", exactly(1), "quarn-dispatch expects a positive integer job count",
        &router::workboardDispatch},
    Row{"realize", exactly(1), "realize expects <job-id>", &router::workboardRealize},
    Row{"repl", ignored(), "", &repl},
    Row{"returns", ignored(), "", &router::returns},
    Row{"roster", ignored(), "", &router::roster},
    Row{"setup", ignored(), "", &router::environmentSetup},
    Row{"stack", ignored(), "", &stack},
    Row{"turn", zeroOrOne(), "turn expects zero or one job-id", &turn},
    Row{"workboard", ignored(), "", &router::workboard},
    Row{"workboard-dispatch", exactly(1), "workboard-dispatch expects a positive integer job count",
        &router::workboardDispatch},
    Row{"workboard-realize", exactly(1), "workboard-realize expects <job-id>", &router::workboardRealize},
    Row{"workboard-realize-batch", exactly(1), "workboard-realize-batch expects a positive integer job count",
        &router::workboardRealizeBatch},
};

}  // namespace

// The span refers to the static table without copying it, so callers may keep it and the row
// pointers found in it for the life of the program.
std::span<const router::Row> agentOwnRows() { return rows; }

}  // namespace frobbits::agent
