// Router rows: academy (examination, progression, teaching and ring studies).
#include <array>
#include <optional>

#include "frobbits/academy.hpp"
#include "frobbits/academy/closed_loop.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/academy/gate.hpp"
#include "frobbits/academy/ledger.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/academy/teaching/action.hpp"
#include "frobbits/academy/trial_run.hpp"
#include "frobbits/academy/teaching/qualification.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"

namespace frobbits::router {

// Defined outside the unnamed namespace, so it has external linkage and other router sources can
// share this service. The academy-trial row below points straight at it.
std::string academyTrial(const Args& a) { return academy::academyTrialRunRoute(a[0], a[1]); }

namespace {

// The handlers from here on index their list without testing its size. They rely on the shape in
// their row: academy-closed-loop-exam, for instance, is exactly(2), so a[0] and a[1] exist by the
// time the handler runs. Loosening a shape without changing its handler would make it read past
// the end of the list.
std::string academyText(const Args&) { return academy::academyText(); }
std::string closedLoopCurriculumText(const Args&) { return academy::closedLoopCurriculumText(); }
std::string closedLoopEligibility(const Args& a) { return academy::closedLoopEligibilityRoute(a[0]); }
std::string closedLoopExam(const Args& a) { return academy::closedLoopExamRoute(a[0], a[1]); }
std::string closedLoopLedger(const Args&) { return academy::closedLoopLedgerRoute(); }
std::string trialCurriculumText(const Args&) { return academy::trialCurriculumText(); }
std::string academyExam(const Args& a) { return academy::academyExamRoute(a[0], a[1]); }
// The row accepts zero or one word, so the empty list is tested before a[0] is read. The view
// borrows the characters of a[0], which live as long as the caller's list and so outlast this
// call.
std::string academyExperience(const Args& a) {
  return academy::academyExperienceRoute(a.empty() ? std::nullopt : std::optional<std::string_view>(a[0]));
}
std::string academyLedger(const Args&) { return academy::academyLedgerRoute(); }
// The row checks just that five words came. The depth list, the iteration list and the repetition
// count are passed on as raw text, so a malformed number is not caught at this level.
std::string academyRingStudy(const Args& a) {
  return academy::academyRingStudyRoute(a[0], a[1], a[2], a[3], a[4]);
}
std::string academyTeacherQualify(const Args& a) { return academy::teaching::academyTeacherQualifyRoute(a[0], a[1]); }
// Same zero-or-one rule as academyExperience, but the optional holds its own std::string, so the
// word is copied rather than borrowed.
std::string academyTeachers(const Args& a) {
  return academy::teaching::academyTeachersRoute(a.empty() ? std::nullopt : std::optional<std::string>(a[0]));
}
std::string academyTeachingApply(const Args& a) { return academy::teaching::academyTeachingApplyRoute(a[0], a[1]); }
std::string academyTeachingAssess(const Args& a) { return academy::teaching::academyTeachingAssessRoute(a[0], a[1], a[2]); }
// a[2] is the whole message, since the row's shape folds the trailing words into the last element.
// The words "s1 ann check the spans" arrive as {"s1", "ann", "check the spans"}.
std::string academyTeachingDirect(const Args& a) { return academy::teaching::academyTeachingDirectRoute(a[0], a[1], a[2]); }
std::string academyTeachingRevert(const Args& a) { return academy::teaching::academyTeachingRevertRoute(a[0], a[1]); }
std::string academyTeachingSessions(const Args& a) {
  return academy::teaching::academyTeachingSessionsRoute(a.empty() ? std::nullopt : std::optional<std::string>(a[0]));
}
// Four elements arrive, the guidance last and already joined into one string, so text of several
// words needs no quoting by the time it gets here.
std::string academyTeachingStart(const Args& a) {
  return academy::teaching::academyTeachingStartRoute(a[0], a[1], a[2], a[3]);
}
// Takes the same four elements in the same order as academyTeachingStart and differs just in the
// service it calls. A change to the argument order has to be made in both handlers and both usage
// texts.
std::string academyTeachingStartDirect(const Args& a) {
  return academy::teaching::academyTeachingStartDirectRoute(a[0], a[1], a[2], a[3]);
}
std::string academyTeachingSteer(const Args& a) { return academy::teaching::academyTeachingSteerRoute(a[0], a[1], a[2]); }
std::string academyTeachingStep(const Args& a) { return academy::teaching::academyTeachingStepRoute(a[0]); }
// A row holds the command word, the accepted argument shape, the text for a refused call and the
// handler. The handlers are defined above because the table takes their addresses. Being
// constexpr, the table is complete before any dynamic initialisation runs. The look-up stops at
// the first matching word, so a duplicate further down would not be reached.
constexpr std::array rows = {
    Row{"academy", ignored(), "", &academyText},
    Row{"academy-closed-loop-curriculum", ignored(), "", &closedLoopCurriculumText},
    Row{"academy-closed-loop-eligibility", exactly(1), "academy-closed-loop-eligibility expects <operator>",
        &closedLoopEligibility},
    Row{"academy-closed-loop-exam", exactly(2), "academy-closed-loop-exam expects <operator> <exam-id>",
        &closedLoopExam},
    Row{"academy-closed-loop-ledger", ignored(), "", &closedLoopLedger},
    Row{"academy-curriculum", ignored(), "", &trialCurriculumText},
    Row{"academy-exam", exactly(2), "academy-exam expects <operator> <exam-id>", &academyExam},
    Row{"academy-experience", zeroOrOne(), "academy-experience expects zero or one trainee", &academyExperience},
    Row{"academy-ledger", ignored(), "", &academyLedger},
    Row{"academy-ring-study", exactly(5),
        "academy-ring-study expects <operator> <target> <depths-csv> <iteration-maxes-csv> <repetitions>",
        &academyRingStudy},
    Row{"academy-teacher-qualify", exactly(2), "academy-teacher-qualify expects <vadire> <specialism>",
        &academyTeacherQualify},
    Row{"academy-teachers", zeroOrOne(), "academy-teachers expects zero or one specialism", &academyTeachers},
    Row{"academy-teaching-apply", exactly(2), "academy-teaching-apply expects <session> <initiator>",
        &academyTeachingApply},
    Row{"academy-teaching-assess", exactly(3), "academy-teaching-assess expects <session> <initiator> <suite>",
        &academyTeachingAssess},
    Row{"academy-teaching-direct", fixedAndText(3), "academy-teaching-direct expects <session> <initiator> <message>",
        &academyTeachingDirect},
    Row{"academy-teaching-revert", exactly(2), "academy-teaching-revert expects <session> <initiator>",
        &academyTeachingRevert},
    Row{"academy-teaching-sessions", zeroOrOne(), "academy-teaching-sessions expects zero or one session",
        &academyTeachingSessions},
    Row{"academy-teaching-start", fixedAndText(4),
        "academy-teaching-start expects <trainee> <specialism> <initiator> <guidance>", &academyTeachingStart},
    Row{"academy-teaching-start-direct", fixedAndText(4),
        "academy-teaching-start-direct expects <trainee> <specialism> <initiator> <guidance>",
        &academyTeachingStartDirect},
    Row{"academy-teaching-steer", fixedAndText(3), "academy-teaching-steer expects <session> <initiator> <guidance>",
        &academyTeachingSteer},
    Row{"academy-teaching-step", exactly(1), "academy-teaching-step expects <session>", &academyTeachingStep},
    Row{"academy-trial", exactly(2), "academy-trial expects <operator> <suite-id>", &academyTrial},
};

}  // namespace

// The span points into the constexpr table, which has static storage, so it can be kept for the
// whole run and nothing is copied.
std::span<const Row> academyRows() { return rows; }

}  // namespace frobbits::router
