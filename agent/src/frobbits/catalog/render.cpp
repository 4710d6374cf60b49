/*
 * Builds the usage, bounty and roster texts as strings and leaves the printing to the caller. The
 * usage text is one literal, while the other two walk the catalogue's tables on each call, so a
 * new bounty or seed agent appears without an edit here. The roster hands each agent to the same
 * function that renders a single operator, which keeps both layouts alike. No state is kept
 * between calls.
 */
#include "frobbits/catalog/render.hpp"

#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"

namespace frobbits::catalog {

// The commands are plain text with no link to the code that runs them, so renaming a command means
// changing its line here by hand.
std::string helpText() {
  return "frobbits: asynchronous work environment for the frobbit + pallex + quarn + mirelant + veyrin stack\n"
         "initialize persisted world: frobbits environment-setup\n"
         "assign then realize: workboard-assign <agent> <job-id>; workboard-realize <job-id>\n"
         "rank-aware batch: workboard-realize-batch <n>; quarn-only batch: workboard-dispatch <n>\n"
         "corvane-agent client: corvane-agent repl (same work surface, frobbits-backed)\n"
         "persistent identities: frobbits agents; training view: frobbits roster\n"
         "primary compile route: frobbits compile <agent>  (Veyrin build -> Pallex fix -> Veyrin land)\n"
         "workboard compile job: compile job <job-id>  or  agent-compile-run <job-id>\n"
         "format-only drills (no Veyrin loop): drill-run <drill-id>\n"
         "closed-loop compile drills: drill-fix-run <drill-id>  (uses manifest compile target + fixture repo)\n"
         "compile landing modes: compile-landing auto|diff-json|proposed-file (scratch: .frobbit-scratch/<path.hs>)\n"
         "manual-edit recovery: veyrin hs-reconcile-submit <path.hs> <proposed-file>\n"
         "manifest compile target: compile-target\n"
         "vadire coding bounties: vadire-bounties; run challenge-accelerate-run <bounty-id> <operator>\n"
         "powerups and prices: powerups; economy-prices; buy-powerup <operator> <powerup-id>; powerup-inventory "
         "<operator>\n"
         "firm standings: firms; firms-leaderboard\n"
         "qualitative drill judgement: assess-drill <drill-id> (view: frobbits assessments)\n"
         "workboard jobs route through quarn; seed benchmarks route through pallex; run stack for role boundaries\n"
         "landed seed-level-2-soft results: frobbits leaderboard\n"
         "usage: frobbits [see --list]\n";
}

std::string vadireBountiesText() {
  std::string text =
      "vadire-bounties:\n"
      "  accelerate-equipped vadires compete under a mirelant turn cap.\n"
      "  plan: challenge-accelerate-run <bounty-id> <operator>\n"
      "  implement: challenge-accelerate-implement <workflow-id-or-bounty-id> <manager> [<veyrin.config> <repo> "
      "<positive-attempts>]\n"
      "  planning creates one persisted workflow; implementation reuses it and advances verified stages.\n";
  // The opening text already ends in a line feed, so the first bounty starts on a line of its own.
  // With no bounties, only that opening would remain.
  for (const auto& b : vadireBounties())
    text += "  " + b.bountyId + ": " + b.bountyTitle + " turns<=" + std::to_string(b.bountyMaxMirelantTurns) +
            " winner=" + std::to_string(b.bountyWinnerReward) + " runner-up=" + std::to_string(b.bountyRunnerUpReward) +
            "\n";
  return text;
}

// Values go in as they are: reliability gets a "%" but no scaling, so 95 reads "95%", and a line
// feed inside the name or context would break the seven-line layout.
std::string renderOperator(const FrobbitOperator& op) {
  return "  " + op.operatorName + " (status: " + renderRank(op.operatorRank) + ")\n    wallet: " +
         std::to_string(op.operatorWallet) + "\n    reliability: " + std::to_string(op.operatorReliability) +
         "%\n    record: " + std::to_string(op.operatorCompleted) + " completed, " +
         std::to_string(op.operatorFailed) + " failed\n    skills: " + commaList(op.operatorSkills) +
         "\n    tools: " + commaList(op.operatorTools) + "\n    context: " + op.operatorContext + "\n";
}

std::string rosterText() {
  std::string text = "seed-agents:\n";
  // The entry already ends its last line, so this extra line feed makes the blank line between
  // agents.
  for (const auto& op : seedAgents()) text += renderOperator(op) + "\n";
  return text;
}

}  // namespace frobbits::catalog
