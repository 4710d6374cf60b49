/*
 * Checks the text of the level one and level two run reports and of the gearbox blocks. Turns and
 * attempts are built by hand, so only rendering is under test. Each run renderer takes a result: a
 * list of turns gives scores and a transcript, and a failure gives the error text under the same
 * opening lines. Level one measures its score against the whole catalogue, level two against the
 * scenarios it received.
 */
#include <gtest/gtest.h>

#include <string>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/leaderboard.hpp"
#include "frobbits/seeds/render2.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {
namespace {

using catalog::seedLevel1;
using catalog::seedLevel2;
using Outcome = Either<std::string, SeedScenarioTurn>;

// These five lines follow the status line in successful and failed reports alike, so both are
// compared with this one list.
const std::vector<std::string> kLevel1Head = {"operator: wemble", "backend: mirelant via frobbit/pallex/quarn submit-job",
                                              "header: seed-level-1/1", "contract: seed-answer/1",
                                              "mode: one-question-at-a-time"};

TEST(SeedRunReports, LevelOne) {
  std::vector<SeedTurn> turns;
  for (const auto& q : seedLevel1()) turns.push_back({q, q.seedExpected, true});
  // Question 7 becomes the one miss, which gives 19 of 20 and the "(miss)" mark on its transcript
  // line.
  turns[6] = {seedLevel1()[6], "bishop", false};
  const std::string ok = renderSeedRun(turns);
  auto lines = blockLines(ok);
  // Nine heading lines, 20 answers and the closing empty line make 30, and answer 7 stands at
  // index 8 + 7 = 15. Stopping here on a wrong count protects the indexing below.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "seed-run-level-1: ok");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6), kLevel1Head);
  EXPECT_EQ(lines[6], "questions: 20");
  EXPECT_EQ(lines[7], "score: 19/20");
  EXPECT_EQ(lines[8], "transcript:");
  EXPECT_EQ(lines[15], "7. bishop (miss)");
  EXPECT_TRUE(ok.ends_with("20. no\n\n"));

  // Fewer turns still count against the whole catalogue.
  EXPECT_TRUE(renderSeedRun(std::vector<SeedTurn>{}).ends_with("questions: 20\nscore: 0/20\ntranscript:\n\n"));
  EXPECT_NE(renderSeedRun(std::vector<SeedTurn>{turns[0]}).find("\nscore: 1/20\n"), std::string::npos);

  // The line break in the error is passed on unchanged, so the report has 1 + 5 + 2 = 8 lines.
  const std::string failed = renderSeedRun(corvane::fail("pallex submit-job failed: a\nb"));
  lines = blockLines(failed);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "seed-run-level-1: failed");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6), kLevel1Head);
  EXPECT_EQ(failed.substr(failed.find("error: ")), "error: pallex submit-job failed: a\nb\n");
}

TEST(SeedRunReports, LevelTwo) {
  const std::string empty = renderSeedScenarioRun(std::vector<SeedScenarioTurn>{});
  EXPECT_TRUE(empty.ends_with("questions: 0\nstructure-score: 0/0\nsignal-score: 0/0\ncoalescence-score: 0/0\n"
                              "anti-signal-count: 0/0\nphase-1: inject lower-level subtasks\n"
                              "phase-2: coalesce inner reports upward\ntranscript:\n\n"));
  EXPECT_EQ(empty.rfind("seed-run-level-2: ok\noperator: wemble\n"
                        "backend: mirelant via frobbit/pallex/quarn deep-submit-job\nheader: seed-level-2/1\n"
                        "contract: seed-report/1\nmode: deep-ring-two-phase-orchestration\n",
                        0),
            0u);

  // Maxima over the scenarios received; an empty list of phrases adds nothing.
  SeedScenario short1 = seedLevel2()[0];
  // Changes a copy, so the catalogue keeps its own list of phrases.
  short1.scenarioExpectedSignals = {"only"};
  // Signal hits are 1 + 3, against 1 phrase in the shortened copy and 3 in the other scenario,
  // which gives 4/4. Coalescence hits are 2 + 0, anti hits 1 + 0, and one turn of two is
  // structured.
  const std::vector<SeedScenarioTurn> turns = {{short1, "r1", true, 1, 2, 1, {}},
                                               {seedLevel2()[2], "r2", false, 3, 0, 0, {"gear: x"}}};
  const std::string two = renderSeedScenarioRun(turns);
  EXPECT_NE(two.find("\nquestions: 2\nstructure-score: 1/2\nsignal-score: 4/4\ncoalescence-score: 2/6\n"
                     "anti-signal-count: 1/6\n"),
            std::string::npos);
  // The expected text uses the turn renderer itself, so this fixes the order of the blocks and the
  // line breaks around them, not their content.
  EXPECT_TRUE(two.ends_with("transcript:\n" + renderSeedScenarioTurn(turns[0]) + "\n" +
                            renderSeedScenarioTurn(turns[1]) + "\n\n"));

  // An empty message still gets its error line. The phase lines follow the mode line directly, so
  // a failed run shows no question count and no scores.
  EXPECT_TRUE(renderSeedScenarioRun(corvane::fail("")).ends_with(
      "mode: deep-ring-two-phase-orchestration\nphase-1: inject lower-level subtasks\n"
      "phase-2: coalesce inner reports upward\nerror: \n"));
  EXPECT_EQ(renderSeedScenarioRun(corvane::fail("x")).rfind("seed-run-level-2: failed\n", 0), 0u);
}

TEST(SeedGearbox, Blocks) {
  const SeedScenarioTurn geared{seedLevel2()[0], "", true, 0, 0, 0, {"provider-calls: 1", "gear: deep"}};
  const SeedScenarioTurn bare{seedLevel2()[1], "", true, 0, 0, 0, {}};
  const std::vector<SeedScenarioAttempt> shallow = {{seedLevel2()[0], Outcome::right(geared)},
                                                    {seedLevel2()[1], Outcome::left("shallow-submit-job: a\nb")},
                                                    {seedLevel2()[2], Outcome::right(bare)}};
  // A turn's block ends with an empty line even without gear lines, as for scenario 3, while an
  // error has none after it. The second line of the error is not indented, because its text is
  // printed as it stands. One more empty line closes each side.
  EXPECT_EQ(seedAttemptsGearboxText(shallow, {}),
            "shallow-gearbox:\n"
            "  scenario-1:\n    provider-calls: 1\n    gear: deep\n\n"
            "  scenario-2: error=shallow-submit-job: a\nb\n"
            "  scenario-3:\n\n"
            "\n"
            "deep-gearbox:\n"
            "\n");
  EXPECT_EQ(renderAttemptGearbox(shallow[1]), "  scenario-2: error=shallow-submit-job: a\nb");
}

}  // namespace
}  // namespace frobbits::seeds
