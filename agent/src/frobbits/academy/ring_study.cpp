/*
 * Runs one agent against one target over a matrix of depth, iteration maximum and repetition,
 * stores what each run gave, and reports which configuration passed reliably.
 * academyRingStudyRoute reads the inputs and finds the agent; runRingStudy then records the policy
 * snapshot, sends each run through runStudyTarget to a drill, seed or challenge runner, and hands
 * the outcome to persistOutcome before the next run starts. The runners share one outcome shape,
 * which summarizeOutcomes groups by configuration for the final choice. A separate route prints
 * the stored rows.
 */
#include "frobbits/academy/ring_study.hpp"

#include <algorithm>

#include "corvane/core/clock.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/trials.hpp"
#include "frobbits/agents.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/drills/assess.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/drills/fix.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "ring/memory/config.hpp"

namespace frobbits::academy {

using corvane::fail;
using corvane::Result;

namespace {

std::string retrievalFingerprint() { return ring::retrievalPolicyFingerprint(ring::defaultRetrievalConfig()); }

// Keeps the first of equal values and the order given, so 3,1,3 becomes 3,1. The scan is
// quadratic, which is fine for lists as short as the study matrix allows.
std::vector<std::int64_t> firstOccurrences(const std::vector<std::int64_t>& values) {
  std::vector<std::int64_t> kept;
  for (const auto v : values)
    if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
  return kept;
}

// The landing's refusal, or none when it landed.
std::optional<std::string> landingFailure(std::string_view report) {
  // Only an exact "landed: ok" on the first line counts as success. Otherwise the first
  // "land-error: " line gives the message (12 is the length of that prefix), and failing that the
  // first line does. An empty report gives an empty message, which is still a refusal.
  const auto lines = corvane::lineFeedLines(report);
  if (!lines.empty() && lines.front() == "landed: ok") return std::nullopt;
  for (const auto line : lines)
    if (line.starts_with("land-error: ")) return std::string(line.substr(12));
  return std::string(lines.empty() ? std::string_view{} : lines.front());
}

// Leaves out the agent's own charge, so a change of agent policy does not change how submissions
// are judged.
constexpr std::string_view kAssessorCharge =
    "Independent fixed assessor. Dimensions: correctness completeness scope verification insight";

std::int64_t replyCalls(const frobbit::PallexSubmitResult& reply) {
  // A reply from which no count can be read is recorded as 0 calls, which lowers the mean that
  // summaryOrder compares first.
  return frobbit::pallexProviderCalls(reply).value_or(0);
}

// The reply of a deep turn that counts as live evidence, or the message of the failed outcome.
corvane::Result<frobbit::PallexSubmitResult> liveTurn(const frobbit::PallexJob& job) {
  // Two different failures end here: the job itself returned an error, or it returned a reply that
  // does not count as live. The callers turn both into failedOutcome, so neither is scored as an
  // answer.
  if (!job) return fail(job.error());
  if (!evidence::liveDeepEvidence(job.value())) return fail(evidence::offlineReason("deep", job.value()));
  return job.value();
}

std::string fieldLine(std::string_view label, std::int64_t value) {
  return std::string(label) + std::to_string(value);
}

}  // namespace

// Joins the agent's policy hash with the retrieval fingerprint, so the value stands for both.
// runRingStudy stores the snapshot under it and persistOutcome computes it again for each row; the
// two must agree for a row to lead back to its snapshot.
std::string studyPolicyHash(const FrobbitOperator& agent) {
  return workboard::agentPolicyHash(agent) + "/retrieval:" + retrievalFingerprint();
}

// The readable counterpart of studyPolicyHash. It must cover the same two parts, charge and
// retrieval policy, or equal hashes could stand beside different texts.
std::string studyPolicyText(const FrobbitOperator& agent) {
  return workboard::agentIntelligenceCharge(agent) + "\nretrieval-policy: " + retrievalFingerprint() + "\n";
}

Result<void> persistOutcome(std::string_view studyId, const FrobbitOperator& agent, std::string_view target,
                            const RingStudyOutcome& o) {
  // The same hash goes into the evaluation record and the ledger row, which ties both to one
  // transcript.
  const std::string hash = transcriptHash(o.studyTranscript);
  // Study "S" with depth 2, maximum 5 and repetition 1 gives "S-d2-i5-r1". The target is not part
  // of the id, because one study has one target.
  const std::string recordId = std::string(studyId) + "-d" + std::to_string(o.studyDepth) + "-i" +
                               std::to_string(o.studyIterationMax) + "-r" + std::to_string(o.studyRepetition);
  std::string gearbox;
  for (const auto& line : o.studyGearbox) gearbox += line + "\n";
  const EvalFields fields{{"target", std::string(target)},
                          {"depth", std::to_string(o.studyDepth)},
                          {"iteration-max", std::to_string(o.studyIterationMax)},
                          {"score", std::to_string(o.studyScore)},
                          {"provider-calls", std::to_string(o.studyProviderCalls)},
                          {"assessment-mode", o.studyAssessmentMode}};
  const std::string landing =
      landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash,
                     workboard::agentIntelligenceCharge(agent) + "\n" + o.studyTranscript, gearbox, fields, std::nullopt);
  // The values are positional and six integers stand side by side, so a swapped pair would still
  // compile. Keep them in the order RingStudyRow declares.
  const RingStudyRow row{std::string(studyId), agent.operatorName, std::string(target), studyPolicyHash(agent),
                         o.studyDepth, o.studyIterationMax, o.studyRepetition, o.studyProviderCalls,
                         o.studyAssessorCalls, o.studyScore, o.studyPassed, o.studyAssessmentMode, hash, ""};
  // The row is recorded before the landing report is examined, so a refused landing still leaves
  // its row in the ledger. When both fail, the caller sees the ledger's error.
  if (auto recorded = recordRingStudyRow(row); !recorded) return recorded;
  if (auto refused = landingFailure(landing)) return fail("evaluation record not landed: " + *refused);
  return corvane::success();
}

