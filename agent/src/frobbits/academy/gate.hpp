#pragma once
// Frobbits.Academy.Gate: the compiler-job gate. An agent takes compiler work (compile drills
// for a workboard job, closed-loop workflow stages) only once it has passed the foundation
// closed-loop exam, unless "manifest.txt" switches the gate off. Success admits, a message is
// the reason for refusing. The gate only reads.
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"

namespace frobbits::academy {

// The exam whose pass admits an agent.
inline constexpr std::string_view closedLoopFoundationExam = "veyrin-closed-loop-foundation";

// Whether the manifest's text keeps the gate in force: the first line whose part before its
// first colon is exactly "compile-qualification-gate" decides; its value, with leading white
// space removed and lower-cased (trailing white space kept), switches the gate off only when it
// is "off", "false", "disabled" or "optional". No such line: in force.
bool parseGate(std::string_view manifestText);
// The gate's switch as the evaluation root's manifest sets it; in force when the root or the
// manifest cannot be found.
bool qualificationGateRequired();
corvane::Result<void> compilerClosedLoopGate(const std::string& operatorName);
// The report of `academy-closed-loop-eligibility`: the switch, the gate's decision for the name
// as given (no profile is looked up) and its reason; an admitted agent's reason line is empty.
std::string closedLoopEligibilityRoute(const std::string& operatorName);

}  // namespace frobbits::academy
