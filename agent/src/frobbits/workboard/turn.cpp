/*
 * Carries one open job through a whole turn: choose a job and an agent, assign, realize, and
 * report a verdict. A given job id fixes the job and leaves only the agent to be picked; without
 * one, every open job is scored against every operator whose rank allows it. Both paths yield a
 * TurnTarget, and runTurnForJob tests its score again before anything is assigned. Realization
 * runs only after the assignment reports success. Every ending, failures included, is rendered as
 * a FrobbitsTurn.
 */
#include "frobbits/workboard/turn.hpp"

#include <algorithm>

#include "frobbits/client.hpp"
#include "frobbits/routes/match.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

namespace {

std::string render(std::string jobId, std::string agent, std::int64_t score, FrobbitsTurnVerdict verdict,
                   std::string report) {
  return renderFrobbitsTurn(FrobbitsTurn{std::move(jobId), std::move(agent), score, verdict, std::move(report)});
}

}  // namespace

std::string workboardTurnRoute(const std::optional<std::string>& jobId, const Realizer& realize) {
  if (auto ready = ensureWorkboardReady(); !ready)
    return render(jobId.value_or(""), "", 0, FrobbitsTurnVerdict::TurnFailed,
                  "workboard-turn: environment not ready\nerror: " + ready.error());
  const auto merged = mergedJobsIO();
  const auto [operators, source] = operatorsForMatchIO();
  // Empty covers several cases with one blocked answer: an unknown job id, a job that is not open,
  // no agent to pick, or no pair at the floor.
  const auto target = resolveTurnTarget(jobId, merged, operators);
  if (!target)
    return render(jobId.value_or("auto"), "", 0, FrobbitsTurnVerdict::TurnBlockedCapability,
                  "workboard-turn: blocked\nreason: no open job passes capability floor (min score " +
                      std::to_string(minCapabilityMatchScore) + ")\n");
  return runTurnForJob(target->job, target->agentName, target->score, realize);
}

std::optional<TurnTarget> resolveTurnTarget(const std::optional<std::string>& jobId, const std::vector<WorldJob>& merged,
                                            const std::vector<FrobbitOperator>& operators) {
  if (!jobId) return bestOpenScored(merged, operators);
  const auto it = std::find_if(merged.begin(), merged.end(), [&](const WorldJob& j) { return j.jobId == *jobId; });
  // A named job must be open in the merged view, so one that is already assigned cannot be given a
  // second turn here.
  if (it == merged.end() || it->jobStatus != "open") return std::nullopt;
  // The picker signals that it found nobody with the name "unassigned", which must not be passed
  // on as an agent.
  const std::string name = pickBestOperatorNameForJob(*it);
  if (name == "unassigned") return std::nullopt;
  // The chosen agent is looked up again in a fresh read of the roster and scored anew.
  const auto [again, source] = operatorsForMatchIO();
  const auto found =
      std::find_if(again.begin(), again.end(), [&](const FrobbitOperator& op) { return op.operatorName == name; });
  // An agent missing from the second read keeps its name but scores 0; runTurnForJob then holds
  // that score against the floor. Unlike bestOpenScored, this path does not filter by the floor
  // itself.
  return TurnTarget{*it, name, found == again.end() ? 0 : routes::matchScoreLive(*found, *it)};
}

std::optional<TurnTarget> bestOpenScored(const std::vector<WorldJob>& merged, const std::vector<FrobbitOperator>& operators) {
  // Nothing is written before the assignment, so the board and the log read once give the
  // same scores as reading them for every pair.
  const routes::MatchContext context(operators);

  std::vector<TurnCandidate> candidates;
  for (const auto& job : merged) {
    if (job.jobStatus != "open") continue;
    // Operators go by index because the context was built from this same list and is asked for a
    // score by position; the list must not be reordered in between.
    for (std::size_t i = 0; i < operators.size(); ++i) {
      if (!routes::rankAllows(operators[i].operatorRank, job.jobRequiredRank)) continue;
      const std::int64_t score = context.score(i, job);
      // A score equal to the floor qualifies, which agrees with the strict less-than test in
      // runTurnForJob.
      if (score >= minCapabilityMatchScore) candidates.push_back({score, job, operators[i]});
    }
  }
  if (candidates.empty()) return std::nullopt;
  const TurnCandidate& best = maximumByScore(candidates);
  return TurnTarget{best.job, best.agent.operatorName, best.score};
}

// The list must not be empty, and the result refers into it, so it has to outlive the reference.
const TurnCandidate& maximumByScore(const std::vector<TurnCandidate>& candidates) {
  const TurnCandidate* best = &candidates.front();
  // The strict comparison keeps the earliest of equal scores: from 4, 7, 7 the first 7 wins.
  // Candidates are added job by job, so a tie goes to the earlier job in merged order, then to the
  // earlier operator.
  for (const auto& c : candidates)
    if (c.score > best->score) best = &c;
  return *best;
}

std::string runTurnForJob(const WorldJob& job, const std::string& agentName, std::int64_t score, const Realizer& realize) {
  // Tested here as well because the function takes its score from the caller; a score below the
  // floor ends the turn with nothing assigned.
  if (score < minCapabilityMatchScore)
    return render(job.jobId, agentName, score, FrobbitsTurnVerdict::TurnBlockedCapability,
                  "workboard-turn: blocked\njob-id: " + job.jobId + "\noperator: " + agentName +
                      "\nmatch-score: " + std::to_string(score) + "\nreason: below capability floor\n");
  const std::string assignment = workboardAssignRoute(agentName, job.jobId);
  // Success is recognised by this text in the assignment report, so a change to that wording would
  // stop turns before realization. Otherwise the verdict is TurnAssigned, and the report carries
  // the assignment's own answer.
  if (!contains("workboard-assign: ok", assignment))
    return render(job.jobId, agentName, score, FrobbitsTurnVerdict::TurnAssigned,
                  "workboard-turn: assigned-only\n" + assignment + "\n");
  // The job is the copy read before the assignment, so its fields do not show the new operator;
  // realizeAssignedJob looks that up by job id.
  const std::string realization = realize(job);
  // Looked up after the realization, so the rank shown is the one the realization left.
  const auto profile = agentByNameIO(agentName);
  const std::string rank = corvane::textform::show(profile ? profile->operatorRank : Rank::PreFrobbit);
  // The verdict says that the realizer ran, not that its work succeeded: a blocked or failed
  // realization also returns text and is reported under "ok".
  return render(job.jobId, agentName, score, FrobbitsTurnVerdict::TurnRealized,
                "workboard-turn: ok\nagent-status: " + rank + "\n" + assignment + "\n" + realization + "\n");
}

}  // namespace frobbits::workboard