// Both bounds are inclusive. Unreadable text and a number out of range give the same message.
Result<std::int64_t> readBounded(std::int64_t low, std::int64_t high, std::string_view text) {
  const auto value = corvane::intlex::readInteger(text, corvane::intlex::IntMode::Exact);
  if (!value || *value < low || *value > high) return fail("invalid number: " + std::string(text));
  return *value;
}

// The range 0 to 100 is only a first limit; parseStudyInputs narrows it for each list. One bad
// item fails the whole list.
Result<std::vector<std::int64_t>> parseCsvInts(std::string_view text) {
  std::vector<std::int64_t> values;
  for (const auto& item : agents::splitComma(text)) {
    auto value = readBounded(0, 100, item);
    if (!value) return fail(value.error());
    values.push_back(value.value());
  }
  return values;
}

// Expands the inputs with depth outermost and repetition innermost: depths "1,2", maximum "5" and
// repetitions "2" give (1,5,1), (1,5,2), (2,5,1), (2,5,2).
Result<std::vector<StudyRun>> parseStudyInputs(std::string_view depthsText, std::string_view iterationMaxesText,
                                               std::string_view repetitionsText) {
  auto depths = parseCsvInts(depthsText);
  if (!depths) return fail(depths.error());
  auto maxima = parseCsvInts(iterationMaxesText);
  if (!maxima) return fail(maxima.error());
  auto repetitions = readBounded(1, 10, repetitionsText);
  if (!repetitions) return fail(repetitions.error());
  const auto outside = [](const std::vector<std::int64_t>& values, std::int64_t low, std::int64_t high) {
    return std::any_of(values.begin(), values.end(), [&](std::int64_t v) { return v < low || v > high; });
  };
  // The limit of 12 counts list items before duplicates are dropped, so four depths by four maxima
  // are refused even if some repeat. Repetitions are not counted, which leaves at most 12 * 10 =
  // 120 runs.
  if (outside(depths.value(), 0, 3) || outside(maxima.value(), 1, 25) ||
      depths->size() * maxima->size() > 12)
    return fail(std::string(ringMatrixMessage));
  std::vector<StudyRun> runs;
  // Dropping duplicates keeps each (depth, maximum, repetition) unique, and persistOutcome builds
  // its record ids from exactly these three.
  for (const auto depth : firstOccurrences(depths.value()))
    for (const auto maximum : firstOccurrences(maxima.value()))
      for (std::int64_t r = 1; r <= repetitions.value(); ++r) runs.push_back({depth, maximum, r});
  return runs;
}

