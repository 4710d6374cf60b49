/*
 * Puts texts to the hosted chat model and folds both outcomes, an answer or a failure text, into
 * plain strings. corvane and conjunction both go through askModel, which sends one system and one
 * user message.
 */
#include "mirelant/corvane_device.hpp"

#include "mirelant_lib/hygiene.hpp"
#include "mirelant_lib/key_search.hpp"
#include "nvidia/nim_chat.hpp"
#include "ring/registry.hpp"
#include "ring/types.hpp"

namespace mirelant::device {

// Stops the build here if the device no longer meets the ring's concept.
static_assert(::ring::Corvane<MirelantDevice>);

namespace {

using nvidia::nim::Message;
using nvidia::nim::Role;

nvidia::nim::ChatResult askModel(const std::string& system, const std::string& user) {
  const std::string key = lib::loadNvidiaApiKey();
  return nvidia::nim::chat(key, nvidia::nim::defaultBaseUrl(), nvidia::nim::defaultModel(),
                           {Message{Role::System, system}, Message{Role::User, user}});
}

}  // namespace

const std::string& conjunctionCharge() {
  static const std::string charge = ::ring::conjunctionTurnCharge("");
  return charge;
}

std::pair<std::string, std::string> corvane(const MirelantDevice&, const std::string& context,
                                            const std::string& charge) {
  const auto answer = askModel(charge, context);
  if (answer) return {lib::sanitizeText(*answer), "ok"};
  // The artifact carries the failure, while the report returns the context as it came in,
  // unfiltered.
  return {lib::sanitizeText("escape: " + answer.error()), context};
}

std::string conjunction(const MirelantDevice&, const std::string& first, const std::string& second) {
  const auto answer = askModel(conjunctionCharge(), first + "\n\n" + second);
  if (answer) return lib::sanitizeText(*answer);
  // Both inputs survive a failure: "a" and "b" failing with "x" give the lines "a", "b" and
  // "[conjunction escape: x]" before filtering.
  return lib::sanitizeText(first + "\n" + second + "\n[conjunction escape: " + answer.error() + "]");
}

}  // namespace mirelant::device
