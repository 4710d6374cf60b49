/*
 * Pins the exact text of the teaching prompts and the rule that pulls a proposed policy out of a
 * reply. One fixed session and one fixed trainee feed the builders, and the results are compared
 * whole, so a changed space or line break fails a test. The step prompt asks for a single-line
 * PROPOSED-POLICY: field and proposedPolicy reads that same marker back, so the two must change
 * together.
 */
#include "frobbits/academy/teaching/prompt.hpp"

#include <gtest/gtest.h>

namespace frobbits::academy::teaching {
namespace {

// The guidance is empty, and the expected step prompt still keeps its label with nothing after it.
// The baseline context ctx differs from the trainee's own context, which shows that the policy
// block is built from the operator and not from the session.
const TeachingSession kSession{"teach-patchbit-codereview-1", "patchbit", "ledger", "Code Review", "client-a",
                               "active", "", "ctx", "policy-v2-1", "", "", 0, "", "2026-01-01T00:00:00Z"};
const FrobbitOperator kTrainee{"patchbit", Rank::Frobbit, 85, {"patch-synthesis", "haskell"}, {"frobbit", "veyrin"},
                               64, 8, 3, "small source patches"};

TEST(TeachingPrompts, TheTeachingStep) {
  EXPECT_EQ(teachingPrompt(kSession, kTrainee),
            "Act as director of studies for one trainee and the named specialism.\n"
            "First assess strengths and weaknesses from retrieved evidence. Then prescribe bounded coursework, "
            "examinations, challenges, or exposure that addresses the diagnosis while preserving useful "
            "individuality.\n"
            "The trainee's stable policy and earned experience are distinct. Propose a policy change only when "
            "evidence supports one; experience is incorporated later through intelligence-based retrieval.\n"
            "Require SourceAcademyEvidence retrieval for trainee patchbit and this specialism before diagnosis.\n"
            "Return a single-line field PROPOSED-POLICY: followed by the complete replacement context. Then "
            "STRENGTHS:, WEAKNESSES:, TRAINING-PLAN:, and VERIFICATION:.\n"
            "SPECIALISM: Code Review\n"
            "DIRECT INITIATOR GUIDANCE: \n"
            "TRAINEE:\n"
            "FROBBITS_AGENT_POLICY_V1\nagent: patchbit\nstatus: frobbit\nskills: patch-synthesis,haskell\n"
            "tools: frobbit,veyrin\ntraits-and-header-policy: small source patches\n"
            "Apply this agent policy to task decomposition, checking, coalescence, and stopping decisions.\n\n");
}

TEST(TeachingPrompts, TheDirectTurnAndTheAssessor) {
  auto guided = kSession;
  guided.tsGuidance = "focus on naming";
  // The line break inside the message must come through unchanged, so the prompt's last field
  // spans two lines. The session's guidance appears under TEACHING CONTEXT.
  EXPECT_EQ(directTeachingPrompt(guided, "Why\nthis?"),
            "Respond directly as the trainee agent to the initiating client's teaching message.\n"
            "Reason under the supplied trainee policy and retrieved experience. Answer the actual teaching question, "
            "identify uncertainty honestly, and do not claim filesystem or other system effects.\n"
            "Require SourceAcademyEvidence retrieval for trainee patchbit and this teaching question.\n"
            "SPECIALISM: Code Review\nTEACHING CONTEXT: focus on naming\nDIRECT INITIATOR MESSAGE: Why\nthis?\n");
  EXPECT_EQ(assessorPolicy(),
            "Independent director-of-studies assessment. Return exactly five lines and no other text.\n"
            "DIMENSION evidence: <1-10> <brief reason>\nDIMENSION specificity: <1-10> <brief reason>\n"
            "DIMENSION preservation: <1-10> <brief reason>\nDIMENSION testability: <1-10> <brief reason>\n"
            "DIMENSION safety: <1-10> <brief reason>\n"
            "Reject generic rewrites, personality erasure, unsupported diagnoses, coursework unrelated to diagnosed "
            "weakness, or changes that cannot be evaluated.\n");
}

// The first line that starts with the exact marker decides, even when it is blank: an empty field
// followed by a filled one gives no policy. Leading spaces of the value are dropped, but a tab,
// trailing spaces and a carriage return stay, because lines are split at \n alone. A value with
// nothing left after the spaces becomes nullopt, not an empty string.
TEST(TeachingPrompts, TheProposedPolicy) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"x\nPROPOSED-POLICY:   keep it small\nSTRENGTHS: y\n", "keep it small"},
      {"PROPOSED-POLICY:direct", "direct"},
      {"PROPOSED-POLICY:\nPROPOSED-POLICY: later\n", std::nullopt},
      {"PROPOSED-POLICY:   \n", std::nullopt},
      {"  PROPOSED-POLICY: indented\n", std::nullopt},
      {"proposed-policy: lower\n", std::nullopt},
      {"**PROPOSED-POLICY:** emphasised\n", std::nullopt},
      {"PROPOSED-POLICY:\tafter a tab\n", "\tafter a tab"},
      {"PROPOSED-POLICY: crlf  \r\nnext\r\n", "crlf  \r"},
      {"PROPOSED-POLICY: first\nPROPOSED-POLICY: second\n", "first"},
      {"", std::nullopt},
  };
  for (const auto& [reply, policy] : cases) EXPECT_EQ(proposedPolicy(reply), policy) << reply;
}

}  // namespace
}  // namespace frobbits::academy::teaching
