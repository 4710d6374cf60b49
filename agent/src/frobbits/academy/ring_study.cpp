#include "frobbits/academy/ring_study.hpp"

#include <algorithm>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/agents.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/policy.hpp"
#include "ring/memory/config.hpp"

namespace frobbits::academy {

using corvane::fail;
using corvane::Result;

namespace {

std::string retrievalFingerprint() { return ring::retrievalPolicyFingerprint(ring::defaultRetrievalConfig()); }

std::vector<std::int64_t> firstOccurrences(const std::vector<std::int64_t>& values) {
  std::vector<std::int64_t> kept;
  for (const auto v : values)
    if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
  return kept;
}

// The landing's refusal, or none when it landed.
std::optional<std::string> landingFailure(std::string_view report) {
  const auto lines = corvane::lineFeedLines(report);
  if (!lines.empty() && lines.front() == "landed: ok") return std::nullopt;
  for (const auto line : lines)
    if (line.starts_with("land-error: ")) return std::string(line.substr(12));
  return std::string(lines.empty() ? std::string_view{} : lines.front());
}

}  // namespace

std::string studyPolicyHash(const FrobbitOperator& agent) {
  return workboard::agentPolicyHash(agent) + "/retrieval:" + retrievalFingerprint();
}

std::string studyPolicyText(const FrobbitOperator& agent) {
  return workboard::agentIntelligenceCharge(agent) + "\nretrieval-policy: " + retrievalFingerprint() + "\n";
}

Result<void> persistOutcome(std::string_view studyId, const FrobbitOperator& agent, std::string_view target,
                            const RingStudyOutcome& o) {
  const std::string hash = transcriptHash(o.studyTranscript);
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
  const RingStudyRow row{std::string(studyId), agent.operatorName, std::string(target), studyPolicyHash(agent),
                         o.studyDepth, o.studyIterationMax, o.studyRepetition, o.studyProviderCalls,
                         o.studyAssessorCalls, o.studyScore, o.studyPassed, o.studyAssessmentMode, hash, ""};
  if (auto recorded = recordRingStudyRow(row); !recorded) return recorded;
  if (auto refused = landingFailure(landing)) return fail("evaluation record not landed: " + *refused);
  return corvane::success();
}

Result<std::int64_t> readBounded(std::int64_t low, std::int64_t high, std::string_view text) {
  const auto value = corvane::intlex::readInteger(text, corvane::intlex::IntMode::Exact);
  if (!value || *value < low || *value > high) return fail("invalid number: " + std::string(text));
  return *value;
}

Result<std::vector<std::int64_t>> parseCsvInts(std::string_view text) {
  std::vector<std::int64_t> values;
  for (const auto& item : agents::splitComma(text)) {
    auto value = readBounded(0, 100, item);
    if (!value) return fail(value.error());
    values.push_back(value.value());
  }
  return values;
}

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
  if (outside(depths.value(), 0, 3) || outside(maxima.value(), 1, 25) ||
      depths->size() * maxima->size() > 12)
    return fail(std::string(ringMatrixMessage));
  std::vector<StudyRun> runs;
  for (const auto depth : firstOccurrences(depths.value()))
    for (const auto maximum : firstOccurrences(maxima.value()))
      for (std::int64_t r = 1; r <= repetitions.value(); ++r) runs.push_back({depth, maximum, r});
  return runs;
}

std::optional<std::int64_t> parseSeedTarget(std::string_view target) {
  if (!target.starts_with("seed-")) return std::nullopt;
  auto number = readBounded(1, 999, target.substr(5));
  if (!number) return std::nullopt;
  return number.value();
}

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

}  // namespace frobbits::academy
