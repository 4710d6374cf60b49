#include "frobbits/workboard/profiles.hpp"

#include <algorithm>
#include <set>

#include "frobbits/routes/match.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kMarker = "profile-applied";

bool among(const std::vector<std::string>& words, std::string_view status) {
  return std::find(words.begin(), words.end(), status) != words.end();
}

// The first row of the job, when the workboard can be read and has one.
std::optional<WorkboardRow> firstRowOf(std::string_view jobId) {
  const auto rows = readWorkboardRows();
  if (!rows) return std::nullopt;
  for (const auto& row : rows.value())
    if (row.rowJobId == jobId) return row;
  return std::nullopt;
}

}  // namespace

const std::vector<std::string>& profileTerminalStatuses() {
  static const std::vector<std::string> words = [] {
    auto all = profileCompletedStatuses;
    all.insert(all.end(), profileFailedStatuses.begin(), profileFailedStatuses.end());
    return all;
  }();
  return words;
}

std::int64_t adjustReliabilityForTerminal(std::int64_t reliability, std::string_view status) {
  if (among(profileCompletedStatuses, status)) return reliability < 98 ? reliability + 2 : 100;
  if (among(profileFailedStatuses, status)) return reliability >= 3 ? reliability - 3 : 0;
  return reliability;
}

FrobbitOperator applyTerminalToOperator(FrobbitOperator profile, std::string_view status) {
  const bool completed = among(profileCompletedStatuses, status);
  if (!completed && !among(profileFailedStatuses, status)) return profile;
  profile.operatorReliability = adjustReliabilityForTerminal(profile.operatorReliability, status);
  ++(completed ? profile.operatorCompleted : profile.operatorFailed);
  return profile;
}

bool profileAppliedInNotes(std::string_view notes) { return contains(kMarker, notes); }

std::string appendProfileAppliedNote(std::string_view notes) {
  if (profileAppliedInNotes(notes)) return std::string(notes);
  if (trimBlock(notes).empty()) return std::string(kMarker);
  return std::string(notes) + "; " + std::string(kMarker);
}

corvane::Result<void> updateOperatorProfileFromTerminal(std::string_view operatorName, std::string_view status) {
  (void)seedOperatorProfilesFromCatalog();  // a failed read or seeding write is passed over here
  auto profiles = readOperatorProfiles();
  if (!profiles) return corvane::fail(profiles.error());
  bool found = false;
  for (auto& p : profiles.value()) {
    if (p.operatorName != operatorName) continue;
    p = applyTerminalToOperator(std::move(p), status);
    found = true;
  }
  if (!found) return corvane::fail("operator profile not found: " + std::string(operatorName));
  return writeOperatorProfiles(profiles.value());
}

void applyTerminalProfileUpdate(std::string_view operatorName, std::string_view status) {
  if (!among(profileTerminalStatuses(), status) || !agentByNameIO(operatorName)) return;
  (void)updateOperatorProfileFromTerminal(operatorName, status);
}

void maybeApplyProfileForJob(std::string_view jobId, std::string_view status) {
  if (!among(profileTerminalStatuses(), status)) return;
  const auto row = firstRowOf(jobId);
  const std::string operatorName = row ? row->rowOperator : "";
  if (!agentByNameIO(operatorName)) return;
  if (row && profileAppliedInNotes(row->rowNotes)) return;
  applyTerminalProfileUpdate(operatorName, status);
  (void)updateWorkboardJob(jobId, [](WorkboardRow r) {
    r.rowNotes = appendProfileAppliedNote(r.rowNotes);
    return r;
  });
}

std::string workboardRowOperator(std::string_view jobId) {
  const auto row = firstRowOf(jobId);
  return row ? row->rowOperator : "";
}

std::vector<WorldJob> assignedJobsForDispatch() {
  const auto jobs = mergedJobsIO();
  const auto rows = readWorkboardRows();
  const auto agents = agentsIO();
  std::set<std::string> known;
  if (agents)
    for (const auto& a : agents.value()) known.insert(a.operatorName);
  std::set<std::string> dispatchable;
  if (rows)
    for (const auto& r : rows.value())
      if (r.rowStatus == "assigned" && known.count(r.rowOperator)) dispatchable.insert(r.rowJobId);
  std::vector<WorldJob> out;
  for (const auto& job : jobs)
    if (dispatchable.count(job.jobId)) out.push_back(job);
  return out;
}

std::string pickBestOperatorNameForJob(const WorldJob& job) {
  std::optional<std::pair<std::int64_t, std::string>> best;
  for (const auto& agent : operatorsForMatchIO().first) {
    if (!rankAdmits(agent.operatorRank, job.jobRequiredRank)) continue;
    const auto score = routes::matchScoreLive(agent, job);
    if (score < routes::kCapabilityFloor) continue;
    std::pair<std::int64_t, std::string> candidate{score, agent.operatorName};
    if (!best || *best < candidate) best = std::move(candidate);
  }
  return best ? best->second : std::string("unassigned");
}

}  // namespace frobbits::workboard
