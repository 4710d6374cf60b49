// Router rows: agents, assessments, the assigned compile run and the Quarn proxy.
#include <array>

#include "frobbits/docs/meta.hpp"
#include "frobbits/agent_compile.hpp"
#include "frobbits/agents.hpp"
#include "frobbits/assessments/commands.hpp"
#include "frobbits/drills/assess.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/routes/quarn.hpp"
#include "frobbits/router/services.hpp"

namespace frobbits::router {

// The call is qualified with frobbits:: because this function has the same name and parameters; an
// unqualified call would find this one first and recurse without end.
std::string agentCompileRun(const std::string& jobId, const std::string& veyrinConfig, const std::string& repo,
                            std::int64_t attempts) {
  return frobbits::agentCompileRun(jobId, veyrinConfig, repo, attempts);
}
// Qualified for the same reason as agentCompileRun above.
std::string agentCompileRunFromManifest(const std::string& jobId) { return frobbits::agentCompileRunFromManifest(jobId); }
std::string assessments(const Args&) { return frobbits::assessments::assessmentsRoute(); }
// Splits the list into the option and the words after it. Both front() and begin() + 1 need at
// least one element, which the row's shape must guarantee. A lone option leaves an empty vector
// for the second argument.
std::string quarn(const Args& args) {
  return routes::quarnRoute(args.front(), std::vector<std::string>(args.begin() + 1, args.end()));
}

namespace {

// One argument runs the job against the manifest's compile target; four name the target and
// the attempt count, which is read before anything runs.
std::string agentCompileRunRow(const Args& a) {
  // The row admits one or four words, so once the single-word case has returned, a[3] exists.
  if (a.size() == 1) return agentCompileRunFromManifest(a[0]);
  const auto attempts = readPositiveCount(a[3]);
  if (!attempts) return "agent-compile-run expects a positive attempt count";
  return agentCompileRun(a[0], a[1], a[2], *attempts);
}

// agent-create and agent-enrol share one service, as agent-delete and agent-destroy do.
std::string agentEnrol(const Args& args) { return frobbits::agents::agentEnrolRoute(args); }
// The whole list goes through unchecked, so the service itself must deal with a missing or surplus
// word.
std::string agentDelete(const Args& args) { return frobbits::agents::agentDeleteRoute(args); }
std::string agentTraitsSet(const Args& args) { return frobbits::agents::agentTraitsSetRoute(args); }
std::string agents(const Args&) { return frobbits::agents::agentsRoute(); }
std::string arenasText(const Args&) { return docs::arenasText(); }
std::string assessDrill(const Args& args) { return drills::assessDrill(args.at(0)); }

// The assess-drill row has a fifth member, a function whose text is appended to the usage line
// when the call is refused. A call without a drill id therefore also prints the drill list, which
// is produced at that moment and not stored in the table.
constexpr std::array rows = {
    Row{"agent-compile-run", oneOf(1, 4),
        "agent-compile-run expects:\n"
        "  <job-id>  (uses manifest compile target)\n"
        "  <job-id> <veyrin.config> <repo> <positive-attempts>\n",
        &agentCompileRunRow},
    Row{"agent-create", wholeList(), "", &agentEnrol},
    Row{"agent-delete", wholeList(), "", &agentDelete},
    Row{"agent-destroy", wholeList(), "", &agentDelete},
    Row{"agent-enrol", wholeList(), "", &agentEnrol},
    Row{"agent-traits-set", wholeList(), "", &agentTraitsSet},
    Row{"agents", ignored(), "", &agents},
    Row{"arenas", ignored(), "", &arenasText},
    Row{"assess-drill", exactly(1), "assess-drill expects a drill id\n", &assessDrill, &compileDrillsText},
    Row{"assessments", ignored(), "", &assessments},
    Row{"quarn", optionAndRest(), "quarn expects <option> [args...]  (proxies resolved quarn binary)", &quarn},
};

}  // namespace

std::span<const Row> agentRows() { return rows; }

}  // namespace frobbits::router
