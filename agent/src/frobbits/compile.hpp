#pragma once
// Frobbits.Compile: the `compile` command, the closed compile-repair loop run by hand for an
// operator on the manifest's compile target or on one given on the command line, and the
// workboard form that hands a job to the assigned compile run. Every outcome is a text.
#include <cstdint>
#include <string>
#include <vector>

#include "frobbits/compile_target.hpp"

namespace frobbits {

// The whole answer of `compile` with the words after it.
std::string compileRoute(const std::vector<std::string>& words);
// The usage lines, an empty line and the compile-target section.
std::string compileUsage();
std::string compileFromManifest(const std::string& operatorName);
// The target of the words as typed, landing "diff-json".
std::string compileExplicit(const std::string& operatorName, const std::string& veyrinConfig,
                            const std::string& repository, std::int64_t attempts);
// The rendered report of one loop run.
std::string runDirectCompile(const std::string& operatorName, const CompileTarget& target);

}  // namespace frobbits
