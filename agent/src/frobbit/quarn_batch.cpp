/*
 * Takes workboard jobs through Quarn as one batch and turns the replies into a work report. Each
 * step is a separate Quarn run whose reply text is parsed here, and nothing is kept between calls:
 * the submit replies give the job ids, rounds of status queries and work runs use those ids until
 * the jobs settle, and collecting comes last. The report is computed from the work replies alone,
 * by reading figures out of lines with known prefixes. Refusals and stalls travel back as error
 * texts.
 */
#include "frobbit/quarn_batch.hpp"

#include <algorithm>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/words.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbit {

using corvane::fail;
using corvane::Result;
using corvane::wrappingAdd;

std::string workboardBatchCharge() {
  return "You are processing Frobbits workboard jobs.\n"
         "Quarn batch transport requires each job answer to fit on the same JOB line.\n"
         "Return a concise single-line deliverable report for the single job in the payload.\n"
         "Use fields: job-id=<id>; role=<frobbit|vadire>; status=<proposed|blocked|done>; deliverable=<summary>; "
         "next=<follow-up jobs or none>.\n"
         "Do not claim to have edited files unless the payload explicitly provides an edit mechanism.\n"
         "For frobbit-ranked jobs, stay within compiler-assistance triage.\n"
         "For vadire-ranked jobs, produce implementation workflow output suitable for a later implementing worker.\n";
}

// The exit status is not consulted: a failed run gives text beginning "quarn exited nonzero: ",
// which parseJobId does not take for an acknowledgement, so it ends in the refusal with its whole
// text.
Result<SubmittedJob> submitOneWorkboardJob(const std::string& program, const BatchJob& job) {
  const auto reply = runQuarn(program, {"submit-job", "mirelant-chat/1", "batch-components/1", "any/1", "1",
                                        workboardBatchCharge(), job.second});
  if (auto id = parseJobId(reply.text)) return SubmittedJob{job.first, std::move(*id)};
  return fail("quarn submit-job refused for " + job.first + ": " + reply.text);
}

// The exit status is dropped here, so the text of a failed collect run is stored in the reply's
// place; isFailedQuarnRunText can tell them apart afterwards.
CollectedJob collectOne(const std::string& program, const SubmittedJob& job) {
  return {job.first, job.second, runQuarn(program, {"collect", job.second}).text};
}

// The exact match relies on runQuarn trimming a successful reply. The text of a failed status
// query equals none of the words, so that job counts as unfinished.
bool terminalState(std::string_view reply) {
  for (std::string_view state : {"done", "dead", "cancelled", "lost"})
    if (reply == state) return true;
  return false;
}

namespace {

// The integer reading rule of the batch figures: one literal with white space of any kind
// around it, hexadecimal and octal allowed, taken modulo 2^64.
std::optional<std::int64_t> figure(std::string_view text) {
  return corvane::intlex::readInteger(text, corvane::intlex::IntMode::Wrapping);
}

}  // namespace

// "worked 3" gives 3, while "worked 3 jobs", an empty reply or a failure text gives 0, which
// adaptiveWork treats as a stall.
std::int64_t workedCount(std::string_view reply) {
  const auto lines = corvane::lineFeedLines(reply);
  if (lines.empty()) return 0;
  const auto words = corvane::splitWords(lines.front());
  if (words.size() != 2 || words[0] != "worked") return 0;
  return figure(words[1]).value_or(0);
}

Result<std::vector<std::string>> adaptiveWork(const std::string& program, const std::vector<std::string>& quarnJobIds,
                                              std::int64_t roundBudget, std::vector<std::string> repliesNewestFirst) {
  for (;;) {
    bool allTerminal = true;
    // The query stands to the left of && on purpose: with the operands swapped, short-circuiting
    // would skip the remaining jobs after the first unfinished one.
    for (const auto& id : quarnJobIds)  // every round asks about every job before deciding
      allTerminal = terminalState(runQuarn(program, {"status", id}).text) && allTerminal;
    if (allTerminal) {
      std::reverse(repliesNewestFirst.begin(), repliesNewestFirst.end());
      return repliesNewestFirst;
    }
    // Tested after the status pass, so jobs finished by the last permitted work run still count. A
    // budget of 5 allows up to 5 work runs and 6 status passes.
    if (roundBudget < 1) return fail("quarn adaptive work did not terminate submitted jobs");
    auto reply = runQuarn(program, {"work", "--auto"}).text;
    if (workedCount(reply) < 1) return fail("quarn adaptive work stalled: " + reply);
    repliesNewestFirst.insert(repliesNewestFirst.begin(), std::move(reply));
    --roundBudget;
  }
}

