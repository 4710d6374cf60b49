#pragma once
// The live work a stage can run: the closed compile loop, the implementation loop and the full
// verification build, as one record of functions. The defaults are the real runs; tests hand in
// canned reports and verification results.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "frobbit/compile_loop.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/compile_target.hpp"

namespace frobbits::workflow {

struct StageRunners {
  std::function<frobbit::FrobbitReport(const std::string&, const CompileTarget&, std::string_view)> compileLoop =
      runClosedCompileLoopWithContext;
  std::function<frobbit::FrobbitReport(const std::string&, const CompileTarget&, std::string_view)>
      implementationLoop = runClosedImplementationLoopWithContext;
  std::function<std::pair<bool, std::string>(const std::string&, const CompileTarget&)> verification =
      runClosedWorkflowVerification;
};

}  // namespace frobbits::workflow
