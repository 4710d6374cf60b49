#pragma once
// Frobbit.PallexClient: the agent's ground floor towards its sibling programs. This part finds
// "frobbit.config" and reads its key=value entries. Nothing is cached: every call searches and
// reads again, so an edited or moved configuration takes effect at the next call.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"

namespace frobbit {

// Key and value pairs in file order; duplicate keys all stay, and users take the first.
using ConfigEntries = std::vector<std::pair<std::string, std::string>>;

// Where "frobbit.config" was found (the directory part of the matching candidate, relative or
// absolute as found, never normalised) and what it holds.
struct LocatedConfig {
  std::string configDir;
  ConfigEntries entries;
};

inline constexpr std::string_view kConfigNotFound = "frobbit.config not found near executable or working directory";

// Tries, in order: two folders above the executable's folder, the working directory, and the
// one to five folders above it. The first entry that exists and is not a directory wins.
// A failure is the not-found text; an unreadable executable path or configuration file is not
// turned into text but thrown (std::runtime_error) and ends the command.
corvane::Result<LocatedConfig> locateFrobbitConfig();
ConfigEntries parseConfig(std::string_view text);
// The value of the first entry with exactly this key.
std::optional<std::string> configValue(const ConfigEntries& entries, std::string_view key);
// The Veyrin configuration and repository beside the configuration: <dir>/../machine.wemble/
// veyrin.config and <dir>/../.., normalised.
corvane::Result<std::pair<std::string, std::string>> defaultCompilePaths();

}  // namespace frobbit