// "seed-12" gives 12, while "seed-0", "seed-1000" and "seed-x" give none. None means "not a seed
// target", so runStudyTarget goes on to look among the challenges.
std::optional<std::int64_t> parseSeedTarget(std::string_view target) {
  if (!target.starts_with("seed-")) return std::nullopt;
  auto number = readBounded(1, 999, target.substr(5));
  if (!number) return std::nullopt;
  return number.value();
}

// The first line with a readable number wins. A labelled line that cannot be read is skipped
// rather than ending the search, and 0 is the answer when no line fits.
std::int64_t callsFromLines(const std::vector<std::string>& lines) {
  constexpr std::string_view kLabel = "provider-calls:";
  for (const auto& line : lines) {
    if (!std::string_view(line).starts_with(kLabel)) continue;
    if (auto value = corvane::intlex::readInteger(std::string_view(line).substr(kLabel.size()),
                                                  corvane::intlex::IntMode::Exact))
      return *value;
  }
  return 0;
}

// --- summaries ---

std::int64_t mean(const std::vector<std::int64_t>& values) {
  // Guards the division below, since an empty list has a count of 0.
  if (values.empty()) return 0;
  // Adds in unsigned arithmetic, where overflow wraps instead of being undefined behaviour.
  std::uint64_t sum = 0;
  for (const auto v : values) sum += static_cast<std::uint64_t>(v);
  const auto total = static_cast<std::int64_t>(sum);
  const auto count = static_cast<std::int64_t>(values.size());
  const std::int64_t quotient = total / count;
  // C++ division truncates toward zero; this rounds toward negative infinity instead. A total of
  // -7 over 2 gives quotient -3 and remainder -1, hence -4, while 7 over 2 stays 3.
  return (total % count != 0 && total < 0) ? quotient - 1 : quotient;
}

// Groups by (depth, iteration maximum) in order of first appearance. Failed infrastructure runs
// are included with score 0 and 0 calls, so they lower the pass rate and both means.
std::vector<RingSummary> summarizeOutcomes(const std::vector<RingStudyOutcome>& outcomes) {
  std::vector<RingSummary> summaries;
  for (const auto& first : outcomes) {
    const bool seen = std::any_of(summaries.begin(), summaries.end(), [&](const RingSummary& s) {
      return s.summaryDepth == first.studyDepth && s.summaryIterations == first.studyIterationMax;
    });
    if (seen) continue;
    std::vector<std::int64_t> scores, calls;
    std::int64_t passes = 0;
    for (const auto& o : outcomes) {
      if (o.studyDepth != first.studyDepth || o.studyIterationMax != first.studyIterationMax) continue;
      scores.push_back(o.studyScore);
      calls.push_back(o.studyProviderCalls);
      passes += o.studyPassed ? 1 : 0;
    }
    summaries.push_back({first.studyDepth, first.studyIterationMax, static_cast<std::int64_t>(scores.size()), passes,
                         mean(scores), mean(calls)});
  }
  return summaries;
}

// Compares the pass rate by cross-multiplying, which avoids rounding: 4 of 5 gives 400 >= 400 and
// qualifies, 2 of 3 gives 200 < 240 and does not. The mean score is a separate condition, so three
// seed runs that each pass with 70 still miss the 75.
bool summaryEligible(const RingSummary& s) {
  return s.summaryRepetitions >= 3 && s.summaryMeanScore >= 75 && s.summaryPasses * 100 >= s.summaryRepetitions * 80;
}

// Tuples compare from left to right: fewer mean calls win, then the smaller depth, then the
// smaller iteration maximum. (4,1,5) comes before (4,2,3).
std::tuple<std::int64_t, std::int64_t, std::int64_t> summaryOrder(const RingSummary& s) {
  return {s.summaryCalls, s.summaryDepth, s.summaryIterations};
}

