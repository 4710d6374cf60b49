#pragma once
// Frobbits.Workboard.Profiles2: the roster, one profile per agent in "agents.tsv" under the
// evaluation root. Header line, one line of nine TAB-separated columns per profile, one final
// empty line. An evaluation root without a usable profile is migrated once from the older
// "operator-profiles.tsv" (which is only ever read) or seeded with the catalogue's agents.
// Writes go through the locked update of libs/core; the migration and the seeding step each
// read and write under one lock, so no profile is lost and no seed is written twice.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The nine column names joined by TAB, without a line end.
extern const std::string operatorProfilesTsvHeader;
// Workboard statuses that count as a completed / a failed job for an agent.
extern const std::vector<std::string> profileCompletedStatuses;  // "completed", "returned", "done"
extern const std::vector<std::string> profileFailedStatuses;     // "failed", "blocked"

corvane::Result<std::string> operatorProfilesPath();
corvane::Result<std::string> legacyOperatorProfilesPath();

// The items joined with ",".
std::string listField(const std::vector<std::string>& items);
// Cut at ",", each piece trimmed, empty pieces dropped.
std::vector<std::string> parseListField(std::string_view text);
std::string renderOperatorProfileRow(const FrobbitOperator& profile);
// Nothing for a blank line, a header line ("agent-name" or "operator-name" first), a line of
// other than nine fields, an unknown rank word or an unreadable integer column.
std::optional<FrobbitOperator> parseOperatorProfileRow(std::string_view line);
std::string renderOperatorProfilesText(const std::vector<FrobbitOperator>& profiles);
// With `dropped`, also the lines a rewrite would lose (neither blank, nor the exact header, nor a
// profile), as views into `text`.
std::vector<FrobbitOperator> parseOperatorProfilesText(std::string_view text,
                                                       std::vector<std::string_view>* dropped = nullptr);

// The profiles of an existing file.
std::vector<FrobbitOperator> readProfilesAt(const std::string& path);
// Creates the root folder and replaces "agents.tsv" with the profiles.
corvane::Result<void> writeOperatorProfiles(const std::vector<FrobbitOperator>& profiles);
// With only the legacy file present, writes its profiles to "agents.tsv" and returns them.
corvane::Result<std::vector<FrobbitOperator>> migrateLegacyProfiles();
// "agents.tsv" when it exists (never migrated over), else the migration's result.
corvane::Result<std::vector<FrobbitOperator>> readOperatorProfiles();
// Writes the seed agents when the store holds no profile.
corvane::Result<void> seedOperatorProfilesFromCatalog();
// The seeding step's result: the profiles that stand in "agents.tsv" afterwards (one read of
// a store that has profiles).
corvane::Result<std::vector<FrobbitOperator>> seededOperatorProfiles();
// The seeding step, then the stored profiles.
corvane::Result<std::vector<FrobbitOperator>> agentsIO();
// The seeding step and a change of the profiles in one read and rewrite under the store's lock.
// `change` returns whether it changed anything (the store is rewritten only then, or when it was
// just seeded) or a message that leaves the store as it was.
corvane::Result<void> changeOperatorProfiles(
    const std::function<corvane::Result<bool>(std::vector<FrobbitOperator>&)>& change);
// The first profile of exactly that name, or "agent not found: " and the name.
corvane::Result<FrobbitOperator> agentByNameIO(std::string_view name);
bool isKnownAgentIO(std::string_view name);
// The rank of that agent, PreFrobbit when it cannot be found.
Rank agentStatusIO(std::string_view name);
// The stored profiles with "persisted", or the seed agents with "catalog" when the store
// cannot be used or holds none.
std::pair<std::vector<FrobbitOperator>, std::string> operatorsForMatchIO();
FrobbitOperator catalogOperatorProfile(const FrobbitOperator& seed);

}  // namespace frobbits::workboard
