/*
 * Scores how well an operator suits a job and lists the pairs that reach the capability floor. A
 * score combines skills, reliability, wallet, rank and risk with the operator's work history and
 * assessment averages. The scoring functions pass down to matchScoreWithHistory, which holds the
 * formula, so a change there reaches them all. MatchContext reads the stored data once and keeps
 * history and averages per operator, so that matchRoute can score many pairs without reading the
 * files again.
 */
#include "frobbits/routes/match.hpp"

#include <algorithm>
#include <unordered_map>

#include "frobbits/assessments/io.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::routes {

namespace {

// Compares the skill text exactly, so a difference in case is a miss.
bool hasSkill(const FrobbitOperator& agent, const std::string& skill) {
  return std::find(agent.operatorSkills.begin(), agent.operatorSkills.end(), skill) != agent.operatorSkills.end();
}

}  // namespace

bool rankAllows(Rank agentRank, Rank requiredRank) { return rankAdmits(agentRank, requiredRank); }

std::int64_t matchScoreWithContext(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows,
                                   const AssessmentAverages& averages) {
  return matchScoreWithHistory(agent, job, workHistory(agent, job, rows), averages);
}

// For example, two of three skills give 60 * 2 / 3 = 40, reliability 90 gives 30, a sufficient
// wallet 7 and a fitting rank 0; with risk 5 that makes 72 before the history and assessment
// terms.
std::int64_t matchScoreWithHistory(const FrobbitOperator& agent, const WorldJob& job, const WorkHistory& history,
                                   const AssessmentAverages& averages) {
  std::int64_t hits = 0;
  // A skill listed twice in the job counts twice, in the hits as well as in the divisor.
  for (const auto& skill : job.jobSkills)
    if (hasSkill(agent, skill)) ++hits;
  const auto skillCount = static_cast<std::int64_t>(job.jobSkills.size());
  // A job without skills is divided by 1 instead of 0 and earns no skill points.
  const std::int64_t skillTerm = floorDiv(60 * hits, skillCount == 0 ? 1 : skillCount);
  const std::int64_t reliabilityTerm = floorDiv(agent.operatorReliability, 3);
  // A wallet that equals the budget exactly still earns the 7.
  const std::int64_t walletTerm = agent.operatorWallet >= job.jobComputeBudget ? 7 : -25;
  // Too low a rank is a heavy deduction, not a ban: full skills, reliability 100 and a sufficient
  // wallet still leave 60 + 33 + 7 - 80 = 20 before risk, history and assessments.
  const std::int64_t rankTerm = rankAllows(agent.operatorRank, job.jobRequiredRank) ? 0 : -80;
  // Summed wider than 64 bits: stored values near the limits must clamp, not wrap.
  const __int128 sum = static_cast<__int128>(skillTerm) + reliabilityTerm + walletTerm + rankTerm - job.jobRisk +
                       workHistoryTerm(history) + assessmentMatchBonus(averages);
  // After the clamp the value lies between 0 and 100, so narrowing it loses nothing.
  return static_cast<std::int64_t>(std::clamp<__int128>(sum, 0, 100));
}

// Scores without reading any files, as an operator with no board rows and default averages.
std::int64_t matchScore(const FrobbitOperator& agent, const WorldJob& job) {
  return matchScoreWithContext(agent, job, {}, {});
}

// Reads both stores on every call, and a failed read counts as no data. For many pairs a
// MatchContext avoids the repeated reads.
std::int64_t matchScoreLive(const FrobbitOperator& agent, const WorldJob& job) {
  auto rows = workboard::readWorkboardRows();
  auto assessments = assessments::readOperatorAssessments();
  return matchScoreWithContext(
      agent, job, rows ? rows.value() : std::vector<WorkboardRow>{},
      assessmentAveragesForOperator(agent.operatorName,
                                    assessments ? assessments.value() : std::vector<OperatorAssessment>{}));
}

// Splits the job's skills into hits and missing in the job's order; rank is reported apart from
// them.
std::string matchReason(const FrobbitOperator& agent, const WorldJob& job) {
  std::vector<std::string> hits, missing;
  for (const auto& skill : job.jobSkills) (hasSkill(agent, skill) ? hits : missing).push_back(skill);
  return "(hits: " + commaList(hits) + "; missing: " + commaList(missing) + "; " +
         (rankAllows(agent.operatorRank, job.jobRequiredRank) ? "rank-ok)" : "rank-blocked)");
}

