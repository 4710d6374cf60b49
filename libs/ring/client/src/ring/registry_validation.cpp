/*
 * Admits or refuses a job by looking its keys up in small tables built on first use. checkJob
 * hands the body to checkJobBody, which picks the rule by the body's alternative; a reified body
 * goes on to checkReified and from there to validateReifiedTerm. Each step returns at its first
 * failure, so a later step can rely on the earlier ones having passed.
 */
#include "ring/registry_validation.hpp"

#include <algorithm>

#include "corvane/core/text.hpp"
#include "ring/typed_body.hpp"

namespace ring {

using corvane::fail;
using corvane::Result;
using corvane::success;

namespace {

bool member(const Key& key, const std::vector<Key>& table) { return std::find(table.begin(), table.end(), key) != table.end(); }

Result<void> checkReified(const ReifiedTerm& term) {
  if (!member(term.reifiedFunction, knownReifiedFunctions()))
    return fail("unknown reified function: " + renderKey(term.reifiedFunction));
  // Unknown input types are gathered before failing, so one message names them all in term order:
  // int/1, foo/1, bar/2 gives "unknown reified input type: foo/1 bar/2". An empty list passes here
  // and is judged by validateReifiedTerm.
  std::string unknownInputs;
  for (const auto& key : term.reifiedInputTypes) {
    if (member(key, knownReifiedTypes())) continue;
    if (!unknownInputs.empty()) unknownInputs += ' ';
    unknownInputs += renderKey(key);
  }
  if (!unknownInputs.empty()) return fail("unknown reified input type: " + unknownInputs);
  if (!member(term.reifiedOutputType, knownReifiedTypes()))
    return fail("unknown reified output type: " + renderKey(term.reifiedOutputType));
  // The closed flag has to be tested here, because validateReifiedTerm does not read it.
  if (!term.reifiedClosed) return fail("reified body is not closed");
  if (corvane::trimView(term.reifiedTerm).empty()) return fail("reified body is empty");
  return validateReifiedTerm(term);
}

}  // namespace

const std::vector<Key>& knownOperations() {
  static const std::vector<Key> keys = {{"echo", 1}, {"echo-charged", 1}, {"reified-compute", 1}, {"mirelant-chat", 1}};
  return keys;
}

const std::vector<Key>& knownStaticBodies() {
  static const std::vector<Key> keys = {{"echo", 1}, {"echo-charged", 1}};
  return keys;
}

Result<void> checkJobBody(const Job& job) {
  // A closure body implies no operation, so it skips this comparison and reaches the refusal at
  // the end.
  if (const auto implied = bodyOperation(job.jobBody); implied && *implied != job.jobOperation)
    return fail("body operation mismatch: " + renderKey(*implied) + " /= " + renderKey(job.jobOperation));
  if (const auto* named = std::get_if<NamedBody>(&job.jobBody))
    return member(named->key, knownOperations()) ? success() : fail("unknown named body: " + renderKey(named->key));
  if (const auto* fixed = std::get_if<StaticBody>(&job.jobBody))
    return member(fixed->key, knownStaticBodies()) ? success() : fail("unknown static body: " + renderKey(fixed->key));
  if (const auto* reified = std::get_if<ReifiedBody>(&job.jobBody)) return checkReified(reified->term);
  return fail("closure bodies are not admissible");
}

Result<void> checkJob(const Job& job) {
  if (job.jobId.empty()) return fail("missing job id");
  if (!member(job.jobOperation, knownOperations())) return fail("unknown operation: " + renderKey(job.jobOperation));
  if (auto body = checkJobBody(job); !body) return body;
  if (job.jobHeader != defaultHeader())
    return fail("header must be raw/1 (policy expanded client-side); got " + renderKey(job.jobHeader));
  if (job.jobBudget < 1) return fail("budget must be at least 1");
  return success();
}

}  // namespace ring
