#pragma once
// The provider key store: one key file per provider under "providers", the active provider's
// name in "active-provider.txt", and for mirelant a second copy of its key as
// "nvidia-api-key.local.txt", where the mirelant client looks for it. Everything lives in the
// per-user folder "corvane" and is asked of the file system anew on every call. Keys are
// written owner-only and whole (atomic replace); no key ever reaches a message or the console.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace connector {

namespace fs = std::filesystem;

inline constexpr std::string_view kDefaultProvider = "mirelant";
inline constexpr std::string_view kMirelantKeyCopy = "nvidia-api-key.local.txt";

// The per-user folder "corvane"; raises when neither an absolute XDG_CONFIG_HOME nor HOME
// gives a place for it, rather than storing keys below the working folder.
fs::path configDirectory();
fs::path providerDirectory();
fs::path activeProviderPath(const fs::path& configDir);
fs::path providerKeyPath(const fs::path& providersDir, std::string_view provider);

// Removes CR, LF, blanks and tabs at both ends (only these four).
std::string trim(std::string_view text);
// trim, then the simple lower-case mapping of every character.
std::string normaliseProvider(std::string_view text);

// The elements in order, each kept at its first occurrence.
template <class T>
std::vector<T> unique(const std::vector<T>& items) {
  std::vector<T> taken;
  for (const auto& item : items) {
    bool seen = false;
    for (const auto& t : taken) seen = seen || t == item;
    if (!seen) taken.push_back(item);
  }
  return taken;
}

// True when the provider's key file exists (and is no folder); for "mirelant" the copy beside
// the providers folder counts too. Never fails on the file tests.
bool providerHasKey(std::string_view provider);

// The entry names of a folder in the order the platform lists them; raises on a listing error.
using DirectoryLister = std::function<std::vector<std::string>(const fs::path&)>;
std::vector<std::string> listDirectory(const fs::path& dir);

// The providers that have a key: the "*.key" entries of the providers folder in listing order,
// then "mirelant" when it has a key, each once.
std::vector<std::string> configuredProviders(const DirectoryLister& list = listDirectory);

// Stores the key (as given, then a line end) for the provider and makes it active; prints
// "<name> API key configured for corvane local connector". Raises on a file-system failure,
// naming the path; files written before it stay.
void configureProvider(std::string_view provider, std::string_view key);
void configure(std::string_view key);
// The trimmed, lower-cased content of "active-provider.txt", or "mirelant" without that file.
std::string activeProvider();
bool providerConfigured();

}  // namespace connector
