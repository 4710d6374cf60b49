/*
 * Builds the text reports behind the teaching session commands, from opening a session to steering
 * and listing it, and loads a session together with its people for other commands. A route reads
 * what it needs first, answers a failed read or a broken rule with a report text, and only then
 * builds or changes a session value, which takes effect once saveTeachingSession accepts it. Both
 * ways of starting meet in newSession and savedReport and differ in who stands in the teacher
 * field. Apart from the constant help text nothing is held between calls, so each call works from
 * what it has just read.
 */
#include "frobbits/academy/teaching/session.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/academy/teaching/qualification.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy::teaching {

using corvane::fail;
using corvane::Result;

namespace {

// For a ledger or roster that could not be read; refusals about the request itself are worded by
// the routes.
std::string unavailableReport(std::string_view word, std::string_view message) {
  return std::string(word) + ": unavailable\nerror: " + std::string(message);
}

// The comparison is exact and the first of several equal names wins. The pointer leads into
// `profiles`, so that vector must outlive it unchanged; null means no match.
const FrobbitOperator* firstNamed(std::string_view name, const std::vector<FrobbitOperator>& profiles) {
  for (const auto& p : profiles)
    if (p.operatorName == name) return &p;
  return nullptr;
}

// The teacher comes in as plain text because a direct session has no teacher profile to pass. The
// id is free only with respect to `stored`, so callers read the ledger in the same command.
TeachingSession newSession(const TeachingSessionLedger& stored, const FrobbitOperator& trainee, std::string teacher,
                           std::string_view specialism, std::string_view initiator, std::string_view guidance) {
  TeachingSession s;
  // The number alone could name a stored line that does not read as a session; the id skips
  // every stored one, so the save never replaces another session.
  s.tsId = nextTeachingSessionId(trainee.operatorName, specialism, stored.sessions, stored.keptLineIds);
  s.tsTrainee = trainee.operatorName;
  s.tsTeacher = std::move(teacher);
  s.tsSpecialism = std::string(specialism);
  s.tsInitiator = std::string(initiator);
  s.tsStatus = "active";
  s.tsGuidance = std::string(guidance);
  // Context and hash come from the same trainee value, so both describe the policy at the moment
  // of opening. Reading the roster again between them could pair one policy's text with another's
  // hash.
  s.tsBaselineContext = trainee.operatorContext;
  s.tsBaselineHash = workboard::agentPolicyHash(trainee);
  return s;
}

// Renders the session the save hands back, not the argument. A failed save gives no "next" line,
// so the client is never pointed at a session that was not stored.
std::string savedReport(std::string_view word, const TeachingSession& session, const std::string& next) {
  const auto saved = saveTeachingSession(session);
  if (!saved) return std::string(word) + ": failed\nerror: " + saved.error();
  return std::string(word) + ": ok\n" + renderTeachingSession(saved.value()) + "\nnext: " + next + "\n";
}

struct SessionAndRoster {
  TeachingSession session;
  std::vector<FrobbitOperator> roster;
};

// When both reads fail, the session's error is the one reported.
Result<SessionAndRoster> loadSessionAndRoster(std::string_view sessionId) {
  auto session = teachingSessionById(sessionId);
  auto roster = workboard::agentsIO();
  if (!session) return fail(session.error());
  if (!roster) return fail(roster.error());
  return SessionAndRoster{std::move(session).value(), std::move(roster).value()};
}

}  // namespace

// Built on the first call and shared afterwards, so the reference stays valid. The last two
// literals have no comma between them and form one line; a comma there would add a fifteenth.
const std::string& teachingText() {
  static const std::string text = corvane::joinLines({
      "academy teaching:",
      "  academy-teachers [specialism]",
      "  academy-teacher-qualify <vadire> <specialism>",
      "  academy-teaching-start <trainee> <specialism> <initiator> <guidance>",
      "  academy-teaching-start-direct <trainee> <specialism> <initiator> <guidance>",
      "  academy-teaching-steer <session> <initiator> <guidance>",
      "  academy-teaching-direct <session> <initiator> <message>",
      "  academy-teaching-step <session>",
      "  academy-teaching-apply <session> <initiator>",
      "  academy-teaching-revert <session> <initiator>",
      "  academy-teaching-assess <session> <initiator> <suite>",
      "  academy-teaching-sessions [session]",
      "  academy-experience [trainee]",
      "  assessment directs coursework; completed work and exposure become provenance-bearing retrievable "
      "experience.",
  });
  return text;
}

