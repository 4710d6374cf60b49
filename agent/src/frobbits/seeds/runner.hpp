#pragma once
// Frobbits.Seeds.Runner: puts the seed questions and scenarios to Pallex and turns the replies
// into scored turn records. The level-1 run and the serial level-2 runner work in the calling
// thread; the forked level-2 runner starts one thread per scenario and lets one Pallex call
// through at a time. A failure to start the resolver or Pallex escapes the level-1 run and the
// serial runner (it ends the command); the forked runner keeps it as that scenario's error.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/types.hpp"

namespace frobbits::seeds {

// One level-2 job: charge and prompt to an error text or the parsed reply.
using SeedScenarioRunner = std::function<frobbit::PallexJob(const std::string& charge, const std::string& prompt)>;

// How many Pallex calls a forked run lets through at once.
inline constexpr std::ptrdiff_t seedParallelWidth = 1;

// The turn of one reply: the report is the reply's best section block (else the whole
// artifact), trimmed; the structure flag and the three counts are taken on that report.
SeedScenarioTurn seedScenarioTurn(const SeedScenario& scenario, const frobbit::PallexSubmitResult& result);
// An error becomes "<label>: <error>"; a reply becomes its turn.
SeedScenarioAttempt seedScenarioAttempt(std::string_view label, const SeedScenario& scenario,
                                        const frobbit::PallexJob& outcome);

// Every question through the level-1 turn, in order. The first error ends the run and is its
// result, unchanged; the turns made so far are dropped. `done` (newest first) is put in front,
// reversed.
corvane::Result<std::vector<SeedTurn>> runSeedTurns(const std::vector<SeedQuestion>& questions,
                                                    std::vector<SeedTurn> done = {});
// One attempt per scenario, one call after another in this thread; errors do not stop the run.
std::vector<SeedScenarioAttempt> runSeedScenarioAttemptsSerialWith(std::string_view label,
                                                                   const SeedScenarioRunner& runner,
                                                                   const std::vector<SeedScenario>& scenarios,
                                                                   std::vector<SeedScenarioAttempt> done = {});
// One attempt per scenario, each call in a thread of its own behind a semaphore of width
// seedParallelWidth; an exception in a call becomes that scenario's error. Scenario order.
std::vector<SeedScenarioAttempt> runSeedScenarioAttemptsWith(std::string_view label, const SeedScenarioRunner& runner,
                                                             const std::vector<SeedScenario>& scenarios);

std::vector<SeedScenarioTurn> seedAttemptTurns(const std::vector<SeedScenarioAttempt>& attempts);
std::vector<std::string> seedAttemptErrors(const std::vector<SeedScenarioAttempt>& attempts);
// A forked run folded: the first error (label included), or every turn.
corvane::Result<std::vector<SeedScenarioTurn>> runSeedScenariosWith(std::string_view label,
                                                                    const SeedScenarioRunner& runner,
                                                                    const std::vector<SeedScenario>& scenarios);
// The same with the deep turn and the label "deep-submit-job".
corvane::Result<std::vector<SeedScenarioTurn>> runSeedScenarios(const std::vector<SeedScenario>& scenarios);

}  // namespace frobbits::seeds
