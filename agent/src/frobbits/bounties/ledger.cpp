/*
 * Keeps the bounty attempts in a tab-separated ledger, pays completions from it and ranks its
 * rows. The rows are the only record of who has settled: a settlement takes the lock, reads them
 * all, derives the placement from the completions found, credits the wallet and then appends its
 * own row. The leaderboard reads the same rows and sorts them by a rank key. A ledger path that
 * cannot be resolved comes back as a failed result, while a failed ledger read, plain append or
 * lock acquisition throws, so callers meet both kinds of error.
 */
#include "frobbits/bounties/ledger.hpp"

#include <algorithm>
#include <stdexcept>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::bounties {

namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

namespace {

// Works on a copy, so the caller's attempt is unchanged and a stamp it already carries is
// replaced.
BountyAttempt stampedNow(const BountyAttempt& attempt) {
  BountyAttempt stamped = attempt;
  stamped.attemptStamp = corvane::clock::nowStamp();
  return stamped;
}

}  // namespace

Result<std::string> bountyAttemptsPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return root;
  return corvane::paths::join(root.value(), "bounty-attempts.tsv");
}

Result<void> appendBountyAttempt(const BountyAttempt& attempt) {
  const auto path = bountyAttemptsPath();
  if (!path) return fail(path.error());
  // The header goes in only when this append creates the file, under the same lock as the row.
  if (auto appended = corvane::files::lockedAppend(path.value(), renderStored(stampedNow(attempt)), attemptHeader,
                                                   corvane::files::HeaderRule::OnCreate);
      !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

Result<void> recordBountyAttempt(std::string_view bountyId, std::string_view operatorName, std::string_view status,
                                 std::int64_t turns, std::int64_t spend, std::string_view evidenceRef,
                                 std::string_view transcriptHash) {
  // The last, empty text is the stamp, which appendBountyAttempt fills in.
  return appendBountyAttempt({std::string(bountyId), std::string(operatorName), std::string(status), turns, spend, 0,
                              "none", std::string(evidenceRef), std::string(transcriptHash), ""});
}

Result<std::vector<BountyAttempt>> readBountyAttempts() {
  const auto path = bountyAttemptsPath();
  if (!path) return fail(path.error());
  std::vector<BountyAttempt> attempts;
  if (!corvane::files::isFile(path.value())) return attempts;
  const auto text = corvane::files::readText(path.value());
  if (!text) throw std::runtime_error(text.error());
  for (const auto line : corvane::lineFeedLines(text.value()))
    if (auto attempt = parseStored(line)) attempts.push_back(std::move(*attempt));
  return attempts;
}

// The column order is a contract with attemptHeader and with the field indexes in parseAttempt; a
// change here must be made in both.
std::string renderStored(const BountyAttempt& a) {
  return codec::joinTabs({a.attemptBountyId, a.attemptOperator, a.attemptStatus, std::to_string(a.attemptTurns),
                          std::to_string(a.attemptSpend), std::to_string(a.attemptReward), a.attemptPlacement,
                          a.attemptEvidenceRef, a.attemptTranscriptHash, a.attemptStamp}) +
         "\n";
}

std::string renderDisplay(const BountyAttempt& a) {
  return "  " + a.attemptBountyId + " operator=" + a.attemptOperator + " status=" + a.attemptStatus +
         " placement=" + a.attemptPlacement + " reward=" + std::to_string(a.attemptReward) +
         " worker-turns=" + std::to_string(a.attemptTurns) + " spend=" + std::to_string(a.attemptSpend) +
         " evidence=" + a.attemptEvidenceRef + " at=" + a.attemptStamp;
}

std::vector<std::string> splitTabs(std::string_view line) { return codec::splitOn('\t', line); }

std::optional<std::int64_t> readInt(std::string_view text) { return codec::readWorkflowInt(text); }

std::optional<BountyAttempt> parseAttempt(const std::vector<std::string>& f) {
  if (f.size() != 10) return std::nullopt;
  // Each number is read only when the one before it was readable, so a reward that is set means
  // turns and spend are set too, and one test covers all three.
  const auto turns = readInt(f[3]);
  const auto spend = turns ? readInt(f[4]) : std::nullopt;
  const auto reward = spend ? readInt(f[5]) : std::nullopt;
  if (!reward) return std::nullopt;
  return BountyAttempt{f[0], f[1], f[2], *turns, *spend, *reward, f[6], f[7], f[8], f[9]};
}

std::optional<BountyAttempt> parseStored(std::string_view line) {
  auto f = splitTabs(line);
  // The header line also has ten fields, so it is told apart by its first cell. The size test
  // comes first, before f[0] is used.
  if ((f.size() != 10 && f.size() != 8) || f[0] == "bounty-id") return std::nullopt;
  if (f.size() == 10) return parseAttempt(f);
  const auto turns = readInt(f[3]);
  const auto spend = turns ? readInt(f[4]) : std::nullopt;
  if (!spend) return std::nullopt;
  // The eight-column layout has no reward or placement, so its fields 5 to 7 are evidence, hash
  // and stamp. Such a row with status "completed" still counts as settled and takes up a placement
  // in settleBountyCompletion.
  return BountyAttempt{f[0], f[1], f[2], *turns, *spend, 0, "legacy", f[5], f[6], f[7]};
}

int statusRank(std::string_view status) {
  if (status == "completed") return 2;
  if (status == "planned") return 1;
  return 0;
}

// Depends only on the count: 0 gives the winner, 1 the runner-up, and 2 or more "accepted" with no
// pay.
std::pair<std::string, std::int64_t> rewardFor(const VadireBounty& bounty, std::int64_t settledBefore) {
  if (settledBefore == 0) return {"winner", bounty.bountyWinnerReward};
  if (settledBefore == 1) return {"runner-up", bounty.bountyRunnerUpReward};
  return {"accepted", 0};
}

bool sameSettledOperator(const VadireBounty& bounty, std::string_view operatorName, const BountyAttempt& attempt) {
  return attempt.attemptBountyId == bounty.bountyId && attempt.attemptOperator == operatorName &&
         attempt.attemptStatus == "completed";
}

Result<std::pair<std::string, std::int64_t>> settleBountyCompletion(const VadireBounty& bounty,
                                                                    std::string_view operatorName,
                                                                    std::int64_t turns, std::int64_t spend,
                                                                    std::string_view evidenceRef,
                                                                    std::string_view transcriptHash) {
  const auto path = bountyAttemptsPath();
  if (!path) return fail(path.error());
  // Read, credit and row under the ledger's one lock: a second settlement waits and then sees
  // this one's row.
  const auto lock = corvane::files::FileLock::acquire(path.value());
  if (!lock) throw std::runtime_error(lock.error());
  // Read only once the lock is held; a count taken earlier could miss a row written meanwhile and
  // give one placement twice. A failure up to here leaves the wallet untouched.
  const auto attempts = readBountyAttempts();
  if (!attempts) return fail(attempts.error());
  std::int64_t settled = 0;
  for (const auto& a : attempts.value()) {
    // An earlier completion by this agent ends the call wherever it stands in the file, so the
    // count that survives the loop holds other agents' rows only. With completions by a and b,
    // agent c finds 2 and is accepted for 0, while b gets "already-settled".
    if (sameSettledOperator(bounty, operatorName, a)) return std::pair<std::string, std::int64_t>{"already-settled", 0};
    if (a.attemptBountyId == bounty.bountyId && a.attemptStatus == "completed") ++settled;
  }
  const auto [placement, reward] = rewardFor(bounty, settled);
  // Shared tail of the wallet and log reasons: for a winner of bounty b1 they read
  // "bounty-winner:b1", "bounty-reversal:winner:b1" and "bounty-reward:winner:b1".
  const std::string place = placement + ":" + bounty.bountyId;

  std::optional<FrobbitOperator> credited;
  // With no reward the wallet is not touched and `credited` stays empty, which also skips the
  // reversal and the spend log below.
  if (reward != 0) {
    auto paid = adjustWallet(operatorName, reward, "bounty-" + place);
    if (!paid) return fail(paid.error());
    credited = std::move(paid.value());
  }
  const BountyAttempt row{bounty.bountyId, std::string(operatorName), "completed", turns, spend, reward, placement,
                          std::string(evidenceRef), std::string(transcriptHash), ""};
  // Appends through the lock already held; appendBountyAttempt would ask for the same lock a
  // second time.
  auto appended = corvane::files::appendHoldingLock(lock.value(), path.value(), renderStored(stampedNow(row)),
                                                    attemptHeader, corvane::files::HeaderRule::OnCreate);
  if (!appended) {
    // Without its row the completion is unsettled and the next run would pay it again, so the
    // credit is taken back; a reversal that fails too is named with the error.
    if (credited)
      if (auto reversed = adjustWallet(operatorName, -reward, "bounty-reversal:" + place); !reversed)
        return fail(appended.error() + "; credit not taken back: " + reversed.error());
    return fail(appended.error());
  }
  // Logged as a negative spend because it is income. The credit and the row are already in place,
  // so the result is ignored and the settlement still stands.
  if (credited) (void)appendSpendLog(operatorName, "bounty-reward:" + place, -reward, credited->operatorWallet);
  return std::pair{placement, reward};
}

AttemptRank rank(const BountyAttempt& a) {
  // Inverting turns makes fewer rank higher: 3 becomes -4 and 5 becomes -6, and -4 is the greater.
  // The stamp compares as text and decides only when all else is equal.
  return {statusRank(a.attemptStatus), a.attemptReward, ~a.attemptTurns, a.attemptStamp};
}

// The operands are swapped to sort the highest rank first: for a completed a (2) and a planned b
// (1), 1 against 2 is less, so a is listed first.
std::strong_ordering compareAttempts(const BountyAttempt& a, const BountyAttempt& b) { return rank(b) <=> rank(a); }

std::string bountyLeaderboardRoute() {
  auto attempts = readBountyAttempts();
  if (!attempts) return "bounty-leaderboard: unavailable\nerror: " + attempts.error();
  auto rows = std::move(attempts.value());
  // Rows of all bounties are ranked together, and the stable sort keeps rows with equal keys in
  // file order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return compareAttempts(a, b) < 0; });
  std::string report =
      "bounty-leaderboard:\n"
      "ranking: compile-clean completions are settled once as winner, runner-up, then accepted; planning records "
      "earn nothing.\n";
  for (const auto& r : rows) report += renderDisplay(r) + "\n";
  return report;
}

}  // namespace frobbits::bounties
