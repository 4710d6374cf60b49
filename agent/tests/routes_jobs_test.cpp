/*
 * Checks the text that the job routes produce, and the parser for positive counts, against exact
 * expected strings. The payload and view tests build jobs by hand and need no files. The route
 * tests create a ScratchWorld first, call the route before frobbit.config exists to get the
 * unavailable answer, then write files and call again, so the order of writes and calls within a
 * test is part of what it checks. Line counts guard the overall shape where only parts of a text
 * are compared.
 */
#include "frobbits/routes/jobs.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "frobbits/catalog.hpp"
#include "scratch_world.hpp"

namespace frobbits::routes {
namespace {

using frobbits::testing::ScratchWorld;

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(PayloadBlock, Forms) {
  // The blanks around the title and the negative risk are deliberate: both must reach the payload
  // unchanged. The empty skill list has to print as none.
  const WorldJob job{"j-1", " spaced title ", "open", Rank::Frobbit, {}, 5, 6, -2, "the deliverable"};
  const std::string named = workboardJobPayloadForOperator(job, "wrench");
  EXPECT_EQ(named,
            "FROBBITS_WORKBOARD_JOB_V1\njob-id: j-1\ntitle:  spaced title \nstatus: open\nrequired-rank: frobbit\n"
            "reward: 5\ncompute-budget: 6\nrisk: -2\nrequired-skills: none\ndeliverable: the deliverable\n"
            "assigned-operator: wrench\n"
            "operator-context: respond as this catalog frobbit/vadire identity for planning and deliverable shape\n"
            "brannock-agent: wrench\n\nReturn one compact line of fields, not a multiline report:\n"
            "job-id=j-1; operator=wrench; role=<frobbit|vadire>; status=<proposed|blocked|done>; "
            "deliverable=<summary>; next=<follow-up compiler-assist jobs or none>\n");
  // Ten job lines, three operator lines, a blank line and two reply lines make 16. The anonymous
  // form drops the three operator lines and has 13.
  EXPECT_EQ(lineCount(named), 16u);
  const std::string anonymous = workboardJobPayload(job);
  EXPECT_EQ(lineCount(anonymous), 13u);
  EXPECT_NE(anonymous.find("\njob-id=j-1; operator=<assigned>; role="), std::string::npos);
  EXPECT_EQ(anonymous.find("assigned-operator"), std::string::npos);
  // An operator name of a single blank still selects the named form; it is not treated as missing.
  EXPECT_EQ(lineCount(workboardJobPayloadForOperator(job, " ")), 16u);
  EXPECT_FALSE(named.ends_with("\n\n"));
  EXPECT_NE(workboardJobPayload(jobs()[0]).find("required-skills: implementation-planning, ml-architecture, budgeting\n"),
            std::string::npos);
}

TEST(JobViews, Renderers) {
  // No value given here is a kind, so the pacing-compiler in both views is worked out from the
  // job.
  const WorldJob job{"drill-x", "t", "assigned", Rank::Vadire, {}, 1, 2, 3, "d"};
  EXPECT_EQ(renderJob(job),
            "  drill-x: t\n    kind: pacing-compiler\n    status: assigned\n    required-rank: vadire\n    reward: 1\n"
            "    compute-budget: 2\n    risk: 3\n    required-skills: none\n    deliverable: d\n");
  // The one-line view leaves out the deliverable and ends without a newline, unlike renderJob, so
  // a caller that lists several has to add the line ends.
  EXPECT_EQ(renderWorkboardJob(job),
            "  drill-x: t kind=pacing-compiler status=assigned rank=vadire reward=1 budget=2 risk=3 skills=none");
}

TEST(JobViews, JobsListsTheCatalogueWithOrWithoutARoot) {
  ScratchWorld world;
  const std::string unavailable = jobsRoute();
  EXPECT_TRUE(unavailable.starts_with(
      "jobs:\nenvironment: unavailable (frobbit.config not found near executable or working directory)\n"
      "  gan-plan-001: design simple GAN implementation plan\n"));
  // Two heading lines, then 18 jobs of ten lines each, nine from the job view and one blank: 182
  // in all.
  EXPECT_EQ(lineCount(unavailable), 2u + 18u * 10u);
  EXPECT_TRUE(unavailable.ends_with("deliverable: Implement a JSON lines validator under a strict mirelant turn cap.\n\n"));
  world.write("frobbit.config", "runtime=r\n");
  EXPECT_TRUE(jobsRoute().starts_with("jobs:\nenvironment: ./.frobbits-evaluation\n"));
  // Listing jobs names the evaluation directory but must not create it.
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));
}

TEST(JobViews, LeaderboardOutcomes) {
  ScratchWorld world;
  EXPECT_EQ(leaderboardRoute(),
            leaderboardIntro +
                "\nlanded-results: unavailable (frobbit.config not found near executable or working directory)");
  world.write("frobbit.config", "runtime=r\n");
  // A missing log gives none and a hint for the next step. An empty log, below, gives the ledger
  // path and a bare heading instead.
  EXPECT_EQ(leaderboardRoute(), leaderboardIntro + "\nlanded-results: none\nnext: frobbits seed-leaderboard-level-2-soft");
  EXPECT_EQ(std::count(leaderboardIntro.begin(), leaderboardIntro.end(), '\n'), 4);
  world.write(".frobbits-evaluation/leaderboard-seed-level-2-soft.log", "");
  EXPECT_EQ(leaderboardRoute(), leaderboardIntro +
                                    "\nledger: ./.frobbits-evaluation/leaderboard-seed-level-2-soft.log\nlanded-results:\n");
  // The log is appended as it stands: a last line without a newline stays that way.
  world.write(".frobbits-evaluation/leaderboard-seed-level-2-soft.log", "record one\nno line end");
  EXPECT_TRUE(leaderboardRoute().ends_with("landed-results:\nrecord one\nno line end"));
}

// Accepted are leading blanks, enclosing parentheses, leading zeros and the 0x and 0o prefixes. A
// plus sign, fractions, exponents and trailing blanks are refused, as are zero and negatives. The
// 20-digit row is 2^64 + 3, which would wrap to 3, while the largest 64-bit signed value still
// passes.
TEST(ParsePositiveInt, Table) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {" 3", 3},   {"(3)", 3},    {"0x3", 3},  {"007", 7},  {"( 3 )", 3}, {"0o10", 8},
      {"0", {}},   {"-2", {}},    {"abc", {}}, {"3x", {}},  {"+3", {}},   {"2.5", {}},
      {"1e2", {}}, {"3 ", {}},    {"", {}},    {"   ", {}}, {"(3) ", {}},
      // Beyond 64 bits a count is refused instead of wrapping into a small one.
      {"18446744073709551619", {}},
      {"9223372036854775807", INT64_MAX},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parsePositiveInt(text), value) << text;
}

}  // namespace
}  // namespace frobbits::routes