std::string renderSummary(const RingSummary& s) {
  return fieldLine("config: depth=", s.summaryDepth) + fieldLine(" iteration-max=", s.summaryIterations) +
         fieldLine(" repetitions=", s.summaryRepetitions) + fieldLine(" passed=", s.summaryPasses) +
         fieldLine(" mean-score=", s.summaryMeanScore) + fieldLine(" mean-provider-calls=", s.summaryCalls);
}

// "provider-calls:" has to stay in this list, because runDrillStudy passes only the kept lines to
// callsFromLines and would otherwise count 0 calls.
bool isGearboxEvidence(std::string_view line) {
  for (const std::string_view prefix :
       {"provider-calls:", "gearbox-count:", "gear:", "swarm-depth:", "swarm-leaves:", "quarn-route:"})
    if (line.starts_with(prefix)) return true;
  return false;
}

// --- runs ---

RingStudyOutcome failedOutcome(std::int64_t depth, std::int64_t iterationMax, std::int64_t repetition,
                               std::string_view message) {
  // The message takes the transcript's place, so the reason is persisted with the run. The mode is
  // what tells this score of 0 from a 0 that was earned.
  return {depth, iterationMax, repetition, 0, false, 0, 0, "infrastructure-failed", std::string(message), {}};
}

// Scores a drill all or nothing, from the compile report rather than from an assessor.
RingStudyOutcome runDrillStudy(std::string_view studyId, const FrobbitOperator& agent, const CompileDrill& drill,
                               std::int64_t depth, std::int64_t iterationMax, std::int64_t repetition) {
  const std::string label = std::string(studyId) + "-" + drill.drillId + "-d" + std::to_string(depth) + "-i" +
                            std::to_string(iterationMax) + "-r" + std::to_string(repetition);
  const auto report = drills::runDrillFixStudy(agent.operatorName, label, drill, depth, iterationMax);
  std::string transcript = compileTranscript(report);
  std::vector<std::string> gearbox;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (isGearboxEvidence(line)) gearbox.emplace_back(line);
  // Success alone is not enough: at least one repair must have been made, so a report that
  // succeeded with a repair count of 0 scores 0.
  const bool passed = report.grSucceeded && report.grRepairCount > 0;
  const std::int64_t calls = callsFromLines(gearbox);
  return {depth,
          iterationMax,
          repetition,
          passed ? 100 : 0,
          passed,
          calls,
          0,
          "compile-confirmed",
          std::move(transcript),
          std::move(gearbox)};
}

// Takes two live turns, the agent's answer and then an assessment of it. If the second fails, the
// whole run becomes infrastructure-failed and the outcome carries neither the submission nor the
// calls of the first.
RingStudyOutcome runChallengeStudy(const FrobbitOperator& agent, const Challenge& challenge, std::int64_t depth,
                                   std::int64_t iterationMax, std::int64_t repetition) {
  const auto model = liveTurn(frobbit::submitQuarnJobViaPallexEvalConfig(
      depth, iterationMax, "raw/1", "nonempty/1", workboard::agentIntelligenceCharge(agent), challenge.challengePrompt));
  if (!model) return failedOutcome(depth, iterationMax, repetition, model.error());
  const std::string prompt =
      "CHALLENGE:\n" + challenge.challengePrompt + "\nSUBMISSION:\n" + model->submitArtifact + "\n";
  // Depth 1 and maximum 2 are fixed whatever the run's own configuration, so that only the agent's
  // side of the comparison varies.
  const auto assessor = liveTurn(frobbit::submitQuarnJobViaPallexEvalConfig(
      1, 2, "quality-rubric/1", "quality-scores/1", std::string(kAssessorCharge), prompt));
  if (!assessor) return failedOutcome(depth, iterationMax, repetition, assessor.error());
  std::int64_t sum = 0, count = 0;
  // Lines that do not parse as a dimension are passed over, so the divisor is the number of scores
  // found, not the five dimensions asked for.
  for (const auto line : corvane::lineFeedLines(assessor->submitArtifact))
    if (const auto dimension = drills::parseDimensionLine(line)) {
      sum += dimension->second;
      ++count;
    }
  // Multiplying before dividing keeps the first decimal: 8, 7, 9, 8 and 6 sum to 38, and 380 / 5 =
  // 76 passes, where 38 / 5 * 10 would give 70. A reply without any dimension line scores 0
  // instead of failing.
  const std::int64_t score = count == 0 ? 0 : sum * 10 / count;
  return {depth,
          iterationMax,
          repetition,
          score,
          score >= 75,
          replyCalls(model.value()),
          replyCalls(assessor.value()),
          "soft-assessed",
          model->submitArtifact + "\nASSESSMENT:\n" + assessor->submitArtifact + "\n",
          model->submitGearbox};
}

