#include "frobbits/scrapheap/assess.hpp"

#include <algorithm>

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/museum.hpp"
#include "frobbits/scrapheap/runtime.hpp"
#include "frobbits/text.hpp"

namespace frobbits::scrapheap {

std::optional<ScrapActivity> latestActivity(std::string_view activityId, const std::vector<ScrapActivity>& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (it->activityId == activityId) return *it;
  return std::nullopt;
}

std::string renderStanding(const ScrapActivity& activity) {
  return "  " + activity.activityOperator + " challenge=" + activity.activityChallenge +
         " reward=" + std::to_string(activity.activityReward) + " status=" + activity.activityStatus;
}

std::string scrapheapLeaderboardRoute() {
  const auto rows = readScrapActivities();
  if (!rows) return "scrapheap-leaderboard: unavailable\nerror: " + rows.error();
  std::string report = "scrapheap leaderboard:\n";
  for (const auto& row : rows.value())
    if (row.activityStatus == "awarded" || row.activityStatus == "noteworthy") report += renderStanding(row) + "\n";
  return report;
}

std::string assessmentResult(std::string_view status, const ScrapActivity& activity, const ScrapChallenge& challenge,
                             const FrobbitOperator& judge, std::int64_t score, std::int64_t novelty,
                             std::int64_t reward, std::int64_t walletAfter, const corvane::Result<void>& museum,
                             std::string_view reply, std::string_view landing) {
  std::string report = "scrapheap-assess: " + std::string(status) + "\n";
  report += "activity-id: " + activity.activityId + "\n";
  report += "judge: " + judge.operatorName + "\n";
  report += "score: " + std::to_string(score) + "/10\n";
  report += "novelty: " + std::to_string(novelty) + "/10\n";
  report += "threshold: " + std::to_string(challenge.scrapChallengeThreshold) + "\n";
  report += "reward: " + std::to_string(reward) + "\n";
  report += "wallet-after: " + std::to_string(walletAfter) + "\n";
  report += museum ? std::string("museum-exhibit: complete\n") : "museum-exhibit: failed: " + museum.error() + "\n";
  report += std::string(reply) + "\n";
  report += std::string(landing) + "\n";
  return report;
}

}  // namespace frobbits::scrapheap

namespace frobbits::scrapheap {

namespace {

constexpr std::string_view kAssess = "scrapheap-assess: ";
constexpr std::int64_t kNoteworthyNovelty = 8;

std::string word() { return std::string(kAssess); }

std::string alreadyFinal(const std::string& activityId) { return word() + "already final\nactivity-id: " + activityId; }

}  // namespace

std::string scrapheapAssessRoute(const std::string& activityId) {
  const auto rows = readScrapActivities();
  if (!rows) return word() + rows.error();
  auto activity = latestActivity(activityId, rows.value());
  if (!activity) return word() + "unknown activity: " + activityId;
  if (isFinalScrapStatus(activity->activityStatus)) return alreadyFinal(activityId);
  // A later row (a failed payout) names an earlier judge's transcript; the judge is shown the
  // assembly itself, so the evidence is that of the latest "assembled" row when there is one.
  for (auto it = rows.value().rbegin(); it != rows.value().rend(); ++it)
    if (it->activityId == activityId && it->activityStatus == "assembled") {
      activity->activityEvidence = it->activityEvidence;
      break;
    }
  return assessActivity(*activity);
}

std::string assessActivity(const ScrapActivity& activity) {
  const auto challenge = lookupScrapChallenge(activity.activityChallenge);
  if (!challenge) return word() + "challenge definition missing";
  const auto stored = readScrapEvidence(activity.activityEvidence);
  const auto judge = loadScrapJudge(activity.activityOperator);
  if (!stored) return word() + "evidence unavailable: " + stored.error();
  if (!judge) return word() + judge.error();
  if (evidence::isOfflineTranscript(stored.value())) return word() + "offline-evidence-rejected";
  return runAssessment(activity, *challenge, judge.value(), stored.value());
}

std::string runAssessment(const ScrapActivity& activity, const ScrapChallenge& challenge,
                          const FrobbitOperator& judge, const std::string& evidence) {
  // The author pays for the judgement; the judge's wallet is never touched.
  const auto wallet = spendScrapTurn(activity.activityOperator, "assess:" + activity.activityId);
  if (!wallet) return word() + wallet.error();
  const auto turn = runScrapPallexDeep(judge, assessmentPrompt(challenge, evidence));
  if (!turn) return word() + "offline-evidence-rejected\n" + turn.error();
  return finishAssessment(activity, challenge, judge, wallet.value(), turn.value().first, turn.value().second);
}

std::string finishAssessment(const ScrapActivity& activity, const ScrapChallenge& challenge,
                             const FrobbitOperator& judge, std::int64_t walletAfterCharge,
                             const std::string& artifact, const std::string& gearText) {
  const std::string& id = activity.activityId;
  const std::string& author = activity.activityOperator;
  const std::string recordId = id + "-assessment";
  const std::string hash = transcriptHash(artifact);
  const std::string evidenceRef = recordId + "-transcript.txt";
  const std::int64_t score = parseAssessmentField("SCORE", artifact);
  const std::int64_t novelty = parseAssessmentField("NOVELTY", artifact);
  const bool awarded = score >= challenge.scrapChallengeThreshold;
  const std::string status = awarded ? "awarded" : novelty >= kNoteworthyNovelty ? "noteworthy" : "assessed";
  const std::int64_t prize = awarded ? challenge.scrapChallengePrize : 0;

  // Two runs may both have passed the route's gate: the status is tested again, and the prize
  // and the verdict row follow, under one hold of the ledger's lock, so only one of them pays.
  const auto ledger = scrapActivitiesPath();
  if (!ledger) return word() + ledger.error();
  const auto held = corvane::files::FileLock::acquire(ledger.value());
  if (!held) return word() + held.error();
  const auto rows = readScrapActivities();
  if (!rows) return word() + rows.error();
  if (isFinalScrapStatus(latestActivityStatus(id, rows.value()))) return alreadyFinal(id);

  const EvalFields fields = {{"activity-id", id},
                             {"judge", judge.operatorName},
                             {"score", std::to_string(score)},
                             {"novelty", std::to_string(novelty)},
                             {"status", status},
                             {"online-evidence", "live"}};
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash, artifact, gearText, fields, std::nullopt);
  if (!prefixOf("landed: ok", landed)) return word() + "evidence-not-landed\n" + landed + "\n";

