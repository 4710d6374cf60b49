/*
 * Holds the exam table and runs one exam for one operator. The route prepares the workboard, finds
 * the exam and the operator's profile, and hands both to runExam, which checks rank and earlier
 * passes, puts the drills through the supplied turn step and judges the outcomes. The order after
 * that matters: the evidence is landed first, the attempt row is written with a status that
 * depends on that landing, and the consequence is worked out once both have been accepted. Earlier
 * attempts read from the ledger are what unlock the later exams.
 */
#include "frobbits/academy.hpp"

#include "frobbits/academy/closed_loop.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/firms.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/museum.hpp"
#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {

namespace {

constexpr std::string_view kExam = "academy-exam: ";

std::string examLine(const AcademyExam& e) { return "  " + e.examId + " [" + e.examLevel + "] " + e.examTitle; }

// One missed condition spoils the turn: three signals hit together with one anti hit is not good.
bool isGoodTurn(const DrillOutcome& o) {
  if (!o) return false;
  const DrillTurn& t = o.value();
  return t.drillTurnOnlineOk && t.drillTurnActionOk && t.drillTurnSignalsHit > 0 && t.drillTurnAntiHits == 0;
}

}  // namespace

// The ids are repeated as literals in prerequisitesMet and proposalConsequence. Renaming one here
// alone would drop its prerequisites, since an id not named there counts as met. The table lives
// for the whole program, so pointers into it stay valid.
const std::vector<AcademyExam>& academyExams() {
  static const std::vector<AcademyExam> exams = {
      {"frobbit-foundation", "stage-1", "identifier spelling correction from compiler suggestions", {"drill-hs-102"},
       Rank::PreFrobbit},
      {"frobbit-builder", "stage-2", "typed repair and verification", {"drill-hs-201"}, Rank::Frobbit},
      {"frobbit-graduation", "stage-3", "multi-error blocker ordering", {"drill-hs-301"}, Rank::Frobbit},
      {"vadire-graduation-exam", "vadire-graduate", "complete vadire graduation examination",
       {"drill-hs-101", "drill-hs-201", "drill-hs-301"}, Rank::Vadire},
  };
  return exams;
}

// Built on the first call and kept; later calls return the same text.
const std::string& academyText() {
  static const std::string text = [] {
    std::string t = "frobbit education centre:\n"
                    "  academy-exam <operator> <exam-id>\n"
                    "  academy-trial <operator> <suite-id>\n"
                    "  progression-status <operator>\n"
                    "  vadire promotion requires the persisted multi-axis qualification suite.\n";
    for (const auto& e : academyExams()) t += examLine(e) + "\n";
    for (const std::string* embedded : {&closedLoopCurriculumText(), &trialCurriculumText(),
                                        &firmAcademyCurriculumText(), &teaching::teachingText()})
      t += "\n" + *embedded + "\n";
    return t;
  }();
  return text;
}

// The exams form a chain: foundation, builder, graduation, then the vadire exam, each asking for a
// recorded pass of the one before. The last also demands the Vadire rank itself, on top of the
// rank check in runExam.
bool prerequisitesMet(const FrobbitOperator& agent, const AcademyExam& exam, const std::vector<AcademyAttempt>& rows) {
  const auto passed = [&](std::string_view id) { return academyHasPassed(agent.operatorName, id, rows); };
  if (exam.examId == "frobbit-builder") return passed("frobbit-foundation");
  if (exam.examId == "frobbit-graduation") return passed("frobbit-builder");
  if (exam.examId == "vadire-graduation-exam")
    return agent.operatorRank == Rank::Vadire && passed("frobbit-graduation");
  return true;
}

// The step that runs real drills. Since the exam functions take the step as a parameter, a caller
// can pass another; this one is static, so the returned reference stays valid.
const DrillTurnStep& liveDrillTurn() {
  static const DrillTurnStep step = [](std::string_view charge, const CompileDrill& drill) {
    return drills::runCompileDrillWithCharge(charge, drill);
  };
  return step;
}

std::string academyExamRoute(const std::string& operatorName, const std::string& examId, const DrillTurnStep& turn) {
  const auto ready = workboard::ensureWorkboardReady();
  if (!ready) return std::string(kExam) + "environment not ready\nerror: " + ready.error();
  // Read before the exam is looked up, but only examined after: an unknown exam is answered
  // even when the profiles cannot be read.
  const auto profiles = workboard::agentsIO();
  const AcademyExam* exam = nullptr;
  for (const auto& e : academyExams())
    if (e.examId == examId) {
      exam = &e;
      break;
    }
  if (!exam) return std::string(kExam) + "unknown exam: " + examId + "\n" + academyText();
  if (!profiles) return std::string(kExam) + "profiles unavailable\nerror: " + profiles.error();
  for (const auto& p : profiles.value())
    if (p.operatorName == operatorName) return runExam(*exam, p, turn);
  return std::string(kExam) + "unknown operator: " + operatorName;
}

