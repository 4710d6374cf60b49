#pragma once
// Frobbits.Evolution: the provider-call arithmetic of the evolution session and the commands that
// open, close and show it. A batch of jobs reserves calls before it is dispatched and settles the
// calls the batch tool reports as used.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"
#include "frobbits/evolution/session.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workboard/dispatch.hpp"

namespace frobbits::evolution {

// The first line that begins with `label` at its first character and whose rest, leading blanks
// dropped, reads wholly as one integer (white space before it, nothing after it).
std::optional<std::int64_t> readMetric(std::string_view label, std::string_view report);
// "batch-provider-calls:" plus "batch-estimate-calls:" (when present) of the report; the
// fallback when the provider figure is missing.
std::int64_t observedProviderCalls(std::int64_t fallback, std::string_view report);
// The calls a batch of n jobs reserves: n for 0 and 1, n plus one per twelve jobs or part of
// twelve from 2 on, 0 below 0.
std::int64_t providerCallReservation(std::int64_t jobs);
// The most jobs whose reservation fits into the remaining calls.
std::int64_t maxJobsForProviderCalls(std::int64_t remaining);
// The header line and the session's eight value lines, each ended by a line feed.
std::string renderSession(std::string_view header, const EvolutionSession& session);

std::string evolutionStartRoute(std::string_view allocation);
std::string evolutionCloseRoute();

// The workboard services one batch goes through; the defaults are the real ones, so tests can
// run the selection and the accounting on fixed boards and reports.
struct EvolutionBoard {
  std::function<corvane::Result<std::string>()> ensureReady;
  std::function<std::vector<WorldJob>()> mergedJobs;
  std::function<std::vector<WorldJob>()> assignedJobs;
  std::function<std::string(const std::string& jobId)> autoAssign;
  std::function<workboard::DispatchOutcome(const std::vector<WorldJob>&)> dispatch;
};
EvolutionBoard realEvolutionBoard();

// `evolution-step` and `evolution-run` (their texts name evolution-step): checks the count and
// the stored session, then runs one batch.
std::string evolutionStepRoute(std::string_view maximumJobs, const EvolutionBoard& board = realEvolutionBoard());
// Tops up the assigned production jobs by auto-assigning open ones, selects what the count and
// the remaining calls allow, reserves, dispatches and settles the calls the batch tool reported.
std::string runEvolutionBatch(std::int64_t maximumJobs, const EvolutionSession& session,
                              const EvolutionBoard& board = realEvolutionBoard());
// `evolution-status`: the session lines (or "none") and the waiting production jobs.
std::string evolutionStatusRoute(const EvolutionBoard& board = realEvolutionBoard());

}  // namespace frobbits::evolution
