/*
 * Runs the assessments report and the agent roster against a scratch root and compares their text.
 * The fixture writes frobbit.config before each test so that both routes find a root, and log()
 * puts an assessment log where they read it. Expected roster entries are built with the
 * catalogue's own renderer, so these tests pin what the roster adds around an entry rather than
 * the entry itself. The last test leaves the fixture out in order to run without a configuration.
 */
#include "frobbits/assessments/commands.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::assessments {
namespace {

using frobbits::testing::ScratchWorld;

// One block of the log as the assessor writes it; `dimensions` are its "dimension-" lines.
std::string block(const std::string& op, const std::string& subject, const std::string& dimensions) {
  // The closing "---" follows `dimensions` directly, so that text must be empty or end with a line
  // break. The subject also names the evidence file, which keeps the blocks of one log apart.
  return "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: " + op + "\nassessor: criterion\nsubject-id: " + subject +
         "\nsubject-kind: drill\ntimestamp: 2026-12-27T06:00:00Z\nevidence-ref: ev-" + subject + ".txt\n" + dimensions +
         "---\n\n";
}

// A block under another heading. It has an operator and a closing line too, so only the heading
// can keep it out of the count.
const std::string kRecordBlock = "--- FROBBITS_ASSESSMENT_RECORD ---\noperator: wrench\ndimensions: x\n---\n\n";

class Reports : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  void log(const std::string& text) const { world_.write(".frobbits-evaluation/operator-assessments.log", text); }
  // The roster entry of one agent: from its two-blank heading to the empty line after it.
  static std::string entryOf(const std::string& roster, const std::string& name) {
    // The leading line break and the status label keep the name from matching inside other text.
    // An entry has an empty line of its own before "assessment-dimensions: ", so the search for
    // its end starts at that label. With the heading's break at 10 and the end found at 100,
    // characters 11 to 100 are returned, including the last line's break.
    const auto at = roster.find("\n  " + name + " (status: ");
    if (at == std::string::npos) return "<none>";
    return roster.substr(at + 1, roster.find("\n\n", roster.find("assessment-dimensions: ", at)) - at);
  }
  ScratchWorld world_;
};

TEST_F(Reports, AssessmentsOfAFreshRootAndOfALog) {
  EXPECT_EQ(assessmentsRoute(),
            "assessments:\n  qualitative judgement records from assess-drill and future rubric jobs\n  count: 0\n");
  // Reporting on a root without a log must not create the evaluation folder.
  EXPECT_FALSE(corvane::files::pathExists(world_.root() / ".frobbits-evaluation"));

  // Four blocks, of which two count: the record block has the wrong heading and the last one is
  // never closed. The scores of "wrench" are printed in the reverse of their order in the log.
  log(block("wrench", "drill-hs-101", "dimension-correctness: 8\ndimension-insight: 6\n") + kRecordBlock +
      block("quartz", "drill-hs-102", "") + "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: cut-short\n");
  EXPECT_EQ(assessmentsRoute(),
            "assessments:\n  qualitative judgement records from assess-drill and future rubric jobs\n  count: 2\n"
            "  wrench assessed by criterion\n    subject: drill-hs-101 (drill)\n    timestamp: 2026-12-27T06:00:00Z\n"
            "    dimensions: insight=6, correctness=8\n    evidence-ref: ev-drill-hs-101.txt\n\n"
            "  quartz assessed by criterion\n    subject: drill-hs-102 (drill)\n    timestamp: 2026-12-27T06:00:00Z\n"
            "    dimensions: none\n    evidence-ref: ev-drill-hs-102.txt\n\n");
}

TEST_F(Reports, RosterOfAFreshRootSeedsTheProfiles) {
  // The source is "persisted" although nothing was stored before the call: the route stores the
  // seed profiles first, as the read at the end confirms.
  std::string expected =
      "agents:\n  view: roster\n  profile-source: persisted\n  assessments: 0 landed (view: frobbits assessments)\n";
  for (const auto& seed : seedAgents())
    expected += catalog::renderOperator(seed) + "\n    assessment-dimensions: none\n\n";
  EXPECT_EQ(rosterRoute(), expected);
  EXPECT_EQ(workboard::readOperatorProfiles().value(), seedAgents());
}

// The floors of the means, per exact name and known dimension only.
TEST_F(Reports, RosterAverages) {
  // For "wrench" 7 and 8 give 7.5, floored to 7; counting the 0 of "Wrench" would give 5. For
  // "quartz" 0 and -1 give -0.5, floored to -1, where plain integer division would give 0.
  // "Correctness" and "speed" are not known dimensions and drop out.
  log(block("wrench", "d1", "dimension-correctness: 7\ndimension-Correctness: 1\n") +
      block("wrench", "d2", "dimension-correctness: 8\ndimension-speed: 3\n") +
      block("quartz", "d3", "dimension-insight: 0\ndimension-minimality: 10\n") +
      block("quartz", "d4", "dimension-insight: -1\n") + block("Wrench", "d5", "dimension-correctness: 0\n") +
      block("nobody", "d6", "dimension-formatting: 5\n"));
  const std::string roster = rosterRoute();
  // The header counts all six blocks, even those for names that have no entry in the roster.
  EXPECT_NE(roster.find("\n  assessments: 6 landed (view: frobbits assessments)\n"), std::string::npos);
  const std::pair<std::string, std::string> cases[] = {
      {"wrench", "correctness=7"},
      {"quartz", "minimality=10, insight=-1"},
      {"ledger", "none"},
  };
  for (const auto& [name, dims] : cases) {
    const std::string entry = entryOf(roster, name);
    EXPECT_TRUE(entry.ends_with("\n\n    assessment-dimensions: " + dims + "\n")) << name << ":\n" << entry;
  }
  EXPECT_EQ(roster.find("nobody"), std::string::npos);
}

TEST(ReportsWithoutConfiguration, AssessmentsFailAndTheRosterFallsBack) {
  ScratchWorld world;
  EXPECT_EQ(assessmentsRoute(),
            "assessments:\n  environment: unavailable\n  error: frobbit.config not found near executable or working directory\n");
  // Without a configuration the roster still answers, from the built-in catalogue and with no
  // assessments, while the assessments report gives the error. Neither call may leave a file
  // behind.
  const std::string roster = rosterRoute();
  EXPECT_TRUE(roster.starts_with("agents:\n  view: roster\n  profile-source: catalog\n"
                                 "  assessments: 0 landed (view: frobbits assessments)\n  wrench (status: frobbit)\n"))
      << roster;
  EXPECT_TRUE(roster.ends_with(catalog::renderOperator(seedAgents().back()) + "\n    assessment-dimensions: none\n\n"))
      << roster;
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::assessments
