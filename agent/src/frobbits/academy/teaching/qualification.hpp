#pragma once
// Frobbits.Academy.Teaching.Qualification: who may teach. A teacher is an eligible Vadire that
// is currently qualified in a specialism: the latest qualification row for it under the
// agent's present policy hash passed. Beside those rules the teacher listing, the strict
// reader of an independent assessor's DIMENSION lines, and `academy-teacher-qualify`, which
// has the candidate write a live teaching plan and an independent assessor score it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frobbits/academy/teaching/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy::teaching {

// A Vadire with reliability at least 70 and at least 10 completed jobs.
bool teacherEligible(const FrobbitOperator& agent);
// The latest row of the agent's name and the specialism under its present policy hash passed
// (all compared exactly); rows under other hashes neither grant nor withdraw.
bool qualificationCurrent(const FrobbitOperator& agent, std::string_view specialism,
                          const std::vector<TeachingQualification>& rows);
// The sort key of teachers: (-reliability, -completed), smaller first, ties kept in order.
std::pair<std::int64_t, std::int64_t> teacherOrder(const FrobbitOperator& agent);
// The candidates that are eligible and current for the specialism, best first.
std::vector<FrobbitOperator> qualifiedTeachers(std::string_view specialism, const std::vector<FrobbitOperator>& candidates,
                                               const std::vector<TeachingQualification>& rows);

// The qualification ledger read once: the latest status per (teacher, specialism, hash) and
// each teacher's specialisms in order of first appearance, so that a listing of many agents
// over a long ledger stays linear.
class QualificationIndex {
 public:
  explicit QualificationIndex(const std::vector<TeachingQualification>& rows);
  bool current(const FrobbitOperator& agent, std::string_view specialism) const;
  // The specialisms of the agent's rows, first appearance kept, that are current now.
  std::vector<std::string> currentSpecialisms(const FrobbitOperator& agent) const;

 private:
  std::unordered_map<std::string, bool> latestPassed_;
  std::unordered_map<std::string, std::vector<std::string>> specialisms_;
};

// "  <name> reliability=<r> completed=<c> qualified=<s1,s2>", and with a filter the teacher is
// not current for, " (not qualified for requested specialism)"; no line feed.
std::string renderTeacher(const std::optional<std::string>& filter, const std::vector<TeachingQualification>& rows,
                          const FrobbitOperator& agent);
std::string renderTeacher(const std::optional<std::string>& filter, const QualificationIndex& index,
                          const FrobbitOperator& agent);
// The whole report of `academy-teachers [specialism]`.
std::string academyTeachersRoute(const std::optional<std::string>& specialism);

// The five dimensions the qualification assessor scores.
const std::vector<std::string>& qualificationDimensions();
// The assessor's score: every expected name (lower case) read exactly once from the reply's
// DIMENSION lines, names lower-cased per code point, each value clamped to 1..10; the floor of
// 10 x sum / count. None when a name is missing or repeated (or nothing is expected).
std::optional<std::int64_t> strictDimensionScore(const std::vector<std::string>& expected, std::string_view reply);

namespace qualification {
// The policy the qualification assessor works under (seven lines); the teaching step's
// assessor has its own, `teaching::assessorPolicy`.
const std::string& assessorPolicy();
}  // namespace qualification
// The candidate teacher's prompt: four lines, then its policy block.
std::string qualificationPrompt(const FrobbitOperator& teacher, std::string_view specialism);
// Lands the run's evidence, appends its qualification row and gives the command's report.
std::string finishQualification(const FrobbitOperator& teacher, std::string_view specialism, std::string_view plan,
                                std::string_view assessment);
// The two live turns of an eligible teacher, then `finishQualification`.
std::string runQualification(const FrobbitOperator& teacher, std::string_view specialism);
// The whole report of `academy-teacher-qualify <vadire> <specialism>`.
std::string academyTeacherQualifyRoute(std::string_view name, std::string_view specialism);

}  // namespace frobbits::academy::teaching
