#pragma once
// Frobbits.AgentCompile: the closed compile-repair loop for one workboard job on behalf of the
// frobbit that holds it. The job's row is marked running with a start event, the loop runs
// for the row's operator, and the outcome is landed on the workboard. Every answer begins
// "agent-compile-run".
#include <cstdint>
#include <string>

#include "frobbits/compile_target.hpp"

namespace frobbits {

// With the compile target of "manifest.txt".
std::string agentCompileRunFromManifest(const std::string& jobId);
// With the target named by the two paths (used as typed), landing by JSON diff, no authority
// and no target; the caller has checked attempts > 0.
std::string agentCompileRun(const std::string& jobId, const std::string& veyrinConfig, const std::string& repository,
                            std::int64_t attempts);
// The common body; expects the workboard environment to be ready.
std::string runAssignedCompile(const std::string& jobId, const CompileTarget& target);

}  // namespace frobbits
