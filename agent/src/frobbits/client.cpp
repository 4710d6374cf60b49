/*
 * Renders one turn as labelled text in fixed order; the report comes last, and one already ending
 * in a line feed gains a second.
 */
#include "frobbits/client.hpp"

namespace frobbits {

std::string renderFrobbitsTurn(const FrobbitsTurn& turn) {
  std::string out = "FROBBITS_TURN_V1\n";
  out += "job-id: " + turn.turnJobId + "\n";
  out += "operator: " + turn.turnOperator + "\n";
  out += "match-score: " + std::to_string(turn.turnMatchScore) + "\n";
  out += "verdict: " + corvane::textform::show(turn.turnVerdict) + "\n";
  out += "report:\n";
  out += turn.turnReport;
  out += '\n';
  return out;
}

}  // namespace frobbits
