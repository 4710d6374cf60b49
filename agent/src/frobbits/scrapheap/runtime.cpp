/*
 * Holds the shared steps of a scrapheap model turn: choosing the agent or judge, charging the
 * wallet, running the job and reading evidence back. Expected failures travel as Result errors
 * with a text for the user. Running a turn does not charge for it: spendScrapTurn is a separate
 * call that the command has to make itself.
 */
#include "frobbits/scrapheap/runtime.hpp"

#include <algorithm>
#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::scrapheap {

corvane::Result<FrobbitOperator> loadScrapVadire(std::string_view name) {
  auto agent = workboard::agentByNameIO(name);
  if (!agent) return agent;
  if (agent.value().operatorRank != Rank::Vadire)
    return corvane::fail(std::string(name) + " has not graduated to Vadire status");
  return agent;
}

// Pairs compare by their first part, so the skill outweighs any reliability: (1, 10) beats (0,
// 99), and reliability decides only between agents equal in the skill.
std::pair<std::int64_t, std::int64_t> judgeFitness(const FrobbitOperator& profile) {
  const auto& skills = profile.operatorSkills;
  const bool assesses = std::find(skills.begin(), skills.end(), "implementation-assessment") != skills.end();
  return {assesses ? 1 : 0, profile.operatorReliability};
}

// The operands are swapped to put the fitter agent first. For a = (1, 10) and b = (0, 99) it
// compares (0, 99) with (1, 10), which is less, so a sorts before b.
std::strong_ordering judgeOrder(const FrobbitOperator& a, const FrobbitOperator& b) {
  return judgeFitness(b) <=> judgeFitness(a);
}

corvane::Result<FrobbitOperator> loadScrapJudge(std::string_view author) {
  const auto agents = workboard::agentsIO();
  if (!agents) return corvane::fail(agents.error());
  std::vector<FrobbitOperator> judges;
  for (const auto& agent : agents.value())
    if (agent.operatorRank == Rank::Vadire && agent.operatorName != author) judges.push_back(agent);
  // The sort must be stable, or agents of equal fitness could lose their store order and the
  // choice of judge would change.
  std::stable_sort(judges.begin(), judges.end(),
                   [](const FrobbitOperator& a, const FrobbitOperator& b) { return judgeOrder(a, b) < 0; });
  if (judges.empty()) return corvane::fail("no independent Vadire judge is available");
  return judges.front();
}

corvane::Result<std::int64_t> spendScrapTurn(std::string_view name, std::string_view label) {
  const std::string spendLabel = std::string(kScrapSpendPrefix) + std::string(label);
  const auto changed = adjustWallet(name, -kScrapTurnPrice, spendLabel);
  // A failed charge leaves no log entry. After a successful one the log's own result is dropped,
  // and the caller still gets the new balance.
  if (!changed) return corvane::fail(changed.error());
  (void)appendSpendLog(name, spendLabel, kScrapTurnPrice, changed.value().operatorWallet);
  return changed.value().operatorWallet;
}

corvane::Result<std::pair<std::string, std::string>> runScrapPallexWith(const FrobbitOperator& profile, bool deep,
                                                                        const std::string& payload) {
  const std::string charge = workboard::agentIntelligenceCharge(profile) + std::string(kScrapContext);
  // The deep flag switches the job command and the "nonempty/1" or "any/1" argument together;
  // budget, profile, charge and payload are the same for both kinds.
  const auto reply = frobbit::submitQuarnJobViaPallexEvalBudget(
      kScrapTurnBudget, deep ? "deep-submit-job" : "submit-job", std::string(kScrapProfile),
      deep ? "nonempty/1" : "any/1", charge, payload);
  if (!reply) return corvane::fail(reply.error());
  // Deep turns are held to the shallow test as well: the assembly and assessment replies need
  // not carry the deep route telemetry.
  if (!evidence::liveShallowEvidence(reply.value())) return corvane::fail(evidence::offlineReason("shallow", reply.value()));
  std::string gear;
  for (const auto& line : reply.value().submitGearbox) gear += line + "\n";
  return std::pair{reply.value().submitArtifact, gear};
}

corvane::Result<std::pair<std::string, std::string>> runScrapPallex(const FrobbitOperator& profile,
                                                                    const std::string& payload) {
  return runScrapPallexWith(profile, false, payload);
}

corvane::Result<std::pair<std::string, std::string>> runScrapPallexDeep(const FrobbitOperator& profile,
                                                                        const std::string& payload) {
  return runScrapPallexWith(profile, true, payload);
}

corvane::Result<std::string> readScrapEvidence(std::string_view reference) {
  const auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return corvane::fail(root.error());
  // Built before the check only so that the message can name it. An absolute reference would
  // replace the root in this join, so checkRecordId has to pass before the file system is asked.
  const std::filesystem::path path = std::filesystem::path(root.value()) / "evidence" / std::string(reference);
  const std::string missing = "missing evidence file: " + path.string();
  // A reference comes from a ledger row: one that could climb out of the folder names no file.
  if (!checkRecordId(reference)) return corvane::fail(missing);
  std::error_code ec;
  // With the error code passed in, a failing file query yields false and the "missing" message
  // instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return corvane::fail(missing);
  const auto text = corvane::files::readFile(path);
  if (!text) return corvane::fail(text.error());
  return text.value();
}

std::vector<std::string> splitCommas(std::string_view text) {
  std::vector<std::string> items;
  // "a,,b," gives "a", "" and "b": after the last comma nothing is left and the loop ends. An
  // empty text gives no items.
  while (!text.empty()) {
    const auto comma = text.find(',');
    items.emplace_back(text.substr(0, comma));
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // not end.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

}  // namespace frobbits::scrapheap