std::string runExam(const AcademyExam& exam, const FrobbitOperator& agent, const DrillTurnStep& turn) {
  // An unreadable ledger counts as no attempts: the foundation exam can still be sat, while exams
  // that need an earlier pass are refused.
  const auto rows = readAcademyAttempts().valueOr({});
  if (!routes::rankAllows(agent.operatorRank, exam.examRequiredRank) || !prerequisitesMet(agent, exam, rows))
    return std::string(kExam) + "prerequisites or rank not met for " + exam.examId;

  const std::string charge = workboard::agentIntelligenceCharge(agent);
  std::vector<DrillOutcome> outcomes;
  outcomes.reserve(exam.examDrills.size());
  for (const auto& id : exam.examDrills) {
    const CompileDrill* drill = nullptr;
    for (const auto& d : drills::compileDrills())
      if (d.drillId == id) {
        drill = &d;
        break;
      }
    // An unknown drill id becomes a failed outcome instead of being skipped. Outcomes therefore
    // match the drills one for one, and such an exam cannot pass.
    outcomes.push_back(drill ? turn(charge, *drill) : DrillOutcome(corvane::fail("unknown drill: " + id)));
  }

  bool online = true;
  std::size_t good = 0;
  std::string evidence;
  for (const auto& o : outcomes) {
    online = online && outcomeIsOnline(o);
    if (isGoodTurn(o)) ++good;
    evidence += renderOutcome(o) + "\n";
  }
  // Every drill must be good; there is no partial pass. Two good turns out of three give the score
  // 2/3 and a failed exam.
  const bool passed = online && outcomes.size() == exam.examDrills.size() && good == exam.examDrills.size();

  // Taken over the finished evidence, including the texts of failed drills, because the record id,
  // the landed record and the ledger row all carry this hash.
  const std::string hash = transcriptHash(evidence);
  // Two evidence texts can share a hash; the free id keeps the earlier evidence, and an
  // identical transcript keeps its id. A refused id (a name holding "/") lands nothing.
  const std::string baseId = "academy-" + agent.operatorName + "-" + exam.examId + "-" + hash;
  const auto freeId = freeRecordId(baseId, evidence);
  // With a refused id the attempt is still recorded, under the base id.
  const std::string recordId = freeId ? freeId.value() : baseId;
  const std::string landing =
      freeId ? landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash, evidence, std::string(kExam) + exam.examId,
                              {{"operator", agent.operatorName},
                               {"level", exam.examLevel},
                               {"passed", passed ? "True" : "False"}},
                              std::nullopt)
             : landingRefused(freeId.error());
  // Failed exams land their evidence too, marked "False"; a pass counts once its evidence has
  // landed.
  const bool landed = passed && evalEvidenceLanded(landing);

  const auto stored = recordAcademyAttempt(agent.operatorName, exam.examId, exam.examLevel,
                                           landed ? "passed" : "failed", static_cast<std::int64_t>(good), recordId, hash);
  // The ledger row must be stored as well. If it is not, the report says failed even with a full
  // score, and proposalConsequence is not called, so no museum entry is attempted.
  const bool accepted = landed && isRightUnit(stored);
  const std::string consequence =
      accepted ? proposalConsequence(agent, exam) : "promotion: none; evidence or ledger not accepted";

  return std::string(kExam) + (accepted ? "passed" : "failed") + "\noperator: " + agent.operatorName +
         "\nexam: " + exam.examId + "\nonline-evidence: " + (online ? "live" : "rejected") +
         "\nscore: " + std::to_string(good) + "/" + std::to_string(exam.examDrills.size()) + "\n" + evidence + "\n" +
         consequence + "\n" + (stored ? std::string("ledger: recorded") : "ledger: failed: " + stored.error()) + "\n";
}

bool outcomeIsOnline(const DrillOutcome& outcome) { return outcome && outcome.value().drillTurnOnlineOk; }

bool isRightUnit(const corvane::Result<void>& result) { return result.ok(); }

std::string renderOutcome(const DrillOutcome& outcome) {
  return outcome ? drills::renderDrillTurn(outcome.value()) : "drill: failed: " + outcome.error();
}

// Looks for the marker anywhere in the landing text, so success depends on that exact wording.
bool evalEvidenceLanded(std::string_view landing) { return landing.find("landed: ok") != std::string_view::npos; }

// Call this for an accepted pass, as the vadire case writes a museum record besides returning
// text. Exam and rank must both fit: a Frobbit repeating the foundation exam gets "promotion:
// none". The operator's rank is not changed here.
std::string proposalConsequence(const FrobbitOperator& agent, const AcademyExam& exam) {
  if (exam.examId == "frobbit-foundation" && agent.operatorRank == Rank::PreFrobbit)
    return "progression: proposal evidence recorded; pass veyrin-closed-loop-foundation for frobbit status";
  if (exam.examId == "frobbit-graduation" && agent.operatorRank == Rank::Frobbit)
    return "progression: repair checkpoint recorded; run vadire qualification curriculum before promotion";
  if (exam.examId == "vadire-graduation-exam" && agent.operatorRank == Rank::Vadire) {
    // A failed exhibit write does not undo the recorded pass.
    (void)museum::recordMuseumGraduation(agent.operatorName, "vadire-graduate");
    return "progression: vadire graduation recorded";
  }
  return "promotion: none";
}

}  // namespace frobbits::academy
