#pragma once
// Frobbits.Academy.Teaching.Session: opening client-owned teaching sessions (taught by the best
// qualified Vadire other than the trainee, or direct, with the client in the teacher field),
// the guidance the owner adds, the listing, and the loaders the later session commands start
// with. Every report is one text; refusals are single lines without a final line feed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/academy/teaching/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy::teaching {

// The help block of the teaching commands (fourteen lines).
const std::string& teachingText();

std::string academyTeachingStartRoute(std::string_view trainee, std::string_view specialism,
                                      std::string_view initiator, std::string_view guidance);
std::string academyTeachingStartDirectRoute(std::string_view trainee, std::string_view specialism,
                                            std::string_view initiator, std::string_view guidance);
// Build, save and report a new "active" session numbered after the stored ones; the direct
// one names "client:<initiator>" as its teacher.
std::string createSession(const TeachingSessionLedger& stored, const FrobbitOperator& trainee,
                          const FrobbitOperator& teacher, std::string_view specialism, std::string_view initiator,
                          std::string_view guidance);
std::string createDirectSession(const TeachingSessionLedger& stored, const FrobbitOperator& trainee,
                                std::string_view specialism, std::string_view initiator, std::string_view guidance);

struct TeachingActors {
  TeachingSession session;
  FrobbitOperator trainee;
  FrobbitOperator teacher;
};
struct TeachingSubject {
  TeachingSession session;
  FrobbitOperator trainee;
};
// The session, then the roster, both read before either is judged; messages carry no
// command word.
corvane::Result<TeachingActors> loadTeachingActors(std::string_view sessionId);
corvane::Result<TeachingSubject> loadTeachingSubject(std::string_view sessionId);
// The first profile of exactly that name, or "<role> not found: <name>".
corvane::Result<FrobbitOperator> named(std::string_view role, std::string_view name,
                                       const std::vector<FrobbitOperator>& profiles);

// The stored guidance and the new piece joined by " | "; either alone when the other is empty.
std::string appendGuidance(std::string_view stored, std::string_view added);

std::string academyTeachingSteerRoute(std::string_view sessionId, std::string_view initiator,
                                      std::string_view guidance);
std::string academyTeachingSessionsRoute(const std::optional<std::string>& sessionId);

}  // namespace frobbits::academy::teaching
