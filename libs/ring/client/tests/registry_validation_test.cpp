/*
 * Pins which failure checkJob and checkJobBody report for a job, down to the exact text. Helpers
 * build a passing job or term, small wrappers spoil one field, and the result is flattened to a
 * string that a table row can compare. Rows with several faults at once fix the order of the
 * checks: id, then operation, then body, then header. A reified body has an order of its own,
 * which ends in validateReifiedTerm.
 */
#include "ring/registry_validation.hpp"

#include <gtest/gtest.h>

#include "ring/typed_body.hpp"

namespace ring {
namespace {

using corvane::textform::show;

// Agrees with the ring-demo entry in each part: int and bool in, text out, closed, and a text
// equal to the function's name. A row that uses it fails, if at all, for a reason outside the
// term.
const ReifiedTerm goodTerm{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo"};

// A job that passes every check; each row changes what it needs.
Job job(Key operation, JobBody body) {
  Job j;
  j.jobId = "j1";
  j.jobOperation = std::move(operation);
  j.jobBody = std::move(body);
  j.jobContract = {"any", 1};
  // The lowest budget that passes; the table below has 0 and -5 refused.
  j.jobBudget = 1;
  j.jobHeader = {"raw", 1};
  return j;
}

// The function comes last here so that it can default to ring-demo/1, although ReifiedTerm takes
// it first.
ReifiedTerm term(std::vector<Key> inputs, Key output, bool closed, std::string text, Key function = {"ring-demo", 1}) {
  return {std::move(function), std::move(inputs), std::move(output), closed, std::move(text)};
}

std::string outcome(const corvane::Result<void>& r) { return r ? "ok" : r.error(); }

TEST(RegistryValidation, CheckJob) {
  const Key echo{"echo", 1};
  const Key reified{"reified-compute", 1};
  // Each wrapper changes its own copy of the job. The comma expression yields j as an lvalue, but
  // the deduced return type drops the reference, so the caller gets a value and wrappers can be
  // nested.
  const auto withId = [](Job j, std::string id) { return (j.jobId = std::move(id), j); };
  const auto withBudget = [](Job j, std::int64_t budget) { return (j.jobBudget = budget, j); };
  const auto withHeader = [](Job j, Key header) { return (j.jobHeader = std::move(header), j); };
  // Among the reified rows, f/1 is reported although its input, output, closed flag and text are
  // wrong too, so the function is checked first. Output goes before closed, and closed before
  // blank text. Unknown inputs are gathered instead of stopping at the first: int/1, float/1,
  // bool/1, list/2 gives "float/1 list/2", and a repeated float/1 is named twice.
  const struct {
    const char* what;
    Job job;
    std::string out;
  } cases[] = {
      {"empty id first", withBudget(withId(job({"foo", 1}, ClosureBody{""}), ""), 0), "missing job id"},
      {"blank id passes", withId(job(echo, NamedBody{echo}), " "), "ok"},
      {"unknown operation before body", job({"foo", 1}, ClosureBody{""}), "unknown operation: foo/1"},
      {"named body of an unknown operation", job({"foo", 1}, NamedBody{{"foo", 1}}), "unknown operation: foo/1"},
      {"body before header", withHeader(job(echo, ClosureBody{"x"}), {"conjunction", 1}), "closure bodies are not admissible"},
      {"static mismatch", job(echo, StaticBody{{"echo-charged", 1}}), "body operation mismatch: echo-charged/1 /= echo/1"},
      {"named mismatch", job(echo, NamedBody{{"echo-charged", 1}}), "body operation mismatch: echo-charged/1 /= echo/1"},
      {"reified on echo", job(echo, ReifiedBody{goodTerm}), "body operation mismatch: reified-compute/1 /= echo/1"},
      {"unknown static", job(reified, StaticBody{reified}), "unknown static body: reified-compute/1"},
      {"echo/2", job({"echo", 2}, NamedBody{{"echo", 2}}), "unknown operation: echo/2"},
      {"echo/-1", job({"echo", -1}, NamedBody{{"echo", -1}}), "unknown operation: echo/-1"},
      {"header raw/2", withHeader(job(echo, NamedBody{echo}), {"raw", 2}),
       "header must be raw/1 (policy expanded client-side); got raw/2"},
      {"header RAW/1", withHeader(job(echo, NamedBody{echo}), {"RAW", 1}),
       "header must be raw/1 (policy expanded client-side); got RAW/1"},
      {"budget 1", job(echo, NamedBody{echo}), "ok"},
      {"budget 0", withBudget(job(echo, NamedBody{echo}), 0), "budget must be at least 1"},
      {"budget -5", withBudget(job(echo, NamedBody{echo}), -5), "budget must be at least 1"},
      {"static echo-charged", job({"echo-charged", 1}, StaticBody{{"echo-charged", 1}}), "ok"},
      {"chat", job({"mirelant-chat", 1}, NamedBody{{"mirelant-chat", 1}}), "ok"},
      {"chat static", job({"mirelant-chat", 1}, StaticBody{{"mirelant-chat", 1}}), "unknown static body: mirelant-chat/1"},
      {"reified passes", job(reified, ReifiedBody{goodTerm}), "ok"},
      {"unknown function", job(reified, ReifiedBody{term({{"float", 1}}, {"x", 1}, false, "", {"f", 1})}),
       "unknown reified function: f/1"},
      {"unknown inputs all named", job(reified, ReifiedBody{term({{"int", 1}, {"float", 1}, {"bool", 1}, {"list", 2}}, {"text", 1}, true, "ring-demo")}),
       "unknown reified input type: float/1 list/2"},
      {"unknown input twice", job(reified, ReifiedBody{term({{"float", 1}, {"float", 1}}, {"text", 1}, true, "ring-demo")}),
       "unknown reified input type: float/1 float/1"},
      {"output before closed", job(reified, ReifiedBody{term({{"int", 1}}, {"float", 1}, false, "ring-demo")}),
       "unknown reified output type: float/1"},
      {"closed before empty", job(reified, ReifiedBody{term({}, {"text", 1}, false, "")}), "reified body is not closed"},
      {"blank term", job(reified, ReifiedBody{term({}, {"text", 1}, true, " \n \n")}), "reified body is empty"},
      {"then the term validation", job(reified, ReifiedBody{term({}, {"text", 1}, true, "ring-demo")}),
       R"(reified input types mismatch: expected [("int",1),("bool",1)], got [])"},
  };
  // Several rows expect the same text, so the label is what tells them apart when one fails.
  for (const auto& c : cases) EXPECT_EQ(outcome(checkJob(c.job)), c.out) << c.what;
}

TEST(RegistryValidation, PassingJobsPassWhateverTheirOtherFields) {
  Job j = job({"echo", 1}, NamedBody{{"echo", 1}});
  // Contract, live flag, charge and payload take no part in the verdict on an echo job, not even a
  // negative contract version or a lone quote as payload.
  j.jobContract = {"nonsense", -7};
  j.jobLive = true;
  j.jobCharge = "anything\n";
  j.jobPayload = "\"";
  EXPECT_EQ(outcome(checkJob(j)), "ok");
}

TEST(RegistryValidation, CheckJobBodyAlone) {
  // The operation table is consulted by checkJob, not by checkJobBody, so one and the same job
  // gives two different messages.
  EXPECT_EQ(outcome(checkJobBody(job({"foo", 1}, NamedBody{{"foo", 1}}))), "unknown named body: foo/1");
  EXPECT_EQ(outcome(checkJob(job({"foo", 1}, NamedBody{{"foo", 1}}))), "unknown operation: foo/1");
  // A body that passes every reified step returns what validateReifiedTerm returns.
  const std::vector<ReifiedTerm> terms = {
      goodTerm,
      term({{"int", 1}, {"bool", 1}}, {"bool", 1}, true, "ring-demo"),
      term({{"int", 1}}, {"bool", 1}, true, "ring-demo", {"function-graph-demo", 1}),
      term({{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo ")};
  for (const auto& t : terms) {
    // The expected result is computed instead of written out: the test ties the two functions to
    // each other, whatever the wording of a refusal.
    const auto expected = validateReifiedTerm(t);
    EXPECT_EQ(outcome(checkJobBody(job({"reified-compute", 1}, ReifiedBody{t}))), outcome(expected)) << show(t);
  }
  EXPECT_EQ(knownOperations(),
            (std::vector<Key>{{"echo", 1}, {"echo-charged", 1}, {"reified-compute", 1}, {"mirelant-chat", 1}}));
  // Shorter than the list of operations, which is why reified-compute/1 and mirelant-chat/1 are
  // refused as static bodies in the table above.
  EXPECT_EQ(knownStaticBodies(), (std::vector<Key>{{"echo", 1}, {"echo-charged", 1}}));
}

}  // namespace
}  // namespace ring
