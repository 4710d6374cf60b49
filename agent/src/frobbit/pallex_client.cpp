#include "frobbit/pallex_client.hpp"

#include <filesystem>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbit {

namespace fs = std::filesystem;
namespace paths = corvane::paths;
using corvane::fail;
using corvane::Result;

namespace {

constexpr std::string_view kConfigName = "frobbit.config";

// An entry that exists and is not a directory; any failure to look counts as absent.
bool isConfigCandidate(const std::string& path) {
  std::error_code ec;
  const auto st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

}  // namespace

Result<LocatedConfig> locateFrobbitConfig() {
  const fs::path exe = corvane::files::executablePath();
  if (exe.empty()) throw std::runtime_error("cannot read the program's own path from /proc/self/exe");
  std::vector<std::string> candidates;
  candidates.push_back(
      paths::join(paths::join(paths::directoryPart(paths::directoryPart(exe.string())), ".."), kConfigName));
  std::string up;
  for (int level = 0; level <= 5; ++level) {
    candidates.push_back(paths::join(up, kConfigName));
    up = paths::join(up, "..");
  }
  for (const auto& candidate : candidates) {
    if (!isConfigCandidate(candidate)) continue;
    auto raw = corvane::files::readFile(candidate);
    if (!raw) throw std::runtime_error(raw.error());
    return LocatedConfig{paths::directoryPart(candidate), parseConfig(corvane::utf8::sanitize(raw.value()))};
  }
  return fail(std::string(kConfigNotFound));
}

ConfigEntries parseConfig(std::string_view textOfFile) {
  ConfigEntries entries;
  for (const auto& line : corvane::lineFeedLines(textOfFile)) {
    if (corvane::isPrefixOf("#", corvane::trimView(line))) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto key = corvane::trim(line.substr(0, eq));
    if (key.empty()) continue;
    entries.emplace_back(std::move(key), corvane::trim(line.substr(eq + 1)));
  }
  return entries;
}

std::optional<std::string> configValue(const ConfigEntries& entries, std::string_view key) {
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  return std::nullopt;
}

Result<std::pair<std::string, std::string>> defaultCompilePaths() {
  auto located = locateFrobbitConfig();
  if (!located) return fail(located.error());
  const auto& dir = located->configDir;
  return std::pair{paths::normalise(paths::join(dir, "../machine.wemble/veyrin.config")),
                   paths::normalise(paths::join(dir, "../.."))};
}

}  // namespace frobbit
