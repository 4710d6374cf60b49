#include "frobbits/academy/teaching/action.hpp"

#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/academy/teaching/prompt.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/workboard/policy.hpp"

namespace frobbits::academy::teaching {

namespace {

constexpr std::string_view kDirect = "academy-teaching-direct";

std::string directReport(std::string_view rest) { return std::string(kDirect) + ": " + std::string(rest); }

}  // namespace

std::string academyTeachingDirectRoute(std::string_view sessionId, std::string_view initiator,
                                       std::string_view message) {
  const auto subject = loadTeachingSubject(sessionId);
  if (!subject) return directReport(subject.error());
  const TeachingSession& session = subject->session;
  if (session.tsInitiator != initiator) return directReport("initiator does not own this session");
  if (session.tsStatus != "active" && session.tsStatus != "proposed" && session.tsStatus != "returned")
    return directReport("session status does not permit dialogue: " + session.tsStatus);
  if (workboard::agentPolicyHash(subject->trainee) != session.tsBaselineHash)
    return directReport("trainee policy changed since session baseline");
  return runDirectTeachingTurn(session, subject->trainee, message);
}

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

std::string persistDirectTeachingTurn(const TeachingSession& session, std::string_view message, std::string_view reply) {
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
  if (landing.find("landed: ok") == std::string::npos) return directReport("evidence landing failed\n" + landing);
  const std::string evidenceRef = id.value() + "-transcript.txt";
  const auto exposure = recordTeachingExposure(id.value(), session.tsId, session.tsTrainee, session.tsSpecialism,
                                               message, reply, evidenceRef);
  if (!exposure) return directReport("experience landing failed\nerror: " + exposure.error());

  TeachingSession next = session;
  next.tsStatus = "active";
  next.tsGuidance = appendGuidance(session.tsGuidance, "direct initiator message: " + std::string(message) +
                                                           " | trainee response: " + std::string(reply));
  next.tsProposedContext.clear();
  next.tsProposedHash.clear();
  next.tsScore = 0;
  next.tsEvidence = appendGuidance(session.tsEvidence, evidenceRef);
  const auto saved = saveTeachingSession(next);
  return directReport("ok\ntrainee-response:\n" + std::string(reply) + "\nexperience: recorded\n" +
                      (saved ? renderTeachingSession(saved.value()) : "session-error: " + saved.error()) + "\n" +
                      landing + "\n");
}

}  // namespace frobbits::academy::teaching