// Only the teacher's name goes into the session, so a later command has to find the profile again,
// as loadTeachingActors does.
std::string createSession(const TeachingSessionLedger& stored, const FrobbitOperator& trainee,
                          const FrobbitOperator& teacher, std::string_view specialism, std::string_view initiator,
                          std::string_view guidance) {
  const auto session = newSession(stored, trainee, teacher.operatorName, specialism, initiator, guidance);
  return savedReport("academy-teaching-start", session, "academy-teaching-step " + session.tsId);
}

std::string createDirectSession(const TeachingSessionLedger& stored, const FrobbitOperator& trainee,
                                std::string_view specialism, std::string_view initiator, std::string_view guidance) {
  const auto session =
      newSession(stored, trainee, "client:" + std::string(initiator), specialism, initiator, guidance);
  return savedReport("academy-teaching-start-direct", session,
                     "academy-teaching-direct " + session.tsId + " " + std::string(initiator) + " <message>");
}

// All three reads run before any is judged, and a roster failure is reported ahead of the two
// ledgers.
std::string academyTeachingStartRoute(std::string_view trainee, std::string_view specialism,
                                      std::string_view initiator, std::string_view guidance) {
  constexpr std::string_view kWord = "academy-teaching-start";
  const auto roster = workboard::agentsIO();
  const auto qualifications = readTeachingQualifications();
  const auto sessions = readTeachingSessionLedger();
  if (!roster) return unavailableReport(kWord, roster.error());
  if (!qualifications) return unavailableReport(kWord, qualifications.error());
  if (!sessions) return unavailableReport(kWord, sessions.error());
  // Points into `roster`, which lives until the route returns.
  const FrobbitOperator* subject = firstNamed(trainee, roster.value());
  if (!subject) return std::string(kWord) + ": trainee not found: " + std::string(trainee);
  // The list is best first, so the first name other than the trainee's is taken: with A, B
  // qualified and A as trainee, B teaches. If the trainee is the only one qualified, the loop ends
  // without a session and the refusal below is given.
  for (const auto& teacher : qualifiedTeachers(specialism, roster.value(), qualifications.value()))
    if (teacher.operatorName != trainee)
      return createSession(sessions.value(), *subject, teacher, specialism, initiator, guidance);
  return std::string(kWord) + ": no qualified high-ranked Vadire for specialism: " + std::string(specialism);
}

// No qualification is needed when the client teaches, so that ledger is not read and its failure
// cannot block a direct start.
std::string academyTeachingStartDirectRoute(std::string_view trainee, std::string_view specialism,
                                            std::string_view initiator, std::string_view guidance) {
  constexpr std::string_view kWord = "academy-teaching-start-direct";
  const auto roster = workboard::agentsIO();
  const auto sessions = readTeachingSessionLedger();
  if (!roster) return unavailableReport(kWord, roster.error());
  if (!sessions) return unavailableReport(kWord, sessions.error());
  const FrobbitOperator* subject = firstNamed(trainee, roster.value());
  if (!subject) return std::string(kWord) + ": trainee not found: " + std::string(trainee);
  return createDirectSession(sessions.value(), *subject, specialism, initiator, guidance);
}

// Returns a copy, so the result does not depend on the roster staying alive. The role only words
// the message, as in "teacher not found: X".
Result<FrobbitOperator> named(std::string_view role, std::string_view name,
                              const std::vector<FrobbitOperator>& profiles) {
  if (const auto* found = firstNamed(name, profiles)) return *found;
  return fail(std::string(role) + " not found: " + std::string(name));
}

