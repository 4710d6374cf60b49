/*
 * Checks a report that merges the replies of several work rounds into one text, and the readers
 * that take single numbers out of such a text. The report uses the labels that the readers look
 * for, so the first test feeds it back to them and expects the same totals. A missing or
 * unreadable number counts as 0 and is no error.
 */
#include "frobbit/quarn_batch.hpp"

#include <gtest/gtest.h>

namespace frobbit {
namespace {

// The first reply has no failure line and the second no estimate lines, so the totals also cover a
// metric that one round leaves out.
const std::vector<std::string> kTwoRounds = {
    "worked 3\nbatch-groups: 2\nbatch-estimated-work: 10\nbatch-work-capacity: 4\nbatch-provider-calls: 3\n"
    "batch-estimate-calls: 1",
    "worked 2\nbatch-groups: 1\nbatch-work-capacity: 6\nbatch-provider-calls: 2\nbatch-provider-failures: 1",
};

// The colon is part of the label that is searched for.
const char* const kKeys[] = {"batch-groups:", "batch-estimated-work:", "batch-work-capacity:", "batch-provider-calls:",
                             "batch-provider-failures:", "batch-estimate-calls:"};

TEST(QuarnBatchReport, TwoRoundsAndTheEmptyList) {
  const auto report = renderAdaptiveReports(kTwoRounds);
  // Most figures are sums: worked 3 + 2 = 5, groups 2 + 1 = 3, calls 3 + 2 = 5. Capacity is the
  // largest value, max(4, 6) = 6, and the rounds are the number of replies.
  EXPECT_EQ(report,
            "worked 5\nadaptive-rounds: 2\nbatch-groups: 3\nbatch-estimated-work: 10\nbatch-work-capacity: 6\n"
            "batch-provider-calls: 5\nbatch-provider-failures: 1\nbatch-estimate-calls: 1\n");
  // The report reads back by its own rules.
  EXPECT_EQ(workedCount(report), 5);
  for (const char* key : kKeys) EXPECT_EQ(metric(key, report), key == std::string("batch-work-capacity:") ? 6 : sumMetric(key, kTwoRounds)) << key;
  EXPECT_EQ(renderAdaptiveReports({}),
            "worked 0\nadaptive-rounds: 0\nbatch-groups: 0\nbatch-estimated-work: 0\nbatch-work-capacity: 0\n"
            "batch-provider-calls: 0\nbatch-provider-failures: 0\nbatch-estimate-calls: 0\n");
  // Capacity never goes below 0; sums may.
  const auto negative = renderAdaptiveReports({"worked 1\nbatch-work-capacity: -3\nbatch-groups: -2", "worked 1\nbatch-work-capacity: -1"});
  EXPECT_NE(negative.find("batch-work-capacity: 0\n"), std::string::npos);
  // The second reply has no groups line, so the sum is -2 + 0.
  EXPECT_NE(negative.find("batch-groups: -2\n"), std::string::npos);
}

TEST(QuarnBatchReport, MetricReadingTable) {
  // The label must start its line in exact case, and the rest of the line must be one whole
  // number. Parentheses, a minus sign and hexadecimal are accepted; a plus sign, a fraction and an
  // exponent are not. The first readable line wins: "7 x" is passed over for 4. A value of 2^64 +
  // 1 wraps around to 1.
  const struct {
    std::string output;
    std::int64_t value;
  } cases[] = {
      {"batch-groups:7", 7},
      {"batch-groups:\t7", 7},
      {"batch-groups: (5)", 5},
      {"batch-groups: 0x10", 16},
      {"batch-groups: -2", -2},
      {"batch-groups: 7\r", 7},
      {"batch-groups: +5", 0},
      {"batch-groups: 1.5", 0},
      {"batch-groups: 1e3", 0},
      {"  batch-groups: 7", 0},
      {"Batch-groups: 7", 0},
      {"batch-groups: 7 x\nbatch-groups: 4", 4},
      {"batch-groups: 2\nbatch-groups: 9", 2},
      {"batch-groups: 18446744073709551617", 1},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(metric("batch-groups:", c.output), c.value) << c.output;
  // The sum wraps around from the largest value to the smallest. A plain signed addition would be
  // undefined here.
  EXPECT_EQ(sumMetric("batch-groups:", {"batch-groups: 9223372036854775807", "batch-groups: 1"}), INT64_MIN);
}

TEST(QuarnBatchReport, WorkedCountAndTerminalStates) {
  // The count must stand on the first line with nothing after it, so "worked 2 jobs" and a "worked
  // 5" on the second line both give 0.
  const struct {
    std::string reply;
    std::int64_t count;
  } cases[] = {
      {"worked 2\nbatch-groups: 1", 2}, {"worked 0", 0},       {"worked 2 jobs", 0}, {"worked", 0},
      {"done\nworked 5", 0},            {"", 0},               {"worked\t(3)", 3},   {"Worked 2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(workedCount(c.reply), c.count) << c.reply;
  for (const char* t : {"done", "dead", "cancelled", "lost"}) EXPECT_TRUE(terminalState(t)) << t;
  for (const char* t : {"Done", "done.", "running", "", "queued"}) EXPECT_FALSE(terminalState(t)) << t;
}

TEST(QuarnBatchReport, ResultRecordAndCharge) {
  const QuarnBatchResult r{"worked 1\n", {{"job-1", "q-1", "{\"output\":\"a\"}"}}};
  EXPECT_EQ(corvane::textform::show(r),
            R"(QuarnBatchResult {quarnBatchWorkReport = "worked 1\n", quarnBatchCollected = [("job-1","q-1","{\"output\":\"a\"}")]})");
  // At precedence 11, that of a function argument, the record is put in parentheses.
  EXPECT_EQ(corvane::textform::showAt(11, r).front(), '(');
  QuarnBatchResult other = r;
  // One added blank in the last part of a collected entry must be enough to make two results
  // differ.
  std::get<2>(other.quarnBatchCollected[0]) += " ";
  EXPECT_TRUE(r != other);
  EXPECT_TRUE(r == QuarnBatchResult(r));
  const auto charge = workboardBatchCharge();
  EXPECT_EQ(std::count(charge.begin(), charge.end(), '\n'), 7);
  EXPECT_EQ(charge.back(), '\n');
}

}  // namespace
}  // namespace frobbit
