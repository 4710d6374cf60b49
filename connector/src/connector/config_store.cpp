/*
 * Finds, reads and writes the key files below the configuration folder. Names pass through
 * normaliseProvider before they become file names or list entries, so lookups and writes agree on
 * spelling. configureProvider writes what activeProvider, providerHasKey and configuredProviders
 * later read back from disk. Failed folder, read and write results are raised through orRaise.
 */
#include "connector/config_store.hpp"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "connector/error.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"

namespace connector {

namespace files = corvane::files;

namespace {

bool isTrimmed(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

constexpr std::string_view kKeySuffix = ".key";

}  // namespace

fs::path configDirectory() {
  fs::path dir = files::corvaneConfigDirectory();
  if (!dir.is_absolute())
    throw Error("cannot find the configuration folder: HOME is not set and XDG_CONFIG_HOME is not an absolute path");
  return dir;
}

fs::path providerDirectory() { return configDirectory() / "providers"; }

fs::path activeProviderPath(const fs::path& configDir) { return configDir / "active-provider.txt"; }

// The name is normalised here, so " OpenAI" and "openai" both lead to "openai.key".
fs::path providerKeyPath(const fs::path& providersDir, std::string_view provider) {
  return providersDir / (normaliseProvider(provider) + std::string(kKeySuffix));
}

std::string trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string normaliseProvider(std::string_view text) { return corvane::unicode::toLower(trim(text)); }

// The comparison with the default name is exact, unlike the key path, which is normalised; callers
// here pass a name that is already lower-cased.
bool providerHasKey(std::string_view provider) {
  const fs::path providers = providerDirectory();
  const fs::path config = configDirectory();
  if (files::isFile(providerKeyPath(providers, provider))) return true;
  return provider == kDefaultProvider && files::isFile(config / kMirelantKeyCopy);
}

std::vector<std::string> listDirectory(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) throw Error("cannot list " + dir.string() + ": " + std::strerror(errno));
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    const dirent* entry = ::readdir(d);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Saved before closedir, which may change errno.
  const int error = errno;
  ::closedir(d);
  if (error != 0) throw Error("cannot list " + dir.string() + ": " + std::strerror(error));
  return names;
}

std::vector<std::string> configuredProviders(const DirectoryLister& list) {
  const fs::path providers = providerDirectory();
  std::vector<std::string> names;
  if (files::isDirectory(providers)) {
    for (const auto& entry : list(providers)) {
      // The length test comes first, because the subtraction would wrap around for an entry
      // shorter than ".key".
      if (entry.size() < kKeySuffix.size() || entry.compare(entry.size() - kKeySuffix.size(), kKeySuffix.size(), kKeySuffix) != 0)
        continue;
      names.push_back(normaliseProvider(std::string_view(entry).substr(0, entry.size() - kKeySuffix.size())));
    }
  }
  // Covers a mirelant key that exists only as the copy; when "mirelant.key" was listed too, unique
  // drops this second entry.
  if (providerHasKey(kDefaultProvider)) names.emplace_back(kDefaultProvider);
  return unique(names);
}

void configureProvider(std::string_view provider, std::string_view key) {
  const fs::path config = configDirectory();
  const fs::path providers = providerDirectory();
  orRaise(files::ensureDirectory(config, files::Access::OwnerOnly));
  orRaise(files::ensureDirectory(providers, files::Access::OwnerOnly));
  const std::string name = normaliseProvider(provider);
  const std::string keyLine = std::string(key) + "\n";
  // The key is stored before the provider is made active, so a failure here leaves the earlier
  // active provider in place instead of naming one whose key was not written.
  orRaise(files::writeFileAtomic(providerKeyPath(providers, name), keyLine, files::Access::OwnerOnly));
  orRaise(files::writeFileAtomic(activeProviderPath(config), name + "\n", files::Access::OwnerOnly));
  if (name == kDefaultProvider) orRaise(files::writeFileAtomic(config / kMirelantKeyCopy, keyLine, files::Access::OwnerOnly));
  std::cout << name << " API key configured for corvane local connector\n" << std::flush;
}

void configure(std::string_view key) { configureProvider(kDefaultProvider, key); }

std::string activeProvider() {
  const fs::path path = activeProviderPath(configDirectory());
  if (!files::isFile(path)) return std::string(kDefaultProvider);
  return normaliseProvider(orRaise(files::readText(path)));
}

bool providerConfigured() { return providerHasKey(activeProvider()); }

}  // namespace connector
