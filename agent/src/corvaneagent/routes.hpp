#pragma once
// CorvaneAgent's route self-description: the commands that can be run as they stand, each with
// sample arguments and a test on its printed report, and the commands left out of such runs,
// each with its reason. Nothing in the program reads them; every expected substring is a
// promise on the wording of a command's report.
#include <vector>

#include "frobbits/types.hpp"

namespace corvaneagent {

// 35 routes, in their fixed order.
const std::vector<frobbits::VerifiedRoute>& verifiedRoutes();
// 42 opt-outs, in their fixed order.
const std::vector<frobbits::RouteOptout>& routeOptouts();

}  // namespace corvaneagent
