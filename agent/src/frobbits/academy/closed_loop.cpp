/*
 * Runs the landed-compilation exams. The route reads the profiles and both ledgers, finds the exam
 * and the operator, and hands them to the run, which checks admission, runs the drills, stores one
 * row per outcome and only then settles the verdict. That order matters because a row that was not
 * stored fails the exam. A passed foundation exam is the one case here that raises a rank, and the
 * promotion line becomes part of the report.
 */
#include "frobbits/academy/closed_loop.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/academy/gate.hpp"
#include "frobbits/academy/promotion.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/museum.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {

using frobbit::HeaderVariant;

namespace {

constexpr std::string_view kExam = "academy-closed-loop-exam: ";

std::string unavailableText(std::string_view what, const std::string& message) {
  return std::string(kExam) + std::string(what) + "\nerror: " + message;
}

}  // namespace

// The entries are filled by position, so their order must follow the fields of ClosedLoopExam. Ids
// are compared as exact text with the ledger rows: renaming one would cut agents off from passes
// they already hold. Each later exam names the one before it, and the empty text marks the first
// as having no closed-loop prerequisite. The list is built once, so a pointer into it stays valid.
const std::vector<ClosedLoopExam>& closedLoopExams() {
  static const std::vector<ClosedLoopExam> exams = {
      {std::string(closedLoopFoundationExam), "land a simple compiler repair", Rank::PreFrobbit, "frobbit-foundation",
       "", {"drill-hs-102"}, HeaderVariant::Triage, 3},
      {"veyrin-closed-loop-builder", "land a typed repair with exact location evidence", Rank::Frobbit,
       "frobbit-builder", std::string(closedLoopFoundationExam), {"drill-hs-201"}, HeaderVariant::RiruvaveVizoz, 3},
      {"veyrin-closed-loop-graduation", "land a blocker-ordered repair", Rank::Frobbit, "frobbit-graduation",
       "veyrin-closed-loop-builder", {"drill-hs-301"}, HeaderVariant::PatchFirst, 3},
  };
  return exams;
}

std::string renderClosedLoopExam(const ClosedLoopExam& e) {
  std::string drills;
  // The comma goes in front of every drill but the first, told by the text still being empty: two
  // drills "a" and "b" give "a,b".
  for (const auto& d : e.closedExamDrills) drills += (drills.empty() ? "" : ",") + d;
  std::string line = "  " + e.closedExamId + " [" + corvane::textform::show(e.closedExamRank) + "] drills=" + drills +
                     " header=" + corvane::textform::show(e.closedExamHeader) +
                     " proposal-prerequisite=" + e.closedExamProposalPrerequisite;
  if (!e.closedExamPrerequisite.empty()) line += " closed-loop-prerequisite=" + e.closedExamPrerequisite;
  return line;
}

// Built on the first call and kept. Four fixed lines and one line for each of the three exams make
// the seven; a further exam adds its line by itself.
const std::string& closedLoopCurriculumText() {
  static const std::string text = [] {
    std::vector<std::string> lines = {
        "Veyrin closed-loop academy:", "  academy-closed-loop-exam <operator> <exam-id>",
        "  proposal qualification precedes landed-compilation qualification.",
        "  each attempt requires real vaziroz failure, Veyrin context retrieval and landing, then clean vaziroz."};
    for (const auto& e : closedLoopExams()) lines.push_back(renderClosedLoopExam(e));
    return corvane::joinLines(lines);
  }();
  return text;
}

bool rankPermits(Rank status, Rank required) { return rankAdmits(status, required); }

bool closedLoopPrerequisitesMet(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                const std::vector<AcademyAttempt>& proposalRows,
                                const std::vector<ClosedLoopAttempt>& closedLoopRows) {
  // The rank comes first, then the proposal pass, then the closed-loop pass. The two ledgers are
  // separate, so a pass in one does not stand in for a pass in the other.
  if (!rankPermits(agent.operatorRank, exam.closedExamRank)) return false;
  if (!academyHasPassed(agent.operatorName, exam.closedExamProposalPrerequisite, proposalRows)) return false;
  return exam.closedExamPrerequisite.empty() ||
         closedLoopHasPassed(agent.operatorName, exam.closedExamPrerequisite, closedLoopRows);
}

const ClosedLoopExamSteps& standardClosedLoopExamSteps() {
  // The drill run is wrapped in a lambda because it has one more parameter with a default, and a
  // std::function does not carry default arguments. The ledger append fits the signature as it is.
  static const ClosedLoopExamSteps steps{
      [](const std::string& operatorName, const std::string& examId, HeaderVariant header, std::int64_t limit,
         const CompileDrill& drill) { return runClosedLoopDrill(operatorName, examId, header, limit, drill); },
      recordClosedLoopAttempt};
  return steps;
}