  const auto walletAfter = applyReward(activity, prize, walletAfterCharge);
  if (!walletAfter) {
    (void)recordScrapActivityHolding(held.value(), id, author, activity.activityChallenge, "award-payout-failed", 1, 0,
                                     evidenceRef, hash);
    return word() + "award-payout-failed\nactivity-id: " + id + "\nerror: " + walletAfter.error() + "\n" + artifact +
           "\n" + landed + "\n";
  }
  (void)recordScrapActivityHolding(held.value(), id, author, activity.activityChallenge, status, 1, prize, evidenceRef,
                                   hash);
  recordScrapExperience(recordId, author, "scrapheap-assessment", challenge.scrapChallengeTitle, artifact, evidenceRef,
                        awarded ? "completed" : "observed", score * 10);
  const corvane::Result<void> exhibit =
      status == "assessed" ? corvane::success()
                           : museum::recordMuseumScrapheapEntry(status, author, activity.activityChallenge, id, score,
                                                                novelty, evidenceRef);
  return assessmentResult(status, activity, challenge, judge, score, novelty, prize, walletAfter.value(), exhibit,
                          artifact, landed);
}

std::string assessmentPrompt(const ScrapChallenge& challenge, std::string_view evidence) {
  return "Independently assess this Scrapheap assembly against the challenge.\n" + challenge.scrapChallengeBrief +
         "\nReturn exact lines SCORE: 0-10, NOVELTY: 0-10, EVIDENCE: one sentence, and RISKS: one sentence.\n"
         "Novel losing work may be museum-worthy, but do not inflate novelty.\n" +
         std::string(evidence) + "\n";
}

std::int64_t parseAssessmentField(std::string_view key, std::string_view reply) {
  const std::string wanted = corvane::unicode::toUpper(key);
  std::size_t start = 0;
  while (start <= reply.size()) {
    const std::size_t end = std::min(reply.find('\n', start), reply.size());
    const std::string line = corvane::unicode::toUpper(reply.substr(start, end - start));
    start = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || std::string_view(line).substr(0, colon) != wanted) continue;
    const auto number = corvane::intlex::readIntegerPrefix(std::string_view(line).substr(colon + 1), corvane::intlex::IntMode::QualityScore);
    if (number) return std::clamp<std::int64_t>(number->value, 0, 10);
  }
  return 0;
}

corvane::Result<std::int64_t> applyReward(const ScrapActivity& activity, std::int64_t prize,
                                          std::int64_t walletAfterCharge) {
  if (prize == 0) return walletAfterCharge;
  const auto credited = adjustWallet(activity.activityOperator, prize, "scrapheap-prize:" + activity.activityChallenge);
  if (!credited) return corvane::fail(credited.error());
  return credited.value().operatorWallet;
}

}  // namespace frobbits::scrapheap
