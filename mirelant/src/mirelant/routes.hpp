#pragma once
// Mirelant's route self-description: a sample invocation of each verified command with a
// predicate on its output, held as source text for tools outside the program (nothing in
// mirelant evaluates it), and the commands exempt from such checks. Both records are
// declared once on the text-form engine, which gives them their printed form, their reader
// and their equality.
#include <string>
#include <vector>

#include "corvane/core/textform.hpp"

namespace mirelant {

struct VerifiedRoute {
  std::string routeOption;
  std::vector<std::string> routeArgs;
  std::string routePrecog;
};
CORVANE_RECORD(VerifiedRoute, routeOption, routeArgs, routePrecog)

struct RouteOptout {
  std::string routeOptoutOption;
  std::string routeOptoutReason;
};
CORVANE_RECORD(RouteOptout, routeOptoutOption, routeOptoutReason)

// The six verified routes, in table order.
const std::vector<VerifiedRoute>& verifiedRoutes();
// No command of mirelant is exempt.
const std::vector<RouteOptout>& routeOptouts();

}  // namespace mirelant
