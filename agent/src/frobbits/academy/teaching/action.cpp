/*
 * Carries a teaching session through its commands, each answering with a text report. A direct
 * exchange adds guidance and makes the session active; a step asks the teacher for a new policy
 * and has it assessed, ending in proposed or returned; apply writes the policy to the roster,
 * assess runs a trial on it, and revert restores the baseline. The session's status decides which
 * command may run, and its baseline and proposed hashes tell whether the trainee still has the
 * policy the command expects. Evidence is stored before the experience row that refers to it, and
 * the session is saved last.
 */
#include "frobbits/academy/teaching/action.hpp"

#include <algorithm>

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/academy/teaching/prompt.hpp"
#include "frobbits/academy/teaching/qualification.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/academy/trial_run.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy::teaching {

namespace {

constexpr std::string_view kDirect = "academy-teaching-direct";

std::string directReport(std::string_view rest) { return std::string(kDirect) + ": " + std::string(rest); }

}  // namespace

// Checks that the session belongs to the initiator, that its status allows dialogue and that the
// trainee still has the baseline policy, all before a model turn is spent. Once a policy has been
// applied, the status closes the dialogue.
std::string academyTeachingDirectRoute(std::string_view sessionId, std::string_view initiator,
                                       std::string_view message) {
  const auto subject = loadTeachingSubject(sessionId);
  if (!subject) return directReport(subject.error());
  const TeachingSession& session = subject->session;
  if (session.tsInitiator != initiator) return directReport("initiator does not own this session");
  if (session.tsStatus != "active" && session.tsStatus != "proposed" && session.tsStatus != "returned")
    return directReport("session status does not permit dialogue: " + session.tsStatus);
  // The exchange becomes guidance for changing the baseline policy, so a reply given under some
  // other policy would mislead the teacher.
  if (workboard::agentPolicyHash(subject->trainee) != session.tsBaselineHash)
    return directReport("trainee policy changed since session baseline");
  return runDirectTeachingTurn(session, subject->trainee, message);
}

// The trainee answers under its own charge, so the reply shows its present policy at work. If the
// submission fails or rejectOfflineDeep refuses the job, nothing is stored and the session stays
// as it was.
std::string runDirectTeachingTurn(const TeachingSession& session, const FrobbitOperator& trainee,
                                  std::string_view message) {
  const auto job = frobbit::submitQuarnJobViaPallexEvalBudget(2, "deep-submit-job", "raw/1", "nonempty/1",
                                                              workboard::agentIntelligenceCharge(trainee),
                                                              directTeachingPrompt(session, message));
  if (!job) return directReport("trainee turn failed\n" + job.error());
  const auto live = evidence::rejectOfflineDeep(job.value());
  if (!live) return directReport("trainee turn failed\n" + live.error());
  return persistDirectTeachingTurn(session, message, job->submitArtifact);
}

