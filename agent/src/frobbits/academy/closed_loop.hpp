#pragma once
// Frobbits.Academy.ClosedLoop: the landed-compilation exams. Three chained exams, each one
// compile drill repaired live through the closed compile loop; admission by rank and by
// recorded passes of the proposal exam of the same level and of the previous closed-loop exam;
// one ledger row per drill; and a PreFrobbit's promotion after a passed foundation exam.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbit/header.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/closed_loop/run.hpp"
#include "frobbits/academy/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

struct ClosedLoopExam {
  std::string closedExamId;
  std::string closedExamTitle;
  Rank closedExamRank = Rank::PreFrobbit;
  std::string closedExamProposalPrerequisite;
  std::string closedExamPrerequisite;  // empty: none
  std::vector<std::string> closedExamDrills;
  frobbit::HeaderVariant closedExamHeader = frobbit::HeaderVariant::Triage;
  std::int64_t closedExamMaxAttempts = 0;
  bool operator==(const ClosedLoopExam&) const = default;
};
CORVANE_RECORD(ClosedLoopExam, closedExamId, closedExamTitle, closedExamRank, closedExamProposalPrerequisite,
               closedExamPrerequisite, closedExamDrills, closedExamHeader, closedExamMaxAttempts)

const std::vector<ClosedLoopExam>& closedLoopExams();
// "  <id> [<Rank>] drills=<a,b> header=<Variant> proposal-prerequisite=<id>[ closed-loop-prerequisite=<id>]".
std::string renderClosedLoopExam(const ClosedLoopExam& exam);
// The seven lines of `academy-closed-loop-curriculum`.
const std::string& closedLoopCurriculumText();
// The one rank rule: the required rank is not above the agent's.
bool rankPermits(Rank status, Rank required);
// Rank, a passed proposal prerequisite, and a passed closed-loop prerequisite when one is named.
bool closedLoopPrerequisitesMet(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                const std::vector<AcademyAttempt>& proposalRows,
                                const std::vector<ClosedLoopAttempt>& closedLoopRows);

// The two outside steps of an exam run; tests put stand-ins into them.
struct ClosedLoopExamSteps {
  std::function<ClosedLoopOutcome(const std::string& operatorName, const std::string& examId,
                                  frobbit::HeaderVariant header, std::int64_t attemptLimit, const CompileDrill& drill)>
      runDrill;
  std::function<corvane::Result<void>(const ClosedLoopAttempt& row)> store;
};
const ClosedLoopExamSteps& standardClosedLoopExamSteps();

// The report of `academy-closed-loop-exam <operator> <exam-id>`.
std::string closedLoopExamRoute(const std::string& operatorName, const std::string& examId,
                                const ClosedLoopExamSteps& steps = standardClosedLoopExamSteps());
std::string runEligibleClosedLoopExam(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                      const std::vector<AcademyAttempt>& proposalRows,
                                      const std::vector<ClosedLoopAttempt>& closedLoopRows,
                                      const ClosedLoopExamSteps& steps = standardClosedLoopExamSteps());
// Appends the outcome's ledger row (the stamp is the append's).
corvane::Result<void> recordOutcome(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                    const ClosedLoopOutcome& outcome,
                                    const ClosedLoopExamSteps& steps = standardClosedLoopExamSteps());
bool isStored(const corvane::Result<void>& stored);
// The promotion line after a passed exam (no line end).
std::string promoteFoundationRepair(const FrobbitOperator& agent, const ClosedLoopExam& exam);

}  // namespace frobbits::academy