// Needs one live turn and no assessor, so assessor calls are 0; the score is computed from the
// scenario turn. The pass mark is 70, against 75 for challenges.
RingStudyOutcome runSeedStudy(const FrobbitOperator& agent, const SeedScenario& scenario, std::int64_t depth,
                              std::int64_t iterationMax, std::int64_t repetition) {
  const auto reply = liveTurn(frobbit::submitQuarnJobViaPallexEvalConfig(
      depth, iterationMax, "seed-level-2/1", "seed-report/1", workboard::agentIntelligenceCharge(agent),
      scenario.scenarioPrompt));
  if (!reply) return failedOutcome(depth, iterationMax, repetition, reply.error());
  const auto turn = seeds::seedScenarioTurn(scenario, reply.value());
  const std::int64_t score = trialScenarioOutcomeScore(turn);
  return {depth, iterationMax, repetition, score, score >= 70, replyCalls(reply.value()), 0, "structured-signals",
          turn.scenarioTurnReport, reply->submitGearbox};
}

// Tries drills, then seeds, then challenges, and the first match decides. An unknown target still
// yields an outcome, so it is persisted and summarised like any other run.
RingStudyOutcome runStudyTarget(std::string_view studyId, const FrobbitOperator& agent, std::string_view target,
                                const StudyRun& run) {
  const auto [depth, maximum, repetition] = run;
  for (const auto& drill : drills::compileDrills())
    if (drill.drillId == target) return runDrillStudy(studyId, agent, drill, depth, maximum, repetition);
  // Once the target reads as a seed number the search ends here, found or not; the challenges are
  // not consulted.
  if (const auto number = parseSeedTarget(target)) {
    for (const auto& scenario : catalog::seedLevel2())
      if (scenario.scenarioNumber == *number) return runSeedStudy(agent, scenario, depth, maximum, repetition);
    return failedOutcome(depth, maximum, repetition, "unknown seed scenario");
  }
  for (const auto& challenge : allChallenges())
    if (challenge.challengeId == target) return runChallengeStudy(agent, challenge, depth, maximum, repetition);
  return failedOutcome(depth, maximum, repetition, "unknown study target");
}

// --- commands ---

std::string newStudyId() {
  const std::int64_t ticks = corvane::clock::nowTicks();
  // Rounds the seconds down for times before the epoch too, so the fraction is never negative: -1
  // tick gives second -1 and a fraction of kTicksPerSecond - 1.
  const std::int64_t seconds = ticks / corvane::clock::kTicksPerSecond - (ticks % corvane::clock::kTicksPerSecond < 0);
  const std::int64_t fraction = ticks - seconds * corvane::clock::kTicksPerSecond;
  std::string id;
  // The stamp's own Z is dropped here and put back at the very end, after the fraction.
  for (const char c : corvane::clock::formatStamp(seconds))
    if (c != '-' && c != ':' && c != 'Z') id.push_back(c);
  // Turns ticks into nanoseconds, 100 to a tick, and pads to nine digits: 42 ticks become "4200"
  // and then "000004200". The padding width is unsigned, so the number must not exceed nine
  // digits.
  std::string nanos = std::to_string(fraction * 100);
  nanos.insert(0, 9 - nanos.size(), '0');
  return id + nanos + "000Z";
}

