/*
 * Gathers the store's answers and the sibling checks into one JSON object, which printStatus
 * writes with a line end. An exception from the store passes through, so no partial report comes
 * out.
 */
#include "connector/health.hpp"

#include <algorithm>
#include <iostream>

#include "connector/config_store.hpp"
#include "connector/siblings.hpp"

namespace connector {

namespace json = corvane::json;

corvane::json::Value healthValue() {
  // Each step runs on every call, in this order; none is skipped for an earlier answer.
  const std::string active = activeProvider();
  const bool configured = providerConfigured();
  const std::vector<std::string> providers = configuredProviders();
  const bool agent = siblingExists("corvane-agent");
  const bool quarn = siblingExists("quarn");
  const bool mirelant = siblingExists("mirelant");
  return json::Value{
      {"activeProvider", active},
      {"agentAvailable", agent},
      {"configuredProviders", providers},
      {"mirelantAvailable", mirelant},
      {"mirelantConfigured", std::find(providers.begin(), providers.end(), kDefaultProvider) != providers.end()},
      {"ok", true},
      {"providerConfigured", configured},
      {"quarnAvailable", quarn},
      {"runtime", "corvane-local-connector"},
      {"version", "0.1.5"},
  };
}

void printStatus() {
  std::string text = json::dump(healthValue());
  text += '\n';
  std::cout << text << std::flush;
}

}  // namespace connector
