#pragma once
// Sabrel: the prompt layer on which the agent prompt and the router prompt run. A prompt is one
// ReplConfig; runRepl hands it to the line-editor driver (Veyrin.Repl) and returns the closing
// text. The layer also offers a constant prompt, completion from a word list and the
// one-line writing of a word list.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veyrin/repl.hpp"

namespace sabrel {

struct ReplContinue {
  bool operator==(const ReplContinue&) const = default;
};
struct ReplStop {
  std::string text;
  bool operator==(const ReplStop&) const = default;
};
// A line handler's decision; the layer's own type, converted for the driver by toVeyrinReplStep.
using ReplStep = std::variant<ReplContinue, ReplStop>;

using PromptAction = std::function<std::string()>;
using Completer = veyrin::repl::Completer;

struct ReplConfig {
  std::string replGreeting;
  PromptAction replPrompt;
  std::vector<std::string> replCommands;  // the prompt's words; the layer never reads them
  Completer replComplete;
  std::function<ReplStep(const std::string& line)> replHandle;
};

std::string runRepl(const ReplConfig& config);
veyrin::repl::ReplStep toVeyrinReplStep(const ReplStep& step);
std::optional<std::string> promptLine(const std::string& prompt);

PromptAction staticPrompt(std::string text);
// Ignores the text before the word and offers completions(words, word).
Completer prefixCompleter(std::vector<std::string> words);
// The entries that begin with the word (exact, case-sensitive), in list order.
std::vector<std::string> completions(const std::vector<std::string>& words, const std::string& word);
// The texts joined by single blanks; "none" for an empty list.
std::string unwordsOrNone(const std::vector<std::string>& texts);

}  // namespace sabrel
