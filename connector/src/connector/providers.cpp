/*
 * Decides which words count as provider names and applies that to the provider list and to the
 * arguments of "configure". isProviderName is the shared rule: it filters the launcher's words
 * into the built-in list and checks names given as arguments. Listing joins the configured names
 * with the built-in ones and marks each against the active name.
 */
#include "connector/providers.hpp"

#include <iostream>

#include "connector/config_store.hpp"
#include "corvane/core/utf8.hpp"

namespace connector {

namespace {

bool isLauncherWord(std::string_view n) {
  // The comparison is exact, so the word must already be normalised, as isProviderName does. A new
  // launcher command has to be added here as well as to replCommands, or it would count as a
  // provider.
  for (const char* w : {"help", "providers", "status", "serve", "quit", "exit"})
    if (n == w) return true;
  return false;
}

constexpr std::string_view kProviderOption = "--provider=";

}  // namespace

const std::vector<std::string>& builtInProviders() {
  // Built on the first call and then shared by reference. The six launcher words drop out of the
  // sixteen, which leaves ten.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto word : replCommands)
      if (isProviderName(word)) out.emplace_back(word);
    return out;
  }();
  return names;
}

bool isProviderName(std::string_view word) {
  const std::string n = normaliseProvider(word);
  if (n.empty()) return false;
  std::size_t pos = 0;
  while (pos < n.size()) {
    // next moves pos past the character it decodes, which is what advances the loop.
    const char32_t c = corvane::utf8::next(n, pos);
    if (!(corvane::unicode::isAlphaNum(c) || c == U'-' || c == U'_')) return false;
  }
  return !isLauncherWord(n);
}

std::vector<std::string> knownProviders(const std::vector<std::string>& configured) {
  std::vector<std::string> all = configured;
  const auto& builtIn = builtInProviders();
  all.insert(all.end(), builtIn.begin(), builtIn.end());
  // One configured name that is also built in gives eleven entries, which unique brings down to
  // ten.
  return unique(all);
}

std::string renderProvider(std::string_view active, const std::vector<std::string>& configured, std::string_view name) {
  bool isConfigured = false;
  // Names are compared as they stand, so both sides must be in the same normalised form.
  for (const auto& c : configured) isConfigured = isConfigured || c == name;
  std::string line(name);
  line += name == active ? " *  " : "  ";
  line += isConfigured ? "configured" : "not configured";
  return line;
}

void listProviders() {
  const std::string active = activeProvider();
  const std::vector<std::string> configured = configuredProviders();
  std::string out;
  for (const auto& name : knownProviders(configured)) out += renderProvider(active, configured, name) + "\n";
  std::cout << out << std::flush;
}

std::optional<ConfigurePair> configureArgs(const std::vector<std::string>& a) {
  // This form must be tried before the last one: "--api-key" consists of letters and hyphens, so
  // isProviderName accepts it, and the bare form would take it for a provider.
  if (a.size() == 2 && a[0] == "--api-key") return ConfigurePair{std::string(kDefaultProvider), a[1]};
  if (a.size() == 4 && a[0] == "--provider" && a[2] == "--api-key" && isProviderName(a[1])) return ConfigurePair{a[1], a[3]};
  if (a.size() == 3 && a[1] == "--api-key" && a[0].starts_with(kProviderOption)) {
    // "--provider=groq" leaves "groq". A bare "--provider=" leaves an empty name, which is
    // refused, and with three arguments no later form fits.
    const std::string rest = a[0].substr(kProviderOption.size());
    if (isProviderName(rest)) return ConfigurePair{rest, a[2]};
  }
  if (a.size() == 2 && isProviderName(a[0])) return ConfigurePair{a[0], a[1]};
  return std::nullopt;
}

}  // namespace connector
