#pragma once
// Frobbits.Institution.Academy: the academy lane of the institution scheduler. One step picks at
// most one agent and the progression trial it is due for next (fewest recorded attempts first,
// roster order on ties), and runs that trial as a workboard job: admit, assign, run, close. The
// lane keeps no state; it reads the roster and the progression ledger anew on every step.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/types.hpp"

namespace frobbits::institution {

// The academy's own suite and ledger row.
using TrialSuite = academy::TrialSuite;
using ProgressionAttempt = academy::ProgressionAttempt;

// The academy services the lane goes through, one record so tests can run every branch on fixed
// reports. The defaults are the system's own: the suite table, the progression ledger, the
// eligibility rules, and the `academy-trial` word for the live trial.
struct AcademyServices {
  std::function<std::vector<TrialSuite>()> trialSuites;
  std::function<corvane::Result<std::vector<ProgressionAttempt>>()> readProgressionAttempts;
  std::function<bool(std::string_view agent, std::string_view suiteId, const std::vector<ProgressionAttempt>&)>
      progressionHasPassed;
  // A refusal text, or none when the agent may take the suite.
  std::function<std::optional<std::string>(const FrobbitOperator&, const TrialSuite&,
                                           const std::vector<ProgressionAttempt>&)>
      trialEligibility;
  std::function<std::string(const std::string& agent, const std::string& suiteId)> academyTrialRunRoute;
};
AcademyServices realAcademyServices();

// The academy's suites, progression ledger, passed test and trial eligibility, as the lane's
// services take them.
const std::vector<TrialSuite>& defaultTrialSuites();
corvane::Result<std::vector<ProgressionAttempt>> readLaneProgressionAttempts();
bool progressionPassed(std::string_view agent, std::string_view suiteId, const std::vector<ProgressionAttempt>& rows);
std::optional<std::string> eligibilityRefusal(const FrobbitOperator& agent, const TrialSuite& suite,
                                              const std::vector<ProgressionAttempt>& rows);

struct Candidate {
  FrobbitOperator agent;
  TrialSuite suite;
  std::int64_t attempt = 0;
};

// "academy-auto: unavailable" on an unreadable roster or ledger (both are read first), the idle
// line without a candidate, else the candidate's run.
std::string academyAutoStep(const AcademyServices& services = realAcademyServices());
std::optional<TrialSuite> nextSuite(const FrobbitOperator& agent, const std::vector<ProgressionAttempt>& rows,
                                    const AcademyServices& services);
std::optional<Candidate> nextCandidate(const std::vector<FrobbitOperator>& agents,
                                       const std::vector<ProgressionAttempt>& rows, const AcademyServices& services);
std::string runCandidate(const Candidate& candidate, const AcademyServices& services);
WorldJob academyJob(const std::string& jobId, const FrobbitOperator& agent, const TrialSuite& suite);
std::optional<ProgressionAttempt> latestAttempt(const FrobbitOperator& agent, const TrialSuite& suite,
                                                const std::vector<ProgressionAttempt>& rows);
// The lines joined by single blanks, cut to the first 1000 characters (code points).
std::string compact(std::string_view text);

}  // namespace frobbits::institution
