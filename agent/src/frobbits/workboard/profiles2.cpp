#include "frobbits/workboard/profiles2.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "corvane/core/intlex.hpp"

namespace frobbits::workboard {

namespace {


// A profile's integer column, trimmed: one integer literal, wrapping beyond 64 bits.
std::optional<std::int64_t> profileInteger(std::string_view field) {
  return corvane::intlex::readInteger(field, corvane::intlex::IntMode::ProfileColumn);
}

// Replaces the store's text, read under its lock, with the profiles, after keeping the lines
// the rewrite loses in "agents.tsv.dropped": the unreadable ones, or all of them when none was
// a readable profile (a re-seeded store).
corvane::Result<void> rewriteKeepingDropped(const std::string& path, std::string& contents,
                                            const std::vector<FrobbitOperator>& profiles) {
  std::vector<std::string_view> dropped;
  if (parseOperatorProfilesText(contents, &dropped).empty()) dropped = corvane::files::nonBlankLines(contents);
  if (auto kept = corvane::files::keepDroppedLines(path, dropped); !kept) return kept;
  contents = renderOperatorProfilesText(profiles);
  return corvane::success();
}

// Rewrites "agents.tsv" under its lock. `decide` sees whether the file exists and its text,
// and returns the profiles that are to stand in it, or nothing to leave it alone. A store that
// is rewritten although it held no readable profile (re-seeded) keeps all its old lines in
// "agents.tsv.dropped" first.
std::vector<FrobbitOperator> lockedProfiles(
    const std::string& path,
    const std::function<std::pair<std::vector<FrobbitOperator>, bool>(bool exists, std::string_view text)>& decide) {
  std::vector<FrobbitOperator> result;
  auto updated = corvane::files::lockedUpdate(path, [&](std::string& contents) -> corvane::Result<void> {
    auto [profiles, write] = decide(corvane::files::pathExists(path), contents);
    if (write)
      if (auto rewritten = rewriteKeepingDropped(path, contents, profiles); !rewritten) return rewritten;
    result = std::move(profiles);
    return corvane::success();
  });
  if (!updated) throw std::runtime_error(updated.error());
  return result;
}

// What stands in "agents.tsv" once it is seeded, from the store's text as read under its lock,
// and whether that must be written: the stored profiles; with none, those of the legacy file
// when the store is missing; else the seed agents.
std::pair<std::vector<FrobbitOperator>, bool> standingProfiles(bool exists, std::string_view text,
                                                               const std::string& legacyPath) {
  std::vector<FrobbitOperator> found =
      exists ? parseOperatorProfilesText(text)
             : (corvane::files::isFile(legacyPath) ? readProfilesAt(legacyPath) : std::vector<FrobbitOperator>{});
  if (!found.empty()) return std::pair{found, !exists};
  return std::pair{seedAgents(), true};
}

// The seeding step: the profiles that stand in "agents.tsv" afterwards. An existing store with
// profiles is only read; everything else happens under the store's lock, so concurrent
// commands write the seed agents (or migrate) once.
corvane::Result<std::vector<FrobbitOperator>> seededProfiles() {
  auto path = operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  auto exists = corvane::files::regularFileOrMissing(path.value());
  if (!exists) throw std::runtime_error(exists.error());
  if (exists.value()) {
    auto stored = readProfilesAt(path.value());
    if (!stored.empty()) return stored;
  }
  auto legacy = legacyOperatorProfilesPath();
  if (!legacy) return corvane::fail(legacy.error());
  return lockedProfiles(path.value(), [&](bool exists, std::string_view text) {
    return standingProfiles(exists, text, legacy.value());
  });
}

}  // namespace

const std::string operatorProfilesTsvHeader =
    "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext";
const std::vector<std::string> profileCompletedStatuses = {"completed", "returned", "done"};
const std::vector<std::string> profileFailedStatuses = {"failed", "blocked"};

corvane::Result<std::string> operatorProfilesPath() { return frobbit::frobbitsRootEntry("agents.tsv"); }
corvane::Result<std::string> legacyOperatorProfilesPath() { return frobbit::frobbitsRootEntry("operator-profiles.tsv"); }

std::string listField(const std::vector<std::string>& items) { return joinWith(",", items); }

std::vector<std::string> parseListField(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string piece = trimBlock(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!piece.empty()) items.push_back(piece);
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

std::string renderOperatorProfileRow(const FrobbitOperator& p) {
  return intercalateTabs({tsvField(p.operatorName), renderRank(p.operatorRank), std::to_string(p.operatorWallet),
                          tsvField(listField(p.operatorSkills)), tsvField(listField(p.operatorTools)),
                          std::to_string(p.operatorReliability), std::to_string(p.operatorCompleted),
                          std::to_string(p.operatorFailed), tsvField(p.operatorContext)});
}

std::optional<FrobbitOperator> parseOperatorProfileRow(std::string_view line) {
  const std::string_view trimmed = corvane::trimView(line);
  if (trimmed.empty() || trimmed.starts_with("operator-name") || trimmed.starts_with("agent-name")) return std::nullopt;
  const auto f = splitTabs(line);
  if (f.size() != 9) return std::nullopt;
  const auto rank = parseRank(trimBlock(f[1]));
  if (!rank) return std::nullopt;
  const auto wallet = profileInteger(f[2]);
  const auto reliability = profileInteger(f[5]);
  const auto completed = profileInteger(f[6]);
  const auto failed = profileInteger(f[7]);
  if (!wallet || !reliability || !completed || !failed) return std::nullopt;
  return FrobbitOperator{trimBlock(f[0]), *rank,       *wallet, parseListField(f[3]), parseListField(f[4]),
                         *reliability,    *completed, *failed, trimBlock(f[8])};
}

std::string renderOperatorProfilesText(const std::vector<FrobbitOperator>& profiles) {
  std::string text = operatorProfilesTsvHeader + "\n";
  for (const auto& p : profiles) {
    text += renderOperatorProfileRow(p);
    text += '\n';
  }
  text += '\n';
  return text;
}

std::vector<FrobbitOperator> parseOperatorProfilesText(std::string_view text, std::vector<std::string_view>* dropped) {
  std::vector<FrobbitOperator> profiles;
  for (const std::string_view line : corvane::lineFeedLines(text)) {
    if (auto p = parseOperatorProfileRow(line)) profiles.push_back(std::move(*p));
    else if (dropped && !isDisposableStoreLine(line, operatorProfilesTsvHeader)) dropped->push_back(line);
  }
  return profiles;
}

std::vector<FrobbitOperator> readProfilesAt(const std::string& path) {
  return parseOperatorProfilesText(readFileStrict(path));
}

corvane::Result<void> writeOperatorProfiles(const std::vector<FrobbitOperator>& profiles) {
  auto path = operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  if (auto written = corvane::files::writeFileAtomic(path.value(), renderOperatorProfilesText(profiles)); !written)
    throw std::runtime_error(written.error());
  return corvane::success();
}

corvane::Result<std::vector<FrobbitOperator>> migrateLegacyProfiles() {
  auto legacy = legacyOperatorProfilesPath();
  if (!legacy) return corvane::fail(legacy.error());
  if (!corvane::files::isFile(legacy.value())) return std::vector<FrobbitOperator>{};
  auto path = operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  // Under the store's lock: a store that another command created meanwhile is not migrated over.
  return lockedProfiles(path.value(), [&](bool exists, std::string_view text) {
    if (exists) return std::pair{parseOperatorProfilesText(text), false};
    return std::pair{readProfilesAt(legacy.value()), true};
  });
}

corvane::Result<std::vector<FrobbitOperator>> readOperatorProfiles() {
  auto path = operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  if (corvane::files::isFile(path.value())) return readProfilesAt(path.value());
  return migrateLegacyProfiles();
}

corvane::Result<std::vector<FrobbitOperator>> seededOperatorProfiles() { return seededProfiles(); }

corvane::Result<void> seedOperatorProfilesFromCatalog() {
  auto seeded = seededProfiles();
  if (!seeded) return corvane::fail(seeded.error());
  return corvane::success();
}

corvane::Result<std::vector<FrobbitOperator>> agentsIO() { return seededProfiles(); }

corvane::Result<void> changeOperatorProfiles(
    const std::function<corvane::Result<bool>(std::vector<FrobbitOperator>&)>& change) {
  auto path = operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  auto legacy = legacyOperatorProfilesPath();
  if (!legacy) return corvane::fail(legacy.error());
  // Something other than a file where the store belongs ends the command, as every read of it does.
  if (auto exists = corvane::files::regularFileOrMissing(path.value()); !exists) throw std::runtime_error(exists.error());
  return corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> corvane::Result<void> {
    auto [profiles, seeded] = standingProfiles(corvane::files::pathExists(path.value()), contents, legacy.value());
    auto changed = change(profiles);
    if (!changed) return corvane::fail(changed.error());
    if (!seeded && !changed.value()) return corvane::success();
    return rewriteKeepingDropped(path.value(), contents, profiles);
  });
}

corvane::Result<FrobbitOperator> agentByNameIO(std::string_view name) {
  auto profiles = seededProfiles();
  if (!profiles) return corvane::fail(profiles.error());
  for (auto& p : profiles.value())
    if (p.operatorName == name) return p;
  return corvane::fail("agent not found: " + std::string(name));
}

bool isKnownAgentIO(std::string_view name) { return agentByNameIO(name).ok(); }

Rank agentStatusIO(std::string_view name) {
  auto profile = agentByNameIO(name);
  return profile ? profile->operatorRank : Rank::PreFrobbit;
}

std::pair<std::vector<FrobbitOperator>, std::string> operatorsForMatchIO() {
  auto profiles = seededProfiles();
  if (!profiles || profiles->empty()) return {seedAgents(), "catalog"};
  return {std::move(profiles).value(), "persisted"};
}

FrobbitOperator catalogOperatorProfile(const FrobbitOperator& seed) { return seed; }

}  // namespace frobbits::workboard