std::string closedLoopExamRoute(const std::string& operatorName, const std::string& examId,
                                const ClosedLoopExamSteps& steps) {
  // All four reads happen before any of them is looked at.
  const auto ready = workboard::ensureWorkboardReady();
  const auto profiles = workboard::readOperatorProfiles();
  const auto proposalRows = readAcademyAttempts();
  const auto closedLoopRows = readClosedLoopAttempts();
  // Only the first failure in this order is reported: with both the profiles and a ledger
  // unreadable, the report names the profiles. The values below may be used only after these four
  // checks.
  if (!ready) return unavailableText("environment not ready", ready.error());
  if (!profiles) return unavailableText("profiles unavailable", profiles.error());
  if (!proposalRows) return unavailableText("proposal ledger unavailable", proposalRows.error());
  if (!closedLoopRows) return unavailableText("closed-loop ledger unavailable", closedLoopRows.error());

  const ClosedLoopExam* exam = nullptr;
  for (const auto& e : closedLoopExams())
    if (e.closedExamId == examId) {
      exam = &e;
      break;
    }
  // The exam is settled before the operator is looked up, so when both are unknown the report
  // names the exam and adds the curriculum with the valid ids.
  if (!exam) return std::string(kExam) + "unknown exam: " + examId + "\n" + closedLoopCurriculumText();
  for (const auto& p : profiles.value())
    if (p.operatorName == operatorName)
      return runEligibleClosedLoopExam(p, *exam, proposalRows.value(), closedLoopRows.value(), steps);
  return std::string(kExam) + "unknown operator: " + operatorName;
}

std::string runEligibleClosedLoopExam(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                      const std::vector<AcademyAttempt>& proposalRows,
                                      const std::vector<ClosedLoopAttempt>& closedLoopRows,
                                      const ClosedLoopExamSteps& steps) {
  // Admission uses the rows read before the run, so nothing this run stores can help to admit it.
  // A refusal returns before any drill runs and leaves no row.
  if (!closedLoopPrerequisitesMet(agent, exam, proposalRows, closedLoopRows))
    return std::string(kExam) + "prerequisites or rank not met for " + exam.closedExamId;
  // An id that the drill table does not hold adds nothing here. The outcomes are then fewer than
  // the exam's drills, and the size check in the verdict fails the exam.
  std::vector<const CompileDrill*> drills;
  for (const auto& id : exam.closedExamDrills)
    for (const auto& d : drills::compileDrills())
      if (d.drillId == id) drills.push_back(&d);

  std::vector<ClosedLoopOutcome> outcomes;
  outcomes.reserve(drills.size());
  for (const auto* d : drills)
    outcomes.push_back(steps.runDrill(agent.operatorName, exam.closedExamId, exam.closedExamHeader,
                                      exam.closedExamMaxAttempts, *d));
  // Rows go in only once every drill has run, so a run that raises leaves none of its rows.
  bool allStored = true;
  std::size_t passed = 0;
  for (const auto& o : outcomes) {
    // The store call stands left of the &&, so each outcome's row is still attempted after an
    // earlier one failed. Swapping the two sides would skip the remaining rows.
    allStored = isStored(recordOutcome(agent, exam, o, steps)) && allStored;
    if (o.outcomePassed) ++passed;
  }
  // A pass needs an outcome for each listed drill, all of them passed, and all rows stored. For a
  // one-drill exam whose drill passed but whose row failed to store, the report reads "failed"
  // with score 1/1 and ledger "failed".
  const bool verdict = outcomes.size() == exam.closedExamDrills.size() && passed == outcomes.size() && allStored;
  // This call can change the agent's rank, so it is made only on a passing verdict and after the
  // rows are stored.
  const std::string promotion =
      verdict ? promoteFoundationRepair(agent, exam) : "promotion: none; evidence or ledger not accepted";

  std::string report = std::string(kExam) + (verdict ? "passed" : "failed") + "\noperator: " + agent.operatorName +
                       "\nexam: " + exam.closedExamId + "\nscore: " + std::to_string(passed) + "/" +
                       std::to_string(exam.closedExamDrills.size()) + "\nledger: " +
                       (allStored ? "recorded" : "failed") + "\n" + promotion + "\n";
  for (const auto& o : outcomes) report += renderClosedLoopOutcome(o) + "\n";
  return report;
}

corvane::Result<void> recordOutcome(const FrobbitOperator& agent, const ClosedLoopExam& exam,
                                    const ClosedLoopOutcome& o, const ClosedLoopExamSteps& steps) {
  // Failed drills get a row too. The status text must stay exactly "passed" for a pass, since
  // closedLoopHasPassed compares it when the next exam checks its prerequisite. The last, empty
  // field is the stamp.
  return steps.store(ClosedLoopAttempt{agent.operatorName, exam.closedExamId, o.outcomePassed ? "passed" : "failed",
                                       o.outcomeDrill, o.outcomeRepairs, o.outcomeAttempts, o.outcomeHeader,
                                       o.outcomeEvidence, o.outcomeHash, ""});
}

bool isStored(const corvane::Result<void>& stored) { return stored.ok(); }

std::string promoteFoundationRepair(const FrobbitOperator& agent, const ClosedLoopExam& exam) {
  // Both early returns leave the rank untouched: passing a later exam promotes nobody, and an
  // agent who repeats the foundation exam with a higher rank keeps that rank. The rank tested is
  // the one in the profile the caller passed in.
  if (exam.closedExamId != closedLoopFoundationExam) return "promotion: none";
  if (agent.operatorRank != Rank::PreFrobbit) return "promotion: none; existing status retained";
  // A profile that vanished since the command's read is not promoted, and no exhibit claims it.
  if (auto raised = setAgentRank(agent.operatorName, Rank::Frobbit); !raised)
    return "promotion: failed: " + raised.error();
  (void)museum::recordMuseumGraduation(agent.operatorName, "frobbit");
  // The rank is already set at this point. The exhibit's result is dropped, so it has no effect on
  // this line.
  return "promotion: trained pre-frobbit -> frobbit";
}

}  // namespace frobbits::academy
