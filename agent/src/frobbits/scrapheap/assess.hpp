#pragma once
// Frobbits.Scrapheap.Assess: the standing of scrapheap activities. The current row of one
// activity, the `scrapheap-leaderboard` of prize-worthy rows, and the report of a completed
// judgement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/scrapheap/catalog.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::scrapheap {

// The last row of the id in list order (the ledger's append order), or none.
std::optional<ScrapActivity> latestActivity(std::string_view activityId, const std::vector<ScrapActivity>& rows);
// "  <operator> challenge=<challenge> reward=<reward> status=<status>", no line feed.
std::string renderStanding(const ScrapActivity& activity);
// "scrapheap leaderboard:" and every "awarded" or "noteworthy" row in ledger order, unsorted.
std::string scrapheapLeaderboardRoute();
// The eleven-part report of a recorded judgement.
std::string assessmentResult(std::string_view status, const ScrapActivity& activity, const ScrapChallenge& challenge,
                             const FrobbitOperator& judge, std::int64_t score, std::int64_t novelty,
                             std::int64_t reward, std::int64_t walletAfter, const corvane::Result<void>& museum,
                             std::string_view reply, std::string_view landing);

}  // namespace frobbits::scrapheap
