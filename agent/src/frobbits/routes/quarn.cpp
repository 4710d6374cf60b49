#include "frobbits/routes/quarn.hpp"

#include <exception>

#include "frobbit/pallex_client.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/returns.hpp"

namespace frobbits::routes {

namespace {

std::string runResolvedQuarn(const std::vector<std::string>& argv) {
  // A resolver or Quarn that is there but cannot be started is reported like any other reason
  // Quarn is unavailable: the connector reads the report, and the exit status stays 0.
  try {
    auto program = frobbit::resolveQuarnProgram();
    if (!program) return "quarn-proxy: unavailable: " + program.error();
    return frobbit::runQuarn(program.value(), argv).text;
  } catch (const std::exception& e) {
    return std::string("quarn-proxy: unavailable: ") + e.what();
  }
}

}  // namespace

std::string quarnRoute(const std::string& option, const std::vector<std::string>& args) {
  std::vector<std::string> argv{option};
  argv.insert(argv.end(), args.begin(), args.end());
  return runResolvedQuarn(argv);
}

std::string cogQuarnEchoPipeline() { return runResolvedQuarn({"cog-echo-pipeline"}); }

std::string cogWorkboardDispatch(const workboard::Dispatcher& dispatch) {
  (void)workboard::workboardAutoAssignRoute("gan-compile-002");
  return workboard::workboardDispatch("1", dispatch);
}

}  // namespace frobbits::routes
