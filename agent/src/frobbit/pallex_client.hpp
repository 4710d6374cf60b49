#pragma once
// Frobbit.PallexClient: the agent's ground floor towards its sibling programs: the text and
// path rules, the search for "frobbit.config" and its key=value entries, and the evaluation
// root ".frobbits-evaluation" beside it. Nothing is cached: every call searches and reads
// again, so an edited or moved configuration takes effect at the next call.
//
// Expected failures come back as texts (a Result's error). A failure of the file system (the
// program's own path cannot be read, a file cannot be read, a folder cannot be made) is not
// turned into text: it is thrown as std::runtime_error and ends the command through the
// program main wrapper.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/paths.hpp"
#include "corvane/core/result.hpp"
#include "corvane/core/text.hpp"

namespace frobbit {

// The shared text and path rules under the names the sibling client uses.
using corvane::trim;
using corvane::paths::absolve;
inline bool pallexIsPrefixOf(std::string_view prefix, std::string_view text) {
  return corvane::isPrefixOf(prefix, text);
}
// "-" for a blank charge, so that the charge keeps its place in an argument vector; any other
// charge unchanged, not trimmed.
std::string chargeSlot(std::string_view charge);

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

// --- the evaluation root ---
// Every operation searches for the configuration anew and gives its not-found text on
// failure. The paths are joined to the configuration directory as found, never normalised.

// The default "manifest.txt", tagged FROBBITS_EVAL_ENV_V1 (26 lines).
extern const std::string_view frobbitsManifestText;

corvane::Result<std::string> frobbitsEvaluationRootPath();
corvane::Result<std::string> frobbitsManifestPath();
corvane::Result<std::string> frobbitsWorkboardPath();
corvane::Result<std::string> frobbitsEvaluationsLogPath();
corvane::Result<std::string> frobbitsEvidenceDirPath();
corvane::Result<std::string> frobbitsEvaluationLedgerPath();
// Creates the root folder; returns its path.
corvane::Result<std::string> ensureFrobbitsEvaluationRoot();
// Creates the root and its "evidence" folder and writes the default manifest when none is
// there (an existing one is never read or changed); returns the root.
corvane::Result<std::string> ensureFrobbitsEnvironmentDirs();
// The environment set-up, then the path of the leaderboard ledger (not created here).
corvane::Result<std::string> ensureFrobbitsEvaluationLedger();

}  // namespace frobbit
