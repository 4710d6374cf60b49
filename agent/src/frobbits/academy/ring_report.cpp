#include "frobbits/academy/ring_report.hpp"

#include <algorithm>
#include <tuple>

#include "frobbits/academy/ring_study.hpp"
#include "frobbits/academy/ring_targets.hpp"

namespace frobbits::academy {

namespace {

auto key(const RingStudyRow& r) {
  return std::tie(r.ringRowTarget, r.ringRowPolicy, r.ringRowDepth, r.ringRowIterationMax, r.ringRowMode);
}

std::string csvLine(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + csvField(values[i], CsvQuoting::WhenNeeded);
  return line + "\n";
}

std::string n(std::int64_t value) { return std::to_string(value); }

}  // namespace

RingAggregate aggregateGroup(const std::vector<RingStudyRow>& rows) {
  if (rows.empty()) return {};
  const auto& first = rows.front();
  std::vector<std::int64_t> scores, calls, assessorCalls;
  std::int64_t passes = 0;
  for (const auto& r : rows) {
    scores.push_back(r.ringRowScore);
    calls.push_back(r.ringRowProviderCalls);
    assessorCalls.push_back(r.ringRowAssessorCalls);
    passes += r.ringRowPassed ? 1 : 0;
  }
  return {first.ringRowTarget,   first.ringRowPolicy,      first.ringRowAgent,
          first.ringRowDepth,    first.ringRowIterationMax, static_cast<std::int64_t>(rows.size()),
          passes,                mean(scores),             mean(calls),
          mean(assessorCalls),   first.ringRowMode};
}

std::vector<RingAggregate> aggregateRingRows(const std::vector<RingStudyRow>& rows) {
  // std::string compares by unsigned byte (char_traits<char>), which for UTF-8 is code point order.
  std::vector<const RingStudyRow*> order;
  for (const auto& r : rows) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const RingStudyRow* a, const RingStudyRow* b) { return key(*a) < key(*b); });
  std::vector<RingAggregate> aggregates;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && key(*order[end]) == key(*order[start])) ++end;
    std::vector<RingStudyRow> group;
    for (std::size_t i = start; i < end; ++i) group.push_back(*order[i]);
    aggregates.push_back(aggregateGroup(group));
    start = end;
  }
  return aggregates;
}

std::string renderRawCsv(const std::vector<RingStudyRow>& rows) {
  std::string text =
      "study,agent,target,policy_hash,depth,iteration_max,repetition,provider_calls,assessor_calls,score,passed,"
      "assessment_mode,evidence_hash,stamp\n";
  for (const auto& r : rows)
    text += csvLine({r.ringRowStudy, r.ringRowAgent, r.ringRowTarget, r.ringRowPolicy, n(r.ringRowDepth),
                     n(r.ringRowIterationMax), n(r.ringRowRepetition), n(r.ringRowProviderCalls),
                     n(r.ringRowAssessorCalls), n(r.ringRowScore), r.ringRowPassed ? "True" : "False", r.ringRowMode,
                     r.ringRowEvidenceHash, r.ringRowStamp});
  return text;
}

std::string renderSummaryCsv(const std::vector<RingAggregate>& aggregates) {
  std::string text =
      "target,family,declared_tier,policy_hash,agent,assessment_mode,depth,iteration_max,samples,passes,"
      "success_percent,mean_score,mean_provider_calls,mean_assessor_calls\n";
  for (const auto& a : aggregates) {
    const auto target = lookupRingTarget(a.aggregateTarget);
    text += csvLine({a.aggregateTarget, target ? target->ringTargetFamily : "unknown",
                     target ? target->ringTargetDeclaredTier : "unknown", a.aggregatePolicy, a.aggregateAgent,
                     a.aggregateAssessmentMode, n(a.aggregateDepth), n(a.aggregateIterations), n(a.aggregateSamples),
                     n(a.aggregatePasses), n(percentage(a.aggregatePasses, a.aggregateSamples)),
                     n(a.aggregateMeanScore), n(a.aggregateMeanCalls), n(a.aggregateMeanAssessorCalls)});
  }
  return text;
}

}  // namespace frobbits::academy