// The trainee is looked up first, so its absence is reported when both are missing. The session is
// moved out last because both lookups read names from it. A direct session's "client:<initiator>"
// is looked up like any other name and fails unless a profile bears it.
Result<TeachingActors> loadTeachingActors(std::string_view sessionId) {
  auto loaded = loadSessionAndRoster(sessionId);
  if (!loaded) return fail(loaded.error());
  auto trainee = named("trainee", loaded->session.tsTrainee, loaded->roster);
  if (!trainee) return fail(trainee.error());
  auto teacher = named("teacher", loaded->session.tsTeacher, loaded->roster);
  if (!teacher) return fail(teacher.error());
  return TeachingActors{std::move(loaded->session), std::move(trainee).value(), std::move(teacher).value()};
}

// Leaves the teacher field alone, so it also loads direct sessions, whose teacher need not be in
// the roster.
Result<TeachingSubject> loadTeachingSubject(std::string_view sessionId) {
  auto loaded = loadSessionAndRoster(sessionId);
  if (!loaded) return fail(loaded.error());
  auto trainee = named("trainee", loaded->session.tsTrainee, loaded->roster);
  if (!trainee) return fail(trainee.error());
  return TeachingSubject{std::move(loaded->session), std::move(trainee).value()};
}

// "be brief" and "cite sources" become "be brief | cite sources". The early returns keep a
// separator from standing at either end, and two empty pieces give an empty text.
std::string appendGuidance(std::string_view stored, std::string_view added) {
  if (stored.empty()) return std::string(added);
  if (added.empty()) return std::string(stored);
  return std::string(stored) + " | " + std::string(added);
}

std::string academyTeachingSteerRoute(std::string_view sessionId, std::string_view initiator,
                                      std::string_view guidance) {
  constexpr std::string_view kWord = "academy-teaching-steer";
  auto session = teachingSessionById(sessionId);
  if (!session) return std::string(kWord) + ": " + session.error();
  TeachingSession s = std::move(session).value();
  // Ownership is checked before the status, so another initiator does not learn what state the
  // session is in.
  if (s.tsInitiator != initiator) return std::string(kWord) + ": initiator does not own this session";
  // These two statuses are final for steering; a session in any other one is reopened below.
  if (s.tsStatus == "completed" || s.tsStatus == "reverted")
    return std::string(kWord) + ": session is " + s.tsStatus;
  // New guidance outdates whatever was proposed without it, so the proposal, its hash, the
  // evidence and the score are dropped together and the session goes back to "active". Keeping one
  // of them would tie an old result to the new guidance. The baseline fields stay as they were at
  // opening.
  s.tsStatus = "active";
  s.tsGuidance = appendGuidance(s.tsGuidance, guidance);
  s.tsProposedContext.clear();
  s.tsProposedHash.clear();
  s.tsEvidence.clear();
  s.tsScore = 0;
  // The changes so far are to a local copy; a failed save leaves only the error report.
  const auto saved = saveTeachingSession(s);
  if (!saved) return std::string(kWord) + ": failed\nerror: " + saved.error();
  return std::string(kWord) + ": ok\n" + renderTeachingSession(saved.value());
}

std::string academyTeachingSessionsRoute(const std::optional<std::string>& sessionId) {
  const auto sessions = readTeachingSessions();
  if (!sessions) return unavailableReport("academy-teaching-sessions", sessions.error());
  std::string report = "academy-teaching-sessions:\n";
  // Tracks printed sessions, not stored ones: a filter that matches nothing in a full ledger also
  // reports "none", not an error.
  bool any = false;
  for (const auto& s : sessions.value()) {
    if (sessionId && s.tsId != *sessionId) continue;
    report += renderTeachingSession(s) + "\n";
    any = true;
  }
  if (!any) report += "  none\n";
  return report;
}

}  // namespace frobbits::academy::teaching
