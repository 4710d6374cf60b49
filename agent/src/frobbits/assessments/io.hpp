#pragma once
// Frobbits.Assessments.IO: the qualitative assessments of agents kept as
// "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---" blocks in "operator-assessments.log" under the
// evaluation root, only ever appended to. Damaged content never fails a read: what cannot be
// read is passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::assessments {

// The evaluation root joined with "operator-assessments.log", or the root's message.
corvane::Result<std::string> operatorAssessmentsLogPath();
// The assessments of the log in file order; no log gives none.
corvane::Result<std::vector<OperatorAssessment>> readOperatorAssessments();
std::vector<OperatorAssessment> parseOperatorAssessments(std::string_view text);
// The block's lines in the order they are searched (last line first): the first line of each
// of the six keys counts, and "dimension-" lines with readable values give the scores.
std::optional<OperatorAssessment> buildAssessment(const std::vector<std::string>& lines);
// One integer literal after trimming; wraps beyond 64 bits.
std::optional<std::int64_t> readInt(std::string_view text);
std::optional<std::string> firstField(const std::vector<std::string>& values);

// The block without its closing empty line: the header, the six key lines, one
// "dimension-<name>: <score>" line per score in list order, and "---". A carriage return or line
// feed inside a value or name is written as a blank, so no value can open lines of its own.
std::string renderOperatorAssessment(const OperatorAssessment& assessment);
// Makes the evaluation root ready, then appends the block and one empty line under the log's
// lock; the root's message when "frobbit.config" cannot be found.
corvane::Result<void> appendOperatorAssessment(const OperatorAssessment& assessment);

}  // namespace frobbits::assessments
