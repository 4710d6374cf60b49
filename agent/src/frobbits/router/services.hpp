#pragma once
// Bindings that more than one word runs: the agent dispatcher answers some router services under
// its own words (assign, realize, dispatch, quarn, ...), and a few router words are aliases of
// another (cog-memory-query). Each is defined beside the router row of the same service, so
// binding the service there binds every word of it.
#include <cstdint>
#include <string>

#include "frobbits/router/rows.hpp"

namespace frobbits::router {

std::string workboardAssign(const Args& args);        // operator, job id
std::string workboardAutoAssign(const Args& args);    // job id
std::string workboardRealize(const Args& args);       // job id
std::string workboardRealizeBatch(const Args& args);  // job count as typed
std::string workboardDispatch(const Args& args);      // job count as typed
std::string workboard(const Args& args);
std::string environmentSetup(const Args& args);
std::string jobs(const Args& args);
std::string leaderboard(const Args& args);
std::string match(const Args& args);
std::string returns(const Args& args);
std::string roster(const Args& args);
std::string assessments(const Args& args);
std::string memoryQuery(const Args& args);  // also the router's cog-memory-query
std::string quarn(const Args& args);  // option, then the further words
std::string cogQuarnEchoPipeline(const Args& args);
std::string cogWorkboardDispatch(const Args& args);
// `academy-trial <operator> <suite-id>`; the institution's academy lane runs its trials through it.
std::string academyTrial(const Args& args);
// `workflow-continue <workflow-id>`; the institution's development lane continues through it.
std::string workflowContinue(const Args& args);
// The scrapheap turns the institution's scrapheap lane hands its work to.
std::string scrapheapAssemble(const Args& args);  // operator, challenge id, fragment ids
std::string scrapheapAssess(const Args& args);    // activity id
std::string scrapheapForage(const Args& args);    // operator

// The assigned compile run against the manifest's compile target (also `compile job <id>`).
std::string agentCompileRunFromManifest(const std::string& jobId);
// The assigned compile run against an explicit target (the count is already checked > 0).
std::string agentCompileRun(const std::string& jobId, const std::string& veyrinConfig, const std::string& repo,
                            std::int64_t attempts);

// The compile-drill catalogue that the drill words append to their usage texts.
std::string compileDrillsText();

}  // namespace frobbits::router