// Stores the transcript, then the experience row, then the session. A failure in the first two
// ends the command with the session unchanged; a failed session save is shown as session-error in
// the report, with evidence and experience already stored.
std::string persistDirectTeachingTurn(const TeachingSession& session, std::string_view message, std::string_view reply) {
  // The message and reply are hashed without a separator, so "ab" with "c" and "a" with "bc" give
  // the same base id. Their labelled transcripts differ, and that is what freeRecordId is given to
  // tell them apart.
  const std::string baseId = session.tsId + "-direct-" + transcriptHash(std::string(message) + std::string(reply));
  const std::string transcript = corvane::joinLines({"INITIATOR MESSAGE:", message, "TRAINEE RESPONSE:", reply});
  // Exchanges whose texts share a hash would share an id: the later one would overwrite the
  // earlier evidence and its experience row would be skipped. The free id keeps them apart
  // and gives a repeated exchange its own id again.
  const auto id = freeRecordId(baseId, transcript);
  const std::string landing =
      id ? landEvalRecord(EvalRecordKind::EvalAssessment, id.value(), transcriptHash(transcript), transcript,
                          "direct trainee teaching exchange",
                          {{"session", session.tsId}, {"trainee", session.tsTrainee}, {"specialism", session.tsSpecialism}},
                          std::nullopt)
         : landingRefused(id.error());
  // Landing answers with text rather than a result, so success is read from this phrase. A refused
  // id takes the same way out, with the refusal as the report.
  if (landing.find("landed: ok") == std::string::npos) return directReport("evidence landing failed\n" + landing);
  const std::string evidenceRef = id.value() + "-transcript.txt";
  const auto exposure = recordTeachingExposure(id.value(), session.tsId, session.tsTrainee, session.tsSpecialism,
                                               message, reply, evidenceRef);
  if (!exposure) return directReport("experience landing failed\nerror: " + exposure.error());

  // New guidance makes an earlier proposal out of date, so its context, hash and score are cleared
  // and the session returns to active, the one status a teaching step accepts. Clearing the hash
  // costs no way back, since the route admits a trainee only at its baseline policy.
  TeachingSession next = session;
  next.tsStatus = "active";
  next.tsGuidance = appendGuidance(session.tsGuidance, "direct initiator message: " + std::string(message) +
                                                           " | trainee response: " + std::string(reply));
  next.tsProposedContext.clear();
  next.tsProposedHash.clear();
  next.tsScore = 0;
  // Evidence is added to the earlier references here, while persistProposal replaces them with its
  // own.
  next.tsEvidence = appendGuidance(session.tsEvidence, evidenceRef);
  const auto saved = saveTeachingSession(next);
  return directReport("ok\ntrainee-response:\n" + std::string(reply) + "\nexperience: recorded\n" +
                      (saved ? renderTeachingSession(saved.value()) : "session-error: " + saved.error()) + "\n" +
                      landing + "\n");
}

}  // namespace frobbits::academy::teaching

