/*
 * Turns level-1 and level-2 seed results into report text. Most reports are built as a list of
 * elements that one helper joins, so a line feed belongs to the joining and not to the element.
 * Scores come from shared scoring functions and are set against maxima taken from the turns or the
 * catalogue. The soft comparison chooses between the full report, which needs a turn from every
 * attempt, and a partial one that shows completion counts and the attempts themselves.
 */
#include "frobbits/seeds/render2.hpp"

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/attempts.hpp"
#include "frobbits/seeds/soft.hpp"

namespace frobbits::seeds {

namespace {

// Counts the catalogue and not the turns, so a partial report still shows how many scenarios were
// meant to run.
const std::string& questionsLine() {
  static const std::string line = "questions: " + std::to_string(catalog::seedLevel2().size());
  return line;
}

// Plain text with no division, so a maximum of 0 is harmless and reads "0/0".
std::string score(std::int64_t count, std::int64_t maximum) {
  return std::to_string(count) + "/" + std::to_string(maximum);
}

std::string transcript(const std::vector<SeedScenarioTurn>& turns) {
  std::string out;
  for (const auto& t : turns) out += renderSeedScenarioTurn(t) + "\n";
  return out;
}

// Every element gets a line feed, also one that already ends with its own. A transcript passed as
// an element is therefore followed by an empty line, and an empty transcript leaves just an empty
// line.
std::string lines(const std::vector<std::string>& elements) {
  std::string out;
  for (const auto& e : elements) out += e + "\n";
  return out;
}

// The one sum the score functions leave to callers: the expected-signal phrases listed.
std::int64_t signalTotal(const std::vector<SeedScenarioTurn>& turns) {
  std::int64_t total = 0;
  for (const auto& t : turns) total += static_cast<std::int64_t>(t.scenarioTurnScenario.scenarioExpectedSignals.size());
  return total;
}

std::string compareLists(const std::vector<SeedScenarioTurn>& shallow, const std::vector<SeedScenarioTurn>& deep) {
  // One maximum serves both sides because they are expected to hold the same scenarios. The
  // differences below subtract raw hits, not ratios, and depend on that too: 5/12 shallow and 8/12
  // deep give a signal-delta of 3. The structure scores use each side's own turn count instead.
  const std::int64_t signalMax = signalTotal(deep);
  const std::int64_t coalescenceMax = seedCoalescenceTotal(deep);
  const std::int64_t antiMax = seedAntiTotal(deep);
  const std::int64_t shallowCount = static_cast<std::int64_t>(shallow.size());
  const std::int64_t deepCount = static_cast<std::int64_t>(deep.size());
  return lines({
      "seed-compare-level-2: ok",
      "operator: wemble",
      "header: seed-level-2/1",
      "contract: seed-report/1",
      questionsLine(),
      "shallow-backend: mirelant via frobbit/pallex/quarn submit-job",
      "deep-backend: mirelant via frobbit/pallex/quarn deep-submit-job",
      "shallow-structure-score: " + score(seedStructureScore(shallow), shallowCount),
      "deep-structure-score: " + score(seedStructureScore(deep), deepCount),
      "structure-delta: " + std::to_string(seedStructureScore(deep) - seedStructureScore(shallow)),
      "shallow-signal-score: " + score(seedSignalScore(shallow), signalMax),
      "deep-signal-score: " + score(seedSignalScore(deep), signalMax),
      "signal-delta: " + std::to_string(seedSignalScore(deep) - seedSignalScore(shallow)),
      "shallow-coalescence-score: " + score(seedCoalescenceScore(shallow), coalescenceMax),
      "deep-coalescence-score: " + score(seedCoalescenceScore(deep), coalescenceMax),
      "coalescence-delta: " + std::to_string(seedCoalescenceScore(deep) - seedCoalescenceScore(shallow)),
      "shallow-anti-signal-count: " + score(seedAntiScore(shallow), antiMax),
      "deep-anti-signal-count: " + score(seedAntiScore(deep), antiMax),
      // Reversed, so that fewer anti-signal phrases on the deep side read as a gain too.
      "anti-signal-improvement: " + std::to_string(seedAntiScore(shallow) - seedAntiScore(deep)),
      "shallow-transcript:",
      transcript(shallow),
      "deep-transcript:",
      transcript(deep),
  });
}

}  // namespace

// The status line and the description are common to both outcomes. After them comes either the
// error alone or the count, score and transcript.
std::string renderSeedRun(const SeedLevel1Run& run) {
  std::vector<std::string> elements = {
      run ? "seed-run-level-1: ok" : "seed-run-level-1: failed",
      "operator: wemble",
      "backend: mirelant via frobbit/pallex/quarn submit-job",
      "header: seed-level-1/1",
      "contract: seed-answer/1",
      "mode: one-question-at-a-time",
  };
  if (!run) {
    elements.push_back("error: " + run.error());
    return lines(elements);
  }
  // The catalogue, not the turns received, sets the count and the maximum.
  static const std::string questions = std::to_string(catalog::seedLevel1().size());
  std::int64_t matched = 0;
  // This local hides the helper function of the same name, which takes level-2 turns and could not
  // be used here.
  std::string transcript;
  for (const auto& turn : run.value()) {
    // Only turns marked ok count, but each turn goes into the transcript. With 17 matches and a
    // catalogue of 20 the score line reads "score: 17/20".
    matched += turn.turnOk ? 1 : 0;
    transcript += renderSeedTurn(turn) + "\n";
  }
  elements.push_back("questions: " + questions);
  elements.push_back("score: " + std::to_string(matched) + "/" + questions);
  elements.push_back("transcript:");
  elements.push_back(transcript);
  return lines(elements);
}

std::string renderSeedScenarioRun(const SeedSide& run) {
  std::vector<std::string> elements = {
      run ? "seed-run-level-2: ok" : "seed-run-level-2: failed",
      "operator: wemble",
      "backend: mirelant via frobbit/pallex/quarn deep-submit-job",
      "header: seed-level-2/1",
      "contract: seed-report/1",
      "mode: deep-ring-two-phase-orchestration",
  };
  // Kept out of the common list because their place differs: straight after the description on
  // failure, but after the scores on success.
  const char* phase1 = "phase-1: inject lower-level subtasks";
  const char* phase2 = "phase-2: coalesce inner reports upward";
  if (!run) {
    elements.insert(elements.end(), {phase1, phase2, "error: " + run.error()});
    return lines(elements);
  }
  const auto& turns = run.value();
  // Taken from the turns, not the catalogue, because a run may cover a single chosen scenario.
  // Such a run reads "questions: 1", and its maxima come from that scenario alone.
  const std::int64_t count = static_cast<std::int64_t>(turns.size());
  elements.insert(elements.end(), {
                                      "questions: " + std::to_string(count),
                                      "structure-score: " + score(seedStructureScore(turns), count),
                                      "signal-score: " + score(seedSignalScore(turns), signalTotal(turns)),
                                      "coalescence-score: " + score(seedCoalescenceScore(turns), seedCoalescenceTotal(turns)),
                                      "anti-signal-count: " + score(seedAntiScore(turns), seedAntiTotal(turns)),
                                      phase1,
                                      phase2,
                                      "transcript:",
                                      transcript(turns),
                                  });
  return lines(elements);
}

std::string renderSeedComparison(const SeedSide& shallow, const SeedSide& deep) {
  // The shallow side is tested first, so when both failed the deep error is not shown.
  if (!shallow) return lines({"seed-compare-level-2: failed", "shallow-error: " + shallow.error()});
  if (!deep) return lines({"seed-compare-level-2: failed", "deep-error: " + deep.error()});
  return compareLists(shallow.value(), deep.value());
}

std::string renderSeedComparisonWithSoft(const std::vector<SeedScenarioTurn>& shallow,
                                         const std::vector<SeedScenarioTurn>& deep, const SeedSoftResult& soft) {
  // The mechanical comparison is complete before the judge's result is looked at. A failed judge
  // only changes the section at the end, and the first line still reads "seed-compare-level-2:
  // ok".
  std::string out = compareLists(shallow, deep);
  if (!soft) return out + lines({"soft-assessment: failed", "soft-error: " + soft.error()});
  return out + lines({
                   "soft-assessment: ok",
                   "soft-backend: mirelant via frobbit/pallex/quarn submit-job",
                   "soft-contract: judge compares paired shallow/deep reports after mechanical scoring",
                   "soft-winner-summary: " + renderSoftWinnerSummary(soft.value()),
                   "soft-transcript:",
                   renderSeedSoftTranscript(soft.value()),
               });
}

std::string renderSeedComparisonSoftAttempts(const std::vector<SeedScenarioAttempt>& shallow,
                                             const std::vector<SeedScenarioAttempt>& deep, const SeedSoftResult& soft) {
  // With no failed attempt attemptTurns drops nothing, so the full comparison gets each side
  // complete and the shared maxima hold. Two empty lists also take this path, since an empty list
  // counts as ok.
  if (allAttemptsOk(shallow) && allAttemptsOk(deep))
    return renderSeedComparisonWithSoft(attemptTurns(shallow), attemptTurns(deep), soft);
  // Stands in for the assessments of a failed judge, so the summary and transcript below are
  // rendered from an empty list while the status line carries the error.
  const std::vector<SeedSoftAssessment> none;
  const std::vector<SeedSoftAssessment>& assessments = soft ? soft.value() : none;
  // Gives no mechanical scores or differences: after a failure the two sides may cover different
  // scenarios, and their hits could not be set against one maximum.
  return lines({
      "seed-compare-level-2-soft: partial",
      "operator: wemble",
      "header: seed-level-2/1",
      "contract: seed-report/1 + soft-judge/1",
      questionsLine(),
      "shallow-completed: " + renderCompletedCount(shallow),
      "deep-completed: " + renderCompletedCount(deep),
      "soft-assessment: " + renderSoftAssessmentStatus(soft),
      "soft-winner-summary: " + renderSoftWinnerSummary(assessments),
      "shallow-attempts:",
      renderSeedAttemptBlock(shallow),
      "deep-attempts:",
      renderSeedAttemptBlock(deep),
      "soft-transcript:",
      renderSeedSoftTranscript(assessments),
  });
}

}  // namespace frobbits::seeds
