#pragma once
// Frobbits.Assessments, the command side: the `assessments` report of every complete record of
// "operator-assessments.log", and the `roster` report of every agent profile with the floored
// mean of each assessment dimension it was scored on. Both only read, apart from the seeding
// of an empty profile store.
#include <string>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::assessments {

std::string assessmentsRoute();
// Five lines: who assessed whom, subject, stamp, the scores in record order, evidence.
std::string renderAssessmentSummary(const OperatorAssessment& assessment);
std::string rosterRoute();
// The profile's seven lines, an empty line and its dimension line.
std::string renderRosterOperator(const std::vector<OperatorAssessment>& assessments, const FrobbitOperator& op);

}  // namespace frobbits::assessments
