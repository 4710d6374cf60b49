#pragma once
// Frobbits.Academy.Teaching.Action: the session commands that run live turns. The direct
// dialogue lets the owning client talk to the trainee: one live trainee turn whose exchange
// becomes an evaluation record, an "exposure" experience row and a piece of session guidance.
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

}  // namespace frobbits::academy::teaching
