/*
 * Holds two fixed tables about the agent's commands and turns them into owning lists for callers.
 * One table pairs a command with sample arguments and the words its output must contain; the other
 * pairs a command with the reason it is kept out of such runs. Each accessor builds its list on
 * the first call, in a function-local static, and returns a reference to that same list from then
 * on. Row order carries over unchanged, and nothing here runs a command or evaluates a predicate,
 * which is handled purely as text.
 */
#include "corvaneagent/routes.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

#include "corvane/core/route_records.hpp"

namespace corvaneagent {
namespace {

// Whether every expected substring must occur in the output, or one of them.
enum class Tests { All, Any };

// One runnable command before conversion. The views and initializer lists own nothing: a row is
// good only while the literals and the backing arrays of its lists live, so rows stay in the block
// that builds them and are copied into strings before they leave it.
struct RouteRow {
  std::string_view option;
  // Each element is one argument, so a phrase with a space in it stays whole: "operational
  // institution", "--max", "3" is three arguments, not four.
  std::initializer_list<std::string_view> args;
  Tests tests;
  std::initializer_list<std::string_view> substrings;
};

// "\s -> " and one clause per substring ("<substring>" `isInfixOf` s), joined by " && " when
// all must occur and by " || " when one is enough.
std::string precog(const RouteRow& row) {
  // For auto-assign, the one row that uses Any, the clauses on "workboard-auto-assign:" and
  // "workboard-assign:" are alternatives, so either report passes; under All both would have to
  // appear. Whatever is not Tests::All becomes Any here, so a third enumerator would need its own
  // branch.
  return corvane::routes::infixPredicate(
      row.substrings, row.tests == Tests::All ? corvane::routes::PredicateJoin::All : corvane::routes::PredicateJoin::Any);
}


// Both views point at string literals, which last for the whole program. A row built from a
// temporary string would dangle.
struct OptoutRow {
  std::string_view option;
  std::string_view reason;
};

// Nothing checks this table against the rows in verifiedRoutes, so a command moved from one to the
// other must be deleted from its old place by hand.
constexpr OptoutRow kOptouts[] = {
    {"dispatch", "requires rank-aware frobbits realization batch"},
    {"agent-enrol", "creates a persisted pre-frobbit identity"},
    {"agent-traits-set", "changes a persisted agent policy for a controlled comparison"},
    {"academy-trial", "runs live model-backed progression trials and may promote an agent"},
    {"academy-closed-loop-exam", "runs live Mirelant intelligence through Frobbit and real Veyrin vaziroz/landing"},
    {"academy-ring-study", "runs repeated live controlled ring configurations; selection requires at least three repetitions and persists evidence"},
    {"academy-teacher-qualify", "runs a live teacher plan and independent qualification assessment"},
    {"academy-teaching-start", "creates a persisted client-owned teaching session"},
    {"academy-teaching-start-direct", "creates a persisted client-owned direct trainee session without a teacher qualification claim"},
    {"academy-teaching-steer", "persists direct initiating-client guidance"},
    {"academy-teaching-direct", "runs a live direct trainee dialogue turn and persists its evidence"},
    {"academy-teaching-step", "runs live qualified-Vadire policy formation and assessment"},
    {"academy-teaching-apply", "applies an explicitly approved trainee policy"},
    {"academy-teaching-revert", "restores a persisted baseline policy"},
    {"academy-teaching-assess", "runs a live Academy consequence trial"},
    {"ring-study-report", "writes CSV and HTML graph reports from persisted evidence"},
    {"compile-run", "runs the assigned frobbit's live Veyrin/Pallex compile loop"},
    {"development-submit", "defaults to implementation requiring an accepted Veyrin landing; --repair permits clean-build verification; terminal failed workflows are replaced on retry"},
    {"development-continue", "resumes a persisted live compiler-assistance job"},
    {"quarn-dispatch", "requires quarn batch dispatch"},
    {"workboard-dispatch", "requires quarn batch dispatch"},
    {"assign", "mutates workboard state"},
    {"submit-job", "mutates the persisted world job ledger"},
    {"submit-jobs-file", "mutates the persisted world job ledger"},
    {"evolution-start", "allocates a persisted provider-call session"},
    {"evolution-step", "dispatches live Quarn batches"},
    {"evolution-run", "dispatches live Quarn batches"},
    {"evolution-close", "mutates the persisted evolution session"},
    {"institution-start", "starts persisted institutional scheduling"},
    {"institution-step", "advances one live institutional lane"},
    {"institution-run", "runs bounded live institutional cycles"},
    {"institution-stop", "stops persisted institutional scheduling"},
    {"notebook-record", "persists design or snippet knowledge"},
    {"workflow-create", "runs live Pallex Zuriduraza planning and persists an accepted workflow"},
    {"workflow-create-program", "persists an accepted catalogue dependency graph for firm execution"},
    {"workflow-advance", "assigns a firm member and runs live Frobbit/Pallex/Veyrin stage execution"},
    {"workflow-continue", "runs sequential live Frobbit/Pallex/Veyrin workflow stages"},
    {"workflow-revise", "runs live Pallex replanning and supersedes unverified stages"},
    {"workflow-replan", "runs live Pallex replanning and persists a new plan version"},
    {"workflow-reassign", "mutates persisted firm stage assignment"},
    {"workflow-link-workboard", "links a persisted parent workboard job to a workflow"},
    {"firm-academy-run", "uses the production live workflow executor without an academy landing shortcut"},
};

}  // namespace

// Concurrent first callers wait for the one initialisation, as the language guarantees for local
// statics. The reference stays good until static destruction, so callers may keep it without
// copying the list.
const std::vector<frobbits::VerifiedRoute>& verifiedRoutes() {
  static const std::vector<frobbits::VerifiedRoute> routes = [] {
    // Some rows pass an id that must not exist and expect the refusal: development-state with
    // "missing-development-job" has to print "development-state: unknown job:". A stored record
    // under such an id would break the row's test. The backing arrays of the nested lists live as
    // long as this local array, which covers the copy loop below.
    const RouteRow rows[] = {
      {"--help", {}, Tests::All, {"corvane-agent"}},
      {"stack", {}, Tests::All, {"frobbits client", "pallex"}},
      {"environment-setup", {}, Tests::All, {"environment-setup: ok"}},
      {"effects-ring-check", {}, Tests::All, {"effects-ring-check: ok"}},
      {"match", {}, Tests::All, {"profile-source:"}},
      {"auto-assign", {"gan-compile-002"}, Tests::Any, {"workboard-auto-assign:", "workboard-assign:"}},
      {"realize", {"gan-compile-001"}, Tests::All, {"workboard-realize: ok", "workboard-dispatch: ok"}},
      {"turn", {"gan-compile-003"}, Tests::All, {"FROBBITS_TURN_V1", "workboard-turn:"}},
      {"cog-quarn-echo-pipeline", {}, Tests::All, {"cog-echo-pipeline: ok", "QUARN_RESULT_V2"}},
      {"evolution-status", {}, Tests::All, {"evolution-session:"}},
      {"institution-status", {}, Tests::All, {"institution-status:"}},
      {"notebook", {}, Tests::All, {"design-notebook:"}},
      {"agents", {}, Tests::All, {"agents:", "source:"}},
      {"vadire", {}, Tests::All, {"agent-progression:", "statuses: pre-frobbit, frobbit, and vadire"}},
      {"museum", {}, Tests::All, {"museum:", "earned milestones require landed evidence"}},
      {"scrapheap", {}, Tests::All, {"participation requires graduated Vadire status", "scrapheap challenges:"}},
      {"academy-curriculum", {}, Tests::All, {"vadire-qualification-suite", "Zuriduraza taskflow"}},
      {"academy-closed-loop-curriculum", {}, Tests::All, {"veyrin-closed-loop-foundation", "RiruvaveVizoz"}},
      {"academy", {}, Tests::All, {"vadire promotion requires the persisted multi-axis qualification suite"}},
      {"academy-teachers", {}, Tests::All, {"academy-teachers:", "selection:"}},
      {"academy-experience", {}, Tests::All, {"academy-experience:"}},
      {"progression-status", {"wemble"}, Tests::All, {"progression-status:", "policy-hash:"}},
      {"ring-study-results", {}, Tests::All, {"ring-study-results:"}},
      {"compile-drills", {}, Tests::All, {"drill-hs-701"}},
      {"coding-challenges", {}, Tests::All, {"code-hs-015"}},
      {"economy-prices", {}, Tests::All, {"mirelant-turn: free", "deep-ring-turn: free"}},
      {"development-state", {"missing-development-job"}, Tests::All, {"development-state: unknown job:"}},
      {"workflow-store", {}, Tests::All, {"workflow-store: ok", "stages:"}},
      {"workflow-state", {"missing-workflow-id"}, Tests::All, {"workflow-state: workflow not found:"}},
      {"memory-query", {"operational institution", "--max", "3"}, Tests::All, {"memory-query: ok", "candidate-count:"}},
      {"memory-pack", {"operational institution", "--max", "3"}, Tests::All, {"memory-pack: ok"}},
      {"firm-academy-curriculum", {}, Tests::All, {"firm-foundation-workflow", "production workflow"}},
      {"firm-academy-ledger", {}, Tests::All, {"firm-academy-ledger:"}},
      {"workflow-programs", {}, Tests::All, {"gan-program-001", "only landed implementation stages"}},
      {"quarn", {"batch-learning"}, Tests::All, {"batch-learning:", "learned-work-limit:"}},
    };
    std::vector<frobbits::VerifiedRoute> out;
    // The copies are needed because the rows and their lists are gone once the lambda returns. The
    // braces are positional: option, arguments, predicate text, in the order
    // frobbits::VerifiedRoute takes them.
    for (const auto& row : rows)
      out.push_back({std::string(row.option), std::vector<std::string>(row.args.begin(), row.args.end()), precog(row)});
    return out;
  }();
  return routes;
}

// Filled on the first call and shared afterwards, under the same lifetime rule as verifiedRoutes.
const std::vector<frobbits::RouteOptout>& routeOptouts() {
  static const std::vector<frobbits::RouteOptout> optouts = [] {
    std::vector<frobbits::RouteOptout> out;
    for (const auto& row : kOptouts) out.push_back({std::string(row.option), std::string(row.reason)});
    return out;
  }();
  return optouts;
}

}  // namespace corvaneagent
