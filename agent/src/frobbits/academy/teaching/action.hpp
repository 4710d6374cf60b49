#pragma once
// Frobbits.Academy.Teaching.Action: the session commands that run turns or change a policy.
// The teaching step has the qualified teacher propose a replacement of the trainee's policy
// and an independent assessor score it ("proposed" or "returned"); apply and revert write the
// proposal or the baseline into the trainee's profile, guarded by policy hashes; the
// consequence trial runs an academy trial of the trainee and closes the session. The direct
// dialogue lets the owning client talk to the trainee: one live trainee turn whose exchange
// becomes an evaluation record, an "exposure" experience row and a piece of session guidance.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frobbits/academy/teaching/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy::teaching {

// `academy-teaching-direct <session> <initiator> <message>`: the whole report.
std::string academyTeachingDirectRoute(std::string_view sessionId, std::string_view initiator,
                                       std::string_view message);
// The trainee's live turn under its own policy; an offline reply ends the command unrecorded.
std::string runDirectTeachingTurn(const TeachingSession& session, const FrobbitOperator& trainee,
                                  std::string_view message);
// Lands the exchange, records the exposure, saves the session back to "active" and reports.
std::string persistDirectTeachingTurn(const TeachingSession& session, std::string_view message, std::string_view reply);

// `academy-teaching-step <session>`: the whole report.
std::string academyTeachingStepRoute(std::string_view sessionId);
// The teacher's live turn; a reply without a usable proposed policy ends the step.
std::string runTeachingStep(const TeachingSession& session, const FrobbitOperator& trainee,
                            const FrobbitOperator& teacher);
// The independent assessor's live turn on the teacher's reply.
std::string assessTeachingProposal(const TeachingSession& session, const FrobbitOperator& trainee,
                                   std::string_view teacherReply, std::string_view proposal);
// Scores and decides, lands the evidence, records the experience, saves the session, reports.
std::string persistProposal(const TeachingSession& session, const FrobbitOperator& trainee,
                            std::string_view teacherReply, std::string_view proposal, std::string_view assessorReply);
// The proposal as the stores keep it: TAB, CR and LF as blanks, white space at both ends
// dropped; none when nothing usable is left.
std::optional<std::string> storedProposal(std::string_view teacherReply);

std::string academyTeachingApplyRoute(std::string_view sessionId, std::string_view initiator);
std::string academyTeachingRevertRoute(std::string_view sessionId, std::string_view initiator);
// The checks of both commands; `mode` is "apply" or "revert".
std::string changePolicy(std::string_view sessionId, std::string_view initiator, std::string_view mode);
// Writes the new context into every roster row of the trainee under the store's lock, then
// saves the session "applied" or "reverted".
std::string persistPolicyChange(std::string_view mode, const TeachingSession& session, const FrobbitOperator& trainee);

// Runs an academy trial of an agent on a suite and gives its whole report.
using TeachingTrial = std::function<std::string(const std::string& agent, const std::string& suite)>;
// The `academy-trial` entry itself, run in-process.
const TeachingTrial& academyTrialEntry();
// `academy-teaching-assess <session> <initiator> <suite>` with the trial it runs.
std::string academyTeachingAssessRoute(std::string_view sessionId, std::string_view initiator, std::string_view suite,
                                       const TeachingTrial& trial = academyTrialEntry());

}  // namespace frobbits::academy::teaching
