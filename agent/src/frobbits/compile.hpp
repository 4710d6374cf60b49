#pragma once
// Frobbits.Compile: the `compile` command, the closed compile-repair loop run by hand for one
// operator on the manifest's compile target or on one typed on the command line, or handed a
// workboard job. Every outcome, refusals included, is the answer text.
#include <cstdint>
#include <string>
#include <vector>

#include "frobbit/compile_loop.hpp"
#include "frobbits/compile_target.hpp"

namespace frobbits {

// The whole answer for the words after `compile`.
std::string compileRoute(const std::vector<std::string>& words);
// The seven usage lines, an empty line and the current compile-target section.
std::string compileUsage();
std::string compileFromManifest(const std::string& operatorName);
// The target typed on a command line: the two paths as typed, no authority or target, the
// given attempts, `ClosedLoop`, landing "diff-json" and the default implementation values.
CompileTarget explicitCompileTarget(const std::string& veyrinConfig, const std::string& repository,
                                    std::int64_t attempts);
// The loop run on the typed target.
std::string compileExplicit(const std::string& operatorName, const std::string& veyrinConfig,
                            const std::string& repository, std::int64_t attempts);
// One loop run for the operator (its powerups choose the header), rendered as its report.
std::string runDirectCompile(const std::string& operatorName, const CompileTarget& target);

}  // namespace frobbits
