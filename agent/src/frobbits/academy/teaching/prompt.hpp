#pragma once
// Frobbits.Academy.Teaching.Prompt: the fixed wording of the model turns of client-owned
// teaching (the teacher's step, the trainee's direct dialogue turn, the step's independent
// assessor) and the rule that takes the proposed policy out of a teacher's answer. Pure texts.
#include <optional>
#include <string>
#include <string_view>

#include "frobbits/academy/teaching/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy::teaching {

// The teacher's prompt: eight fixed or session lines, then the trainee's policy block and one
// more line feed.
std::string teachingPrompt(const TeachingSession& session, const FrobbitOperator& trainee);
// The trainee's prompt for one message of the initiating client (six lines).
std::string directTeachingPrompt(const TeachingSession& session, std::string_view message);
// The policy of the step's independent assessor: five scored dimensions (seven lines).
const std::string& assessorPolicy();
// The rest of the first line beginning "PROPOSED-POLICY:" after the marker and its blanks;
// none when there is no such line or nothing follows the marker there.
std::optional<std::string> proposedPolicy(std::string_view reply);

}  // namespace frobbits::academy::teaching
