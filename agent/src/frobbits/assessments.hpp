#pragma once
// Frobbits.Assessments: the match-score terms that come from an agent's finished work on the
// workboard and from its qualitative assessments. Pure: nothing here reads a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits {

// Per dimension name, the mean of an agent's scores.
using AssessmentAverages = std::vector<std::pair<std::string, double>>;

// The counts behind the history term: S, the agent's done rows of the job's kind, and O, its
// done rows of catalogue jobs that share a skill with the job.
struct WorkHistory {
  std::int64_t sameKind = 0;
  std::int64_t skillOverlap = 0;
};
WorkHistory workHistory(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows);
// min(12, 3 S) + min(15, 5 O).
std::int64_t workHistoryTerm(const WorkHistory& history);

// One agent's done rows summarised once, for scoring that agent on many jobs: the done rows
// per job kind and per catalogue job. countsFor gives what workHistory gives for the same rows.
class WorkHistoryIndex {
 public:
  WorkHistoryIndex(const FrobbitOperator& agent, const std::vector<WorkboardRow>& rows);
  // An empty index, filled one row at a time with `addRow` (the rows of a board context).
  explicit WorkHistoryIndex(const FrobbitOperator& agent) : agent_(&agent) {}
  // Counts the row when it is this agent's and done.
  void addRow(std::string_view jobId, std::string_view status, std::string_view operatorName);
  WorkHistory countsFor(const WorldJob& job) const;

 private:
  const FrobbitOperator* agent_ = nullptr;
  std::unordered_map<std::string, std::int64_t> doneByKind_;
  std::vector<std::pair<const WorldJob*, std::int64_t>> doneByCatalogueJob_;
};
// min(12, 3 S) + min(15, 5 O).
std::int64_t workHistoryAdjustment(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows);
// "history: <S>x <kind>; skill-overlap=<O>".
std::string workHistoryNote(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows);

// "correctness", "minimality", "formatting", "insight".
const std::vector<std::string>& assessmentDimensions();
// The mean of each of the four dimensions the agent (exact name) was scored on, in that order.
AssessmentAverages assessmentAveragesForOperator(std::string_view name, const std::vector<OperatorAssessment>& assessments);
// The floors of the means summed and floor-divided by their number, at most 10; 0 for none.
std::int64_t assessmentMatchBonus(const AssessmentAverages& averages);
// "none", or the "name=floor" pairs of the means joined with ", ".
std::string renderAverageFloors(const AssessmentAverages& averages);
// "assessment: none", or "assessment: " and "name=floor" pairs joined with ", ".
std::string assessmentNote(const AssessmentAverages& averages);

// Floor division (towards negative infinity).
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

}  // namespace frobbits
