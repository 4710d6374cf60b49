#pragma once
// Frobbits.Academy: the proposal exams, the academy's first rung. Four chained exams in which an
// agent answers compile drills live through Pallex under its own policy block; a pass changes no
// rank, its "passed" row only opens the next proposal exam and the closed-loop exams. Beside
// them, the academy overview that `academy` prints.
#include <functional>
#include <string>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/academy/ledger.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

struct AcademyExam {
  std::string examId;
  std::string examLevel;
  std::string examTitle;
  std::vector<std::string> examDrills;
  Rank examRequiredRank = Rank::PreFrobbit;
  bool operator==(const AcademyExam&) const = default;
};
CORVANE_RECORD(AcademyExam, examId, examLevel, examTitle, examDrills, examRequiredRank)

// Foundation, builder, graduation, Vadire graduation: each needs a pass of the one before.
const std::vector<AcademyExam>& academyExams();
// The overview of `academy`: the commands, one line per exam, then the closed-loop, trial, firm
// and teaching texts, each followed by one empty line.
const std::string& academyText();
// Only the exam id is read of the exam; the rows are the proposal ledger's (none when unreadable).
bool prerequisitesMet(const FrobbitOperator& agent, const AcademyExam& exam, const std::vector<AcademyAttempt>& rows);

// One drill of an exam: a failure text or a graded turn.
using DrillOutcome = drills::DrillTurnResult;
// The live drill turn; tests put fixed turns in its place.
using DrillTurnStep = std::function<DrillOutcome(std::string_view charge, const CompileDrill& drill)>;
const DrillTurnStep& liveDrillTurn();

// The report of `academy-exam <operator> <exam-id>`.
std::string academyExamRoute(const std::string& operatorName, const std::string& examId,
                             const DrillTurnStep& turn = liveDrillTurn());
// The run after the lookups: admission, every drill in order under one charge, the evaluation
// record, the ledger row and the progression line.
std::string runExam(const AcademyExam& exam, const FrobbitOperator& agent, const DrillTurnStep& turn = liveDrillTurn());
bool outcomeIsOnline(const DrillOutcome& outcome);
bool isRightUnit(const corvane::Result<void>& result);
// "drill: failed: <text>" for a failure (no line end), the drill turn text for a graded turn.
std::string renderOutcome(const DrillOutcome& outcome);
bool evalEvidenceLanded(std::string_view landing);
// The progression line after a recorded pass, by the exam and the rank the command read.
std::string proposalConsequence(const FrobbitOperator& agent, const AcademyExam& exam);

}  // namespace frobbits::academy
