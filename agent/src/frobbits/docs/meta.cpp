/*
 * Supplies the help texts on ranks, economy, wallets, environment, terminals, compute, morphisms
 * and arenas. Most are plain literals that consult no stored state. Progression is the exception,
 * reading the agents through the workboard on each call, while the morphism and arena texts append
 * catalogue entries. Each function returns a fresh string, unlike the benchmark texts, which are
 * kept after first use.
 */
#include "frobbits/docs/meta.hpp"

#include "frobbits/catalog.hpp"
#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::docs {

std::string renderPromotion(const FrobbitOperator& agent) {
  return "  " + agent.operatorName + ": " + renderRank(agent.operatorRank);
}

std::string vadireText() {
  const auto agents = workboard::agentsIO();
  // A failed read becomes the text itself: two lines, the second holding the error with no line
  // feed added. The caller gets an ordinary string either way and can tell the cases apart only by
  // its content.
  if (!agents) return "agent-progression: unavailable\nerror: " + agents.error();
  std::string text =
      "agent-progression:\n"
      "  statuses: pre-frobbit, frobbit, and vadire; all persisted identities are agents.\n"
      "  pre-frobbit -> frobbit: persisted frobbit-foundation academy exam.\n"
      "  frobbit -> vadire: staged academy graduation evidence.\n"
      "  corvane-agent is the frobbits work client (REPL), not a rank.\n"
      "  current status:\n";
  // Agents appear in the order they were read; with none the text ends at "current status:".
  for (const auto& agent : agents.value()) text += renderPromotion(agent) + "\n";
  return text;
}

std::string economyText() {
  // That Mirelant calls are free is also said in walletText and computeText, so a change of that
  // rule has to reach all three.
  return "economy:\n"
         "  payments are currently notional and internal to the simulation.\n"
         "  balances exist to model incentives, bidding, and reward distribution.\n"
         "  Mirelant intelligence calls are free and controlled by Quarn throughput allocations; other scarce "
         "actions can retain prices.\n"
         "  rewards and costs let agents specialize rather than pretending one agent can do every job.\n"
         "  later the same accounting surface can be implemented with a real blockchained currency.\n";
}

std::string walletText() {
  // Fixed wording: no balance is looked up, and the refusal it speaks of is not enforced here.
  return "wallet:\n"
         "  every frobbit has a wallet.\n"
         "  job rewards credit the wallet.\n"
         "  compilation, powerups, outsourcing, and other scarce effects may debit the wallet; Mirelant calls do "
         "not.\n"
         "  a frobbit that cannot afford the compute budget should refuse or route the job.\n"
         "  the wallet is notional today but is intended to map onto a future blockchained currency.\n";
}

std::string environmentText() {
  // The setup command is spelled out in the text, so renaming the command means editing this
  // wording too.
  return "environment:\n"
         "  frobbits maintains a persisted work world: manifest, workboard lifecycle, ledgers, and evidence "
         "sidecars.\n"
         "  initialize with frobbits environment-setup (no model calls).\n"
         "  pallex remains the synchronous intelligence orchestrator; frobbits coordinates pending, running, "
         "completed, and returned work.\n"
         "  each persisted agent has training status, traits, tools, wallet, reliability, and work history inside "
         "that world.\n"
         "  quarn/mirelant service individual tasks when a frobbit job needs intelligence.\n";
}

std::string terminalText() {
  // Six literals make five output lines, since the sentence on snapshots is split in the source
  // and only its second half ends in a line feed.
  return "terminal:\n"
         "  each frobbit owns a real terminal session rather than a fake transcript.\n"
         "  the session advances over time and preserves state between commands.\n"
         "  snapshots of terminal state are saved so a crash can recover without losing the frobbit's working "
         "context.\n"
         "  this lets frobbits drive real tools while staying crash-safe.\n";
}

std::string computeText() {
  return "compute:\n"
         "  frobbits can interface with tools through their work environment.\n"
         "  Mirelant use is free; effectful tools may still carry simulated prices.\n"
         "  a frobbit must be able to afford the compute needed for a job, or it cannot keep competing "
         "effectively.\n"
         "  a stronger frobbit can spend more on validation; a weaker frobbit should select narrower jobs.\n";
}

std::string morphismsText() {
  std::string text =
      "morphisms:\n"
      "  morphisms are controlled changes to a frobbit's internal state or approach.\n"
      "  examples include context packs, headers, validation loops, and budget policies.\n"
      "  benchmark results before and after a morphism decide whether the change improves intelligence or "
      "merely changes style.\n"
      "  status: placeholders awaiting benchmark-agent implementation.\n";
  // renderNamed indents by two blanks, which sets the entries level with the fixed lines; the
  // status line is printed whatever the catalogue holds.
  for (const auto& kind : morphismKinds()) text += renderNamed(kind) + "\n";
  return text;
}

std::string arenasText() {
  std::string text =
      "arenas:\n"
      "  cerebral vadire workloads can pit agents against each other in two-player games.\n"
      "  games test planning, adaptation, self-evaluation, and budgeted reasoning under adversarial pressure.\n"
      "  status: placeholders awaiting game/benchmark agent implementation.\n";
  // One line for each arena follows the four fixed ones, so two arenas give six lines, and an
  // empty catalogue leaves the text ending at the status line.
  for (const auto& arena : gameArenas()) text += renderNamed(arena) + "\n";
  return text;
}

}  // namespace frobbits::docs
