/*
 * Renders jobs as text in several forms and builds the reports of the jobs and leaderboard words.
 * The reports gather their data at call time from the merged job list, the evaluation root and the
 * ledger file, and a failed lookup becomes a line in the report instead of an error to the caller.
 * The payload block, by contrast, is built from the job and operator name alone. A small parser
 * for positive counts completes the set.
 */
#include "frobbits/routes/jobs.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits::routes {

namespace {

// Continues the answer template right after the operator field, hence the leading "; ".
constexpr std::string_view kTemplateTail =
    "; role=<frobbit|vadire>; status=<proposed|blocked|done>; deliverable=<summary>; next=<follow-up compiler-assist "
    "jobs or none>";

}  // namespace

// Ten lines describe the job, and a blank line, the instruction and the template add three, giving
// 13. A non-empty name inserts three operator lines before the blank one, giving 16.
std::string workboardJobPayloadForOperator(const WorldJob& job, std::string_view operatorName) {
  std::string block = "FROBBITS_WORKBOARD_JOB_V1\njob-id: " + job.jobId + "\ntitle: " + job.jobTitle +
                      "\nstatus: " + job.jobStatus + "\nrequired-rank: " + renderRank(job.jobRequiredRank) +
                      "\nreward: " + std::to_string(job.jobReward) + "\ncompute-budget: " +
                      std::to_string(job.jobComputeBudget) + "\nrisk: " + std::to_string(job.jobRisk) +
                      "\nrequired-skills: " + commaList(job.jobSkills) + "\ndeliverable: " + job.jobDeliverable + "\n";
  // Copied into a std::string so that it can be joined with + to the other strings.
  const std::string name(operatorName);
  if (!name.empty()) {
    block += "assigned-operator: " + name +
             "\noperator-context: respond as this catalog frobbit/vadire identity for planning and deliverable shape\n"
             "brannock-agent: " +
             name + "\n";
  }
  block += "\nReturn one compact line of fields, not a multiline report:\njob-id=" + job.jobId + "; operator=" +
           (name.empty() ? std::string("<assigned>") : name) + std::string(kTemplateTail) + "\n";
  return block;
}

// The empty name leaves out the operator lines and puts "<assigned>" in the template.
std::string workboardJobPayload(const WorldJob& job) { return workboardJobPayloadForOperator(job, ""); }

// The kind is worked out from the job id by jobKind, while the other values are read from the
// job's own fields.
std::string renderJob(const WorldJob& job) {
  return "  " + job.jobId + ": " + job.jobTitle + "\n    kind: " + jobKind(job.jobId) + "\n    status: " + job.jobStatus +
         "\n    required-rank: " + renderRank(job.jobRequiredRank) + "\n    reward: " + std::to_string(job.jobReward) +
         "\n    compute-budget: " + std::to_string(job.jobComputeBudget) + "\n    risk: " + std::to_string(job.jobRisk) +
         "\n    required-skills: " + commaList(job.jobSkills) + "\n    deliverable: " + job.jobDeliverable + "\n";
}

// Carries the same fields as renderJob except the deliverable; the caller adds the line end.
std::string renderWorkboardJob(const WorldJob& job) {
  return "  " + job.jobId + ": " + job.jobTitle + " kind=" + jobKind(job.jobId) + " status=" + job.jobStatus +
         " rank=" + renderRank(job.jobRequiredRank) + " reward=" + std::to_string(job.jobReward) +
         " budget=" + std::to_string(job.jobComputeBudget) + " risk=" + std::to_string(job.jobRisk) +
         " skills=" + commaList(job.jobSkills);
}

// An unresolved root only changes the environment line; the jobs are still listed.
std::string jobsRoute() {
  const auto merged = workboard::mergedJobsIO();
  auto root = frobbit::frobbitsEvaluationRootPath();
  std::string report = "jobs:\n";
  report += root ? "environment: " + root.value() + "\n" : "environment: unavailable (" + root.error() + ")\n";
  // renderJob already ends its last line, so this line feed makes a blank line between jobs.
  for (const auto& job : merged) report += renderJob(job) + "\n";
  return report;
}

const std::string leaderboardIntro =
    "leaderboard:\n"
    "  evaluation harness results for seed-level-2-soft (shallow-submit-job vs deep-submit-job).\n"
    "  run seed-leaderboard-level-2-soft to grade pallex deep-ring against shallow baseline and land a record.\n"
    "  each record names job id, competitors, mechanical and soft scores, status, and transcript hash.\n";

// Distinguishes three situations without results: the ledger path cannot be resolved, no ledger
// file exists yet, or the file cannot be read. Only the second suggests the command to run next.
// The intro ends in a line feed, so the "\n" that opens the added text makes a blank line.
std::string leaderboardRoute() {
  auto path = frobbit::frobbitsEvaluationLedgerPath();
  if (!path) return leaderboardIntro + "\nlanded-results: unavailable (" + path.error() + ")";
  if (!corvane::files::isFile(path.value()))
    return leaderboardIntro + "\nlanded-results: none\nnext: frobbits seed-leaderboard-level-2-soft";
  // A ledger that is there but cannot be read is reported like an unresolvable root.
  auto text = corvane::files::readText(path.value());
  if (!text) return leaderboardIntro + "\nlanded-results: unavailable (" + text.error() + ")";
  return leaderboardIntro + "\nledger: " + path.value() + "\nlanded-results:\n" + text.value();
}

std::optional<std::int64_t> parsePositiveInt(std::string_view text) {
  auto value = corvane::intlex::readInteger(text, corvane::intlex::IntMode::Exact);
  // The value is tested before it is read, and "0" or "-3" parses but yields nullopt, just like
  // text that is no integer.
  if (value && *value > 0) return value;
  return std::nullopt;
}

}  // namespace frobbits::routes
