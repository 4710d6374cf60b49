/*
 * Chooses one agent and its next progression trial, runs the trial and records the outcome on the
 * workboard. academyAutoStep loads the roster and ledger, nextCandidate ranks the eligible pairs
 * with the help of nextSuite, and runCandidate takes the winner through admission, assignment,
 * trial and closing. Suites, ledger, eligibility and the trial itself are reached through
 * AcademyServices, while the roster and workboard are called directly. Attempt numbers are counted
 * from ledger rows, so the ledger decides both the order of agents and the job ids.
 */
#include "frobbits/institution/academy.hpp"

#include <algorithm>

#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/academy/progression.hpp"
#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/submit.hpp"

namespace frobbits::institution {

const std::vector<TrialSuite>& defaultTrialSuites() { return academy::trialSuites(); }

corvane::Result<std::vector<ProgressionAttempt>> readLaneProgressionAttempts() {
  return academy::readProgressionAttempts();
}

bool progressionPassed(std::string_view agent, std::string_view suiteId, const std::vector<ProgressionAttempt>& rows) {
  return academy::progressionHasPassed(agent, suiteId, rows);
}

// The sense is inverted here: a successful decision becomes an empty optional, and a value means
// refusal. nextCandidate therefore skips an agent when this returns something.
std::optional<std::string> eligibilityRefusal(const FrobbitOperator& agent, const TrialSuite& suite,
                                              const std::vector<ProgressionAttempt>& rows) {
  const auto decided = academy::trialEligibility(agent, suite, rows);
  if (decided) return std::nullopt;
  return decided.error();
}

// The lambda around defaultTrialSuites returns by value, so each call hands out a copy of the
// suite table.
AcademyServices realAcademyServices() {
  return AcademyServices{
      [] { return defaultTrialSuites(); }, &readLaneProgressionAttempts, &progressionPassed, &eligibilityRefusal,
      [](const std::string& agent, const std::string& suiteId) { return router::academyTrial({agent, suiteId}); }};
}

// Rank selects the suite. A Frobbit gets the advanced suite until the ledger shows a pass, then
// the vadire qualification; a Vadire has nothing left to take. An id absent from the suite table
// also yields none, which leaves the agent out of this step.
std::optional<TrialSuite> nextSuite(const FrobbitOperator& agent, const std::vector<ProgressionAttempt>& rows,
                                    const AcademyServices& services) {
  std::string id;
  switch (agent.operatorRank) {
    case Rank::PreFrobbit:
      id = "frobbit-foundation-suite";
      break;
    case Rank::Frobbit:
      id = services.progressionHasPassed(agent.operatorName, "frobbit-advanced-suite", rows)
               ? "vadire-qualification-suite"
               : "frobbit-advanced-suite";
      break;
    case Rank::Vadire:
      return std::nullopt;
  }
  for (const auto& suite : services.trialSuites())
    if (suite.trialSuiteId == id) return suite;
  return std::nullopt;
}

// The attempt number is one more than the ledger rows for that agent and suite, whatever their
// outcome. With eligible agents at 2, 0 and 0 rows, the attempts are 3, 1 and 1, and the second
// agent is chosen because the stable sort keeps roster order.
std::optional<Candidate> nextCandidate(const std::vector<FrobbitOperator>& agents,
                                       const std::vector<ProgressionAttempt>& rows, const AcademyServices& services) {
  std::vector<Candidate> candidates;
  for (const auto& agent : agents) {
    const auto suite = nextSuite(agent, rows, services);
    if (!suite || services.trialEligibility(agent, *suite, rows)) continue;
    std::int64_t attempt = 1;
    for (const auto& row : rows)
      if (row.progressionOperator == agent.operatorName && row.progressionSuite == suite->trialSuiteId) ++attempt;
    candidates.push_back({agent, *suite, attempt});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.attempt < b.attempt; });
  if (candidates.empty()) return std::nullopt;
  return candidates.front();
}

