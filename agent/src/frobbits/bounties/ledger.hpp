#pragma once
// Frobbits.Bounties.Ledger: every attempt at a Vadire bounty, as rows of the append-only
// "bounty-attempts.tsv" in the evaluation root; the settlement that pays a completed bounty
// once per agent (winner, runner-up, then accepted for nothing); and the `bounty-leaderboard`
// ranking of all rows. Eight-column rows of an older layout are still read.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/types.hpp"

namespace frobbits::bounties {

// One row of the attempts ledger, in column order.
struct BountyAttempt {
  std::string attemptBountyId;
  std::string attemptOperator;
  std::string attemptStatus;  // "completed" (settled), "planned", or any other word
  std::int64_t attemptTurns = 0;
  std::int64_t attemptSpend = 0;
  std::int64_t attemptReward = 0;
  std::string attemptPlacement;  // "winner", "runner-up", "accepted", "none"; "legacy" when read from eight columns
  std::string attemptEvidenceRef;
  std::string attemptTranscriptHash;
  std::string attemptStamp;  // the time of the append
  bool operator==(const BountyAttempt&) const = default;
};
CORVANE_RECORD(BountyAttempt, attemptBountyId, attemptOperator, attemptStatus, attemptTurns, attemptSpend,
               attemptReward, attemptPlacement, attemptEvidenceRef, attemptTranscriptHash, attemptStamp)

inline constexpr std::string_view attemptHeader =
    "bounty-id\toperator\tstatus\tworker-turns\twallet-spend\treward\tplacement\tevidence-ref\ttranscript-hash\tstamp\n";

corvane::Result<std::string> bountyAttemptsPath();
// Appends the attempt stamped with the append's time; a new ledger gets its header first.
corvane::Result<void> appendBountyAttempt(const BountyAttempt& attempt);
// An attempt with reward 0 and placement "none".
corvane::Result<void> recordBountyAttempt(std::string_view bountyId, std::string_view operatorName,
                                          std::string_view status, std::int64_t turns, std::int64_t spend,
                                          std::string_view evidenceRef, std::string_view transcriptHash);
// Every readable row in file order; none when there is no ledger (nothing is created).
corvane::Result<std::vector<BountyAttempt>> readBountyAttempts();

// The stored row, line end included; TAB, LF and CR inside a text become blanks.
std::string renderStored(const BountyAttempt& attempt);
// "  <id> operator=... status=... placement=... reward=... worker-turns=... spend=...
// evidence=... at=..." without a line end; the transcript hash is not shown.
std::string renderDisplay(const BountyAttempt& attempt);
// A row of ten fields, or of the eight-column layout; none for a header or a bad number.
std::optional<BountyAttempt> parseStored(std::string_view line);
std::optional<BountyAttempt> parseAttempt(const std::vector<std::string>& fields);
std::vector<std::string> splitTabs(std::string_view line);
std::optional<std::int64_t> readInt(std::string_view text);

// "completed" 2, "planned" 1, every other word 0.
int statusRank(std::string_view status);
// The placement and reward of a completion after `settledBefore` settled ones of the bounty.
std::pair<std::string, std::int64_t> rewardFor(const VadireBounty& bounty, std::int64_t settledBefore);
// Whether the attempt is this agent's settled completion of this bounty.
bool sameSettledOperator(const VadireBounty& bounty, std::string_view operatorName, const BountyAttempt& attempt);

// Pays a completed bounty: ("winner", winner reward), ("runner-up", runner-up reward),
// ("accepted", 0), or ("already-settled", 0) when this agent's completion is settled already.
// The ledger stays locked from the read to the row, so two settlements at once cannot take one
// placement or pay one agent twice; a credit whose row cannot be written is taken back.
corvane::Result<std::pair<std::string, std::int64_t>> settleBountyCompletion(
    const VadireBounty& bounty, std::string_view operatorName, std::int64_t turns, std::int64_t spend,
    std::string_view evidenceRef, std::string_view transcriptHash);

// The ordering key: status rank, reward, turns inverted (fewer first), stamp; all descending.
// The turns are inverted bit by bit, which orders like a negation and cannot overflow.
using AttemptRank = std::tuple<int, std::int64_t, std::int64_t, std::string>;
AttemptRank rank(const BountyAttempt& attempt);
// Less when a is listed before b.
std::strong_ordering compareAttempts(const BountyAttempt& a, const BountyAttempt& b);
// The whole report of `bounty-leaderboard`.
std::string bountyLeaderboardRoute();

}  // namespace frobbits::bounties
