#pragma once
// Provider words: which words name a provider, the providers known without configuration,
// the launcher's provider list, and the argument forms of "configure".
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace connector {

// The launcher's sixteen words, in the order completion lists them.
inline constexpr std::array<std::string_view, 16> replCommands = {
    "help", "providers", "status", "serve",    "mirelant", "openai", "anthropic", "gemini",
    "mistral", "groq", "cohere", "deepseek", "xai",      "ollama", "quit",      "exit"};

// The words of replCommands that isProviderName accepts, in that order (ten).
const std::vector<std::string>& builtInProviders();

// Trimmed and lower-cased: not empty, only letters, numbers, "-" and "_", and no launcher word.
bool isProviderName(std::string_view word);
// The configured names, then the built-in ones, each once.
std::vector<std::string> knownProviders(const std::vector<std::string>& configured);
// "<name> *  configured" for the active one, "<name>  not configured" and so on.
std::string renderProvider(std::string_view active, const std::vector<std::string>& configured, std::string_view name);
// One rendered line per known provider on standard output.
void listProviders();

struct ConfigurePair {
  std::string provider;  // as typed; the store normalises it
  std::string key;
};
// The arguments after "configure" read by the first form that fits, or nothing.
std::optional<ConfigurePair> configureArgs(const std::vector<std::string>& args);

}  // namespace connector
