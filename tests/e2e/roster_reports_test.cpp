// The `assessments` and `roster` reports through both programs, on a fresh world and after a
// judged drill turn has landed an assessment.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs both reports with a configuration but no landed assessments. The second program is given
// stray words and must print byte for byte what the first printed, so one comparison pins that the
// programs agree and that extra arguments change nothing.
TEST(RosterReports, FreshWorldAndBothPrograms) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto assessed = world.run("corvane-agent", {"assessments"});
  EXPECT_EQ(assessed.out,
            "assessments:\n  qualitative judgement records from assess-drill and future rubric jobs\n  count: 0\n\n");
  // This has to stay ahead of the roster runs: the roster report creates the evaluation directory,
  // as the agents.tsv check below shows, so the same check placed later would fail.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
  EXPECT_EQ(world.run("frobbits", {"assessments", "x"}).out, assessed.out);

  const auto roster = world.run("corvane-agent", {"roster"});
  EXPECT_TRUE(roster.out.starts_with("agents:\n  view: roster\n  profile-source: persisted\n"
                                     "  assessments: 0 landed (view: frobbits assessments)\n  wrench (status: frobbit)\n"))
      << roster.out;
  EXPECT_TRUE(roster.out.ends_with("\n\n    assessment-dimensions: none\n\n\n")) << roster.out;
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/agents.tsv"));
  EXPECT_EQ(world.run("corvane-agent", {"roster", "x", "y"}).out, roster.out);
  EXPECT_EQ(world.run("frobbits", {"roster"}).out, roster.out);
}

// The two reports treat a missing frobbit.config differently. The assessments report prints the
// error as its body, while the roster falls back to the catalog as profile source, mentions no
// error and writes no file.
TEST(RosterReports, WithoutConfiguration) {
  World world;
  EXPECT_EQ(world.run("corvane-agent", {"assessments"}).out,
            "assessments:\n  environment: unavailable\n"
            "  error: frobbit.config not found near executable or working directory\n\n");
  const auto roster = world.run("corvane-agent", {"roster"});
  EXPECT_TRUE(roster.out.starts_with("agents:\n  view: roster\n  profile-source: catalog\n"
                                     "  assessments: 0 landed (view: frobbits assessments)\n"))
      << roster.out;
  EXPECT_EQ(roster.out.find("error"), std::string::npos);
  EXPECT_TRUE(roster.written.empty());
}

// A drill judged by the assessor shows in both reports.
TEST(RosterReports, AJudgedDrillLands) {
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  world.mapProgram("pallex", (world.standins() / "pallex").string());
  // An assertion rather than an expectation, because each later check reads the record this drill
  // lands. If the drill fails, the test stops here instead of reporting several misleading misses.
  ASSERT_TRUE(world.run("frobbits", {"assess-drill", "drill-hs-101"}).out.starts_with("assess-drill: ok\n"));
  const std::string assessed = world.run("corvane-agent", {"assessments"}).out;
  EXPECT_NE(assessed.find("  count: 1\n  wemble assessed by criterion\n    subject: drill-hs-101 (drill)\n"),
            std::string::npos)
      << assessed;
  EXPECT_NE(assessed.find("\n    dimensions: insight=6, formatting=9, minimality=7, correctness=8\n"
                          "    evidence-ref: drill-assess-drill-hs-101-transcript.txt\n\n\n"),
            std::string::npos)
      << assessed;
  // wemble has no profile: the assessment counts, and no entry shows it.
  const std::string roster = world.run("corvane-agent", {"roster"}).out;
  EXPECT_NE(roster.find("\n  assessments: 1 landed (view: frobbits assessments)\n"), std::string::npos) << roster;
  // The dimension scores were matched in the assessments report above, so their absence here shows
  // that the roster raised its total to 1 without printing the scores under any agent.
  EXPECT_EQ(roster.find("correctness="), std::string::npos) << roster;
}

}  // namespace
}  // namespace corvane::e2e