Result<QuarnBatchResult> submitWorkboardBatchViaQuarn(const std::vector<BatchJob>& jobs) {
  // An empty batch gets a report of zeros without resolving Quarn, so it succeeds even where Quarn
  // is unavailable.
  if (jobs.empty()) return QuarnBatchResult{renderAdaptiveReports({}), {}};
  const auto quarn = resolveQuarnProgram();
  if (!quarn) return fail(quarn.error());
  const auto& program = quarn.value();
  std::vector<SubmittedJob> submitted;
  std::optional<std::string> firstRefusal;
  for (const auto& job : jobs) {  // every job is submitted, also after a refusal
    auto s = submitOneWorkboardJob(program, job);
    if (s) submitted.push_back(std::move(s.value()));
    else if (!firstRefusal) firstRefusal = s.error();
  }
  // One refusal fails the batch before any work run is started here, and the error names the first
  // refused job.
  if (firstRefusal) return fail(*firstRefusal);
  std::vector<std::string> ids;
  for (const auto& s : submitted) ids.push_back(s.second);
  // The budget grows with the batch: 3 accepted jobs allow 5 work runs.
  auto rounds = adaptiveWork(program, ids, static_cast<std::int64_t>(submitted.size()) + 2, {});
  if (!rounds) return fail(rounds.error());
  QuarnBatchResult result{renderAdaptiveReports(rounds.value()), {}};
  for (const auto& s : submitted) result.quarnBatchCollected.push_back(collectOne(program, s));
  return result;
}

std::string reportQuarnBatchOutcome(const std::string& quarnJobId, const std::string& status, std::int64_t score,
                                    const std::string& source) {
  const auto quarn = resolveQuarnProgram();
  if (!quarn) return "batch-feedback: unavailable: " + quarn.error();
  return runQuarn(quarn.value(), {"batch-feedback", quarnJobId, status, std::to_string(score), source}).text;
}

// A line whose value cannot be read is passed over, so a later line with the same key can still
// supply the figure.
std::int64_t metric(std::string_view key, std::string_view roundOutput) {
  for (const auto line : corvane::lineFeedLines(roundOutput)) {
    if (!corvane::isPrefixOf(key, line)) continue;
    auto rest = line.substr(key.size());
    // For a rest that is empty or all spaces the search gives npos; the minimum cuts that to the
    // length, as removing more than the view holds is undefined.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (auto value = figure(rest)) return *value;
  }
  return 0;
}

std::int64_t sumMetric(std::string_view key, const std::vector<std::string>& roundOutputs) {
  std::int64_t total = 0;
  for (const auto& output : roundOutputs) total = wrappingAdd(total, metric(key, output));
  return total;
}

// Capacity is the largest figure of a single round, while the other metrics add up: rounds with
// "worked 2" and "worked 3" and capacities 4 and 8 report 5 worked and capacity 8.
std::string renderAdaptiveReports(const std::vector<std::string>& roundOutputs) {
  std::int64_t worked = 0, capacity = 0;
  for (const auto& output : roundOutputs) {
    worked = wrappingAdd(worked, workedCount(output));
    capacity = std::max(capacity, metric("batch-work-capacity:", output));
  }
  const auto line = [](std::string_view label, std::int64_t n) { return std::string(label) + std::to_string(n) + "\n"; };
  return line("worked ", worked) + line("adaptive-rounds: ", static_cast<std::int64_t>(roundOutputs.size())) +
         line("batch-groups: ", sumMetric("batch-groups:", roundOutputs)) +
         line("batch-estimated-work: ", sumMetric("batch-estimated-work:", roundOutputs)) +
         line("batch-work-capacity: ", capacity) +
         line("batch-provider-calls: ", sumMetric("batch-provider-calls:", roundOutputs)) +
         line("batch-provider-failures: ", sumMetric("batch-provider-failures:", roundOutputs)) +
         line("batch-estimate-calls: ", sumMetric("batch-estimate-calls:", roundOutputs));
}

}  // namespace frobbit
