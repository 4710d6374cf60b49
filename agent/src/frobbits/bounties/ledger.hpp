#pragma once
// Frobbits.Bounties.Ledger (read side): the append-only "bounty-attempts.tsv" under the evaluation
// root, one row per attempt at a Vadire bounty. Rows of the current ten-column layout and of the
// older eight-column layout (without reward and placement) are read; anything else is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::bounties {

struct BountyAttempt {
  std::string attemptBountyId;
  std::string attemptOperator;
  std::string attemptStatus;
  std::int64_t attemptTurns = 0;
  std::int64_t attemptSpend = 0;
  std::int64_t attemptReward = 0;
  std::string attemptPlacement;
  std::string attemptEvidenceRef;
  std::string attemptTranscriptHash;
  std::string attemptStamp;
};
CORVANE_RECORD(BountyAttempt, attemptBountyId, attemptOperator, attemptStatus, attemptTurns, attemptSpend,
               attemptReward, attemptPlacement, attemptEvidenceRef, attemptTranscriptHash, attemptStamp)

// The evaluation root joined with "bounty-attempts.tsv", or the root's message. Creates nothing.
corvane::Result<std::string> bountyAttemptsPath();
// A number column: trimmed, then an optional "-" and decimal digits, nothing else.
std::optional<std::int64_t> readInt(std::string_view text);
// The ten column texts in column order; nothing when a number column does not read.
std::optional<BountyAttempt> parseAttempt(const std::vector<std::string>& fields);
// One stored line (without its line end): a ten-column row, or an eight-column legacy row
// (reward 0, placement "legacy"); header lines and other lines give nothing.
std::optional<BountyAttempt> parseStored(std::string_view line);
// Every stored attempt in file order; a missing file gives none. Creates nothing.
corvane::Result<std::vector<BountyAttempt>> readBountyAttempts();

}  // namespace frobbits::bounties
