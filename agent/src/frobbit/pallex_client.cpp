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

std::string chargeSlot(std::string_view charge) {
  return corvane::trimView(charge).empty() ? std::string("-") : std::string(charge);
}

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

const std::string_view frobbitsManifestText =
    "FROBBITS_EVAL_ENV_V1\n"
    "role: asynchronous work environment for bounded frobbit tasks\n"
    "pallex-role: synchronous intensive intelligence orchestrator (not duplicated here)\n"
    "workboard: workboard.tsv\n"
    "leaderboard: leaderboard-seed-level-2-soft.log\n"
    "evaluations: evaluations.log\n"
    "returns: returns/\n"
    "evidence: evidence/\n"
    "agents: agents.tsv\n"
    "operator-assessments: operator-assessments.log\n"
    "academy: academy-attempts.tsv\n"
    "closed-loop-academy: academy-closed-loop-attempts.tsv\n"
    "progression: progression-attempts.tsv\n"
    "ring-studies: ring-studies.tsv\n"
    "ring-reports: reports/\n"
    "museum: museum-exhibits.tsv\n"
    "scrapheap: scrapheap-activities.tsv\n"
    "online-evidence: required for academy and scrapheap awards; offline is false\n"
    "compile-veyrin-config: ../../machine.wemble/veyrin.config\n"
    "compile-repo: ../..\n"
    "compile-attempts: 3\n"
    "compile-mode: closed-loop\n"
    "compile-qualification-gate: required\n"
    "compile-landing: auto\n"
    "implementation-ring-depth: 1\n"
    "implementation-iteration-max: 2\n";

namespace {

Result<std::string> rootEntry(std::string_view name) {
  auto root = frobbitsEvaluationRootPath();
  if (!root) return root;
  return paths::join(root.value(), name);
}

void makeFolder(const std::string& dir) {
  if (auto made = corvane::files::ensureDirectory(dir); !made) throw std::runtime_error(made.error());
}

}  // namespace

Result<std::string> frobbitsEvaluationRootPath() {
  auto located = locateFrobbitConfig();
  if (!located) return fail(located.error());
  return paths::join(located->configDir, ".frobbits-evaluation");
}

Result<std::string> frobbitsManifestPath() { return rootEntry("manifest.txt"); }
Result<std::string> frobbitsWorkboardPath() { return rootEntry("workboard.tsv"); }
Result<std::string> frobbitsEvaluationsLogPath() { return rootEntry("evaluations.log"); }
Result<std::string> frobbitsEvidenceDirPath() { return rootEntry("evidence"); }
Result<std::string> frobbitsEvaluationLedgerPath() { return rootEntry("leaderboard-seed-level-2-soft.log"); }

Result<std::string> ensureFrobbitsEvaluationRoot() {
  auto root = frobbitsEvaluationRootPath();
  if (root) makeFolder(root.value());
  return root;
}

Result<std::string> ensureFrobbitsEnvironmentDirs() {
  auto root = ensureFrobbitsEvaluationRoot();
  if (!root) return root;
  auto evidence = frobbitsEvidenceDirPath();
  if (!evidence) return evidence;
  makeFolder(evidence.value());
  auto manifest = frobbitsManifestPath();
  if (!manifest) return manifest;
  // Written only where no file stands; an edited or emptied manifest is the user's.
  if (!corvane::files::isFile(manifest.value())) {
    auto created = corvane::files::createFileAtomic(manifest.value(), frobbitsManifestText);
    if (!created) throw std::runtime_error(created.error());
  }
  return root;
}

Result<std::string> ensureFrobbitsEvaluationLedger() {
  auto root = ensureFrobbitsEnvironmentDirs();
  if (!root) return root;
  return frobbitsEvaluationLedgerPath();
}

}  // namespace frobbit