namespace frobbits::academy::teaching {

namespace {

constexpr std::string_view kStep = "academy-teaching-step";
// The limit is inclusive: 75 is accepted, 74 is returned.
constexpr std::int64_t kAcceptScore = 75;

std::string stepReport(std::string_view rest) { return std::string(kStep) + ": " + std::string(rest); }

// Section headings that a teacher's reply must contain. persistProposal looks for them as plain,
// case-sensitive text in any order, and one missing heading rejects the proposal whatever its
// score.
const std::vector<std::string>& proposalMarkers() {
  static const std::vector<std::string> markers = {"PROPOSED-POLICY:", "STRENGTHS:", "WEAKNESSES:", "TRAINING-PLAN:",
                                                   "VERIFICATION:"};
  return markers;
}

// The dimensions the assessor's reply is scored on. They are handed to strictDimensionScore, which
// may yield no score at all.
const std::vector<std::string>& proposalDimensions() {
  static const std::vector<std::string> names = {"evidence", "specificity", "preservation", "testability", "safety"};
  return names;
}

std::string policyWord(std::string_view mode) { return "academy-teaching-" + std::string(mode); }

}  // namespace

std::optional<std::string> storedProposal(std::string_view teacherReply) {
  const auto found = proposedPolicy(teacherReply);
  if (!found) return std::nullopt;
  // The session ledger keeps TAB, CR and LF as blanks and the roster trims the context, so the
  // proposal is hashed and saved in that form: applied, it then hashes to the same value.
  std::string kept = trimBlock(workboard::tsvField(*found));
  // A proposal of nothing but white space passes the extraction above but is empty by now, and
  // counts as omitted. One such as "Check types", a line feed and "first" is kept as "Check types
  // first".
  if (kept.empty()) return std::nullopt;
  return kept;
}

// Both loads run before either result is looked at, and a session error is reported ahead of a
// ledger error. The session must be active, the teacher currently qualified for its specialism and
// the trainee still at the baseline.
std::string academyTeachingStepRoute(std::string_view sessionId) {
  const auto actors = loadTeachingActors(sessionId);
  const auto rows = readTeachingQualifications();
  if (!actors) return stepReport(actors.error());
  if (!rows) return stepReport("qualification ledger unavailable\nerror: " + rows.error());
  // These names refer into actors, so actors has to outlive their use.
  const auto& [session, trainee, teacher] = actors.value();
  if (session.tsStatus != "active") return stepReport("session status must be active, found " + session.tsStatus);
  if (!qualificationCurrent(teacher, session.tsSpecialism, rows.value()))
    return stepReport("teacher qualification is not current");
  if (workboard::agentPolicyHash(trainee) != session.tsBaselineHash)
    return stepReport("trainee policy changed since session baseline; start a new session");
  return runTeachingStep(session, trainee, teacher);
}

// The teacher's turn comes first and the assessor's second, and nothing is stored until both have
// answered. A failure on the way leaves the session active, so the step can be repeated.
std::string runTeachingStep(const TeachingSession& session, const FrobbitOperator& trainee,
                            const FrobbitOperator& teacher) {
  const auto job =
      frobbit::submitQuarnJobViaPallexEvalBudget(2, "deep-submit-job", "raw/1", "nonempty/1",
                                                 workboard::agentIntelligenceCharge(teacher), teachingPrompt(session, trainee));
  if (!job) return stepReport("teacher failed\n" + job.error());
  const auto live = evidence::rejectOfflineDeep(job.value());
  if (!live) return stepReport("teacher failed\n" + live.error());
  // Extracted before the assessment, so a reply without a usable policy costs no assessor turn.
  const auto proposal = storedProposal(job->submitArtifact);
  if (!proposal) return stepReport("teacher response omitted PROPOSED-POLICY");
  return assessTeachingProposal(session, trainee, job->submitArtifact, *proposal);
}

// The assessor gets the trainee's charge, the guidance and the teacher's whole reply, not just the
// extracted policy, so it can judge the change against its starting point. The extracted policy is
// only passed through to persistProposal.
std::string assessTeachingProposal(const TeachingSession& session, const FrobbitOperator& trainee,
                                   std::string_view teacherReply, std::string_view proposal) {
  const std::string payload =
      corvane::joinLines({"TRAINEE BASELINE:", workboard::agentIntelligenceCharge(trainee), "INITIATOR GUIDANCE:",
                          session.tsGuidance, "TEACHER PROPOSAL:", teacherReply});
  const auto job = frobbit::submitQuarnJobViaPallexEvalBudget(2, "deep-submit-job", "quality-rubric/1",
                                                              "quality-scores/1", assessorPolicy(), payload);
  if (!job) return stepReport("assessor failed\n" + job.error());
  const auto live = evidence::rejectOfflineDeep(job.value());
  if (!live) return stepReport("assessor failed\n" + live.error());
  return persistProposal(session, trainee, teacherReply, proposal, job->submitArtifact);
}

// Decides on the proposal and records it either way: a rejected one also gets its evidence and
// experience row, under the outcome "returned". Only the session fields for the proposed context
// and hash depend on acceptance.
std::string persistProposal(const TeachingSession& session, const FrobbitOperator& trainee,
                            std::string_view teacherReply, std::string_view proposal, std::string_view assessorReply) {
  const auto strict = strictDimensionScore(proposalDimensions(), assessorReply);
  // The zero is for the records when the assessor's reply gives no score. The decision below asks
  // for the score itself, so a missing one can't pass.
  const std::int64_t score = strict.value_or(0);
  const bool marked = std::all_of(proposalMarkers().begin(), proposalMarkers().end(), [&](const std::string& m) {
    return teacherReply.find(m) != std::string_view::npos;
  });
  const bool accepted = marked && strict && *strict >= kAcceptScore;
  const std::string transcript =
      corvane::joinLines({"TEACHER PROPOSAL:", teacherReply, "INDEPENDENT ASSESSMENT:", assessorReply});
  const std::string baseId =
      session.tsId + "-proposal-" + transcriptHash(std::string(teacherReply) + std::string(assessorReply));
  // Another pair of replies can share the hash; the free id keeps each step's evidence.
  const auto id = freeRecordId(baseId, transcript);
  // Without a free id the base id only fills the references in the session; no evidence is landed
  // and no experience row is written under it.
  const std::string recordId = id ? id.value() : baseId;
  const std::string landing =
      id ? landEvalRecord(EvalRecordKind::EvalAssessment, recordId, transcriptHash(transcript), transcript,
                          "teaching proposal",
                          {{"session", session.tsId},
                           {"trainee", session.tsTrainee},
                           {"teacher", session.tsTeacher},
                           {"specialism", session.tsSpecialism},
                           {"score", std::to_string(score)}},
                          std::nullopt)
         : landingRefused(id.error());
  const std::string evidenceRef = recordId + "-transcript.txt";
  const bool landed = landing.find("landed: ok") != std::string::npos;
  // Starts as a failure, so that when landing fails the report already has a reason and no row
  // points to evidence that isn't there.
  corvane::Result<void> experience = corvane::fail("assessment evidence did not land");
  if (landed) {
    const auto recorded = recordTeachingAssessment(recordId, session.tsId, session.tsTrainee, session.tsSpecialism,
                                                   accepted ? "accepted" : "returned", teacherReply, evidenceRef, score);
    experience = recorded ? corvane::success() : corvane::Result<void>(corvane::fail(recorded.error()));
  }
  // Acceptance alone is not enough. A proposal with every heading and a score of 80 still ends as
  // returned, with 80 kept as its score, if its evidence or experience could not be stored.
  const bool proposed = accepted && landed && experience.ok();
  TeachingSession next = session;
  next.tsStatus = proposed ? "proposed" : "returned";
  next.tsProposedContext = proposed ? std::string(proposal) : "";
  next.tsProposedHash.clear();
  if (proposed) {
    // Computes the hash the trainee will have once the proposal is applied, by changing only the
    // context on a copy. changePolicy compares against it before a revert, so the copy must differ
    // from the trainee in nothing else.
    FrobbitOperator adopted = trainee;
    adopted.operatorContext = std::string(proposal);
    next.tsProposedHash = workboard::agentPolicyHash(adopted);
  }
  next.tsScore = score;
  next.tsEvidence = evidenceRef;
  const auto saved = saveTeachingSession(next);
  return stepReport(next.tsStatus + "\nscore: " + std::to_string(score) + "\n" +
                    (experience ? std::string("experience: recorded") : "experience-error: " + experience.error()) +
                    "\n" + (saved ? renderTeachingSession(saved.value()) : "session-error: " + saved.error()) + "\n" +
                    landing + "\n");
}

std::string academyTeachingApplyRoute(std::string_view sessionId, std::string_view initiator) {
  return changePolicy(sessionId, initiator, "apply");
}

std::string academyTeachingRevertRoute(std::string_view sessionId, std::string_view initiator) {
  return changePolicy(sessionId, initiator, "revert");
}

// Shared by apply and revert: any mode other than "apply" is handled as a revert, and the mode
// also forms the command word in the report. After the checks, persistPolicyChange does the
// writing.
std::string changePolicy(std::string_view sessionId, std::string_view initiator, std::string_view mode) {
  const std::string word = policyWord(mode);
  const auto actors = loadTeachingActors(sessionId);
  if (!actors) return word + ": " + actors.error();
  const auto& session = actors->session;
  const bool apply = mode == "apply";
  if (session.tsInitiator != initiator) return word + ": initiator does not own this session";
  if (apply && session.tsStatus != "proposed")
    return word + ": session status must be proposed, found " + session.tsStatus;
  // A failed trial leaves the applied policy in place and the session returned, so revert must
  // accept that status. A rejected step also ends as returned, but with its proposed hash cleared,
  // and the hash comparison below tells the two apart.
  if (!apply && session.tsStatus != "applied" && session.tsStatus != "returned" && session.tsStatus != "completed")
    return word + ": session has no applied policy";
  const std::string present = workboard::agentPolicyHash(actors->trainee);
  // Apply expects the baseline policy and revert the proposed one. Either write replaces the whole
  // context, so without these checks a change made by someone else in between would be lost.
  if (apply && present != session.tsBaselineHash) return word + ": trainee policy changed since baseline";
  if (!apply && present != session.tsProposedHash) return word + ": trainee policy no longer matches this proposal";
  return persistPolicyChange(mode, session, actors->trainee);
}

// Writes the roster first and the session second, so a session is never marked applied or reverted
// before the profile has been changed.
std::string persistPolicyChange(std::string_view mode, const TeachingSession& session, const FrobbitOperator& trainee) {
  const std::string word = policyWord(mode);
  const bool apply = mode == "apply";
  const std::string context = apply ? session.tsProposedContext : session.tsBaselineContext;
  (void)workboard::seedOperatorProfilesFromCatalog();  // a failure shows in the path below
  const auto path = workboard::operatorProfilesPath();
  if (!path) return word + ": " + path.error();
  // Read, change and rewrite under the store's lock, so a profile another command writes
  // meanwhile is not lost.
  const auto written = corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> corvane::Result<void> {
    std::vector<std::string_view> dropped;
    auto profiles = workboard::parseOperatorProfilesText(contents, &dropped);
    bool found = false;
    // The loop runs on after a match, so every profile with the trainee's name gets the context.
    for (auto& p : profiles)
      if (p.operatorName == trainee.operatorName) {
        p.operatorContext = context;
        found = true;
      }
    if (!found) return corvane::fail("trainee not found: " + trainee.operatorName);
    // The rewrite below holds only profiles that could be parsed, so dropped lines are put aside
    // first, and a failure to do so stops the update. They are views rather than copies, another
    // reason to use them before contents is replaced.
    if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept) return kept;
    contents = workboard::renderOperatorProfilesText(profiles);
    return corvane::success();
  });
  if (!written) return word + ": " + written.error();
  TeachingSession next = session;
  next.tsStatus = apply ? "applied" : "reverted";
  const auto saved = saveTeachingSession(next);
  if (!saved) return word + ": session error: " + saved.error();
  return word + ": ok\n" + renderTeachingSession(saved.value());
}

