/*
 * Builds the text of two reports from the assessment log. The first prints each assessment in full
 * and turns a failed read into an error text; the second prints the agent profiles with their
 * dimension means and goes on without assessments when the log cannot be read. Each route reads
 * the log once, writes a header with the number of records and calls a render helper per entry.
 */
#include "frobbits/assessments/commands.hpp"

#include "frobbits/assessments.hpp"
#include "frobbits/assessments/io.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::assessments {

std::string assessmentsRoute() {
  const auto read = readOperatorAssessments();
  if (!read) return "assessments:\n  environment: unavailable\n  error: " + read.error() + "\n";
  std::string text = "assessments:\n  qualitative judgement records from assess-drill and future rubric jobs\n  count: " +
                     std::to_string(read->size()) + "\n";
  // The summary ends in a line feed of its own, so the one added here leaves an empty line after
  // each record.
  for (const auto& assessment : read.value()) text += renderAssessmentSummary(assessment) + "\n";
  return text;
}

std::string renderAssessmentSummary(const OperatorAssessment& a) {
  std::vector<std::string> scores;
  scores.reserve(a.assessmentScores.size());
  for (const auto& [name, score] : a.assessmentScores) scores.push_back(name + "=" + std::to_string(score));
  return "  " + a.assessmentOperator + " assessed by " + a.assessmentAssessor + "\n    subject: " + a.assessmentSubjectId +
         " (" + a.assessmentSubjectKind + ")\n    timestamp: " + a.assessmentStamp +
         "\n    dimensions: " + commaList(scores) + "\n    evidence-ref: " + a.assessmentEvidenceRef + "\n";
}

std::string rosterRoute() {
  // The profiles come first: their seeding is the one write this view may make.
  const auto [profiles, source] = workboard::operatorsForMatchIO();
  const auto read = readOperatorAssessments();
  // A failed read counts as no assessments, so the profiles are still listed and the header says 0
  // landed.
  const std::vector<OperatorAssessment> assessments = read ? read.value() : std::vector<OperatorAssessment>{};
  std::string text = "agents:\n  view: roster\n  profile-source: " + source + "\n  assessments: " +
                     std::to_string(assessments.size()) + " landed (view: frobbits assessments)\n";
  for (const auto& op : profiles) text += renderRosterOperator(assessments, op) + "\n";
  return text;
}

std::string renderRosterOperator(const std::vector<OperatorAssessment>& assessments, const FrobbitOperator& op) {
  return catalog::renderOperator(op) + "\n    assessment-dimensions: " +
         renderAverageFloors(assessmentAveragesForOperator(op.operatorName, assessments)) + "\n";
}

}  // namespace frobbits::assessments