// Rank and skills are taken from the agent, not from the suite. The values are positional, so
// their order must follow WorldJob's declaration.
WorldJob academyJob(const std::string& jobId, const FrobbitOperator& agent, const TrialSuite& suite) {
  return WorldJob{jobId,
                  suite.trialSuiteTitle,
                  "open",
                  agent.operatorRank,
                  agent.operatorSkills,
                  0,
                  25,
                  5,
                  "persisted trial evidence and promotion decision"};
}

// Later matches replace earlier ones, so "latest" means last in the order of rows; no date is
// compared.
std::optional<ProgressionAttempt> latestAttempt(const FrobbitOperator& agent, const TrialSuite& suite,
                                                const std::vector<ProgressionAttempt>& rows) {
  std::optional<ProgressionAttempt> last;
  for (const auto& row : rows)
    if (row.progressionOperator == agent.operatorName && row.progressionSuite == suite.trialSuiteId) last = row;
  return last;
}

// The cut comes after joining, so the separating blanks count towards the 1000. Counting code
// points keeps a multi-byte character from being split.
std::string compact(std::string_view text) {
  std::string joined;
  const auto lines = corvane::files::splitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? " " : "") + lines[i];
  return corvane::utf8::take(joined, 1000);
}

// A third attempt by agent a1 at the advanced suite gets the id
// academy-a1-frobbit-advanced-suite-3. If admission does not report ok, its text is returned as it
// stands and no trial is run.
std::string runCandidate(const Candidate& c, const AcademyServices& services) {
  const std::string jobId =
      "academy-" + c.agent.operatorName + "-" + c.suite.trialSuiteId + "-" + std::to_string(c.attempt);
  const auto admitted = workboard::admitJobs("academy-auto", {academyJob(jobId, c.agent, c.suite)});
  // Judged by the first line alone: an agent name may hold any word.
  if (!admitted.starts_with("academy-auto: ok\n")) return admitted;
  (void)workboard::workboardAssignRoute(c.agent.operatorName, jobId);
  const auto report = services.academyTrialRunRoute(c.agent.operatorName, c.suite.trialSuiteId);
  std::string evidence;
  // The ledger is read again because the rows used to choose the candidate predate this trial. If
  // it cannot be read or holds no matching row, the evidence stays empty.
  if (const auto rows = services.readProgressionAttempts(); rows)
    if (const auto last = latestAttempt(c.agent, c.suite, *rows)) evidence = last->progressionEvidence;
  const std::string stamp = workboard::currentStamp();
  // A report without the passed marker closes the job as "returned", whatever the cause.
  const std::string status = report.find("academy-trial: passed") != std::string::npos ? "completed" : "returned";
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    // The callback changes its own copy of the row and returns it; fields not set here keep their
    // values. The event appended afterwards carries the same stamp, status and evidence.
    row.rowStatus = status;
    row.rowUpdated = stamp;
    row.rowResultRef = compact(report);
    row.rowEvidenceRef = evidence;
    row.rowNotes = "academy progression trial; failed trials remain eligible for rescheduling";
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, status, c.agent.operatorName, evidence,
                                        "suite=" + c.suite.trialSuiteId);
  return "academy-auto: " + status + "\njob-id: " + jobId + "\n" + report + "\n";
}

// When both reads fail, the roster's error is the one reported.
std::string academyAutoStep(const AcademyServices& services) {
  const auto agents = workboard::agentsIO();
  const auto rows = services.readProgressionAttempts();
  if (!agents) return "academy-auto: unavailable\nerror: " + agents.error();
  if (!rows) return "academy-auto: unavailable\nerror: " + rows.error();
  const auto candidate = nextCandidate(*agents, *rows, services);
  if (!candidate) return "academy-auto: idle; no currently eligible progression trial";
  return runCandidate(*candidate, services);
}

}  // namespace frobbits::institution
