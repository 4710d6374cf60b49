/*
 * Decides whether an operator may take compiler work from two sources read afresh on each call:
 * the manifest's switch and the closed-loop attempts. The switch comes first, so with the gate off
 * the attempts are not read and nobody is refused. A missing or unreadable manifest leaves the
 * gate in force, and attempts that cannot be read refuse with their own error.
 */
#include "frobbits/academy/gate.hpp"

#include <array>

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/closed_loop/ledger.hpp"

namespace frobbits::academy {

namespace {

constexpr std::string_view kGateKey = "compile-qualification-gate";
constexpr std::array<std::string_view, 4> kOffValues = {"off", "false", "disabled", "optional"};

}  // namespace

bool parseGate(std::string_view manifestText) {
  for (const auto line : corvane::lineFeedLines(manifestText)) {
    const auto colon = line.find(':');
    // The key must open the line and touch the colon: "compile-qualification-gate : off" is passed
    // over, because its part before the colon ends in a space.
    if (colon == std::string_view::npos || line.substr(0, colon) != kGateKey) continue;
    const std::string value = corvane::unicode::toLower(corvane::trimStartView(line.substr(colon + 1)));
    for (const auto off : kOffValues)
      if (value == off) return false;
    return true;
  }
  return true;
}

bool qualificationGateRequired() {
  const auto path = frobbit::frobbitsManifestPath();
  if (!path || !corvane::files::isFile(path.value())) return true;
  const auto text = corvane::files::readText(path.value());
  // A manifest that cannot be read switches nothing off.
  return !text || parseGate(text.value());
}

corvane::Result<void> compilerClosedLoopGate(const std::string& operatorName) {
  if (!qualificationGateRequired()) return {};
  const auto attempts = readClosedLoopAttempts();
  if (!attempts) return corvane::fail(attempts.error());
  if (closedLoopHasPassed(operatorName, closedLoopFoundationExam, attempts.value())) return {};
  return corvane::fail("operator " + operatorName + " has not passed " + std::string(closedLoopFoundationExam));
}

std::string closedLoopEligibilityRoute(const std::string& operatorName) {
  // This read serves only the "gate-required" line; the gate call below consults the manifest
  // again for its decision.
  const bool required = qualificationGateRequired();
  const auto gate = compilerClosedLoopGate(operatorName);
  return "academy-closed-loop-eligibility:\noperator: " + operatorName + "\ngate-required: " +
         (required ? "True" : "False") + "\nstatus: " + (gate ? "eligible" : "blocked") + "\n" +
         (gate ? std::string() : "reason: " + gate.error()) + "\n";
}

}  // namespace frobbits::academy