// Prints the score it is given and does not recompute it, so the caller must pass the rows and
// averages that the score was based on.
std::string renderMatch(const FrobbitOperator& agent, const WorldJob& job, std::int64_t score,
                        const std::vector<WorkboardRow>& rows, const AssessmentAverages& averages) {
  return "  " + agent.operatorName + " -> " + job.jobId + " kind=" + jobKind(job.jobId) +
         " score=" + std::to_string(score) + " reliability=" + std::to_string(agent.operatorReliability) +
         "% completed=" + std::to_string(agent.operatorCompleted) + " failed=" + std::to_string(agent.operatorFailed) +
         " " + matchReason(agent, job) + "; " + workHistoryNote(agent, job, rows) + "; " + assessmentNote(averages);
}

// history_ and averages_ are filled in the order of agents, so index i means the same operator in
// all of them. rows_ has to be set before the loop, because each history is built from it. A
// failed read leaves the data empty and scoring goes on.
MatchContext::MatchContext(const std::vector<FrobbitOperator>& agents) : agents_(agents) {
  auto rowsRead = workboard::readWorkboardRows();
  auto assessedRead = assessments::readOperatorAssessments();
  if (rowsRead) rows_ = std::move(rowsRead).value();
  const auto assessed = assessedRead ? std::move(assessedRead).value() : std::vector<OperatorAssessment>{};
  history_.reserve(agents.size());
  averages_.reserve(agents.size());
  for (const auto& agent : agents) {
    history_.emplace_back(agent, rows_);
    averages_.push_back(assessmentAveragesForOperator(agent.operatorName, assessed));
  }
}

// Fills the histories from an already loaded board in one pass over its rows, instead of reading
// the workboard again. It puts nothing into rows_, so code that needs rows() for rendering should
// use the other constructor.
MatchContext::MatchContext(const std::vector<FrobbitOperator>& agents, const workboard::BoardContext& board)
    : agents_(agents) {
  auto assessedRead = assessments::readOperatorAssessments();
  const auto assessed = assessedRead ? std::move(assessedRead).value() : std::vector<OperatorAssessment>{};
  history_.reserve(agents.size());
  averages_.reserve(agents.size());
  // Maps a name to every index that carries it, so operators with the same name all receive the
  // row. The keys point into the names in agents, which must stay unchanged while the map is in
  // use.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    history_.emplace_back(agents[i]);
    averages_.push_back(assessmentAveragesForOperator(agents[i].operatorName, assessed));
    byName[agents[i].operatorName].push_back(i);
  }
  // Rows whose operator is not among the agents are skipped.
  board.forEachRow([&](std::size_t, const workboard::WorkboardRowView& row) {
    const auto it = byName.find(row.rowOperator);
    if (it == byName.end()) return;
    for (const std::size_t i : it->second) history_[i].addRow(row.rowJobId, row.rowStatus, row.rowOperator);
  });
}

// The index is not checked; it must be below the number of agents the context was built from.
std::int64_t MatchContext::score(std::size_t i, const WorldJob& job) const {
  return matchScoreWithHistory(agents_[i], job, history_[i].countsFor(job), averages_[i]);
}

std::string matchRoute() {
  // The board must be ready before jobs, operators and rows are read; on failure only the error is
  // reported.
  auto ready = workboard::ensureWorkboardReady();
  if (!ready) return "match:\n  environment: unavailable\n  error: " + ready.error() + "\n";
  const auto merged = workboard::mergedJobsIO();
  const auto [agents, source] = workboard::operatorsForMatchIO();
  const MatchContext context(agents);

  std::string report = "match:\n  profile-source: " + source +
                       "\n  history-source: workboard.tsv\n  assessment-source: operator-assessments.log\n";
  for (const auto& job : merged) {
    // Only jobs whose status is exactly "open" are matched. Results follow the job order and then
    // the operator order, not the score.
    if (job.jobStatus != "open") continue;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const std::int64_t score = context.score(i, job);
      // A score equal to the floor is still listed. If no pair reaches it, the report consists of
      // its heading lines alone.
      if (score >= kCapabilityFloor)
        report += renderMatch(agents[i], job, score, context.rows(), context.averages(i)) + "\n";
    }
  }
  return report;
}

}  // namespace frobbits::routes
