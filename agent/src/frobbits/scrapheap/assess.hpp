#pragma once
// Frobbits.Scrapheap.Assess: the judgement of scrapheap work and its standing. An assembly is
// judged by another Vadire in one deep turn charged to its author; SCORE and NOVELTY from the
// reply make it "awarded" (the challenge prize is paid), "noteworthy" or "assessed", all three
// final. Also the current row of one activity, the `scrapheap-leaderboard` of prize-worthy
// rows, and the report of a completed judgement.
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

// The whole `scrapheap-assess <activity-id>`: the ledger look-up and the final-status gate, then
// `assessActivity`. Always text, a report or one "scrapheap-assess: " message.
std::string scrapheapAssessRoute(const std::string& activityId);
// Challenge, evidence and judge (both looked up before either is examined), the offline gate,
// then `runAssessment`.
std::string assessActivity(const ScrapActivity& activity);
// The author's one-unit charge "scrapheap:assess:<id>" and the judge's deep turn.
std::string runAssessment(const ScrapActivity& activity, const ScrapChallenge& challenge,
                          const FrobbitOperator& judge, const std::string& evidence);
// The verdict of a live reply and everything it writes. The final-status test, the prize and
// the verdict row happen under one hold of the ledger's lock, so two runs cannot both pay.
std::string finishAssessment(const ScrapActivity& activity, const ScrapChallenge& challenge,
                             const FrobbitOperator& judge, std::int64_t walletAfterCharge,
                             const std::string& artifact, const std::string& gearText);
// The judge's five-line task.
std::string assessmentPrompt(const ScrapChallenge& challenge, std::string_view evidence);
// The first "<KEY>:" line (any letter case, nothing before the key or between it and the
// colon) that starts with an integer literal, clamped to 0..10; 0 when no line gives one.
std::int64_t parseAssessmentField(std::string_view key, std::string_view reply);
// Pays a prize into the author's wallet ("scrapheap-prize:<challenge>", no spend line); the
// balance afterwards (the charge's balance when the prize is 0).
corvane::Result<std::int64_t> applyReward(const ScrapActivity& activity, std::int64_t prize,
                                          std::int64_t walletAfterCharge);

}  // namespace frobbits::scrapheap