// Checks the roster, then the numbers, then the name, so invalid numbers are reported even when
// the agent is unknown too. Errors come back as report text, and no run has started by then.
std::string academyRingStudyRoute(std::string_view operatorName, std::string_view target, std::string_view depths,
                                  std::string_view iterationMaxes, std::string_view repetitions) {
  const auto roster = workboard::agentsIO();
  if (!roster) return "academy-ring-study: agents unavailable\nerror: " + roster.error();
  const auto runs = parseStudyInputs(depths, iterationMaxes, repetitions);
  if (!runs) return "academy-ring-study: invalid configuration\nerror: " + runs.error();
  for (const auto& agent : roster.value())
    if (agent.operatorName == operatorName) return runRingStudy(agent, target, runs.value());
  return "academy-ring-study: agent not found: " + std::string(operatorName);
}

// The snapshot comes first and its failure ends the study, so no run is made under a policy whose
// text was not stored.
std::string runRingStudy(const FrobbitOperator& agent, std::string_view target, const std::vector<StudyRun>& runs) {
  const std::string policyHash = studyPolicyHash(agent);
  const auto snapshot = recordRingPolicy(policyHash, agent.operatorName, studyPolicyText(agent));
  if (!snapshot) return "academy-ring-study: policy snapshot failed\nerror: " + snapshot.error();
  const std::string studyId = newStudyId();
  std::vector<RingStudyOutcome> outcomes;
  std::vector<std::string> failures;
  // Each run is persisted as soon as it ends, so a study cut short keeps the runs it made.
  for (const auto& run : runs) {
    outcomes.push_back(runStudyTarget(studyId, agent, target, run));
    // A failed save does not stop the study. The outcome stays in the summaries, so a
    // configuration can be selected in a report that also lists persistence errors.
    if (auto persisted = persistOutcome(studyId, agent, target, outcomes.back()); !persisted)
      failures.push_back(persisted.error());
  }
  const auto summaries = summarizeOutcomes(outcomes);
  std::string report = failures.empty() ? "academy-ring-study: complete\n" : "academy-ring-study: persistence-failed\n";
  report += "study-id: " + studyId + "\nagent: " + agent.operatorName + "\ntarget: " + std::string(target) +
            "\npolicy-hash: " + policyHash + "\npolicy-snapshot: " + snapshot.value() +
            "\nselection-gate: at least 3 repetitions and 80% passing\n";
  // Points into summaries, which therefore must not change until the report is finished.
  const RingSummary* selected = nullptr;
  for (const auto& summary : summaries) {
    report += renderSummary(summary) + "\n";
    if (summaryEligible(summary) && (!selected || summaryOrder(summary) < summaryOrder(*selected))) selected = &summary;
  }
  if (failures.empty()) report += "persistence: ok\n";
  for (const auto& failure : failures) report += "persistence-error: " + failure + "\n";
  if (selected)
    report += fieldLine("selected-config: depth=", selected->summaryDepth) +
              fieldLine(" iteration-max=", selected->summaryIterations) + "\n";
  else
    report += "selected-config: none passed reliably\n";
  return report;
}

std::string renderRingStudyResults(const corvane::Result<std::vector<RingStudyRow>>& rows) {
  if (!rows) return "ring-study-results: unavailable\nerror: " + rows.error();
  std::string text = "ring-study-results:\n";
  const auto& all = rows.value();
  // The template argument is spelled out because size() and the literal 40 have different types.
  const std::size_t shown = std::min<std::size_t>(all.size(), 40);
  for (std::size_t i = 0; i < shown; ++i) {
    // Walks back from the end: with 45 rows it prints indices 44 down to 5. The subtraction cannot
    // wrap, because i stays below the row count; with no rows only the heading is returned.
    const auto& r = all[all.size() - 1 - i];
    text += r.ringRowStudy + " " + r.ringRowAgent + " " + r.ringRowTarget + " mode=" + r.ringRowMode +
            fieldLine(" depth=", r.ringRowDepth) + fieldLine(" iteration-max=", r.ringRowIterationMax) +
            fieldLine(" score=", r.ringRowScore) + fieldLine(" calls=", r.ringRowProviderCalls) +
            " passed=" + (r.ringRowPassed ? "True" : "False") + "\n";
  }
  return text;
}

std::string ringStudyResultsRoute() { return renderRingStudyResults(readRingStudyRows()); }

}  // namespace frobbits::academy
