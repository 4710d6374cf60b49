#pragma once
// Frobbits.Routes.Quarn: the `quarn` proxy through which the local connector reaches Quarn for
// every chat message, and the self-checks built on it. The proxy passes its option and
// arguments on as they are, one argument each and never through a shell, and returns what
// Quarn printed.
#include <string>
#include <vector>

#include "frobbits/workboard/dispatch.hpp"

namespace frobbits::routes {

// Runs the resolved Quarn with the option and the further arguments; its output (trimmed, and
// unquoted when it is one text literal), "quarn exited nonzero: ..." or "quarn-proxy:
// unavailable: " and the reason.
std::string quarnRoute(const std::string& option, const std::vector<std::string>& args);
// Quarn with the single argument "cog-echo-pipeline".
std::string cogQuarnEchoPipeline();
// The self-check of the dispatch: auto-assigns "gan-compile-002" (whatever that answers) and
// then dispatches one assigned job.
std::string cogWorkboardDispatch(const workboard::Dispatcher& dispatch = workboard::dispatchAssignedJobs);

}  // namespace frobbits::routes
