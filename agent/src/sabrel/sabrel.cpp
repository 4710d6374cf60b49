/*
 * Adapts this layer's prompt loop to the veyrin one and supplies the prefix completion used with
 * it. Configuration and steps are translated at the border, so handlers deal only in this layer's
 * types.
 */
#include "sabrel/sabrel.hpp"

#include "frobbits/text.hpp"

namespace sabrel {

// A stop keeps its text; any other step becomes a plain continue.
veyrin::repl::ReplStep toVeyrinReplStep(const ReplStep& step) {
  if (const auto* stop = std::get_if<ReplStop>(&step)) return veyrin::repl::ReplStop{stop->text};
  return veyrin::repl::ReplContinue{};
}

std::string runRepl(const ReplConfig& config) {
  veyrin::repl::ReplConfig driver;
  driver.replGreeting = config.replGreeting;
  driver.replPrompt = config.replPrompt;
  driver.replComplete = config.replComplete;
  // The handler holds config by reference, so the driver must not be used after this call returns.
  driver.replHandle = [&config](const std::string& line) { return toVeyrinReplStep(config.replHandle(line)); };
  return veyrin::repl::runRepl(driver);
}

std::optional<std::string> promptLine(const std::string& prompt) { return veyrin::repl::promptLine(prompt); }

PromptAction staticPrompt(std::string text) {
  return [text = std::move(text)] { return text; };
}

// Matches keep the order of the word list, and repeated words stay repeated.
std::vector<std::string> completions(const std::vector<std::string>& words, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& entry : words)
    if (frobbits::prefixOf(word, entry)) out.push_back(entry);
  return out;
}

Completer prefixCompleter(std::vector<std::string> words) {
  return [words = std::move(words)](const std::string&, const std::string& word) { return completions(words, word); };
}

std::string unwordsOrNone(const std::vector<std::string>& texts) {
  if (texts.empty()) return "none";
  return frobbits::joinWith(" ", texts);
}

}  // namespace sabrel
