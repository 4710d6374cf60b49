#pragma once
// Mirelant's route self-description: a sample invocation of each verified command with a
// predicate on its output, held as source text for tools outside the program (nothing in
// mirelant evaluates it), and the commands exempt from such checks. Both records are
// declared once on the text-form engine, which gives them their printed form, their reader
// (textform::readsPrec<VerifiedRoute>(prec, text) and textform::readList<VerifiedRoute>(text):
// one reading with its unread rest, or none) and their equality. Their texts read with the
// standard escapes: octal and hexadecimal only after a small "o" or "x".
#include <string>
#include <vector>

#include "corvane/core/route_records.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/core/textread.hpp"

namespace mirelant {

using VerifiedRoute = corvane::routes::VerifiedRoute;
using RouteOptout = corvane::routes::RouteOptout;

// The six verified routes, in table order.
const std::vector<VerifiedRoute>& verifiedRoutes();
// No command of mirelant is exempt.
const std::vector<RouteOptout>& routeOptouts();

}  // namespace mirelant
