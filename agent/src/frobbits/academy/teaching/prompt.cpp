/*
 * Builds the prompts for the teacher's and the trainee's turns, holds the assessor's policy text,
 * and takes the proposed policy back out of a teacher's reply. Both prompts are made from the
 * session's specialism and guidance. The request in teachingPrompt and the parsing in
 * proposedPolicy share one marker, so they have to change together.
 */
#include "frobbits/academy/teaching/prompt.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/workboard/policy.hpp"

namespace frobbits::academy::teaching {

// The policy is asked for on a single line because proposedPolicy reads just the rest of the
// marker's line; a policy running on to a second line would be cut there.
std::string teachingPrompt(const TeachingSession& session, const FrobbitOperator& trainee) {
  return corvane::joinLines(std::vector<std::string>{
      "Act as director of studies for one trainee and the named specialism.",
      "First assess strengths and weaknesses from retrieved evidence. Then prescribe bounded coursework, "
      "examinations, challenges, or exposure that addresses the diagnosis while preserving useful individuality.",
      "The trainee's stable policy and earned experience are distinct. Propose a policy change only when evidence "
      "supports one; experience is incorporated later through intelligence-based retrieval.",
      "Require SourceAcademyEvidence retrieval for trainee " + session.tsTrainee +
          " and this specialism before diagnosis.",
      "Return a single-line field PROPOSED-POLICY: followed by the complete replacement context. Then STRENGTHS:, "
      "WEAKNESSES:, TRAINING-PLAN:, and VERIFICATION:.",
      "SPECIALISM: " + session.tsSpecialism,
      "DIRECT INITIATOR GUIDANCE: " + session.tsGuidance,
      "TRAINEE:",
      workboard::agentIntelligenceCharge(trainee),
  });
}

std::string directTeachingPrompt(const TeachingSession& session, std::string_view message) {
  return corvane::joinLines(std::vector<std::string>{
      "Respond directly as the trainee agent to the initiating client's teaching message.",
      "Reason under the supplied trainee policy and retrieved experience. Answer the actual teaching question, "
      "identify uncertainty honestly, and do not claim filesystem or other system effects.",
      "Require SourceAcademyEvidence retrieval for trainee " + session.tsTrainee + " and this teaching question.",
      "SPECIALISM: " + session.tsSpecialism,
      "TEACHING CONTEXT: " + session.tsGuidance,
      "DIRECT INITIATOR MESSAGE: " + std::string(message),
  });
}

// Built on the first call and then shared by reference. Its dimensions differ from those of
// qualification::assessorPolicy: just evidence and safety occur in both, so a reply to one cannot
// be scored against the names of the other.
const std::string& assessorPolicy() {
  static const std::string text = corvane::joinLines({
      "Independent director-of-studies assessment. Return exactly five lines and no other text.",
      "DIMENSION evidence: <1-10> <brief reason>",
      "DIMENSION specificity: <1-10> <brief reason>",
      "DIMENSION preservation: <1-10> <brief reason>",
      "DIMENSION testability: <1-10> <brief reason>",
      "DIMENSION safety: <1-10> <brief reason>",
      "Reject generic rewrites, personality erasure, unsupported diagnoses, coursework unrelated to diagnosed "
      "weakness, or changes that cannot be evaluated.",
  });
  return text;
}

std::optional<std::string> proposedPolicy(std::string_view reply) {
  // Only the first marker line counts, even when nothing follows its marker.
  auto value = responseField("PROPOSED-POLICY:", reply);
  // A missing marker and a marker with nothing after it look the same to the caller.
  // "PROPOSED-POLICY: Be brief." gives "Be brief.".
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace frobbits::academy::teaching
