#pragma once
// Mirelant.Corvane: the hosted chat model as a ring device (ring::Corvane). Each operation
// looks the key up anew and makes exactly one chat call; every text it makes from an answer
// or a failure is filtered to the working alphabet. Failures of the key search and of the
// transport pass to the caller.
#include <string>
#include <utility>

#include "corvane/core/textform.hpp"

namespace mirelant::device {

// The device: one value, no fields; shown as "MirelantDevice", and any two are equal.
struct MirelantDevice {};
CORVANE_POSITIONAL(MirelantDevice)

inline constexpr MirelantDevice mirelantDevice{};

// The system text of every conjunction: the conjunction/1 policy header over an empty charge,
// made once on first use.
const std::string& conjunctionCharge();

// (artifact, report): the charge as the system message, the context as the user message. An
// answer gives (the answer filtered, "ok"); a failure text gives ("escape: " and the text,
// filtered; the context unchanged).
std::pair<std::string, std::string> corvane(const MirelantDevice& device, const std::string& context,
                                            const std::string& charge);
// The merged text: the answer filtered, or on a failure text the two texts, each on its line,
// then "[conjunction escape: <text>]", filtered.
std::string conjunction(const MirelantDevice& device, const std::string& first, const std::string& second);

}  // namespace mirelant::device