// Wraps the trial route as a callable that the assess route takes as a parameter, so the judging
// can also run with another trial.
const TeachingTrial& academyTrialEntry() {
  static const TeachingTrial trial = [](const std::string& agent, const std::string& suite) {
    return academyTrialRunRoute(agent, suite);
  };
  return trial;
}

// Runs the trial on an applied policy and closes the session as completed or returned. The roster
// is not touched, so the policy stays in force either way and can still be reverted from both
// statuses.
std::string academyTeachingAssessRoute(std::string_view sessionId, std::string_view initiator, std::string_view suite,
                                       const TeachingTrial& trial) {
  constexpr std::string_view kWord = "academy-teaching-assess";
  auto loaded = teachingSessionById(sessionId);
  if (!loaded) return std::string(kWord) + ": " + loaded.error();
  TeachingSession session = std::move(loaded).value();
  if (session.tsInitiator != initiator) return std::string(kWord) + ": initiator does not own this session";
  if (session.tsStatus != "applied")
    return std::string(kWord) + ": session status must be applied, found " + session.tsStatus;
  const std::string report = trial(session.tsTrainee, std::string(suite));
  // The trial answers with text, so a pass is recognised by this phrase; a report without it,
  // including an error message, counts as not passed.
  const bool passed = report.find("academy-trial: passed") != std::string::npos;
  const std::string evidence = session.tsEvidence + "; trial=" + std::string(suite);
  // Passes and failures are both recorded. The id joins session and suite, so session "s1" with
  // suite "basics" gives "s1-coursework-basics".
  const auto recorded = recordCourseworkOutcome(session.tsId + "-coursework-" + std::string(suite), session.tsId,
                                                session.tsTrainee, session.tsSpecialism, suite, passed, report, evidence);
  // A passed trial whose outcome could not be recorded is returned, so a completed session has its
  // experience row.
  const std::string outcome = passed && recorded ? "completed" : "returned";
  session.tsStatus = outcome;
  session.tsEvidence = evidence;
  const auto saved = saveTeachingSession(session);
  return std::string(kWord) + ": " + outcome + "\n" +
         (recorded ? std::string("experience: recorded") : "experience-error: " + recorded.error()) + "\n" +
         (saved ? renderTeachingSession(saved.value()) + "\n" : "session-error: " + saved.error() + "\n") + report + "\n";
}

}  // namespace frobbits::academy::teaching
