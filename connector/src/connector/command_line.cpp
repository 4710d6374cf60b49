/*
 * Turns the argument list into one action: an empty list starts the interactive launcher,
 * otherwise the first word picks the branch. Each branch also checks how many words follow, and a
 * line that fits none falls through to usageFailure, which throws instead of returning a status.
 */
#include "connector/command_line.hpp"

#include <iostream>

#include "connector/config_store.hpp"
#include "connector/error.hpp"
#include "connector/health.hpp"
#include "connector/launcher.hpp"
#include "connector/providers.hpp"
#include "connector/server.hpp"
#include "corvane/core/program_main.hpp"

namespace connector {

namespace {

[[noreturn]] void usageFailure() { throw corvane::userError(std::string(usage())); }

}  // namespace

std::string_view usage() {
  return "usage: corvane-local-connector [serve|health|configure API_KEY|configure --provider mirelant --api-key API_KEY]";
}

int dispatch(const std::vector<std::string>& args) {
  if (args.empty()) {
    repl();
    return 0;
  }
  const std::string& word = args[0];
  if (word == "configure") {
    if (args.size() == 1) usageFailure();
    if (args.size() == 2) {
      configure(args[1]);
      return 0;
    }
    // The word "configure" is dropped, so configureArgs sees the two or more words after it; an
    // empty result means they do not form a provider and key pair.
    const auto pair = configureArgs(std::vector<std::string>(args.begin() + 1, args.end()));
    if (!pair) usageFailure();
    configureProvider(pair->provider, pair->key);
    return 0;
  }
  if (word == "health" && args.size() == 1) {
    // The JSON text alone: nothing follows the closing brace.
    std::cout << corvane::json::dump(healthValue()) << std::flush;
    return 0;
  }
  if (word == "serve" && args.size() == 1) serve();
  usageFailure();
}

}  // namespace connector
