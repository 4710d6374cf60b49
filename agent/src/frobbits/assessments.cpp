/*
 * Turns an agent's finished work and its assessment scores into small integer terms and short
 * notes. For history, an index built from workboard rows counts finished jobs by kind and by
 * catalogue job, and is then compared with one job at a time. For assessments, scores are averaged
 * per dimension, and the floors of those means give a capped bonus.
 */
#include "frobbits/assessments.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frobbits/catalog.hpp"

namespace frobbits {

namespace {

bool isDoneStatus(std::string_view status) { return status == "completed" || status == "returned" || status == "done"; }

bool sharesSkill(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const auto& x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) return true;
  return false;
}

// The first catalogue job of that id, or none.
const WorldJob* catalogueJob(std::string_view id) {
  for (const auto& j : jobs())
    if (j.jobId == id) return &j;
  return nullptr;
}

// The floor of a mean as a 64-bit integer (a mean always lies within the 64-bit range, up to
// rounding at its very ends).
std::int64_t floorOf(double mean) {
  const double f = std::floor(mean);
  // As a double this constant is 2^63, one more than INT64_MAX. Values from there up must be
  // caught before the cast, which is undefined for anything out of range.
  if (f >= 9223372036854775807.0) return INT64_MAX;
  if (f <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(f);
}

}  // namespace

// C++ division cuts towards zero, so the quotient drops by one when there is a remainder and the
// signs differ: -7 by 2 gives -3, then -4. The divisor must not be 0, and INT64_MIN by -1 does not
// fit.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Only the agent's address is kept, so the profile must outlive the index.
WorkHistoryIndex::WorkHistoryIndex(const FrobbitOperator& agent, const std::vector<WorkboardRow>& rows) : agent_(&agent) {
  for (const auto& row : rows) addRow(row.rowJobId, row.rowStatus, row.rowOperator);
}

void WorkHistoryIndex::addRow(std::string_view jobId, std::string_view status, std::string_view operatorName) {
  if (operatorName != agent_->operatorName || !isDoneStatus(status)) return;
  // The kind is counted before the catalogue lookup, so a finished job outside the catalogue still
  // adds to its kind. It cannot add to the skill overlap, as its skills are not known here.
  ++doneByKind_[jobKind(jobId)];
  const WorldJob* done = catalogueJob(jobId);
  if (!done) return;
  auto it = std::find_if(doneByCatalogueJob_.begin(), doneByCatalogueJob_.end(),
                         [&](const auto& entry) { return entry.first == done; });
  if (it == doneByCatalogueJob_.end()) doneByCatalogueJob_.emplace_back(done, 1);
  else ++it->second;
}

// Counts finished rows, not distinct jobs: a catalogue job with two finished rows adds 2. The same
// row can count under both kind and skill overlap.
WorkHistory WorkHistoryIndex::countsFor(const WorldJob& job) const {
  WorkHistory h;
  if (auto it = doneByKind_.find(jobKind(job.jobId)); it != doneByKind_.end()) h.sameKind = it->second;
  for (const auto& [done, count] : doneByCatalogueJob_)
    if (sharesSkill(done->jobSkills, job.jobSkills)) h.skillOverlap += count;
  return h;
}

WorkHistory workHistory(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows) {
  return WorkHistoryIndex(agent, rows).countsFor(job);
}

// With 2 of the same kind and 4 overlapping, the term is min(12, 6) + min(15, 20) = 21. The caps
// hold it to 27 at most.
std::int64_t workHistoryTerm(const WorkHistory& h) {
  // Counted in 64 bits, so the caps hold however many rows there are.
  return std::min<std::int64_t>(12, 3 * h.sameKind) + std::min<std::int64_t>(15, 5 * h.skillOverlap);
}

std::int64_t workHistoryAdjustment(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows) {
  return workHistoryTerm(workHistory(agent, job, rows));
}

std::string workHistoryNote(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows) {
  const WorkHistory h = workHistory(agent, job, rows);
  return "history: " + std::to_string(h.sameKind) + "x " + jobKind(job.jobId) +
         "; skill-overlap=" + std::to_string(h.skillOverlap);
}

const std::vector<std::string>& assessmentDimensions() {
  static const std::vector<std::string> dimensions = {"correctness", "minimality", "formatting", "insight"};
  return dimensions;
}

// A dimension without scores is left out, not entered as 0, so it does not pull the bonus down.
// The result follows the order of assessmentDimensions, and a score under another dimension name
// is ignored.
AssessmentAverages assessmentAveragesForOperator(std::string_view name, const std::vector<OperatorAssessment>& assessments) {
  AssessmentAverages averages;
  for (const auto& dimension : assessmentDimensions()) {
    double sum = 0.0;
    std::int64_t count = 0;
    for (const auto& a : assessments) {
      if (a.assessmentOperator != name) continue;
      for (const auto& [dim, score] : a.assessmentScores)
        if (dim == dimension) {
          sum += static_cast<double>(score);
          ++count;
        }
    }
    if (count > 0) averages.emplace_back(dimension, sum / static_cast<double>(count));
  }
  return averages;
}

// Each mean is floored before the floors are averaged: 7.5 and 8.9 become 7 and 8, and 15 by 2
// gives 7. The result is capped at 10 but has no lower limit, so negative scores can make it
// negative.
std::int64_t assessmentMatchBonus(const AssessmentAverages& averages) {
  if (averages.empty()) return 0;
  // At most four floors: their sum is taken wider than 64 bits, and so is its quotient.
  __int128 sum = 0;
  for (const auto& [dim, mean] : averages) sum += floorOf(mean);
  const auto n = static_cast<__int128>(averages.size());
  __int128 q = sum / n;
  // Rounds down for negative sums as well: -3 by 2 gives -1, lowered to -2.
  if (sum % n != 0 && sum < 0) --q;
  return static_cast<std::int64_t>(std::min<__int128>(10, q));
}

// Means of 7.5 for correctness and 8.9 for insight read "correctness=7, insight=8".
std::string renderAverageFloors(const AssessmentAverages& averages) {
  if (averages.empty()) return "none";
  std::string text;
  for (std::size_t i = 0; i < averages.size(); ++i) {
    if (i) text += ", ";
    text += averages[i].first + "=" + std::to_string(floorOf(averages[i].second));
  }
  return text;
}

std::string assessmentNote(const AssessmentAverages& averages) { return "assessment: " + renderAverageFloors(averages); }

}  // namespace frobbits
